#include "BancoTeste.h"
#include "SimuladorQuorvanta.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TResultado {
    int Codigo = -1;
    QString Saida;
    QString Erros;
};

// The program run as operators run it, against its own base folder.
class ExecucaoHeadless : public ::testing::Test {
protected:
    ExecucaoHeadless() {
        TConfigSimulador C;
        C.Usuarios = {{"demo", "demo"}};
        C.KeepAliveSegundos = 1;
        Simulador = std::make_unique<TSimuladorQuorvanta>(C);
        Simulador->Iniciar();
    }
    ~ExecucaoHeadless() override { Simulador->Parar(); }

    void PreparaErp(bool ComLojas) {
        const QString Url = QString::fromStdString(Simulador->Endereco());
        if (ComLojas)
            Banco.InsereLojas({{.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3, .Url = Url, .Usuario = "demo",
                                .Senha = "demo"},
                               {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5, .Url = Url, .Usuario = "demo",
                                .Senha = "demo"}});
        Banco.Executa(QStringList{
            "INSERT INTO TAB_PRODUTO VALUES ('P1', 'Arroz', 'N', NULL, 0, '2026-12-01 08:00:00')",
            "INSERT INTO TAB_PRODUTO VALUES ('P2', 'Feijão', 'N', NULL, 0, '2026-12-01 08:00:00')",
        });
        Banco.GravaSCONF(Home.path());
        // Embedded Firebird lets one process at a time open the file.
        Banco.Cnx().Fechar();
    }

    TResultado Executa(const QStringList& Argumentos) {
        QProcess P;
        QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
        Ambiente.insert(QStringLiteral("KELQUORVANTA_HOME"), Home.path());
        P.setProcessEnvironment(Ambiente);
        P.start(QStringLiteral(KQ_KELQUORVANTA), Argumentos);
        EXPECT_TRUE(P.waitForFinished(120000));
        return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1, QString::fromUtf8(P.readAllStandardOutput()),
                QString::fromUtf8(P.readAllStandardError())};
    }

    QTemporaryDir Home;
    TBancoTeste Banco;
    std::unique_ptr<TSimuladorQuorvanta> Simulador;
};

} // namespace

TEST_F(ExecucaoHeadless, ACatalogueRunPrintsItsLinesAndSucceeds) {
    PreparaErp(true);
    const TResultado R = Executa({"--run", "produtos"});
    EXPECT_EQ(R.Codigo, 0) << R.Saida.toStdString() << R.Erros.toStdString();
    const QStringList Esperadas = {
        "[status] Inicializando envio manual: Sincronização de Produtos ... (0/4)",
        "(0) Manual: Início do Envio: Tipo de envio: Sincronização de Produtos",
        "[status] Enviando produtos da loja matriz: 1 ... (1/4)",
        "(1) Produtos: Envio de Produtos(Loja matriz: 1) [loja 1: sucesso 2, falha 0, total 2]",
        "[status] Enviando preços da loja: 2 ... (2/4)",
        "[status] Fim do envio manual: Sincronização de Produtos (4/4)",
        "(99) Manual: Fim do Envio: Tipo de envio: Sincronização de Produtos",
    };
    qsizetype Desde = 0;
    for (const QString& Linha : Esperadas) {
        const qsizetype Onde = R.Saida.indexOf(Linha, Desde);
        EXPECT_GE(Onde, 0) << "missing or out of order: " << Linha.toStdString() << "\n" << R.Saida.toStdString();
        Desde = qMax(Desde, Onde);
    }
    EXPECT_EQ(Simulador->Contagem("articulos").Aceitas, 2);
}

TEST_F(ExecucaoHeadless, FailedRecordsGiveExitCodeOne) {
    PreparaErp(true);
    Simulador->DefineFalha("articulos", {.Tipo = TTipoFalha::Erro500, .Quantidade = -1});
    const TResultado R = Executa({"--run", "produtos", "--loja", "1"});
    EXPECT_EQ(R.Codigo, 1) << R.Saida.toStdString();
    EXPECT_TRUE(R.Saida.contains(QStringLiteral("[loja 1: sucesso 0, falha 2, total 2]")));
}

TEST_F(ExecucaoHeadless, ARunThatCannotStartGivesExitCodeTwoAndTheReason) {
    PreparaErp(false);
    TResultado R = Executa({"--run", "produtos"});
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_TRUE(R.Erros.startsWith(QStringLiteral("Nenhuma loja possui as parametrizações necessárias")))
        << R.Erros.toStdString();
    R = Executa({"--run", "tudo"});
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_TRUE(R.Erros.contains(QStringLiteral("Tipo de envio inválido")));
    R = Executa({"--run", "produtos", "--data", "11/12/2026"});
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_TRUE(R.Erros.contains(QStringLiteral("Data inválida")));
}

TEST_F(ExecucaoHeadless, HelpDocumentsTheOptions) {
    const TResultado R = Executa({"--help"});
    EXPECT_EQ(R.Codigo, 0);
    for (const char* Opcao : {"--run", "--loja", "--data"})
        EXPECT_TRUE(R.Saida.contains(QString::fromLatin1(Opcao))) << Opcao;
}
