// The check-up as whoever installs the agent runs it: the program as a process against
// its own base folder, a fresh ERP and the simulator, one kind of set-up fault per case.
#include "AguardaTeste.h"
#include "BancoTeste.h"
#include "CertificadosTeste.h"
#include "SimuladorQuorvanta.h"

#include "data/Query.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What is wrong with store 2 (store 1 is always right).
enum class TDefeito {
    Nenhum,
    SenhaErrada,
    PortaFechada,
    CertificadoDesconhecido,
    CertificadoDaAutoridade, // the same https service with its authority in ArquivoCA
    SemEndereco,
    EnderecoSemEsquema,
    ServicoTravado, // answers nothing: the time-out of [rede] ends the wait
    SemSCONF,
    BancoInexistente, // sconf.xml names a database that is not there
    VersaoRecusada,   // the ERP records a database release the program is not for
};

// One parameterized case: Nome becomes the test's name through the lambda at the end of the suite,
// Codigo is the exit code the program must return, and Linhas are substrings searched for in
// standard output.
struct TCaso {
    const char* Nome;
    TDefeito Defeito;
    // In the cases below, 0 means every check passed, 1 means exactly one check failed, and 2
    // means the check-up could not run at all because sconf.xml is missing.
    int Codigo;
    QStringList Linhas; // each in the output, in this order
};

// Computed once, so the rows Prepara inserts and the expected lines are built from the same day;
// for example, Dia(-10) is the oldest pending day inserted by Envio(1, -10, "N").
const QDate Hoje = QDate::currentDate();

// Day in the dd/MM/yyyy form that the program prints; the SQL rows use ISO dates instead (see
// Envio).
QString Dia(int Dias) {
    return Hoje.addDays(Dias).toString(QStringLiteral("dd/MM/yyyy"));
}

class Verificacao : public ::testing::TestWithParam<TCaso> {
protected:
    // Each case gets its own plain http simulator with the user demo/demo. Store 1 always points
    // at it, and so does store 2 unless the case moves it elsewhere.
    Verificacao() {
        TConfigSimulador C;
        C.Usuarios = {{"demo", "demo"}};
        C.KeepAliveSegundos = 1;
        Simulador = std::make_unique<TSimuladorQuorvanta>(C);
        Simulador->Iniciar();
    }
    // Seguro exists only in the two certificate cases, hence the null check.
    ~Verificacao() override {
        Simulador->Parar();
        if (Seguro)
            Seguro->Parar();
    }

    // Store 2's address and password for the case; Ini gets what the case needs.
    void Prepara(TDefeito Defeito) {
        // Url1 keeps the working address for store 1, so that only store 2 carries the defect.
        QString Url = QString::fromStdString(Simulador->Endereco());
        const QString Url1 = Url;
        QString Senha = QStringLiteral("demo");
        switch (Defeito) {
        case TDefeito::SenhaErrada:
            Senha = QStringLiteral("errada");
            break;
        case TDefeito::PortaFechada: {
            // A second simulator is started only to obtain an address and then stopped, so store 2
            // points at a port where nothing listens anymore.
            TSimuladorQuorvanta Fechado;
            Fechado.Iniciar();
            Url = QString::fromStdString(Fechado.Endereco());
            Fechado.Parar();
            break;
        }
        case TDefeito::CertificadoDesconhecido:
        case TDefeito::CertificadoDaAutoridade: {
            // ASSERT_TRUE can only return from this void function; the test body checks
            // HasFatalFailure afterwards.
            ASSERT_TRUE(Certificados.Valido);
            TConfigSimulador C;
            C.Usuarios = {{"demo", "demo"}};
            // The https simulator serves the test certificate. Without ArquivoCA (the
            // CertificadoDesconhecido case) the program has no way to trust it; with the authority
            // file in the ini (CertificadoDaAutoridade) the connection must succeed.
            C.ArquivoCertificado = Certificados.Certificado().toStdString();
            C.ArquivoChave = Certificados.Chave().toStdString();
            Seguro = std::make_unique<TSimuladorQuorvanta>(C);
            Seguro->Iniciar();
            Url = QString::fromStdString(Seguro->Endereco());
            if (Defeito == TDefeito::CertificadoDaAutoridade)
                Ini = "[rede]\nArquivoCA=" + Certificados.CA().toUtf8() + "\n";
            break;
        }
        case TDefeito::SemEndereco:
            // Only blanks, which the program must treat as having no address.
            Url = QStringLiteral("  ");
            break;
        case TDefeito::EnderecoSemEsquema:
            Url = QStringLiteral("127.0.0.1:8080");
            break;
        case TDefeito::ServicoTravado: {
            // The hang applies only to paths containing /locales/5/, which is store 2's Quorvanta
            // number. Store 1 (number 3) keeps answering. The two-second limits in the ini must
            // end the wait well under the test's 30 s bound.
            TFalha F;
            F.Tipo = TTipoFalha::Travamento;
            F.Trecho = "/locales/5/";
            Simulador->DefineFalha("promociones", F);
            Ini = "[rede]\nTempoLimiteConexao=2\nTempoLimiteTotal=2\n";
            break;
        }
        // These defects live in the database or in sconf.xml, so the service stays as it is.
        case TDefeito::Nenhum:
        case TDefeito::SemSCONF:
        case TDefeito::BancoInexistente:
        case TDefeito::VersaoRecusada:
            break;
        }
        const bool Versao = Defeito == TDefeito::VersaoRecusada;
        // Both stores belong to company 10, with Quorvanta numbers 3 and 5, which the expected
        // line "[Empresa 10 no Quorvanta] OK: lojas no Quorvanta 3, 5; loja matriz: 1" relies on.
        // Store 2's only send row is already concluded ("S"), hence "nenhum" for its pending days.
        Banco.InsereLojas({{.CodLoja = 1,
                            .Empresa = 10,
                            .LojaQuorvanta = 3,
                            .Url = Url1,
                            .Usuario = "demo",
                            .Senha = "demo"},
                           {.CodLoja = 2,
                            .Empresa = 10,
                            .LojaQuorvanta = 5,
                            .Url = Url,
                            .Usuario = "demo",
                            .Senha = Senha,
                            .VerExe = Versao ? QStringLiteral("9.9.9.9") : QString(),
                            .VerBd = Versao ? QStringLiteral("1.0.999") : QString()}});
        // Two pending days of store 1 with a gap between them, which the program's start
        // would fill, and the end of an earlier run in the log.
        Banco.Executa(QStringList{
            Envio(1, -10, "N"),
            Envio(1, -5, "N"),
            Envio(2, -3, "S"),
            QStringLiteral("INSERT INTO TAB_QUORVANTA_LOG (COD_LOG, COD_LOJA, DES_ROTINA, "
                           "DES_LOG, DTA_FIM, TIPO_ROTINA) VALUES (7, NULL, 'Manual: Fim do "
                           "Envio', 'Tipo de envio: Vendas', '%1 06:30:15', 99)")
                .arg(Hoje.addDays(-1).toString(Qt::ISODate)),
        });
        // CAMPO_05 is pointed at NADA.FDB inside the empty temporary folder, a file never created,
        // so the connection fails while sconf.xml itself still reads fine. SemSCONF writes no file
        // at all.
        if (Defeito == TDefeito::BancoInexistente)
            Banco.GravaSCONF(Home.path(),
                             {{QStringLiteral("CAMPO_05"),
                               QDir(Home.path()).filePath(QStringLiteral("NADA.FDB"))}});
        else if (Defeito != TDefeito::SemSCONF)
            Banco.GravaSCONF(Home.path());
        // Without a case-specific ini, no kelquorvanta.ini exists in the base folder.
        if (!Ini.isEmpty()) {
            QFile F(QDir(Home.path()).filePath(QStringLiteral("kelquorvanta.ini")));
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            F.write(Ini);
        }
        // The test's own connection is closed before the program runs; Tabelas opens and closes it
        // again around each read.
        Banco.Cnx().Fechar();
    }

    // Builds one pending-day row; Dias is relative to Hoje. For example, Envio(1, -5, "N") marks
    // the day five days ago as not yet sent for store 1.
    static QString Envio(int Loja, int Dias, const char* Flag) {
        return QStringLiteral("INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, "
                              "FLG_CONCLUIDO) VALUES (%1, '%2', '%3')")
            .arg(Loja)
            .arg(Hoje.addDays(Dias).toString(Qt::ISODate), QLatin1String(Flag));
    }

    // The agent's tables as rows, to see that the check-up changed none of them.
    QStringList Tabelas() {
        // Each row becomes one "a|b|c" string. Both queries order by their key, so two snapshots
        // are equal exactly when no row was added, removed or changed, including DTA_ATUALIZADO.
        QStringList R;
        for (const char* Sql : {"SELECT COD_LOJA, DTA_ENVIO, FLG_CONCLUIDO, DTA_ATUALIZADO FROM "
                                "TAB_QUORVANTA_ENVIO ORDER BY 1, 2",
                                "SELECT COD_LOG, DES_ROTINA FROM TAB_QUORVANTA_LOG ORDER BY 1"}) {
            TQuery Q(Banco.Cnx(), QString::fromLatin1(Sql));
            Q.Open();
            for (int I = 0; I < Q.RecordCount(); ++I) {
                QStringList Colunas;
                for (const QString& C : Q.Campos())
                    Colunas << Q.Texto(I, C);
                R << Colunas.join(u'|');
            }
        }
        Banco.Cnx().Fechar();
        return R;
    }

    // The program's base folder for this case, holding sconf.xml and the optional ini; it is
    // removed when the fixture ends.
    QTemporaryDir Home;
    TBancoTeste Banco;
    TCertificadosTeste Certificados;
    std::unique_ptr<TSimuladorQuorvanta> Simulador;
    std::unique_ptr<TSimuladorQuorvanta> Seguro;
    // Contents for kelquorvanta.ini; left empty, no file is written.
    QByteArray Ini;
};

TEST_P(Verificacao, EachCheckSaysOkOrWhyAndNothingIsWritten) {
    const TCaso& Caso = GetParam();
    Prepara(Caso.Defeito);
    // Stops the test when Prepara's ASSERT failed.
    if (HasFatalFailure())
        return;
    // Snapshot taken before the run; it is compared with a second one taken after the process
    // exits.
    const QStringList Antes = Tabelas();

    QProcess P;
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    // KELQUORVANTA_HOME points the program at Home instead of its usual base folder; the rest of
    // the environment is inherited.
    Ambiente.insert(QStringLiteral("KELQUORVANTA_HOME"), Home.path());
    P.setProcessEnvironment(Ambiente);
    QElapsedTimer Tempo;
    Tempo.start();
    // KQ_KELQUORVANTA is the path of the program under test, a compile-time definition of this
    // test.
    P.start(QStringLiteral(KQ_KELQUORVANTA), {QStringLiteral("--verificar")});
    // A run longer than a minute fails the test outright, before any output is read.
    ASSERT_TRUE(P.waitForFinished(60000));
    const qint64 Decorrido = Tempo.elapsed();
    const QString Saida = QString::fromUtf8(P.readAllStandardOutput());
    const QString Erros = QString::fromUtf8(P.readAllStandardError());
    EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(P.exitCode(), Caso.Codigo) << Saida.toStdString() << Erros.toStdString();

    // Each expected line is searched for starting at the previous match, so the lines must appear
    // in the listed order. A missing line (Onde = -1) leaves Desde where it was, so the remaining
    // lines are still checked.
    qsizetype Desde = 0;
    for (const QString& Linha : Caso.Linhas) {
        const qsizetype Onde = Saida.indexOf(Linha, Desde);
        EXPECT_GE(Onde, 0) << "missing or out of order: " << Linha.toStdString() << "\n"
                           << Saida.toStdString();
        Desde = qMax(Desde, Onde);
    }
    // Never the passwords, of the database or of the stores.
    EXPECT_FALSE(Saida.contains(QStringLiteral("masterkey"))) << Saida.toStdString();
    // "errada" is store 2's password in the SenhaErrada case.
    EXPECT_FALSE(Saida.contains(QStringLiteral("errada"))) << Saida.toStdString();
    // Neither the ERP nor the base folder got anything: no log or send rows, no gap
    // filled, no log file.
    EXPECT_EQ(Tabelas(), Antes);
    // The check-up must not even create the log folder.
    EXPECT_FALSE(QDir(Home.path()).exists(QStringLiteral("KELQUORVANTA_LOGS")));
    if (Caso.Defeito == TDefeito::ServicoTravado) {
        // The limits are 2 s each; 30 s leaves room for slow machines while still catching a wait
        // that ignores them.
        EXPECT_LT(Decorrido, 30000);
    }
}

// Lines every case that reaches the stores prints before store 2's lines. Store 1 has two pending
// days, the oldest Dia(-10), from the rows inserted in Prepara.
const QStringList Inicio = {
    QStringLiteral("[sconf.xml] OK: encontrado e lido"),
    QStringLiteral("    tipo de banco: Firebird (0)"),
    QStringLiteral("[Conexão com o ERP] OK"),
    QStringLiteral("[Versão do ERP] OK: o ERP não registra a versão esperada do programa"),
    QStringLiteral("[Lojas participantes] OK: lojas 1, 2"),
    QStringLiteral("[Empresa 10 no Quorvanta] OK: lojas no Quorvanta 3, 5; loja matriz: 1"),
    QStringLiteral("[Loja 1, endereço do serviço] OK: http://127.0.0.1:"),
    QStringLiteral("[Loja 1, conexão] OK: http, sem criptografia"),
    QStringLiteral("[Loja 1, credenciais] OK: usuário \"demo\" aceito (GET http://127.0.0.1:"),
    QStringLiteral("/pmkt-rest-api/minoristas/10/locales/3/promociones?estado=aceptada: HTTP "
                   "200)"),
    QStringLiteral("[Loja 1, dias de venda pendentes] OK: 2, o mais antigo em ") + Dia(-10),
};

// The start, store 2's lines, the rest of the blocks, the result and the closing list.
QStringList Com(QStringList Linhas, const QStringList& Loja2, int Codigo,
                const QStringList& Falhas = {}) {
    // Store 2 has no pending day. The last send comes from log row 7: yesterday at 06:30:15,
    // routine and text joined in parentheses.
    Linhas << Loja2 << QStringLiteral("[Loja 2, dias de venda pendentes] OK: nenhum")
           << QStringLiteral("[Último envio] OK: terminou em ") + Dia(-1) +
                  QStringLiteral(" 06:30:15 (Manual: Fim do Envio; Tipo de envio: Vendas)");
    // Any nonzero code gives the one-failure line, since every case built with Com fails exactly
    // one check. Falhas, if given, is the closing list of failed checks.
    Linhas << (Codigo == 0 ? QStringLiteral("Resultado: todas as verificações OK.")
                           : QStringLiteral("Resultado: 1 verificação(ões) com falha:"));
    return Linhas << Falhas;
}

// VersaoRecusada, BancoInexistente and SemSCONF list their lines directly rather than through Com,
// because their output departs from Inicio. In VersaoRecusada the store checks still run after the
// failed version check; in the other two, nothing past the database or sconf.xml check is
// expected.
INSTANTIATE_TEST_SUITE_P(
    Defeitos, Verificacao,
    ::testing::Values(
        TCaso{
            "TudoCerto", TDefeito::Nenhum, 0,
            Com(Inicio, {QStringLiteral("[Loja 2, credenciais] OK: usuário \"demo\" aceito")}, 0)},
        TCaso{"SenhaErrada", TDefeito::SenhaErrada, 1,
              Com(Inicio,
                  {QStringLiteral("[Loja 2, conexão] OK"),
                   QStringLiteral("[Loja 2, credenciais] FALHA: o serviço recusou o usuário "
                                  "\"demo\" e a senha da loja (HTTP 401 em GET http://127.0.0.1:")},
                  1, {QStringLiteral("  - Loja 2, credenciais: o serviço recusou")})},
        TCaso{"PortaFechada", TDefeito::PortaFechada, 1,
              Com(Inicio,
                  {QStringLiteral("[Loja 2, conexão] FALHA: Não foi possível conectar ao serviço "
                                  "Quorvanta em http://127.0.0.1:"),
                   QStringLiteral("[Loja 2, credenciais] não verificado: sem conexão")},
                  1)},
        TCaso{"CertificadoDesconhecido", TDefeito::CertificadoDesconhecido, 1,
              Com(Inicio,
                  {QStringLiteral("[Loja 2, endereço do serviço] OK: https://127.0.0.1:"),
                   QStringLiteral("[Loja 2, conexão] FALHA: O certificado do serviço Quorvanta "
                                  "em https://127.0.0.1:"),
                   QStringLiteral("não foi reconhecido como confiável"),
                   QStringLiteral("[Loja 2, credenciais] não verificado: sem conexão")},
                  1)},
        TCaso{"CertificadoDaAutoridade", TDefeito::CertificadoDaAutoridade, 0,
              Com(Inicio,
                  {QStringLiteral("[Loja 2, conexão] OK: https, certificado confiável"),
                   QStringLiteral("[Loja 2, credenciais] OK: usuário \"demo\" aceito (GET "
                                  "https://127.0.0.1:")},
                  0)},
        TCaso{"SemEndereco", TDefeito::SemEndereco, 1,
              Com(Inicio,
                  {QStringLiteral("[Loja 2, endereço do serviço] FALHA: a loja não tem o "
                                  "endereço do serviço Quorvanta"),
                   QStringLiteral("[Loja 2, conexão] não verificado: sem endereço")},
                  1)},
        TCaso{"EnderecoSemEsquema", TDefeito::EnderecoSemEsquema, 1,
              Com(Inicio,
                  {QStringLiteral("[Loja 2, endereço do serviço] FALHA: endereço inválido: "
                                  "\"127.0.0.1:8080/\"")},
                  1)},
        TCaso{"ServicoTravado", TDefeito::ServicoTravado, 1,
              Com(Inicio,
                  {QStringLiteral("[Loja 2, conexão] FALHA: Tempo limite excedido ao aguardar "
                                  "o serviço Quorvanta em http://127.0.0.1:")},
                  1)},
        TCaso{"VersaoRecusada",
              TDefeito::VersaoRecusada,
              1,
              {QStringLiteral("[Versão do ERP] FALHA: Versão antiga do executável INCOMPATIVEL "
                              "com versão atual do Banco de Dados! Versão BD  : 1.0.999"),
               QStringLiteral("(executável esperado 9.9.9.9, banco 1.0.999)"),
               QStringLiteral("[Loja 2, credenciais] OK"),
               QStringLiteral("Resultado: 1 verificação(ões) com falha:")}},
        TCaso{"BancoInexistente",
              TDefeito::BancoInexistente,
              1,
              {QStringLiteral("[sconf.xml] OK: encontrado e lido"), QStringLiteral("NADA.FDB"),
               QStringLiteral("[Conexão com o ERP] FALHA: Incapaz de conectar ao banco de dados. "
                              "Mensagem de erro: "),
               QStringLiteral("Resultado: 1 verificação(ões) com falha:")}},
        TCaso{"SemSCONF",
              TDefeito::SemSCONF,
              2,
              {QStringLiteral("[sconf.xml] FALHA: "),
               QStringLiteral("Resultado: não foi possível verificar sem o sconf.xml.")}}),
    [](const ::testing::TestParamInfo<TCaso>& Info) { return std::string(Info.param.Nome); });

} // namespace
