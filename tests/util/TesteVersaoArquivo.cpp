/*
 * Tests for GetVersaoArquivo, which looks in a file's bytes for a version block between two
 * markers and answers its FIXA value as dotted decimal numbers. TDialogosTeste gathers the
 * messages the call produces, which the tests read back with Mensagens. A file without a usable
 * block gives an empty answer and one message, while an unreadable path raises TExcecao.
 */
#include "util/VersaoArquivo.h"

#include "DialogosTeste.h"
#include "util/Excecao.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// KQ_VERSAO_ESPERADA comes from the build, and a successful read produces no message.
TEST(VersaoArquivo, ReadsTheVersionEmbeddedInThisExecutable) {
    TDialogosTeste Dialogos;
    EXPECT_EQ(GetVersaoArquivo(QCoreApplication::applicationFilePath()),
              QStringLiteral(KQ_VERSAO_ESPERADA));
    EXPECT_TRUE(Dialogos.Mensagens().isEmpty());
}

// A file with no opening marker gets the first message. A block without a FIXA value, or with only
// FIXA=1.2, gets the second. The marker is built from two pieces, so the whole marker never
// appears as one literal in this executable, whose own block the first test reads.
TEST(VersaoArquivo, FilesWithoutAUsableBlockAnswerEmptyWithAMessage) {
    struct {
        QByteArray Conteudo;
        const char* Mensagem;
    } Casos[] = {
        {"apenas texto", "Sem informações sobre a versão"},
        {QByteArray("xx<<KQ_") + "VERSAO>>NADA<<KQ_FIM>>", "Sem informações fixas sobre a versão"},
        {QByteArray("<<KQ_") + "VERSAO>>FIXA=1.2;<<KQ_FIM>>",
         "Sem informações fixas sobre a versão"},
    };
    QTemporaryDir Pasta;
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Mensagem);
        TDialogosTeste Dialogos;
        QFile F(Pasta.filePath("arquivo.bin"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(C.Conteudo);
        F.close();
        EXPECT_EQ(GetVersaoArquivo(F.fileName()), QString());
        EXPECT_EQ(Dialogos.Mensagens(), QStringList{QString::fromUtf8(C.Mensagem)});
    }
}

// Leading zeros are dropped from each field, so 04.2.0.0017 gives 4.2.0.17. Bytes before and after
// the block, including a null, are ignored.
TEST(VersaoArquivo, NumbersAreWrittenInDecimal) {
    QTemporaryDir Pasta;
    QFile F(Pasta.filePath("v.bin"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(QByteArray("\x01\x02<<KQ_") + "VERSAO>>FIXA=04.2.0.0017;<<KQ_FIM>>\x00");
    F.close();
    EXPECT_EQ(GetVersaoArquivo(F.fileName()), QStringLiteral("4.2.0.17"));
}

// The file is read a mebibyte at a time: the block is found wherever the pieces cut it,
// and its end is found when it lies a piece further on.
TEST(VersaoArquivo, BlockCutByTheReadingPiecesIsFound) {
    // Antes of Mebi-1 and Mebi-5 cut the opening marker between two reads. Mebi-20 cuts inside the
    // fixed part. 3*Mebi+7 starts the block several pieces in. A Meio of one mebibyte pushes the
    // end marker into a later piece than the fixed part.
    constexpr qsizetype Mebi = qsizetype(1) << 20;
    const QByteArray Bloco = QByteArray("<<KQ_") + "VERSAO>>FIXA=1.2.3.4;<<KQ_FIM>>";
    struct {
        qsizetype Antes;
        qsizetype Meio; // filler between the fixed part and the end marker
    } Casos[] = {{Mebi - 5, 0}, {Mebi - 20, 0}, {Mebi - 1, 0}, {3 * Mebi + 7, 0}, {10, Mebi}};
    QTemporaryDir Pasta;
    for (const auto& C : Casos) {
        SCOPED_TRACE(testing::Message() << "antes=" << C.Antes << " meio=" << C.Meio);
        QFile F(Pasta.filePath("v.bin"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Fixa is where the end marker begins, so the filler can be written between the fixed part
        // and the end marker.
        const qsizetype Fixa = Bloco.indexOf("<<KQ_FIM");
        F.write(QByteArray(C.Antes, 'x') + Bloco.left(Fixa) + QByteArray(C.Meio, 'y') +
                Bloco.mid(Fixa) + QByteArray(100, 'z'));
        F.close();
        EXPECT_EQ(GetVersaoArquivo(F.fileName()), QStringLiteral("1.2.3.4"));
    }
}

// The path does not exist, so the call raises instead of answering empty.
TEST(VersaoArquivo, UnreadableFileRaises) {
    try {
        GetVersaoArquivo(QStringLiteral("/nao/existe/kelquorvanta"));
        FAIL() << "no exception";
    } catch (const TExcecao& E) {
        EXPECT_EQ(E.Mensagem(), QStringLiteral("Impossível obter informações da versão"));
    }
}
