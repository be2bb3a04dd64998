// The catalogue as an operator sends it: the demo ERP, the simulator and the program
// run as a process, twice, with a change in between.
#include "DemoTeste.h"

namespace {

class CatalogoDemo : public TDemoTeste,
                     public ::testing::WithParamInterface<TDemoTeste::TModoBanco> {
protected:
    CatalogoDemo() : TDemoTeste({}, GetParam()) {}
    int Executa(QString* Saida) { return TDemoTeste::Executa({"--run", "produtos"}, Saida); }
    std::map<std::string, std::int64_t> Aceitas() const {
        return TDemoTeste::Aceitas({"articulos", "precios", "barras"});
    }
};

} // namespace

TEST_P(CatalogoDemo, ACatalogueRunSendsEverythingOnceAndThenOnlyWhatChanged) {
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

INSTANTIATE_TEST_SUITE_P(Banco, CatalogoDemo,
                         ::testing::Values(TDemoTeste::TModoBanco::Embarcado,
                                           TDemoTeste::TModoBanco::Servidor),
                         TDemoTeste::NomeModo);
