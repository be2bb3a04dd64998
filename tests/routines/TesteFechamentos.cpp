// The closings of a store's sales day sent to the service for real: one daily
// closing per till, one promotion closing per till, article, barcode and promotion.
#include "VendasTeste.h"
#include "data/Dialeto.h"
#include "routines/FechamentosDiario.h"
#include "routines/FechamentosPromocao.h"

#include <algorithm>

namespace {

// Sales day of every test in this file; a row on Dia.addDays(1) falls outside the run.
const QDate Dia(2021, 3, 1);

// Store 1 of service company 10 is service store 45.
const QList<TLojaTeste> Lojas = {{.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 45}};

// Sorts a copy, for rows whose order depends on which request the simulator answered first.
QStringList Ordenados(QStringList L) {
    L.sort();
    return L;
}

// Tills 7 and 8 get serials S7 and S8, yet the expected serieECF is 457 and 458, service store 45
// followed by the till.
class FechamentosDiario : public VendasTeste<TFechamentosDiario> {
protected:
    FechamentosDiario() : VendasTeste(Lojas, TFechamentosDiario::KSqlFechamentosDiario) {
        Pdv(1, 7, "S7");
        Pdv(1, 8, "S8");
    }
};

// Unlike the daily fixture, no till is registered through Pdv.
class FechamentosPromocao : public VendasTeste<TFechamentosPromocao> {
protected:
    FechamentosPromocao() : VendasTeste(Lojas, TFechamentosPromocao::KSqlFechamentosPromocao) {}
};

} // namespace

TEST_F(FechamentosDiario, EachTillSendsItsGrossSalesAndNetDiscounts) {
    // Till 7: discounts 12.30 and surcharges 2.30 over two tickets.
    Venda({.Pdv = 7, .Cupom = 1, .Dia = Dia, .Total = "100", .Desconto = "12.3"});
    Venda({.Pdv = 7, .Cupom = 2, .Dia = Dia, .Total = "52.3", .Acrescimo = "2.3"});
    // Till 8: surcharges above discounts; a cancelled ticket does not count.
    Venda({.Pdv = 8, .Cupom = 3, .Dia = Dia, .Total = "11.5", .Desconto = "0.5", .Acrescimo = "2"});
    Venda({.Pdv = 8, .Cupom = 4, .Dia = Dia, .Total = "80", .Desconto = "9", .Cancelado = "S"});
    Venda({.Pdv = 8, .Cupom = 5, .Dia = Dia.addDays(1), .Total = "80"});

    EnviaDia(1, Dia);

    ASSERT_EQ(Fonte->RecordCount(), 2);
    // Bodies are keyed by target, so the two tills' requests may arrive in either order.
    std::map<std::string, std::string> Corpos;
    for (const auto& Req : Simulador.Requisicoes()) {
        EXPECT_EQ(Req.Metodo, "POST");
        EXPECT_EQ(Req.Status, 200) << Req.Corpo;
        Corpos[Req.Alvo] = Req.Corpo;
    }
    const std::string Base = "/products.apibackend.rest.server/api/minoristas/10/locales/45/cajas/";
    ASSERT_EQ(Corpos.size(), 2u);
    // Gross: totals with discounts added back and surcharges taken off.
    EXPECT_EQ(Corpos[Base + "7/cierresDiarios"],
              R"({"gtFinal":0,"recargos":0,"serieECF":"457","cnpjLocal":"00000000000001",)"
              R"("codigoCaja":7,"descuentos":10,"codigoLocal":45,"fechaVentas":"2021-03-01",)"
              R"("totalExento":0,"cancelaciones":0,"codigoEmpresa":10,"totalNoTributado":0,)"
              R"("totalSustitucion":0,"ventaBrutaDiaria":162.3,"contadorReducciones":20210301,)"
              R"("numeroCuponFiscalFinal":0,"registrosAliquotaVenta":[],)"
              R"("numeroCuponFiscalInicial":0,"contadorReinicioOperaciones":0})");
    // contadorReducciones is the sale day as a yyyymmdd number; gtFinal and the ticket-number
    // fields go out as 0.
    EXPECT_EQ(Corpos[Base + "8/cierresDiarios"],
              R"({"gtFinal":0,"recargos":0,"serieECF":"458","cnpjLocal":"00000000000001",)"
              R"("codigoCaja":8,"descuentos":-1.5,"codigoLocal":45,"fechaVentas":"2021-03-01",)"
              R"("totalExento":0,"cancelaciones":0,"codigoEmpresa":10,"totalNoTributado":0,)"
              R"("totalSustitucion":0,"ventaBrutaDiaria":10,"contadorReducciones":20210301,)"
              R"("numeroCuponFiscalFinal":0,"registrosAliquotaVenta":[],)"
              R"("numeroCuponFiscalInicial":0,"contadorReinicioOperaciones":0})");
    // One status row per till and store, both accepted.
    EXPECT_EQ(Linhas("SELECT NUM_PDV, COD_LOJA, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, "
                     "DES_JSON_ERRO FROM TAB_QUORVANTA_FECH_PDV ORDER BY NUM_PDV"),
              (QStringList{"NUM_PDV=7|COD_LOJA=1|TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=200|"
                           "DES_JSON_ERRO=",
                           "NUM_PDV=8|COD_LOJA=1|TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=200|"
                           "DES_JSON_ERRO="}));
}

// Two 409 answers are queued, each for one request, so one till meets the closing's own code and
// counts as sent (status 0) and the other meets the ticket's code and stays at 1, the body kept in
// the error column.
TEST_F(FechamentosDiario, AClosingTheServiceAlreadyHoldsCountsAsSentAndAFailedOneIsSentAgain) {
    Venda({.Pdv = 7, .Cupom = 1, .Dia = Dia, .Total = "10"});
    Venda({.Pdv = 8, .Cupom = 2, .Dia = Dia, .Total = "10"});
    // Till 8 was refused before.
    Executa({"INSERT INTO TAB_QUORVANTA_FECH_PDV (NUM_PDV, COD_LOJA, DTA_SAIDA, "
             "TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DTA_ENVIO, DTA_CADASTRO) VALUES (8, 1, "
             "'2021-03-01', 1, 500, '2021-03-02 01:00:00', '2021-03-02 01:00:00')"});
    TFalha F;
    F.Tipo = TTipoFalha::Resposta;
    F.Status = 409;
    F.TipoConteudo = "application/json";
    F.Corpo = R"({"appErrorCode":"CIERRE_DIARIO_YA_EXISTE"})";
    F.Quantidade = 1;
    Simulador.DefineFalha("cierresDiarios", F);
    // A ticket's code means nothing to the closings.
    F.Corpo = R"({"appErrorCode":"MOVIMIENTO_YA_EXISTE"})";
    Simulador.DefineFalha("cierresDiarios", F);

    EnviaDia(1, Dia);
    // Which till met which answer depends on the order of arrival.
    EXPECT_EQ(
        Ordenados(Linhas("SELECT TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DES_JSON_ERRO "
                         "FROM TAB_QUORVANTA_FECH_PDV")),
        (QStringList{
            R"(TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=409|DES_JSON_ERRO={"appErrorCode":"CIERRE_DIARIO_YA_EXISTE"})",
            R"(TIPO_STATUS_ENVIO=1|TIPO_HTTP_STATUS=409|DES_JSON_ERRO={"appErrorCode":"MOVIMIENTO_YA_EXISTE"})"}));
    // Till 8's seeded DTA_CADASTRO survives the attempt whichever answer it met.
    EXPECT_EQ(Linhas("SELECT DTA_CADASTRO FROM TAB_QUORVANTA_FECH_PDV WHERE NUM_PDV = 8"),
              QStringList{"DTA_CADASTRO=02/03/2021 01:00:00"});

    // The one left at 1 goes again, with the row updated.
    Simulador.Reinicia();
    // Only the till left at 1 is read again; once it is accepted both rows are at 0 and till 8
    // still keeps its first date.
    EnviaDia(1, Dia);
    EXPECT_EQ(Fonte->RecordCount(), 1);
    EXPECT_EQ(Linhas("SELECT COUNT(*) N FROM TAB_QUORVANTA_FECH_PDV WHERE TIPO_STATUS_ENVIO = 0"),
              QStringList{"N=2"});
    EXPECT_EQ(Linhas("SELECT DTA_CADASTRO FROM TAB_QUORVANTA_FECH_PDV WHERE NUM_PDV = 8"),
              QStringList{"DTA_CADASTRO=02/03/2021 01:00:00"});
}

TEST_F(FechamentosPromocao, EachTillArticleBarcodeAndPromotionIsOneLine) {
    // Promotion 900 on P1 at till 7: part of the quantity, then a whole one, summed:
    // 2 x 5 - 1 + 0.3 / 3 x 2 = 9.2, plus 8.
    Venda({.Pdv = 7,
           .Cupom = 1,
           .Dia = Dia,
           .Ean = "0000078912345",
           .Qtd = "3",
           .Venda = "5",
           .Total = "14.3",
           .Desconto = "1",
           .Acrescimo = "0.3",
           .QtdPromocao = "2",
           .CodQuorvanta = "900"});
    Venda({.Pdv = 7,
           .Cupom = 2,
           .Dia = Dia,
           .Ean = "0000078912345",
           .Qtd = "2",
           .Venda = "5",
           .Total = "8",
           .Desconto = "2",
           .QtdPromocao = "2",
           .CodQuorvanta = "900"});
    // The same article under another promotion: a line of its own.
    Venda({.Pdv = 7,
           .Cupom = 3,
           .Dia = Dia,
           .Ean = "0000078912345",
           .Total = "4.5",
           .Desconto = "0.5",
           .QtdPromocao = "1",
           .CodQuorvanta = "901"});
    // No line: no promotion, promotion quantity 0, a cancelled ticket.
    Venda({.Pdv = 7, .Cupom = 4, .Dia = Dia});
    Venda({.Pdv = 7, .Cupom = 5, .Dia = Dia, .QtdPromocao = "0", .CodQuorvanta = "900"});
    Venda({.Pdv = 7,
           .Cupom = 6,
           .Dia = Dia,
           .QtdPromocao = "1",
           .CodQuorvanta = "900",
           .Cancelado = "S"});

    EnviaDia(1, Dia, QString());

    // Two lines: promotion 900 with tickets 1 and 2 summed, and 901 apart.
    ASSERT_EQ(Fonte->RecordCount(), 2);
    QStringList Corpos = this->Corpos("cierresPromociones");
    Corpos.sort();
    // codigoGTIN is the padded barcode's eight digits; sorting the bodies makes the check
    // independent of send order.
    EXPECT_EQ(Corpos, (QStringList{R"({"importe":17.2,"cantidad":4,"cnpjLocal":"00000000000001",)"
                                   R"("descuento":3,"codigoGTIN":"78912345","codigoLinea":4,)"
                                   R"("fechaVentas":"2021-03-01","codigoArticulo":"P1",)"
                                   R"("codigoPromocion":900})",
                                   R"({"importe":4.5,"cantidad":1,"cnpjLocal":"00000000000001",)"
                                   R"("descuento":0.5,"codigoGTIN":"78912345","codigoLinea":4,)"
                                   R"("fechaVentas":"2021-03-01","codigoArticulo":"P1",)"
                                   R"("codigoPromocion":901})"}));
    for (const auto& Req : Simulador.Requisicoes())
        EXPECT_EQ(Req.Alvo, "/products.apibackend.rest.server/api/minoristas/10/locales/45/"
                            "cajas/7/cierresPromociones");
    // The status row keeps the barcode as the ERP stores it.
    EXPECT_EQ(Linhas("SELECT COD_LOJA, NUM_PDV, COD_PRODUTO, COD_EAN, COD_QUORVANTA, "
                     "TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS FROM TAB_QUORVANTA_FECH_PROM "
                     "ORDER BY COD_QUORVANTA"),
              (QStringList{"COD_LOJA=1|NUM_PDV=7|COD_PRODUTO=P1|COD_EAN=0000078912345|"
                           "COD_QUORVANTA=900|TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=200",
                           "COD_LOJA=1|NUM_PDV=7|COD_PRODUTO=P1|COD_EAN=0000078912345|"
                           "COD_QUORVANTA=901|TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=200"}));

    Simulador.Reinicia();
    EnviaDia(1, Dia);
    // With both lines recorded as sent, a second run reads no source row.
    EXPECT_EQ(Fonte->RecordCount(), 0);
}

// The refused row is keyed by the raw 13-digit barcode and is matched by the new attempt: the
// source row is flagged U for update, no second row appears, CIERRE_PROMOCION_YA_EXISTE counts as
// sent, and DTA_CADASTRO keeps its seeded time.
TEST_F(FechamentosPromocao, ALineNotYetAcceptedIsSentAgainUnderItsRawBarcode) {
    Venda({.Pdv = 7,
           .Cupom = 1,
           .Dia = Dia,
           .Ean = "0000078912345",
           .QtdPromocao = "1",
           .CodQuorvanta = "900"});
    Executa({"INSERT INTO TAB_QUORVANTA_FECH_PROM (COD_LOJA, NUM_PDV, COD_PRODUTO, COD_EAN, "
             "DTA_SAIDA, COD_QUORVANTA, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DES_JSON_ERRO, "
             "DTA_ENVIO, DTA_CADASTRO) VALUES (1, 7, 'P1', '0000078912345', '2021-03-01', 900, "
             "1, 500, 'falhou', '2021-03-02 01:00:00', '2021-03-02 01:00:00')"});
    TFalha F;
    F.Tipo = TTipoFalha::Resposta;
    F.Status = 409;
    F.TipoConteudo = "application/json";
    F.Corpo = R"({"appErrorCode":"CIERRE_PROMOCION_YA_EXISTE"})";
    Simulador.DefineFalha("cierresPromociones", F);

    EnviaDia(1, Dia);

    ASSERT_EQ(Fonte->RecordCount(), 1);
    EXPECT_EQ(Fonte->Texto(0, "TIPO_OPERACAO"), "U");
    EXPECT_EQ(Linhas("SELECT COUNT(*) N FROM TAB_QUORVANTA_FECH_PROM"), QStringList{"N=1"});
    EXPECT_EQ(Linhas("SELECT TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DES_JSON_ERRO, DTA_CADASTRO "
                     "FROM TAB_QUORVANTA_FECH_PROM"),
              QStringList{R"(TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=409|)"
                          R"(DES_JSON_ERRO={"appErrorCode":"CIERRE_PROMOCION_YA_EXISTE"}|)"
                          R"(DTA_CADASTRO=02/03/2021 01:00:00)"});
}

// Oracle cannot run here, so the Oracle form of the status statements is checked as text.
TEST(FechamentosOracle, TheStatusRowsTakeTheDatabaseTimeFromSysdate) {
    // For both routines the Oracle insert ends with SYSDATE twice and never uses
    // CURRENT_TIMESTAMP.
    for (const QString& Sql :
         {TFechamentosDiario::SqlIns(KTipoBDOracle), TFechamentosPromocao::SqlIns(KTipoBDOracle)}) {
        EXPECT_TRUE(Sql.endsWith(":DES_JSON_RETORNO, SYSDATE, SYSDATE) ")) << Sql.toStdString();
        EXPECT_FALSE(Sql.contains("CURRENT_TIMESTAMP"));
    }
    // The Oracle update sets only DTA_ENVIO from the database clock and never names DTA_CADASTRO,
    // which keeps a row's first date on resend.
    for (const QString& Sql :
         {TFechamentosDiario::SqlUpd(KTipoBDOracle), TFechamentosPromocao::SqlUpd(KTipoBDOracle)}) {
        EXPECT_TRUE(Sql.contains("DTA_ENVIO = SYSDATE WHERE")) << Sql.toStdString();
        EXPECT_FALSE(Sql.contains("DTA_CADASTRO"));
    }
}
