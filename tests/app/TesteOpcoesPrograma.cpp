/*
 * Tests the kelquorvanta command line in two ways. One starts the built program with
 * KELQUORVANTA_HOME pointed at an empty temporary folder and checks its exit code, standard output
 * and standard error. The other calls TLinhaComando::Analisa directly and checks the TAnalise it
 * returns. A malformed line must exit with 2, print a reason prefixed "kelquorvanta: " and a usage
 * line, write nothing to standard output and leave the home folder empty. The help text is checked
 * against TLinhaComando::Tabela, so each table entry must appear under its group's heading with
 * its help text.
 */
#include "app/OpcoesPrograma.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Codigo stays -1 when the program did not end normally.
struct TSaida {
    int Codigo = -1;
    QString Saida;
    QString Erros;
};

// The program with nothing to start on: a base folder of its own, empty.
TSaida Programa(const QStringList& Argumentos, const QString& Home) {
    // The program runs with the system environment plus KELQUORVANTA_HOME, and output from both
    // streams is decoded as UTF-8. A crash or other abnormal end turns into Codigo -1 rather than
    // whatever exitCode holds.
    QProcess P;
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    Ambiente.insert(QStringLiteral("KELQUORVANTA_HOME"), Home);
    P.setProcessEnvironment(Ambiente);
    P.start(QStringLiteral(KQ_KELQUORVANTA), Argumentos);
    EXPECT_TRUE(P.waitForFinished(30000));
    return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
            QString::fromUtf8(P.readAllStandardOutput()),
            QString::fromUtf8(P.readAllStandardError())};
}

// Some cases pin down parsing details. "--verifica" is rejected although "--verificar" exists, so
// prefixes are not accepted. "--data" followed by "--loja" reports a missing value, so an option
// is never taken as a value. "--agendado=sim" shows that flags refuse the "=" form.
TEST(OpcoesPrograma, MalformedCommandLinesEndWithTwoTheReasonAndTheUsageAndStartNothing) {
    struct TCaso {
        QStringList Argumentos;
        const char* Motivo;
    };
    const TCaso Casos[] = {
        {{"--qualquer"}, "Opção desconhecida: \"--qualquer\"."},
        {{"--verifica"}, "Opção desconhecida: \"--verifica\"."},
        {{"--simular"}, "A opção --simular só vale com --run."},
        {{"--verificar", "--simular"}, "A opção --simular só vale com --run."},
        {{"-x"}, "Opção desconhecida: \"-x\"."},
        {{"--run"}, "Falta o valor da opção --run (<tipo>)."},
        {{"--run", "tudo"}, "Tipo de envio inválido: \"tudo\". Use produtos, promocoes ou vendas."},
        {{"--run", "produtos", "--loja", "abc"}, "Código de loja inválido: \"abc\"."},
        {{"--run", "produtos", "--loja", "0"}, "Código de loja inválido: \"0\"."},
        {{"--run", "vendas", "--data", "2026-13-40"},
         "Data inválida: \"2026-13-40\". Use AAAA-MM-DD."},
        {{"--run", "vendas", "--data=11/12/2026"},
         "Data inválida: \"11/12/2026\". Use AAAA-MM-DD."},
        {{"--run", "vendas", "--data"}, "Falta o valor da opção --data (<AAAA-MM-DD>)."},
        {{"--run", "vendas", "--data", "--loja", "1"},
         "Falta o valor da opção --data (<AAAA-MM-DD>)."},
        {{"--run", "produtos", "--run", "vendas"}, "A opção --run foi dada mais de uma vez."},
        {{"--loja", "1"},
         "A opção --loja só vale com --run, --historico, --reabrir, --exportar-json."},
        {{"--agendado", "--data", "2026-12-11"},
         "A opção --data só vale com --run, --reabrir, --exportar-json."},
        {{"--historico", "--data", "2026-12-11"},
         "A opção --data só vale com --run, --reabrir, --exportar-json."},
        {{"--run", "vendas", "--sim"}, "A opção --sim só vale com --reabrir."},
        {{"--correcao", "--run", "produtos"},
         "A opção --correcao só vale com a janela (sem --run)."},
        {{"--historico", "--pasta", "/tmp"}, "A opção --pasta só vale com --run, --exportar-json."},
        {{"--historico", "--status", "talvez"},
         "Valor inválido para --status: \"talvez\". Use todos, pendente, enviado."},
        {{"--exportar-json", "--tipos", ","}, "Valor vazio para --tipos. Use envio, retorno."},
        {{"--historico", "--reabrir"},
         "As opções --historico e --reabrir não podem ser usadas juntas."},
        {{"--run", "produtos", "--agendado"},
         "As opções --run e --agendado não podem ser usadas juntas."},
        {{"--help", "--version"}, "As opções --help e --version não podem ser usadas juntas."},
        {{"--agendado=sim"}, "A opção --agendado não aceita valor."},
        {{"--run", "produtos", "extra"}, "Argumento inesperado: \"extra\"."},
    };
    // One home folder serves every case. Because each case must leave it empty, anything written
    // by one case would also fail the cases after it.
    QTemporaryDir Home;
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Argumentos.join(u' ').toStdString());
        const TSaida R = Programa(C.Argumentos, Home.path());
        EXPECT_EQ(R.Codigo, 2);
        EXPECT_EQ(R.Saida, QString());
        // Reasons are in Portuguese and compared byte for byte after UTF-8 decoding. Only the
        // start of the usage line is checked, so its wording can change.
        const QStringList Linhas = R.Erros.split(u'\n');
        ASSERT_GE(Linhas.size(), 2) << R.Erros.toStdString();
        EXPECT_EQ(Linhas[0], QStringLiteral("kelquorvanta: ") + QString::fromUtf8(C.Motivo));
        EXPECT_TRUE(Linhas[1].startsWith(QStringLiteral("Uso: kelquorvanta")));
        // Nothing started: no log folder, no settings file.
        EXPECT_TRUE(QDir(Home.path()).isEmpty())
            << QDir(Home.path()).entryList().join(u' ').toStdString();
    }
}

TEST(OpcoesPrograma, HelpListsEveryOptionByGroupAndVersionIsTheEmbeddedOne) {
    QTemporaryDir Home;
    for (const char* Ajuda : {"--help", "-h"}) {
        SCOPED_TRACE(Ajuda);
        const TSaida R = Programa({QString::fromLatin1(Ajuda)}, Home.path());
        EXPECT_EQ(R.Codigo, 0);
        EXPECT_EQ(R.Erros, QString());
        // Headings are found with the newlines around them, so a heading's word appearing inside a
        // help line does not match. The asserts fix their order: Execuções, then Suporte, then
        // Manutenção.
        const qsizetype Execucoes = R.Saida.indexOf(QStringLiteral("\nExecuções:\n"));
        const qsizetype Suporte = R.Saida.indexOf(QStringLiteral("\nSuporte:\n"));
        const qsizetype Manutencao = R.Saida.indexOf(QStringLiteral("\nManutenção:\n"));
        ASSERT_GE(Execucoes, 0) << R.Saida.toStdString();
        ASSERT_GT(Suporte, Execucoes);
        ASSERT_GT(Manutencao, Suporte);
        for (const TOpcaoPrograma& O : TLinhaComando::Tabela()) {
            // Each option must start a line with two spaces, "--", its name and a space. Its
            // section is the last heading before that position; for example, an option found after
            // "\nManutenção:\n" counts as Manutencao.
            const qsizetype Onde = R.Saida.indexOf(QStringLiteral("\n  --") + O.Nome + u' ');
            EXPECT_GE(Onde, 0) << O.Nome.toStdString();
            const TGrupoOpcao Secao = Onde > Manutencao ? TGrupoOpcao::Manutencao
                                      : Onde > Suporte  ? TGrupoOpcao::Suporte
                                                        : TGrupoOpcao::Execucoes;
            EXPECT_EQ(Secao, O.Grupo) << O.Nome.toStdString();
            EXPECT_TRUE(R.Saida.contains(O.Ajuda)) << O.Nome.toStdString();
        }
    }
    const TSaida V = Programa({"--version"}, Home.path());
    EXPECT_EQ(V.Codigo, 0);
    // KQ_VERSAO is pasted into the literal at build time, so the expected line is exactly
    // "kelquorvanta ", the version and a newline.
    EXPECT_EQ(V.Saida, QStringLiteral("kelquorvanta " KQ_VERSAO "\n"));
    EXPECT_TRUE(QDir(Home.path()).isEmpty());
}

// The forms each option accepts, read as the program reads them.
TEST(OpcoesPrograma, ValidFormsParse) {
    struct TCaso {
        QStringList Argumentos;
        const char* Execucao; // nullptr: the window
        TTipoEnvio Tipo;
        QList<int> Lojas;
        std::optional<QDate> Data;
        QStringList Parametros;
    };
    // Several rules show here. Values are read without regard to case, as with "PROMOCOES". Plain
    // words go to Parametros. Repeated --loja values keep first-seen order without duplicates ({2,
    // 1} from 2, 1, 2), and --loja may come before --run. --correcao still opens the window.
    const TCaso Casos[] = {
        {{}, nullptr, TTipoEnvio::teProdutos, {}, {}, {}},
        {{"/abrir", "x"}, nullptr, TTipoEnvio::teProdutos, {}, {}, {"/abrir", "x"}},
        {{"--run", "produtos"}, "run", TTipoEnvio::teProdutos, {}, {}, {}},
        {{"--run=PROMOCOES"}, "run", TTipoEnvio::tePromocoes, {}, {}, {}},
        {{"--loja", "2", "--run", "vendas", "--loja=1", "--loja", "2", "--data", "2026-12-11"},
         "run",
         TTipoEnvio::teVendas,
         {2, 1},
         QDate(2026, 12, 11),
         {}},
        {{"--agendado"}, "agendado", TTipoEnvio::teProdutos, {}, {}, {}},
        {{"--help"}, "help", TTipoEnvio::teProdutos, {}, {}, {}},
        {{"-h"}, "help", TTipoEnvio::teProdutos, {}, {}, {}},
        {{"--version"}, "version", TTipoEnvio::teProdutos, {}, {}, {}},
        {{"--correcao"}, nullptr, TTipoEnvio::teProdutos, {}, {}, {}},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Argumentos.join(u' ').toStdString());
        // Analisa expects the whole argument list, program name first.
        const TLinhaComando::TAnalise A =
            TLinhaComando::Analisa(QStringList{QStringLiteral("kelquorvanta")} + C.Argumentos);
        EXPECT_EQ(A.Erro, QString());
        // Executions are compared by name, with the window standing as a null string on both
        // sides.
        EXPECT_EQ(A.Execucao ? A.Execucao->Nome : QString(),
                  C.Execucao ? QString::fromLatin1(C.Execucao) : QString());
        EXPECT_EQ(A.Opcoes.Tipo, C.Tipo);
        EXPECT_EQ(A.Opcoes.Lojas, C.Lojas);
        EXPECT_EQ(A.Opcoes.Data, C.Data);
        EXPECT_EQ(A.Opcoes.Parametros, C.Parametros);
    }
}

// The history's commands: their values land where the commands read them.
TEST(OpcoesPrograma, HistoryCommandFormsParse) {
    // Takes its list by value to prepend the program name, and fails the test on any parse error
    // before returning.
    const auto Analisa = [](QStringList Argumentos) {
        Argumentos.prepend(QStringLiteral("kelquorvanta"));
        const TLinhaComando::TAnalise A = TLinhaComando::Analisa(Argumentos);
        EXPECT_EQ(A.Erro, QString());
        return A;
    };
    {
        const auto A = Analisa({"--historico"});
        EXPECT_EQ(A.Execucao->Nome, QStringLiteral("historico"));
        EXPECT_TRUE(A.Opcoes.Historico.IgnorarInicio);
        EXPECT_TRUE(A.Opcoes.Historico.IgnorarFim);
        EXPECT_EQ(A.Opcoes.Historico.Status, 0);
    }
    {
        const auto A = Analisa({"--historico", "--loja", "3", "--de", "2026-11-01",
                                "--ate=2026-11-30", "--status", "PENDENTE"});
        EXPECT_EQ(A.Opcoes.Lojas, QList<int>{3});
        EXPECT_FALSE(A.Opcoes.Historico.IgnorarInicio);
        EXPECT_EQ(A.Opcoes.Historico.Inicio, QDate(2026, 11, 1));
        EXPECT_FALSE(A.Opcoes.Historico.IgnorarFim);
        EXPECT_EQ(A.Opcoes.Historico.Fim, QDate(2026, 11, 30));
        EXPECT_EQ(A.Opcoes.Historico.Status, 1);
    }
    {
        const auto A = Analisa({"--reabrir", "--loja", "1", "--data", "2026-12-01", "--sim"});
        EXPECT_EQ(A.Execucao->Nome, QStringLiteral("reabrir"));
        EXPECT_EQ(A.Opcoes.Data, QDate(2026, 12, 1));
        EXPECT_TRUE(A.Opcoes.Sim);
    }
    {
        // Without the choices: both kinds of body, every kind of row, the rows not sent.
        const auto A = Analisa(
            {"--exportar-json", "--loja", "1", "--data", "2026-12-01", "--pasta", "/tmp/x"});
        // Defaults: both bodies, every row kind and Enviados 1.
        const TOpcoesExportacao& E = A.Opcoes.Exportacao;
        EXPECT_EQ(A.Opcoes.Pasta, QStringLiteral("/tmp/x"));
        EXPECT_TRUE(E.Envio && E.Retorno && E.Cupons && E.PDVs && E.Promocoes);
        EXPECT_EQ(E.Enviados, 1);
    }
    {
        const auto A =
            Analisa({"--exportar-json", "--loja", "1", "--data", "2026-12-01", "--pasta", "/tmp/x",
                     "--tipos", "retorno", "--registros", "pdvs,promocoes", "--enviados", "todos"});
        const TOpcoesExportacao& E = A.Opcoes.Exportacao;
        EXPECT_FALSE(E.Envio);
        EXPECT_TRUE(E.Retorno);
        EXPECT_FALSE(E.Cupons);
        EXPECT_TRUE(E.PDVs && E.Promocoes);
        EXPECT_EQ(E.Enviados, 2);
    }
}

} // namespace
