/*
 * Tests the product routine on a fixture of four stores in two companies. Each test runs Envia for
 * one store, then reads Fonte, the process counters, the simulator's requests and the status
 * table. The checks cover three rules: only products of kind 0 that were never sent for the
 * company, or changed after their last send, are posted once to the company's article collection;
 * a send date is written to TAB_QUORVANTA_PRODUTO only for bodies the service accepted; and a
 * failing status write is neither counted nor reported.
 */
#include "RotinaTeste.h"
#include "data/ListaLojas.h"
#include "routines/Produtos.h"

#include <map>

namespace {

// Company 10: stores 1 (service store 3, head), 2 (5) and 4 (7, deactivated);
// company 20: store 3 (service store 1).
const QList<TLojaTeste> Lojas = {
    {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3},
    {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5},
    {.CodLoja = 4, .Empresa = 10, .LojaQuorvanta = 7, .Desativada = "S"},
    {.CodLoja = 3, .Empresa = 20, .LojaQuorvanta = 1},
};

// The status rows are keyed by company, so the same product is judged separately for company 10
// and company 20.
class Produtos : public RotinaTeste<TProdutos> {
protected:
    Produtos() : RotinaTeste(Lojas, TProdutos::KSqlProdutos) {
        TListaLojas::Definir();
        // For company 10 this data selects P1 and P6 (no status row), P2 (changed after its send)
        // and P3 (no product send date). It leaves out P4 (sent after its last change) and P5
        // (kind 1).
        Ambiente.Banco().Executa(QStringList{
            // never sent
            "INSERT INTO TAB_PRODUTO VALUES ('P1', 'Arroz 5kg', 'N', '7891234567895', 0, "
            "'2026-12-01 08:00:00')",
            "INSERT INTO TAB_PRODUTO_LOJA (COD_PRODUTO, COD_LOJA, VAL_VENDA) VALUES ('P1', 1, "
            "12.30)",
            "INSERT INTO TAB_PRODUTO_LOJA (COD_PRODUTO, COD_LOJA, VAL_VENDA) VALUES ('P1', 2, "
            "99.99)",
            // sent, changed since
            "INSERT INTO TAB_PRODUTO VALUES ('P2', 'Feijão', 'N', NULL, 0, '2026-12-05 08:00:00')",
            "INSERT INTO TAB_QUORVANTA_PRODUTO VALUES (10, 'P2', '2026-12-01 08:00:00', NULL)",
            // only its barcodes were sent
            "INSERT INTO TAB_PRODUTO VALUES ('P3', 'Sal', 'N', NULL, 0, '2026-12-01 08:00:00')",
            "INSERT INTO TAB_QUORVANTA_PRODUTO VALUES (10, 'P3', NULL, '2026-12-02 08:00:00')",
            // sent, unchanged since
            "INSERT INTO TAB_PRODUTO VALUES ('P4', 'Óleo', 'N', NULL, 0, '2026-12-01 08:00:00')",
            "INSERT INTO TAB_QUORVANTA_PRODUTO VALUES (10, 'P4', '2026-12-02 08:00:00', NULL)",
            // not a product of kind 0
            "INSERT INTO TAB_PRODUTO VALUES ('P5', 'Serviço', 'N', NULL, 1, '2026-12-01 08:00:00')",
            // weighed, no price at the head store, description to normalise
            "INSERT INTO TAB_PRODUTO VALUES ('P6', '  Pão de Açúcar 500g-fresco ', 'S', NULL, 0, "
            "NULL)",
        });
    }

    // Product -> (company, send date) of the status table.
    std::map<QString, QString> Status() {
        // Keys are "company/product" and the value is the product send date as text, empty when it
        // is null; the barcode send date is not read.
        TQuery Q(Ambiente.Banco().Cnx(), QStringLiteral("SELECT * FROM TAB_QUORVANTA_PRODUTO"));
        Q.Open();
        std::map<QString, QString> R;
        for (int I = 0; I < Q.RecordCount(); ++I)
            R[Q.Texto(I, "COD_EMPRESA") + "/" + Q.Texto(I, "COD_PRODUTO")] =
                Q.Texto(I, "DTA_ENVIO_PRODUTO");
        return R;
    }

    // Only accepted article bodies are kept, so a refused request never appears here.
    std::map<QString, QString> Corpos() {
        std::map<QString, QString> R;
        for (const auto& Req : Simulador.Requisicoes())
            if (Req.Endpoint == "articulos" && Req.Status == 200) {
                const QString Corpo = QString::fromStdString(Req.Corpo);
                // Splitting on the double quote, section 3 is the first string value. For
                // {"codigoArticulo":"P1",... that gives "P1", so the key holds only while
                // codigoArticulo stays the body's first field.
                R[Corpo.section(QLatin1Char('"'), 3, 3)] = Corpo;
            }
        return R;
    }
};

} // namespace

// Store 1 is company 10's head store, so its run covers the whole company.
TEST_F(Produtos, NewAndChangedProductsAreSentOnceForTheCompanyAndMarked) {
    Envia(1);
    EXPECT_EQ(Fonte->RecordCount(), 4); // P1, P2, P3, P6
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 4);
    const auto Enviados = Corpos();
    ASSERT_EQ(Enviados.size(), 4u);
    // The description is upper-cased, 'N' gives tipoPeso "U", and the price 12.30 comes from head
    // store 1, not store 2's 99.99. The locales are the service codes of the company's active
    // stores: 3 and 5, without deactivated store 4's 7.
    EXPECT_EQ(
        Enviados.at("P1"),
        R"({"codigoArticulo":"P1","descipcion":"ARROZ 5KG","tipoPeso":"U","codigoGTIN":"7891234567895",)"
        R"("precioVenta":12.3,"locales":[{"codigoLocal":3},{"codigoLocal":5}]})");
    // The description is trimmed, its accents are dropped and the hyphen becomes a space. 'S'
    // gives "P", the null barcode gives "", and with no row at the head store the price is 0.
    EXPECT_EQ(
        Enviados.at("P6"),
        R"({"codigoArticulo":"P6","descipcion":"PAO DE ACUCAR 500G FRESCO","tipoPeso":"P","codigoGTIN":"",)"
        R"("precioVenta":0,"locales":[{"codigoLocal":3},{"codigoLocal":5}]})");
    // Products go to the company's collection with no product code in the path, unlike prices.
    for (const auto& Req : Simulador.Requisicoes())
        EXPECT_EQ(Req.Alvo, "/products.apibackend.rest.server/api/minoristas/10/articulos");

    const auto S = Status();
    EXPECT_EQ(S.size(), 5u); // P1 and P6 inserted, P2 and P3 updated, P4 untouched
    for (const char* P : {"10/P1", "10/P2", "10/P3", "10/P6"})
        EXPECT_FALSE(S.at(P).isEmpty()) << P;
    // P2 had a send date before, so its row was rewritten rather than kept.
    EXPECT_NE(S.at("10/P2"), QStringLiteral("01/12/2026 08:00:00"));
    EXPECT_EQ(S.at("10/P4"), QStringLiteral("02/12/2026 08:00:00"));

    // A second run finds nothing new for the company...
    Envia(1);
    EXPECT_EQ(Fonte->RecordCount(), 0);
    // ...until a product changes after its last acceptance: then it alone goes, as an update.
    Ambiente.Banco().Executa(QStringLiteral(
        "UPDATE TAB_PRODUTO SET DTA_ALTERACAO = CURRENT_TIMESTAMP WHERE COD_PRODUTO = 'P1'"));
    Envia(1);
    ASSERT_EQ(Fonte->RecordCount(), 1);
    EXPECT_EQ(Fonte->Texto(0, "COD_PRODUTO"), QStringLiteral("P1"));
    EXPECT_EQ(Fonte->Texto(0, "TIPO_OPERACAO"), QStringLiteral("U"));
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 1);
    Envia(1);
    EXPECT_EQ(Fonte->RecordCount(), 0);
}

// Store 3 is company 20's head store and has no TAB_PRODUTO_LOJA row, so every body carries price
// 0 and service store 1 only.
TEST_F(Produtos, ACompanysHeadStoreSendsItsOwnStoresAndPrice) {
    Envia(3);
    const auto Enviados = Corpos();
    ASSERT_EQ(Enviados.size(), 5u); // P1..P4 and P6: company 20 never sent any
    EXPECT_TRUE(Enviados.at("P1").contains(R"("precioVenta":0,"locales":[{"codigoLocal":1}])"));
    for (const auto& Req : Simulador.Requisicoes())
        EXPECT_EQ(Req.Alvo, "/products.apibackend.rest.server/api/minoristas/20/articulos");
    // A second status row is created for company 20, next to the company 10 row of P4.
    EXPECT_EQ(Status().count("20/P4"), 1u);
}

TEST_F(Produtos, AProductTheServiceRefusesIsNotMarked) {
    Simulador.DefineFalha("articulos", {.Tipo = TTipoFalha::Erro500, .Quantidade = -1});
    Envia(1);
    EXPECT_EQ(TProcesso::TotalErro.load(), 4);
    // A refused body adds no status row and leaves P2's old send date as it was.
    EXPECT_EQ(Status().size(), 3u); // only the rows that were there before
    EXPECT_EQ(Status().at("10/P2"), QStringLiteral("01/12/2026 08:00:00"));
}

// The trigger refuses inserts only: new status rows fail while updates of existing rows still
// succeed.
TEST_F(Produtos, AFailingStatusWriteIsSwallowed) {
    Ambiente.Banco().Executa(QStringList{
        "CREATE EXCEPTION E_RECUSA 'gravação recusada'",
        "CREATE TRIGGER T_RECUSA FOR TAB_QUORVANTA_PRODUTO BEFORE INSERT AS BEGIN EXCEPTION "
        "E_RECUSA; END",
    });
    Envia(1);
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 4);
    const auto S = Status();
    EXPECT_EQ(S.count("10/P1"), 0u);
    EXPECT_EQ(S.count("10/P6"), 0u);
    EXPECT_NE(S.at("10/P2"), QStringLiteral("01/12/2026 08:00:00")); // updates still went through
    for (const auto& Slot : TProcesso::Threads())
        EXPECT_TRUE(Slot->Erros.isEmpty());
    EXPECT_TRUE(Ambiente.Dialogos().Mensagens().isEmpty());
}

// With two products left to send, two workers run and exactly two statement lists are built.
TEST_F(Produtos, OnlyAsManyStatementSetsAsWorkers) {
    Ambiente.Banco().Executa(
        QStringLiteral("DELETE FROM TAB_PRODUTO WHERE COD_PRODUTO IN ('P2', 'P3')"));
    Envia(1);
    EXPECT_EQ(Fonte->RecordCount(), 2);
    EXPECT_EQ(TProcesso::NumThreadsExec.load(), 2);
    EXPECT_EQ(TProdutos::NumListaQry(), 2);
}
