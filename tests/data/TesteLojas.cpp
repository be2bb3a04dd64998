/*
 * Tests TListaLojas, TDadosServidor and the data module's company query on a test database of
 * stores. Before each test the fixture inserts stores, writes sconf.xml and connects; TearDown
 * ends the lifecycle and deletes the file. KLojas mixes participating stores with stores that lack
 * a company or are deactivated. The tests check which stores enter the lists and which companies
 * they fall under. They also check that credentials are read unchanged and that an unknown store
 * keeps the previous store's data until the store list is reloaded. The last test checks how a
 * company's head store is chosen.
 */
#include "BancoTeste.h"
#include "util/CicloVida.h"
#include "data/DMDados.h"
#include "data/DadosServidor.h"
#include "data/ListaLojas.h"
#include "util/Caminhos.h"
#include "util/Excecao.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The data module connected to a fresh database holding Lojas.
class LojasTest : public ::testing::Test {
protected:
    void Prepara(const QList<TLojaTeste>& Lojas) {
        Banco = std::make_unique<TBancoTeste>();
        Banco->InsereLojas(Lojas);
        Banco->GravaSCONF(TCaminhos::Base());
        TDMDados::Conectar();
    }
    void TearDown() override {
        TCicloVida::Finalizar();
        QFile::remove(QDir(TCaminhos::Base()).filePath(QStringLiteral("sconf.xml")));
    }
    // Sorted copies, so the checks do not depend on the order in which the lists come back.
    static QList<int> Ordenada(QList<int> Lista) {
        std::sort(Lista.begin(), Lista.end());
        return Lista;
    }
    static QStringList Ordenada(QStringList Lista) {
        Lista.sort();
        return Lista;
    }

    std::unique_ptr<TBancoTeste> Banco;
};

// Stores 3 and 4 lack a company (null or 0), store 5 is deactivated, and store 6 is company 20's
// only store and deactivated. Only stores 1, 2 and 7 qualify.
const QList<TLojaTeste> KLojas = {
    {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3},
    {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5},
    {.CodLoja = 3, .Empresa = {}, .LojaQuorvanta = 9},                    // takes no part
    {.CodLoja = 4, .Empresa = 0, .LojaQuorvanta = 9},                     // takes no part
    {.CodLoja = 5, .Empresa = 10, .LojaQuorvanta = 7, .Desativada = "S"}, // deactivated
    {.CodLoja = 6, .Empresa = 20, .LojaQuorvanta = 1, .Desativada = "S"}, // company all deactivated
    {.CodLoja = 7, .Empresa = 30, .LojaQuorvanta = 2},
};

} // namespace

TEST_F(LojasTest, ListsHoldTheActiveParticipatingStoresByCompany) {
    Prepara(KLojas);
    TListaLojas::Definir();
    // Get is keyed by company and lists LojaQuorvanta codes as strings, here 3 and 5 for company
    // 10. A company without active stores, and company 0, give nullptr.
    EXPECT_EQ(Ordenada(TListaLojas::Lojas()), (QList<int>{1, 2, 7}));
    EXPECT_EQ(Ordenada(TListaLojas::Empresas()), (QList<int>{10, 30}));
    ASSERT_NE(TListaLojas::Get(10), nullptr);
    EXPECT_EQ(Ordenada(*TListaLojas::Get(10)), (QStringList{"3", "5"}));
    EXPECT_EQ(*TListaLojas::Get(30), QStringList{"2"});
    EXPECT_EQ(TListaLojas::Get(20), nullptr);
    EXPECT_EQ(TListaLojas::Get(0), nullptr);

    // After Limpa, both the company map and the store list are empty.
    TListaLojas::Limpa();
    EXPECT_EQ(TListaLojas::Get(10), nullptr);
    EXPECT_TRUE(TListaLojas::Lojas().isEmpty());
}

TEST_F(LojasTest, NoParticipatingStoreStopsWithTheErpMessage) {
    // None of the three stores qualifies, so Definir must throw and leave both lists empty.
    Prepara({{.CodLoja = 3, .Empresa = {}},
             {.CodLoja = 4, .Empresa = 0},
             {.CodLoja = 5, .Empresa = 10, .Desativada = "S"}});
    try {
        TListaLojas::Definir();
        ADD_FAILURE() << "no exception";
    } catch (const TExcecao& E) {
        EXPECT_EQ(E.Mensagem(),
                  QStringLiteral(
                      "Nenhuma loja possui as parametrizações necessárias para efetuar essa "
                      "integração.\r\n\r\nVerifique essas parametrizações na aba INTEGRAÇÃO em "
                      "REGRAS DE NEGÓCIOS(LOJA) no ikelmaro E.R.P. com o usuário BRASTELVIN!"));
    }
    EXPECT_TRUE(TListaLojas::Lojas().isEmpty());
    EXPECT_TRUE(TListaLojas::Empresas().isEmpty());
}

// The address is the REST layer's to normalise (the engine hands it over as read).
TEST_F(LojasTest, StoreAddressAndCredentialsAreTheRowsAsTheyStand) {
    // Surrounding spaces, a lone slash and an empty value must all come back exactly as stored, as
    // must the padded user names.
    const char* const Casos[] = {"https://api.quorvanta.test/v1", "  https://api.quorvanta.test  ",
                                 " / ", ""};
    QList<TLojaTeste> Lojas;
    for (int I = 0; I < int(std::size(Casos)); ++I)
        Lojas << TLojaTeste{.CodLoja = I + 1,
                            .Empresa = 10,
                            .LojaQuorvanta = I + 1,
                            .Url = QString::fromUtf8(Casos[I]),
                            .Usuario = QStringLiteral(" usuario%1 ").arg(I + 1),
                            .Senha = QStringLiteral("senha %1").arg(I + 1)};
    Prepara(Lojas);
    for (int I = 0; I < int(std::size(Casos)); ++I) {
        TDadosServidor::Definir(I + 1);
        EXPECT_EQ(TDadosServidor::Url(), QString::fromUtf8(Casos[I])) << Casos[I];
        EXPECT_EQ(TDadosServidor::Usuario(), QStringLiteral(" usuario%1 ").arg(I + 1));
        EXPECT_EQ(TDadosServidor::Senha(), QStringLiteral("senha %1").arg(I + 1));
    }
}

TEST_F(LojasTest, UnknownStoreKeepsThePreviousStoreAndChangesShowAfterTheListIsReloaded) {
    QList<TLojaTeste> Lojas = KLojas;
    Lojas[0].Url = QStringLiteral("http://um");
    Prepara(Lojas);
    TDadosServidor::Definir(1);
    // Changes every store's URL in the database after the store data were loaded.
    Banco->Executa("UPDATE TAB_PARAMETRO_LOJA SET DES_URL_QUORVANTA = 'http://x'");
    // Store 3 has no company, store 4 has company 0, store 5 is deactivated and store 99 does not
    // exist. For each, the URL from store 1 stays.
    for (int Loja : {3, 4, 5, 99}) {
        TDadosServidor::Definir(Loja);
        EXPECT_EQ(TDadosServidor::Url(), QStringLiteral("http://um")) << Loja;
    }
    TDadosServidor::Definir(2);
    // Store 2 had no URL when its data were loaded, and the update is not seen yet.
    EXPECT_EQ(TDadosServidor::Url(), QString()) << "the store query is not reopened";

    // SetListLojas reloads the store data, so the updated URL is now read.
    TDMDados::SetListLojas();
    TDadosServidor::Definir(2);
    EXPECT_EQ(TDadosServidor::Url(), QStringLiteral("http://x"));
    TDadosServidor::Definir(3);
    EXPECT_EQ(TDadosServidor::Url(), QStringLiteral("http://x"));
}

TEST_F(LojasTest, HeadStoreIsTheLowestServiceCodeOfTheCompanyWhenActive) {
    // Company 40's lowest LojaQuorvanta (store 8) is deactivated, and store 11 has the lowest
    // LojaQuorvanta in company 10.
    QList<TLojaTeste> Lojas = KLojas;
    Lojas << TLojaTeste{.CodLoja = 8, .Empresa = 40, .LojaQuorvanta = 1, .Desativada = "S"}
          << TLojaTeste{.CodLoja = 9, .Empresa = 40, .LojaQuorvanta = 2}
          << TLojaTeste{.CodLoja = 11, .Empresa = 10, .LojaQuorvanta = 1}; // heads company 10
    Prepara(Lojas);
    const struct {
        const char* Filtro;
        QList<int> Matrizes;
    } Casos[] = {
        {" = 2", {11}},             // store 2's company is headed by store 11
        {" IN (1, 2, 7)", {7, 11}}, // one head per company
        {" = 9", {}},               // company 40's head (store 8) is deactivated
        {" = 3", {}},               // store without company
        {" IN (6)", {}},            // company 20 has only a deactivated store
    };
    // The query starts with the COD_LOJA macro set to " = 1". Each case closes it, sets a new
    // filter, reopens it and collects the head stores it returns.
    TQuery& Q = TDMDados::FQryLojasEmpresa();
    EXPECT_EQ(Q.Macro(QStringLiteral("COD_LOJA")), QStringLiteral(" = 1"));
    for (const auto& C : Casos) {
        Q.Close();
        Q.SetMacro(QStringLiteral("COD_LOJA"), QString::fromUtf8(C.Filtro));
        Q.Open();
        QList<int> Matrizes;
        for (int I = 0; I < Q.RecordCount(); ++I)
            Matrizes << int(Q.Inteiro(I, QStringLiteral("COD_LOJA")));
        EXPECT_EQ(Ordenada(Matrizes), C.Matrizes) << C.Filtro;
    }
}
