/*
 * Tests the barcode routine, which posts barcodes to the service. Each case builds a fixture of
 * six products, opens the routine's source query for one store and checks which barcodes it
 * selects and with which operation. It then runs the routine through the workers and inspects the
 * requests the simulator received and the send dates in TAB_QUORVANTA_PRODUTO. Two plain tests
 * check the Oracle form of the status SQL as text and the reduction of zero-padded EAN-8 codes.
 */
#include "RotinaTeste.h"
#include "data/Dialeto.h"
#include "routines/CodigoBarras.h"
#include "routines/CodigoEan.h"

#include <map>
#include <set>

namespace {

// Company 10: stores 1 (service store 3, head) and 2 (5); company 20: store 3 (1).
const QList<TLojaTeste> Lojas = {
    {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3},
    {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5},
    {.CodLoja = 3, .Empresa = 20, .LojaQuorvanta = 1},
};

// Fixture whose products cover each selection case; status rows are written under the company, so
// stores 1 and 2 share them.
class CodigoBarras : public RotinaTeste<TCodigoBarras> {
protected:
    // The expected selection follows from the status rows: P1 has none, so its barcodes come as
    // "I"; P2 and P4 have one, so theirs come as "U".
    CodigoBarras() : RotinaTeste(Lojas, TCodigoBarras::KSqlCodigoBarras) {
        Ambiente.Banco().Executa(QStringList{
            // two barcodes, never sent
            "INSERT INTO TAB_PRODUTO VALUES ('P1', 'Arroz', 'N', NULL, 0, '2026-12-01 08:00:00')",
            "INSERT INTO TAB_CODIGO_BARRA VALUES ('0000078912345', 'P1')",
            "INSERT INTO TAB_CODIGO_BARRA VALUES ('7891234567895', 'P1')",
            // the product itself was sent, its barcodes never
            "INSERT INTO TAB_PRODUTO VALUES ('P2', 'Feijão', 'N', NULL, 0, '2026-12-01 08:00:00')",
            "INSERT INTO TAB_CODIGO_BARRA VALUES ('17891234567892', 'P2')",
            "INSERT INTO TAB_QUORVANTA_PRODUTO VALUES (10, 'P2', '2026-12-02 08:00:00', NULL)",
            // barcodes sent, product unchanged since
            "INSERT INTO TAB_PRODUTO VALUES ('P3', 'Sal', 'N', NULL, 0, '2026-12-01 08:00:00')",
            "INSERT INTO TAB_CODIGO_BARRA VALUES ('2345', 'P3')",
            "INSERT INTO TAB_QUORVANTA_PRODUTO VALUES (10, 'P3', NULL, '2026-12-02 08:00:00')",
            // barcodes sent, product changed since
            "INSERT INTO TAB_PRODUTO VALUES ('P4', 'Óleo', 'N', NULL, 0, '2026-12-05 08:00:00')",
            "INSERT INTO TAB_CODIGO_BARRA VALUES ('78900011', 'P4')",
            "INSERT INTO TAB_QUORVANTA_PRODUTO VALUES (10, 'P4', '2026-12-02 08:00:00', "
            "'2026-12-02 08:00:00')",
            // not a product of kind 0
            "INSERT INTO TAB_PRODUTO VALUES ('P5', 'Serviço', 'N', NULL, 1, NULL)",
            "INSERT INTO TAB_CODIGO_BARRA VALUES ('0000012345670', 'P5')",
            // no barcode at all
            "INSERT INTO TAB_PRODUTO VALUES ('P6', 'Açúcar', 'N', NULL, 0, NULL)",
        });
    }

    // "barcode operation" of each selected row.
    std::set<QString> Selecionados() const {
        // A set ignores the order of rows and collapses duplicate barcode-operation pairs.
        std::set<QString> R;
        for (int I = 0; I < Fonte->RecordCount(); ++I)
            R.insert(Fonte->Texto(I, "COD_EAN") + " " + Fonte->Texto(I, "TIPO_OPERACAO"));
        return R;
    }

    // "company/product" -> "DTA_ENVIO_PRODUTO|DTA_ENVIO_EAN".
    std::map<QString, QString> Status() {
        // Null dates come back as empty text, so a value such as "|x" means only the barcode date
        // is set.
        TQuery Q(Ambiente.Banco().Cnx(), QStringLiteral("SELECT * FROM TAB_QUORVANTA_PRODUTO"));
        Q.Open();
        std::map<QString, QString> R;
        for (int I = 0; I < Q.RecordCount(); ++I)
            R[Q.Texto(I, "COD_EMPRESA") + "/" + Q.Texto(I, "COD_PRODUTO")] =
                Q.Texto(I, "DTA_ENVIO_PRODUTO") + "|" + Q.Texto(I, "DTA_ENVIO_EAN");
        return R;
    }

    // Looks at every worker slot; one message in any slot's error list fails the check.
    bool SemErros() const {
        for (const auto& Slot : TProcesso::Threads())
            if (!Slot->Erros.isEmpty())
                return false;
        return true;
    }
};

} // namespace

// Oracle cannot run here, so its form of the status writes is checked as text.
TEST(CodigoBarrasOracle, TheStatusWritesTakeTheDatabaseTimeFromSysdate) {
    // Compared character by character, doubled spaces included, so any change to how the statement
    // is assembled shows up here.
    EXPECT_EQ(TCodigoBarras::SqlIns(KTipoBDOracle),
              "INSERT INTO TAB_QUORVANTA_PRODUTO(COD_EMPRESA, COD_PRODUTO, DTA_ENVIO_EAN) "
              "VALUES(:COD_EMPRESA, :COD_PRODUTO, SYSDATE) ");
    EXPECT_EQ(TCodigoBarras::SqlUpd(KTipoBDOracle),
              "UPDATE TAB_QUORVANTA_PRODUTO SET  DTA_ENVIO_EAN = SYSDATE WHERE  COD_EMPRESA = "
              ":COD_EMPRESA AND  COD_PRODUTO = :COD_PRODUTO ");
}

// From the cases, only a 13-digit code with at least five leading zeros is cut to its last eight
// digits: "0000001234565" becomes "01234565", while "0000178912345", with four zeros, is sent
// unchanged.
TEST(CodigoEan, AZeroPaddedEan8GoesOutAsItsEightDigitsAndAnyOtherCodeAsStored) {
    const struct {
        const char* CodEan;
        const char* Enviado;
    } Casos[] = {
        {"0000078912345", "78912345"},        // EAN-8 kept padded to 13 digits
        {"0000001234565", "01234565"},        // an EAN-8 that itself begins with 0
        {"7891234567895", "7891234567895"},   // EAN-13
        {"0000178912345", "0000178912345"},   // only four padding zeros
        {"17891234567892", "17891234567892"}, // 14 digits
        {"00000789123456", "00000789123456"}, // 14 digits, five leading zeros
        {"78912345", "78912345"},             // an EAN-8 stored as such
        {"2345", "2345"},                     // short in-store code
        {"", ""},
    };
    // The stored code is streamed into the failure message, so a failing case names itself.
    for (const auto& C : Casos)
        EXPECT_EQ(ReduzEan8(QString::fromLatin1(C.CodEan)), QString::fromLatin1(C.Enviado))
            << C.CodEan;
}

TEST_F(CodigoBarras, BarcodesOfNewAndChangedProductsAreSentOnceForTheCompany) {
    Abre(1);
    // P3 is left out because it is unchanged since its barcodes were sent, P5 because its kind is
    // 1, and P6 because it has no barcode.
    EXPECT_EQ(Selecionados(), (std::set<QString>{"0000078912345 I", "7891234567895 I",
                                                 "17891234567892 U", "78900011 U"}));
    Envia(1);
    // One success per selected barcode: two of P1, one each of P2 and P4.
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 4);
    EXPECT_TRUE(SemErros());

    std::multiset<std::string> Corpos;
    for (const auto& Req : Simulador.Requisicoes()) {
        EXPECT_EQ(Req.Metodo, "POST");
        // The product code is the two characters after the 18-character key text
        // "codigoArticulo":" (quotes and colon included); every fixture code has two characters.
        const std::string Produto =
            Req.Corpo.substr(Req.Corpo.find("\"codigoArticulo\":\"") + 18, 2);
        EXPECT_EQ(Req.Alvo, "/products.apibackend.rest.server/api/minoristas/10/articulos/" +
                                Produto + "/barras");
        Corpos.insert(Req.Corpo);
    }
    // A multiset, because P1 posts twice; its padded EAN-8 goes out as 78912345.
    EXPECT_EQ(Corpos, (std::multiset<std::string>{
                          R"({"codigoGtin":"78912345","codigoArticulo":"P1"})",
                          R"({"codigoGtin":"7891234567895","codigoArticulo":"P1"})",
                          R"({"codigoGtin":"17891234567892","codigoArticulo":"P2"})",
                          R"({"codigoGtin":"78900011","codigoArticulo":"P4"})",
                      }));

    const auto S = Status();
    EXPECT_EQ(S.size(), 4u); // P1 inserted, P2 and P4 updated, P3 untouched
    EXPECT_TRUE(S.at("10/P1").startsWith("|")) << "only the barcodes' send moment is written";
    // More than the lone separator means the barcodes' send date was written.
    EXPECT_GT(S.at("10/P1").size(), 1);
    EXPECT_TRUE(S.at("10/P2").startsWith("02/12/2026 08:00:00|"));
    // "02/12/2026 08:00:00|" is 20 characters, so a longer value shows a barcode date after the
    // kept product date.
    EXPECT_GT(S.at("10/P2").size(), 20);
    // P4's row was updated away from its fixture dates.
    EXPECT_NE(S.at("10/P4"), QStringLiteral("02/12/2026 08:00:00|02/12/2026 08:00:00"));
    EXPECT_EQ(S.at("10/P3"), QStringLiteral("|02/12/2026 08:00:00"));

    Envia(1);
    // Every barcode now has a status newer than its product, so nothing is selected again.
    EXPECT_EQ(Fonte->RecordCount(), 0);

    // Company 20 has sent nothing yet: its head store sends every barcode.
    Abre(3);
    // Company 20 has no status rows: P1's two barcodes plus those of P2, P3 and P4 make five.
    EXPECT_EQ(Fonte->RecordCount(), 5);
}

TEST_F(CodigoBarras, TheSecondInsertOfAProductMeetsTheFirstAndIsIgnored) {
    Ambiente.Banco().Executa(
        QStringLiteral("DELETE FROM TAB_CODIGO_BARRA WHERE COD_PRODUTO <> 'P1'"));
    // One worker sends both barcodes one after the other, so the second "I" surely
    // finds the row the first one inserted.
    Envia(1, 1);
    // The source still holds the rows it was opened with before the run.
    ASSERT_EQ(Selecionados(), (std::set<QString>{"0000078912345 I", "7891234567895 I"}));
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 2);
    EXPECT_EQ(TProcesso::TotalErro.load(), 0);
    EXPECT_TRUE(SemErros());
    // Both inserts leave a single row for P1, and no message dialog is raised.
    EXPECT_EQ(Status().count("10/P1"), 1u);
    EXPECT_TRUE(Ambiente.Dialogos().Mensagens().isEmpty());
}

TEST_F(CodigoBarras, OneAcceptedBarcodeMarksTheProductEvenWhenAnotherFailed) {
    Ambiente.Banco().Executa(
        QStringLiteral("DELETE FROM TAB_CODIGO_BARRA WHERE COD_PRODUTO <> 'P1'"));
    // Every attempt of the first barcode fails; the second one gets through.
    Simulador.DefineFalha("barras",
                          {.Tipo = TTipoFalha::Erro500, .Quantidade = TProcesso::NumTentativas});
    Envia(1, 1);
    EXPECT_EQ(TProcesso::TotalErro.load(), 1);
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 1);
    EXPECT_GT(Status().at("10/P1").size(), 1);

    // The failed barcode waits for the product's next change.
    Abre(1);
    // The status date of P1 is now newer than the product, so the failed barcode is not
    // reselected.
    EXPECT_EQ(Fonte->RecordCount(), 0);
    // Moving the product's change one second past the barcode send date makes both barcodes due
    // again, now as updates.
    Ambiente.Banco().Executa(QStringLiteral(
        "UPDATE TAB_PRODUTO SET DTA_ALTERACAO = DATEADD(1 SECOND TO "
        "(SELECT DTA_ENVIO_EAN FROM TAB_QUORVANTA_PRODUTO WHERE COD_PRODUTO = 'P1')) "
        "WHERE COD_PRODUTO = 'P1'"));
    Abre(1);
    EXPECT_EQ(Selecionados(), (std::set<QString>{"0000078912345 U", "7891234567895 U"}));
}

TEST_F(CodigoBarras, BarcodesTheServiceRefusesLeaveTheStatusAsItWas) {
    const auto Antes = Status();
    // No request gets through: all four barcodes count as errors and the status table stays as the
    // fixture left it.
    Simulador.DefineFalha("barras", {.Tipo = TTipoFalha::Erro500, .Quantidade = -1});
    Envia(1);
    EXPECT_EQ(TProcesso::TotalErro.load(), 4);
    EXPECT_EQ(Status(), Antes);
}

TEST_F(CodigoBarras, AFailingStatusWriteIsSwallowed) {
    // The trigger refuses every update of the status table, while inserts still pass.
    Ambiente.Banco().Executa(QStringList{
        "CREATE EXCEPTION E_RECUSA 'gravação recusada'",
        "CREATE TRIGGER T_RECUSA FOR TAB_QUORVANTA_PRODUTO BEFORE UPDATE AS BEGIN EXCEPTION "
        "E_RECUSA; END",
    });
    Envia(1);
    // The refused write counts neither as an error nor against the four successes.
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 4);
    EXPECT_TRUE(SemErros());
    const auto S = Status();
    // P2's update was refused, so its barcode date stays empty.
    EXPECT_EQ(S.at("10/P2"), QStringLiteral("02/12/2026 08:00:00|"));
    EXPECT_GT(S.at("10/P1").size(), 1); // the insert still went through
}
