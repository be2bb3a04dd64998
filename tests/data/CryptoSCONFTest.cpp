/*
 * Tests the scrambling of configuration values and the sconf.xml reader and writer built on it:
 * values coming back from a written file, which row is read, the messages for damaged or missing
 * files and fields, the values the writer refuses, and the command-line tool making a file the
 * reader accepts. Each test works in its own QTemporaryDir; Grava writes raw bytes so a case can
 * feed the reader hand-made XML, and Conteudo reads raw bytes back.
 */
#include "data/ArquivoSCONF.h"
#include "data/Crypto.h"
#include "util/Excecao.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Truncate lets one file name hold each case in turn, as the damaged-file loop needs.
QString Grava(const QTemporaryDir& Pasta, const QByteArray& Conteudo) {
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    QFile F(Arquivo);
    F.open(QIODevice::WriteOnly | QIODevice::Truncate);
    F.write(Conteudo);
    return Arquivo;
}

QByteArray Conteudo(const QString& Arquivo) {
    QFile F(Arquivo);
    F.open(QIODevice::ReadOnly);
    return F.readAll();
}

} // namespace

TEST(Crypto, ScramblesAndUnscramblesWithTheSameOperationKeepingOnlyTheLowByte) {
    const QString Texto = QStringLiteral("C:\\DADOS\\BASE.FDB senha çã 'x\"<&>");
    // The scrambled text must differ, so an operation that changed nothing would fail here even
    // though it round-trips.
    EXPECT_NE(Criptografar(Texto), Texto);
    EXPECT_EQ(Descriptografar(Criptografar(Texto)), Texto);
    // U+0141 keeps only its low byte 0x41, so it comes back as "A".
    EXPECT_EQ(Descriptografar(Criptografar(QString(QChar(0x0141)))), QStringLiteral("A"));
}

TEST(ArquivoSCONF, WrittenFileReadsBackEveryValue) {
    QTemporaryDir Pasta;
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    // "®" scrambles to a tab, which an attribute only keeps as a character reference.
    const QMap<QString, QString> Valores{
        {QStringLiteral("CAMPO_01"), QStringLiteral("LocalHost")},
        {QStringLiteral("CAMPO_05"), QStringLiteral("C:\\Dados\\Base Ação.fdb")},
        {QStringLiteral("CAMPO_09"), QStringLiteral("p@ss\"<&>'® \t")},
        {QStringLiteral("CAMPO_80"), QStringLiteral("fim")}};
    // Backslashes, accented letters, the XML specials and a tab are chosen to exercise both the
    // scrambling and attribute escaping.
    TArquivoSCONF::Gravar(Arquivo, Valores);

    // Checked on the raw bytes: the plain value must not appear in the file.
    EXPECT_FALSE(Conteudo(Arquivo).contains("LocalHost")) << "values are stored scrambled";
    const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
    for (auto It = Valores.cbegin(); It != Valores.cend(); ++It)
        EXPECT_EQ(Lido.Campo(It.key()), It.value()) << qPrintable(It.key());
    // CAMPO_02 was never given yet reads back empty without an exception, unlike a field the file
    // lacks; CAMPO_59 is not a field at all.
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_02")), QString());
    EXPECT_FALSE(Lido.TemCampo(QStringLiteral("CAMPO_59")));
}

TEST(ArquivoSCONF, OnlyTheFirstRowCounts) {
    QTemporaryDir Pasta;
    // Two ROW elements with different values; the reader must take the first.
    const QString Arquivo =
        Grava(Pasta, "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA>"
                     "<FIELDS><FIELD attrname=\"CAMPO_01\" fieldtype=\"string\" "
                     "WIDTH=\"255\"/></FIELDS></METADATA><ROWDATA>"
                     "<ROW CAMPO_01=\"" +
                         Criptografar(QStringLiteral("primeira")).toUtf8() +
                         "\"/><ROW CAMPO_01=\"" + Criptografar(QStringLiteral("segunda")).toUtf8() +
                         "\"/></ROWDATA></DATAPACKET>");
    EXPECT_EQ(TArquivoSCONF::Ler(Arquivo).Campo(QStringLiteral("CAMPO_01")),
              QStringLiteral("primeira"));
}

TEST(ArquivoSCONF, DamagedFilesRaiseAPortugueseMessageInsteadOfCrashing) {
    QTemporaryDir Pasta;
    const QString Modelo = QDir(Pasta.path()).filePath(QStringLiteral("modelo.xml"));
    // A valid file to cut from, so the truncated cases break real content.
    TArquivoSCONF::Gravar(Modelo, {{QStringLiteral("CAMPO_03"), QStringLiteral("0")}});
    const QByteArray Completo = Conteudo(Modelo);

    // The cut just before </ROWDATA> keeps the row whole but leaves the document unclosed; the
    // last two cases are well-formed XML lacking DATAPACKET or any row.
    const struct {
        const char* Caso;
        QByteArray Conteudo;
        const char* Trecho;
    } Casos[] = {
        {"empty file", "", "não é um arquivo de configuração válido"},
        {"not XML", "CAMPO_03=0\nCAMPO_05=base.fdb\n", "não é um arquivo de configuração válido"},
        {"truncated", Completo.left(Completo.size() / 2),
         "não é um arquivo de configuração válido"},
        {"truncated after the row", Completo.left(Completo.indexOf("</ROWDATA>")),
         "não é um arquivo de configuração válido"},
        {"other XML", "<?xml version=\"1.0\"?><config><ROW CAMPO_03=\"x\"/></config>",
         "elemento DATAPACKET ausente"},
        {"no row", "<DATAPACKET><METADATA/><ROWDATA></ROWDATA></DATAPACKET>",
         "nenhuma linha de dados"},
    };
    // Every case reuses sconf.xml. A read that does not throw fails the case; an exception other
    // than TExcecao escapes and fails the whole test.
    for (const auto& C : Casos) {
        const QString Arquivo = Grava(Pasta, C.Conteudo);
        try {
            TArquivoSCONF::Ler(Arquivo);
            ADD_FAILURE() << C.Caso << ": no exception";
        } catch (const TExcecao& E) {
            // The expected pieces are UTF-8 literals with accents, hence fromUtf8.
            EXPECT_TRUE(E.Mensagem().contains(QString::fromUtf8(C.Trecho)))
                << C.Caso << ": " << E.what();
        }
    }
}

TEST(ArquivoSCONF, MissingFileAndMissingFieldNameWhatIsMissing) {
    QTemporaryDir Pasta;
    const QString Ausente = QDir(Pasta.path()).filePath(QStringLiteral("nao-existe.xml"));
    try {
        TArquivoSCONF::Ler(Ausente);
        ADD_FAILURE() << "no exception";
    } catch (const TExcecao& E) {
        // Only the start is pinned: the message begins with the path of the missing file.
        EXPECT_TRUE(
            E.Mensagem().startsWith(QStringLiteral("Não foi possível abrir o arquivo ") + Ausente));
    }

    // Reading succeeds with no METADATA at all; only asking for a field the row lacks throws,
    // naming the field and the file.
    const QString Arquivo =
        Grava(Pasta, "<DATAPACKET><ROWDATA><ROW CAMPO_01=\"x\"/></ROWDATA></DATAPACKET>");
    const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
    try {
        Lido.Campo(QStringLiteral("CAMPO_05"));
        ADD_FAILURE() << "no exception";
    } catch (const TExcecao& E) {
        EXPECT_EQ(E.Mensagem(),
                  QStringLiteral("Campo CAMPO_05 não encontrado no arquivo %1.").arg(Arquivo));
    }
}

TEST(ArquivoSCONF, WriterRefusesValuesTheFileCannotCarry) {
    QTemporaryDir Pasta;
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    // Four refusals, each in its own map so that each throw is tied to one value.
    const QMap<QString, QString> Recusados[] = {
        {{QStringLiteral("CAMPO_05"), QStringLiteral("€")}},            // beyond one byte
        {{QStringLiteral("CAMPO_05"), QString(QChar(0xA7))}},           // scrambles to NUL
        {{QStringLiteral("CAMPO_05"), QString(256, QLatin1Char('x'))}}, // longer than the field
        {{QStringLiteral("CAMPO_59"), QStringLiteral("x")}},            // no such field
    };
    for (const auto& Valores : Recusados)
        EXPECT_THROW(TArquivoSCONF::Gravar(Arquivo, Valores), TExcecao)
            << qPrintable(Valores.firstKey());
    // No refused map may leave a file behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(Arquivo));
}

TEST(ArquivoSCONF, CommandLineToolWritesWhatTheReaderExpects) {
    QTemporaryDir Pasta;
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    QProcess Ferramenta;
    // The built tool: --servidor, --banco, --usuario and --senha land in CAMPO_01, 05, 08 and 09
    // below, and --campo sets any field by name.
    Ferramenta.start(QStringLiteral(KQ_BINARY_DIR "/tools/kelquorvanta-sconf/kelquorvanta-sconf"),
                     {QStringLiteral("--servidor"), QStringLiteral("LocalHost"),
                      QStringLiteral("--banco"), QStringLiteral("C:\\DADOS\\BASE.FDB"),
                      QStringLiteral("--usuario"), QStringLiteral("SYSDBA"),
                      QStringLiteral("--senha"), QStringLiteral("s3nh@"), QStringLiteral("--campo"),
                      QStringLiteral("CAMPO_20=extra"), Arquivo});
    // ASSERT stops here if the tool hangs or fails; its standard error goes into the message.
    ASSERT_TRUE(Ferramenta.waitForFinished(30000));
    ASSERT_EQ(Ferramenta.exitCode(), 0) << Ferramenta.readAllStandardError().constData();

    const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_01")), QStringLiteral("LocalHost"));
    // CAMPO_03 was not passed yet comes back as 0, so the tool fills it.
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_03")), QStringLiteral("0"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_05")), QStringLiteral("C:\\DADOS\\BASE.FDB"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_08")), QStringLiteral("SYSDBA"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_09")), QStringLiteral("s3nh@"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_20")), QStringLiteral("extra"));

    // The same QProcess runs again once finished; an unknown field must end with code 1 and name
    // the field on standard error.
    Ferramenta.start(QStringLiteral(KQ_BINARY_DIR "/tools/kelquorvanta-sconf/kelquorvanta-sconf"),
                     {QStringLiteral("--campo"), QStringLiteral("CAMPO_59=x"), Arquivo});
    ASSERT_TRUE(Ferramenta.waitForFinished(30000));
    EXPECT_EQ(Ferramenta.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(Ferramenta.readAllStandardError()).contains(QStringLiteral("CAMPO_59")));
}
