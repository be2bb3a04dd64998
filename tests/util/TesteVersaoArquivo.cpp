#include "util/VersaoArquivo.h"

#include "DialogosTeste.h"
#include "util/Excecao.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(VersaoArquivo, ReadsTheVersionEmbeddedInThisExecutable) {
    TDialogosTeste Dialogos;
    EXPECT_EQ(GetVersaoArquivo(QCoreApplication::applicationFilePath()),
              QStringLiteral(KQ_VERSAO_ESPERADA));
    EXPECT_TRUE(Dialogos.Mensagens().isEmpty());
}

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

TEST(VersaoArquivo, NumbersAreWrittenInDecimal) {
    QTemporaryDir Pasta;
    QFile F(Pasta.filePath("v.bin"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(QByteArray("\x01\x02<<KQ_") + "VERSAO>>FIXA=04.2.0.0017;<<KQ_FIM>>\x00");
    F.close();
    EXPECT_EQ(GetVersaoArquivo(F.fileName()), QStringLiteral("4.2.0.17"));
}

TEST(VersaoArquivo, UnreadableFileRaises) {
    try {
        GetVersaoArquivo(QStringLiteral("/nao/existe/kelquorvanta"));
        FAIL() << "no exception";
    } catch (const TExcecao& E) {
        EXPECT_EQ(E.Mensagem(), QStringLiteral("Impossível obter informações da versão"));
    }
}
