// kelquorvanta-sconf: writes the ERP's connection settings file with scrambled
// values, so that the agent can be pointed at a database without the ERP itself.
#include "data/ArquivoSCONF.h"
#include "util/Excecao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Ties a command-line option name to the settings field it fills and the help text shown for it.
// KOpcoes is the one table that both the parser setup and the value collection read, so a new
// named option needs only a new row there.
struct TOpcaoCampo {
    const char* Nome;
    const char* Campo;
    const char* Descricao;
};

const TOpcaoCampo KOpcoes[] = {
    {"servidor", "CAMPO_01", "Servidor; para Firebird, \"localhost\" entra na string de conexão."},
    {"tipo", "CAMPO_03", "Tipo de banco: 0 Firebird, 3 Oracle (padrão 0)."},
    {"banco", "CAMPO_05", "Banco: caminho do arquivo Firebird ou identificador de conexão Oracle."},
    {"vendorlib", "CAMPO_07", "Biblioteca cliente do banco."},
    {"usuario", "CAMPO_08", "Usuário do banco."},
    {"senha", "CAMPO_09", "Senha do banco."},
};

// Reads the command line, builds the field map and writes the file, then returns 0. Any TExcecao
// thrown here reaches main, which prints it and returns 1.
int Executa(const QCoreApplication& App) {
    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral(
        "Grava um sconf.xml com os valores informados, embaralhados como o ERP os grava."));
    Parser.addHelpOption();
    for (const TOpcaoCampo& O : KOpcoes)
        Parser.addOption(
            {QString::fromUtf8(O.Nome), QString::fromUtf8(O.Descricao), QStringLiteral("valor")});
    const QCommandLineOption Campo(
        QStringLiteral("campo"),
        QStringLiteral("Qualquer outro campo, na forma CAMPO_NN=valor (repetível)."),
        QStringLiteral("CAMPO_NN=valor"));
    Parser.addOption(Campo);
    const QCommandLineOption Forma(
        QStringLiteral("forma"),
        QStringLiteral("Forma do arquivo: utf8 (UTF-8 com a codificação declarada, padrão) ou "
                       "byte (um byte por caractere, sem declaração de codificação, como o ERP "
                       "grava)."),
        QStringLiteral("utf8|byte"), QStringLiteral("utf8"));
    Parser.addOption(Forma);
    Parser.addPositionalArgument(
        QStringLiteral("arquivo"),
        QStringLiteral("Arquivo a gravar (padrão: sconf.xml na pasta atual)."));
    Parser.process(App);

    // Checked before any field is parsed or anything is written, so a bad --forma leaves no file
    // behind.
    const QString NomeForma = Parser.value(Forma);
    if (NomeForma != QLatin1String("utf8") && NomeForma != QLatin1String("byte"))
        throw TExcecao(QStringLiteral("Forma inválida: \"%1\" (use utf8 ou byte).").arg(NomeForma));

    // CAMPO_03 starts as "0", so the database type stays Firebird unless --tipo or --campo
    // CAMPO_03=... sets it.
    QMap<QString, QString> Valores{{QStringLiteral("CAMPO_03"), QStringLiteral("0")}};
    // Generic --campo pairs go in first and the named options after, so a named option wins:
    // --campo CAMPO_09=a --senha b leaves CAMPO_09 as b. When two --campo pairs name one field,
    // the later one wins, since QMap::insert replaces.
    for (const QString& Par : Parser.values(Campo)) {
        // Exactly two digits must follow CAMPO_. The dot-matches-all flag lets a value carry line
        // breaks.
        static const QRegularExpression Forma(QStringLiteral("^(CAMPO_\\d\\d)=(.*)$"),
                                              QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch M = Forma.match(Par);
        if (!M.hasMatch())
            throw TExcecao(QStringLiteral("Campo inválido: \"%1\" (use CAMPO_NN=valor).").arg(Par));
        Valores.insert(M.captured(1), M.captured(2));
    }
    for (const TOpcaoCampo& O : KOpcoes)
        if (Parser.isSet(QString::fromUtf8(O.Nome)))
            Valores.insert(QString::fromUtf8(O.Campo), Parser.value(QString::fromUtf8(O.Nome)));

    const QStringList Posicionais = Parser.positionalArguments();
    // Zero or one file name is accepted. With none, sconf.xml is written in the current folder.
    if (Posicionais.size() > 1)
        throw TExcecao(QStringLiteral("Informe no máximo um arquivo."));
    const QString Arquivo =
        Posicionais.isEmpty() ? QStringLiteral("sconf.xml") : Posicionais.first();
    TArquivoSCONF::Gravar(Arquivo, Valores,
                          NomeForma == QLatin1String("byte") ? TFormaSCONF::fsByte
                                                             : TFormaSCONF::fsUtf8);
    // The absolute path on stdout tells a caller where a relative or default name ended up.
    QTextStream(stdout) << QFileInfo(Arquivo).absoluteFilePath() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelquorvanta-sconf"));
    try {
        return Executa(App);
    } catch (const std::exception& Erro) {
        QTextStream(stderr) << MensagemDe(Erro) << Qt::endl;
        return 1;
    }
}
