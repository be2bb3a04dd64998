// The whole chain as an operator uses it: the demo ERP, the simulator and the
// program run as a process, twice, with a change in between.
#include "DemoErp.h"
#include "SimuladorQuorvanta.h"
#include "data/Conexao.h"
#include "data/Query.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CatalogoDemo : public ::testing::Test {
protected:
    CatalogoDemo() {
        TConfigSimulador C;
        C.Usuarios = {{"demo", "demo"}};
        C.KeepAliveSegundos = 1;
        Simulador = std::make_unique<TSimuladorQuorvanta>(C);
        Simulador->Iniciar();
        TOpcoesDemoErp Opcoes;
        Opcoes.Pasta = Pasta.path();
        Opcoes.UrlServico = QString::fromStdString(Simulador->Endereco());
        Resumo = TDemoErp::Criar(Opcoes);
    }
    ~CatalogoDemo() override { Simulador->Parar(); }

    int Executa(QString* Saida = nullptr) {
        QProcess P;
        QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
        Ambiente.insert(QStringLiteral("KELQUORVANTA_HOME"), Pasta.path());
        P.setProcessEnvironment(Ambiente);
        P.start(QStringLiteral(KQ_KELQUORVANTA),
                {QStringLiteral("--run"), QStringLiteral("produtos")});
        EXPECT_TRUE(P.waitForFinished(180000));
        if (Saida)
            *Saida = QString::fromUtf8(P.readAllStandardOutput() + P.readAllStandardError());
        return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    }

    // Runs a statement on the demo ERP between two runs of the program (one process
    // at a time may open the file).
    void NoErp(const QString& Sql) {
        TConexao Cnx(QStringLiteral("e2e"), {0, Resumo.ArquivoBanco, QStringLiteral("SYSDBA"),
                                             QStringLiteral("masterkey"), QString()});
        TQuery(Cnx, Sql).Execute();
    }

    std::map<std::string, std::int64_t> Aceitas() const {
        std::map<std::string, std::int64_t> R;
        for (const char* E : {"articulos", "precios", "barras"})
            R[E] = Simulador->Contagem(E).Aceitas;
        return R;
    }

    QTemporaryDir Pasta;
    std::unique_ptr<TSimuladorQuorvanta> Simulador;
    TResumoDemoErp Resumo;
};

} // namespace

TEST_F(CatalogoDemo, ACatalogueRunSendsEverythingOnceAndThenOnlyWhatChanged) {
    QString Saida;
    ASSERT_EQ(Executa(&Saida), 0) << Saida.toStdString();
    const auto Primeira = Aceitas();
    EXPECT_GT(Primeira.at("articulos"), 0);
    EXPECT_GT(Primeira.at("precios"), 0);
    EXPECT_GT(Primeira.at("barras"), 0);
    EXPECT_EQ(Simulador->Contagem("articulos").Recebidas,
              Primeira.at("articulos")); // nothing refused

    ASSERT_EQ(Executa(&Saida), 0) << Saida.toStdString();
    EXPECT_EQ(Aceitas(), Primeira) << "the second run sent something again";

    // One price changes at store 2 after it was accepted: only that price goes again.
    NoErp(QStringLiteral(
        "UPDATE TAB_PRODUTO_LOJA SET VAL_VENDA = VAL_VENDA + 1, "
        "DTA_ALTERACAO_PRECO = CURRENT_TIMESTAMP "
        "WHERE COD_LOJA = 2 AND COD_PRODUTO = (SELECT MIN(COD_PRODUTO) FROM TAB_PRODUTO_LOJA "
        "WHERE COD_LOJA = 2)"));
    ASSERT_EQ(Executa(&Saida), 0) << Saida.toStdString();
    const auto Terceira = Aceitas();
    EXPECT_EQ(Terceira.at("precios"), Primeira.at("precios") + 1);
    EXPECT_EQ(Terceira.at("articulos"), Primeira.at("articulos"));
    EXPECT_EQ(Terceira.at("barras"), Primeira.at("barras"));
}
