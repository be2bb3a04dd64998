/*
 * Tests the scrambling functions and TArquivoSCONF, which reads and writes the configuration file:
 * an XML data packet whose first ROW holds each setting as a scrambled attribute value. Grava and
 * Conteudo move raw bytes in and out of a temporary file. Pacote and ValorCru build packets by
 * hand in the forms the ERP writes, so the reader is also checked on files its own writer never
 * makes. The cases cover round trips, damaged input with its exact Portuguese message and
 * position, text encodings, control characters, every byte value, and the command-line tool under
 * KQ_BINARY_DIR.
 */
#include "data/ArquivoSCONF.h"
#include "data/Crypto.h"
#include "util/Excecao.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Always writes sconf.xml in the given folder, truncating it, so a loop over cases reuses one
// file. The result of open is not checked.
QString Grava(const QTemporaryDir& Pasta, const QByteArray& Conteudo) {
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    QFile F(Arquivo);
    F.open(QIODevice::WriteOnly | QIODevice::Truncate);
    F.write(Conteudo);
    return Arquivo;
}

// Reads the whole file as bytes, with no decoding, so tests can look for exact byte sequences.
QByteArray Conteudo(const QString& Arquivo) {
    QFile F(Arquivo);
    F.open(QIODevice::ReadOnly);
    return F.readAll();
}

// An attribute value as the ERP's dataset writer leaves it: the plain text scrambled,
// the markup characters as references and everything else, control characters too,
// written raw, one byte per character or in UTF-8.
QByteArray ValorCru(const QString& Texto, bool Utf8) {
    // Scrambling comes first and escaping second, because the characters that need references are
    // those in the scrambled text.
    QByteArray Valor;
    for (QChar C : Criptografar(Texto)) {
        switch (C.unicode()) {
        case u'&':
            Valor += "&amp;";
            break;
        case u'<':
            Valor += "&lt;";
            break;
        case u'>':
            Valor += "&gt;";
            break;
        case u'"':
            Valor += "&quot;";
            break;
        case u'\'':
            Valor += "&apos;";
            break;
        default:
            // In byte form only the character's low byte is written; in UTF-8 its full encoding.
            // For example U+0097 becomes 0x97 or C2 97, as the every-byte test checks.
            Valor += Utf8 ? QString(C).toUtf8() : QByteArray(1, char(C.unicode()));
        }
    }
    return Valor;
}

// A data packet declaring the given fields in METADATA, with one ROW holding Linha
// (its attributes, already encoded) and, after Prologo, nothing else.
QByteArray Pacote(const QByteArray& Prologo, const QStringList& Declarados,
                  const QByteArray& Linha) {
    // Each declared field is a 255-wide string. Linha goes in verbatim, so the caller writes the
    // attribute names, quotes and escaping.
    QByteArray Texto = Prologo + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const QString& Nome : Declarados)
        Texto += "<FIELD attrname=\"" + Nome.toUtf8() + "\" fieldtype=\"string\" WIDTH=\"255\"/>";
    return Texto + "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW " + Linha +
           "/></ROWDATA></DATAPACKET>";
}

} // namespace

TEST(Crypto, ScramblesAndUnscramblesWithTheSameOperationKeepingOnlyTheLowByte) {
    const QString Texto = QStringLiteral("C:\\DADOS\\BASE.FDB senha çã 'x\"<&>");
    // Scrambling must change the text, and applying Descriptografar to the result must restore it.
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
    // Writes in the default form, which the command-line test shows declares UTF-8.
    TArquivoSCONF::Gravar(Arquivo, Valores);

    EXPECT_FALSE(Conteudo(Arquivo).contains("LocalHost")) << "values are stored scrambled";
    const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
    for (auto It = Valores.cbegin(); It != Valores.cend(); ++It)
        EXPECT_EQ(Lido.Campo(It.key()), It.value()) << qPrintable(It.key());
    // CAMPO_02 was never given yet reads as empty, while CAMPO_59 is not a field at all, as the
    // writer test also shows.
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_02")), QString());
    EXPECT_FALSE(Lido.TemCampo(QStringLiteral("CAMPO_59")));
}

TEST(ArquivoSCONF, OnlyTheFirstRowCounts) {
    QTemporaryDir Pasta;
    const QString Arquivo =
        Grava(Pasta, "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA>"
                     "<FIELDS><FIELD attrname=\"CAMPO_01\" fieldtype=\"string\" "
                     "WIDTH=\"255\"/></FIELDS></METADATA><ROWDATA>"
                     "<ROW CAMPO_01=\"" +
                         Criptografar(QStringLiteral("primeira")).toUtf8() +
                         "\"/><ROW CAMPO_01=\"" + Criptografar(QStringLiteral("segunda")).toUtf8() +
                         "\"/></ROWDATA></DATAPACKET>");
    // The second ROW is ignored.
    EXPECT_EQ(TArquivoSCONF::Ler(Arquivo).Campo(QStringLiteral("CAMPO_01")),
              QStringLiteral("primeira"));
}

TEST(ArquivoSCONF, DamagedFilesRaiseAPortugueseMessageInsteadOfCrashing) {
    QTemporaryDir Pasta;
    const QString Modelo = QDir(Pasta.path()).filePath(QStringLiteral("modelo.xml"));
    TArquivoSCONF::Gravar(Modelo, {{QStringLiteral("CAMPO_03"), QStringLiteral("0")}});
    const QByteArray Completo = Conteudo(Modelo);

    const struct {
        // Each case names the damage, the file's bytes and a fragment the message must contain.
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
        {"value not closed", "<DATAPACKET><ROWDATA><ROW CAMPO_01=\"x/></ROWDATA></DATAPACKET>",
         "caractere '<' no valor do atributo CAMPO_01 (linha 1, coluna 40)"},
        {"value without quotes", "<DATAPACKET><ROWDATA><ROW CAMPO_01=x/></ROWDATA></DATAPACKET>",
         "aspas esperadas no valor do atributo CAMPO_01"},
        {"unknown entity", "<DATAPACKET><ROWDATA><ROW CAMPO_01=\"&nbsp;\"/></ROWDATA></DATAPACKET>",
         "referência desconhecida &nbsp;"},
        {"bad character reference",
         "<DATAPACKET><ROWDATA><ROW CAMPO_01=\"&#x1G;\"/></ROWDATA></DATAPACKET>",
         "referência inválida &#x1G;"},
        {"reference without its end", "<DATAPACKET><ROWDATA><ROW CAMPO_01=\"&#16\"/>",
         "referência sem ';'"},
        {"field twice",
         "<DATAPACKET><ROWDATA>\n<ROW CAMPO_01=\"a\" CAMPO_01=\"b\"/></ROWDATA></DATAPACKET>",
         "atributo CAMPO_01 repetido (linha 2, coluna 19)"},
        {"crossed elements", "<DATAPACKET><ROWDATA><ROW/></DATAPACKET></ROWDATA>",
         "fim do elemento DATAPACKET dentro do elemento ROWDATA"},
        {"second packet",
         "<DATAPACKET><ROWDATA><ROW/></ROWDATA></DATAPACKET><DATAPACKET></DATAPACKET>",
         "mais de um elemento principal"},
        {"text after the packet", "<DATAPACKET><ROWDATA><ROW/></ROWDATA></DATAPACKET>fim",
         "texto fora do elemento principal"},
    };
    // A TExcecao must carry the fragment. No exception at all is a failure, and any other
    // exception type escapes the loop and fails the test.
    for (const auto& C : Casos) {
        const QString Arquivo = Grava(Pasta, C.Conteudo);
        try {
            TArquivoSCONF::Ler(Arquivo);
            ADD_FAILURE() << C.Caso << ": no exception";
        } catch (const TExcecao& E) {
            EXPECT_TRUE(E.Mensagem().contains(QString::fromUtf8(C.Trecho)))
                << C.Caso << ": " << E.what();
        }
    }
}

// A damaged or hostile file may hold a tag with a great many attributes: it is read in
// one pass, and a name repeated after all of them is still found where it stands.
TEST(ArquivoSCONF, ARowOfManyAttributesIsReadAndARepeatAtItsEndIsFound) {
    // A single ROW of 100000 attributes.
    QByteArray Linha = "<DATAPACKET><ROWDATA><ROW";
    for (int N = 0; N < 100000; ++N)
        Linha += " A" + QByteArray::number(N) + "=\"x\"";
    const QByteArray Fim = "/></ROWDATA></DATAPACKET>";

    const TArquivoSCONF Arquivo =
        TArquivoSCONF::LerConteudo(Linha + Fim, QStringLiteral("sconf.xml"));
    // The reader unscrambles every value, so a raw "x" reads back as Descriptografar("x").
    EXPECT_EQ(Arquivo.Campo(QStringLiteral("A99999")), Descriptografar(QStringLiteral("x")));

    // Linha ends without a space. The appended " A0" puts its space at column Linha.size() + 1 and
    // the repeated name at Linha.size() + 2.
    const qsizetype Coluna = Linha.size() + 2;
    try {
        TArquivoSCONF::LerConteudo(Linha + " A0=\"y\"" + Fim, QStringLiteral("sconf.xml"));
        ADD_FAILURE() << "no exception";
    } catch (const TExcecao& E) {
        EXPECT_TRUE(E.Mensagem().endsWith(
            QStringLiteral("atributo A0 repetido (linha 1, coluna %1)").arg(Coluna)))
            << E.what();
    }
}

TEST(ArquivoSCONF, MissingFileAndMissingFieldNameWhatIsMissing) {
    QTemporaryDir Pasta;
    const QString Ausente = QDir(Pasta.path()).filePath(QStringLiteral("nao-existe.xml"));
    try {
        TArquivoSCONF::Ler(Ausente);
        ADD_FAILURE() << "no exception";
    } catch (const TExcecao& E) {
        // The message starts with the missing file's path.
        EXPECT_TRUE(
            E.Mensagem().startsWith(QStringLiteral("Não foi possível abrir o arquivo ") + Ausente));
    }

    const QString Arquivo =
        Grava(Pasta, "<DATAPACKET><ROWDATA><ROW CAMPO_01=\"x\"/></ROWDATA></DATAPACKET>");
    const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
    try {
        Lido.Campo(QStringLiteral("CAMPO_05"));
        ADD_FAILURE() << "no exception";
    } catch (const TExcecao& E) {
        // The message names both the field and the file.
        EXPECT_EQ(E.Mensagem(),
                  QStringLiteral("Campo CAMPO_05 não encontrado no arquivo %1.").arg(Arquivo));
    }
}

TEST(ArquivoSCONF, WriterRefusesValuesTheFileCannotCarry) {
    QTemporaryDir Pasta;
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    // Each map breaks one limit. All of them must throw before anything is written.
    const QMap<QString, QString> Recusados[] = {
        {{QStringLiteral("CAMPO_05"), QStringLiteral("€")}},            // beyond one byte
        {{QStringLiteral("CAMPO_05"), QString(256, QLatin1Char('x'))}}, // longer than the field
        {{QStringLiteral("CAMPO_59"), QStringLiteral("x")}},            // no such field
    };
    for (const auto& Valores : Recusados)
        EXPECT_THROW(TArquivoSCONF::Gravar(Arquivo, Valores), TExcecao)
            << qPrintable(Valores.firstKey());
    // None of the refused writes left a file behind.
    EXPECT_FALSE(QFile::exists(Arquivo));
}

TEST(ArquivoSCONF, CommandLineToolWritesWhatTheReaderExpects) {
    QTemporaryDir Pasta;
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    QProcess Ferramenta;
    Ferramenta.start(QStringLiteral(KQ_BINARY_DIR "/tools/kelquorvanta-sconf/kelquorvanta-sconf"),
                     {QStringLiteral("--servidor"), QStringLiteral("LocalHost"),
                      QStringLiteral("--banco"), QStringLiteral("C:\\DADOS\\BASE.FDB"),
                      QStringLiteral("--usuario"), QStringLiteral("SYSDBA"),
                      QStringLiteral("--senha"), QStringLiteral("s3nh@"), QStringLiteral("--campo"),
                      QStringLiteral("CAMPO_20=extra"), Arquivo});
    // Waits up to 30 seconds for the tool to finish.
    ASSERT_TRUE(Ferramenta.waitForFinished(30000));
    ASSERT_EQ(Ferramenta.exitCode(), 0) << Ferramenta.readAllStandardError().constData();

    const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_01")), QStringLiteral("LocalHost"));
    // CAMPO_03 was not passed to the tool yet holds "0".
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_03")), QStringLiteral("0"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_05")), QStringLiteral("C:\\DADOS\\BASE.FDB"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_08")), QStringLiteral("SYSDBA"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_09")), QStringLiteral("s3nh@"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_20")), QStringLiteral("extra"));

    Ferramenta.start(QStringLiteral(KQ_BINARY_DIR "/tools/kelquorvanta-sconf/kelquorvanta-sconf"),
                     {QStringLiteral("--campo"), QStringLiteral("CAMPO_59=x"), Arquivo});
    ASSERT_TRUE(Ferramenta.waitForFinished(30000));
    // An unknown field makes the tool exit with 1 and name the field on stderr.
    EXPECT_EQ(Ferramenta.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(Ferramenta.readAllStandardError()).contains(QStringLiteral("CAMPO_59")));
}

TEST(ArquivoSCONF, FieldDeclaredButLeftOutOfTheRowReadsAsEmpty) {
    // The ERP leaves an empty field out of the row; only METADATA still names it.
    QTemporaryDir Pasta;
    const QString Arquivo =
        Grava(Pasta, Pacote({}, {QStringLiteral("CAMPO_01"), QStringLiteral("CAMPO_07")},
                            "CAMPO_01=\"" + ValorCru(QStringLiteral("srv"), true) + "\""));
    const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_01")), QStringLiteral("srv"));
    // Declared in METADATA but absent from the row, the field exists and reads as empty.
    EXPECT_TRUE(Lido.TemCampo(QStringLiteral("CAMPO_07")));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_07")), QString());

    // A field named nowhere is still missing.
    EXPECT_FALSE(Lido.TemCampo(QStringLiteral("CAMPO_08")));
    try {
        Lido.Campo(QStringLiteral("CAMPO_08"));
        ADD_FAILURE() << "no exception";
    } catch (const TExcecao& E) {
        EXPECT_EQ(E.Mensagem(),
                  QStringLiteral("Campo CAMPO_08 não encontrado no arquivo %1.").arg(Arquivo));
    }
}

TEST(ArquivoSCONF, ScrambledBytesReadBackWhateverTheFileEncoding) {
    // Plain ASCII scrambles to bytes 0x80..0xFF, so these values cover the bytes
    // windows-1252 and Latin-1 disagree on; the accented letters scramble to ASCII.
    const QString Banco = QStringLiteral("C:\\Dados\\Ação Çúbica-01.FDB");
    const QString Senha = QStringLiteral("Sênha_Ü~|}{`@$#!^;/?[]");
    const QStringList Nomes{QStringLiteral("CAMPO_03"), QStringLiteral("CAMPO_05"),
                            QStringLiteral("CAMPO_09")};
    // Builds the three attributes with each value scrambled, in byte form or UTF-8.
    const auto Linha = [&](bool Utf8) {
        return "CAMPO_03=\"" + ValorCru(QStringLiteral("0"), Utf8) + "\" CAMPO_05=\"" +
               ValorCru(Banco, Utf8) + "\" CAMPO_09=\"" + ValorCru(Senha, Utf8) + "\"";
    };
    const QByteArray DeclaraUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const struct {
        const char* Caso;
        QByteArray Conteudo;
    } Casos[] = {
        {"one byte per character, no declaration", Pacote({}, Nomes, Linha(false))},
        {"one byte per character, declaration without encoding",
         Pacote("<?xml version=\"1.0\" standalone=\"yes\"?>\r\n", Nomes, Linha(false))},
        {"UTF-8, no declaration", Pacote({}, Nomes, Linha(true))},
        {"UTF-8, declared", Pacote(DeclaraUtf8, Nomes, Linha(true))},
        {"UTF-8 with a byte order mark", Pacote("\xEF\xBB\xBF", Nomes, Linha(true))},
        {"declared windows-1252",
         Pacote("<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>", Nomes,
                Linha(false))},
        {"declared ISO-8859-1",
         Pacote("<?xml version='1.0' encoding='ISO-8859-1'?>", Nomes, Linha(false))},
        {"UTF-16 with a byte order mark",
         [&] {
             // The same text encoded as UTF-16LE with a BOM, so the reader has to recognise the
             // encoding from the BOM.
             QStringEncoder Codificador(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
             return QByteArray(Codificador(QString::fromUtf8(Pacote({}, Nomes, Linha(true)))));
         }()},
    };
    QTemporaryDir Pasta;
    for (const auto& C : Casos) {
        const QString Arquivo = Grava(Pasta, C.Conteudo);
        try {
            const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
            EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_03")), QStringLiteral("0")) << C.Caso;
            EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_05")), Banco) << C.Caso;
            EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_09")), Senha) << C.Caso;
        } catch (const TExcecao& E) {
            ADD_FAILURE() << C.Caso << ": " << E.what();
        }
    }

    // A windows-1252 file may also name a character by its code point: it stands for
    // the byte that character is in that code page (U+2014 is byte 0x97, a scrambled
    // "0"; U+20AC is byte 0x80, as is the reference to U+0080 itself).
    const QString Arquivo =
        Grava(Pasta, Pacote("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", Nomes,
                            "CAMPO_03=\"&#x2014;\" CAMPO_05=\"&#8364;&#x80;\" CAMPO_09=\"\x97\""));
    const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_03")), QStringLiteral("0"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_05")), QStringLiteral("''"));
    EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_09")), QStringLiteral("0"));
}

TEST(ArquivoSCONF, ControlCharactersReadWhetherRawOrAsReferences) {
    // With the ERP's key these scramble to control characters: 0x17 0x1D 0x15, NUL,
    // a tab and a CR LF pair, which must not be folded into one line end.
    const QString Senha =
        QStringLiteral("S°º²§®x") + QChar(0xAA) + QChar(0xAD) + QStringLiteral("fim");
    // Each scrambled character below 0x20 becomes a numeric reference in the given base. The rest
    // go through ValorCru after being unscrambled, since ValorCru scrambles them again.
    const auto ComReferencias = [&](int Base, const char* Prefixo) {
        QByteArray Valor;
        for (QChar C : Criptografar(Senha))
            Valor += C.unicode() < 0x20 ? Prefixo + QByteArray::number(C.unicode(), Base) + ';'
                                        : ValorCru(Descriptografar(QString(C)), false);
        return Valor;
    };
    const struct {
        const char* Caso;
        QByteArray Conteudo;
    } Casos[] = {
        {"raw, one byte per character",
         Pacote({}, {QStringLiteral("CAMPO_09")}, "CAMPO_09=\"" + ValorCru(Senha, false) + "\"")},
        {"raw, UTF-8",
         Pacote("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", {QStringLiteral("CAMPO_09")},
                "CAMPO_09=\"" + ValorCru(Senha, true) + "\"")},
        {"decimal references",
         Pacote({}, {QStringLiteral("CAMPO_09")}, "CAMPO_09=\"" + ComReferencias(10, "&#") + "\"")},
        {"hexadecimal references",
         Pacote({}, {QStringLiteral("CAMPO_09")}, "CAMPO_09='" + ComReferencias(16, "&#x") + "'")},
    };
    QTemporaryDir Pasta;
    for (const auto& C : Casos) {
        try {
            EXPECT_EQ(
                TArquivoSCONF::Ler(Grava(Pasta, C.Conteudo)).Campo(QStringLiteral("CAMPO_09")),
                Senha)
                << C.Caso;
        } catch (const TExcecao& E) {
            ADD_FAILURE() << C.Caso << ": " << E.what();
        }
    }
}

TEST(ArquivoSCONF, EveryByteValueSurvivesTheWriterAndTheReaderInBothForms) {
    // "§" scrambles to NUL, "°" and "²" to other control characters, "e " to bytes that
    // happen to be valid UTF-8.
    QString Baixos, Altos;
    // Baixos covers 0x00–0x7F and Altos 0x80–0xFF, so the two fields together hold all 256 values.
    for (int B = 0; B < 0x80; ++B) {
        Baixos += QChar(char16_t(B));
        Altos += QChar(char16_t(B + 0x80));
    }
    const QMap<QString, QString> Juntos{{QStringLiteral("CAMPO_09"), Baixos},
                                        {QStringLiteral("CAMPO_10"), Altos}};
    const struct {
        const char* Caso;
        TFormaSCONF Forma;
        QByteArray Inicio;
    } Formas[] = {
        {"UTF-8", TFormaSCONF::fsUtf8,
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<DATAPACKET"},
        {"one byte per character", TFormaSCONF::fsByte,
         "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET"},
    };
    QTemporaryDir Pasta;
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    // Both forms the writer offers are tried, each starting from a rewritten file.
    for (const auto& F : Formas) {
        // Each value alone in its field, then all of them at once.
        for (int B = 0; B <= 0xFF; ++B) {
            const QString Valor{QChar(char16_t(B))};
            try {
                TArquivoSCONF::Gravar(Arquivo, {{QStringLiteral("CAMPO_09"), Valor}}, F.Forma);
                EXPECT_EQ(TArquivoSCONF::Ler(Arquivo).Campo(QStringLiteral("CAMPO_09")), Valor)
                    << F.Caso << ", byte " << B;
            } catch (const TExcecao& E) {
                ADD_FAILURE() << F.Caso << ", byte " << B << ": " << E.what();
            }
        }
        try {
            TArquivoSCONF::Gravar(Arquivo, Juntos, F.Forma);
            const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
            EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_09")), Baixos) << F.Caso;
            EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_10")), Altos) << F.Caso;
        } catch (const TExcecao& E) {
            ADD_FAILURE() << F.Caso << ": " << E.what();
        }
        // Checks the header left by the last write, the one with both fields.
        const QByteArray Texto = Conteudo(Arquivo);
        EXPECT_TRUE(Texto.startsWith(F.Inicio)) << F.Caso;
        // Plain "0" is the scrambled byte 0x97: raw in the byte form, U+0097 in UTF-8.
        TArquivoSCONF::Gravar(Arquivo, {{QStringLiteral("CAMPO_03"), QStringLiteral("0")}},
                              F.Forma);
        EXPECT_TRUE(Conteudo(Arquivo).contains(F.Forma == TFormaSCONF::fsByte
                                                   ? QByteArray("CAMPO_03=\"\x97\"")
                                                   : QByteArray("CAMPO_03=\"\xC2\x97\"")))
            << F.Caso;
    }

    // A byte-form file whose bytes all pair up as UTF-8 ("x!e " scrambles to DF 86 C2 87) is
    // still read back as written.
    const QString Ambiguo = QStringLiteral("x!e çã");
    // Written in byte form on purpose, to check that a file that also reads as valid UTF-8 is not
    // decoded as UTF-8.
    TArquivoSCONF::Gravar(Arquivo, {{QStringLiteral("CAMPO_09"), Ambiguo}}, TFormaSCONF::fsByte);
    EXPECT_EQ(TArquivoSCONF::Ler(Arquivo).Campo(QStringLiteral("CAMPO_09")), Ambiguo);
}

TEST(ArquivoSCONF, CommandLineToolWritesEitherFormAndAnyPassword) {
    QTemporaryDir Pasta;
    const QString Ferramenta =
        QStringLiteral(KQ_BINARY_DIR "/tools/kelquorvanta-sconf/kelquorvanta-sconf");
    // Each run starts a new process and waits up to 30 seconds, then returns the exit code and
    // stderr as text.
    const auto Executa = [&](const QStringList& Argumentos) {
        QProcess Processo;
        Processo.start(Ferramenta, Argumentos);
        EXPECT_TRUE(Processo.waitForFinished(30000));
        return std::pair(Processo.exitCode(), QString::fromUtf8(Processo.readAllStandardError()));
    };
    // These scramble to control characters.
    const QString Senha = QStringLiteral("°ºª²§®");
    const struct {
        const char* Forma; // no option when null
        const char* Inicio;
    } Casos[] = {
        {nullptr, "<?xml version=\"1.0\" encoding=\"UTF-8\""},
        {"utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\""},
        {"byte", "<?xml version=\"1.0\" standalone=\"yes\"?>"},
    };
    for (const auto& C : Casos) {
        const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
        QStringList Argumentos{QStringLiteral("--senha"), Senha, QStringLiteral("--banco"),
                               QStringLiteral("C:\\Dados\\Ação.FDB"), Arquivo};
        // A null form passes no --forma option, which tests the default. The default must write
        // the same UTF-8 header as "utf8".
        if (C.Forma)
            Argumentos << QStringLiteral("--forma") << QString::fromUtf8(C.Forma);
        // Every form must also carry a password that scrambles to control characters and an
        // accented path.
        const auto [Codigo, Erro] = Executa(Argumentos);
        ASSERT_EQ(Codigo, 0) << (C.Forma ? C.Forma : "default") << ": " << qPrintable(Erro);
        EXPECT_TRUE(Conteudo(Arquivo).startsWith(C.Inicio)) << (C.Forma ? C.Forma : "default");
        const TArquivoSCONF Lido = TArquivoSCONF::Ler(Arquivo);
        EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_09")), Senha);
        EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_05")), QStringLiteral("C:\\Dados\\Ação.FDB"));
        EXPECT_EQ(Lido.Campo(QStringLiteral("CAMPO_03")), QStringLiteral("0"));
    }

    // An unknown form makes the tool exit with 1 and list the accepted names.
    const auto [Codigo, Erro] = Executa({QStringLiteral("--forma"), QStringLiteral("latin9"),
                                         QDir(Pasta.path()).filePath(QStringLiteral("x.xml"))});
    EXPECT_EQ(Codigo, 1);
    EXPECT_TRUE(Erro.contains(QStringLiteral("Forma inválida: \"latin9\" (use utf8 ou byte)")))
        << qPrintable(Erro);
}
