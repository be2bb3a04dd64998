// A store's sales day sent by a real sales run: tickets, daily closings and
// promotion closings through the driver to the simulator, and the day concluded only
// when nothing of it is left unsent; a day the correction tool repaired sent again.
#include "DiaDeVendasTeste.h"
#include "data/CorrecaoTavix.h"
#include "data/DMDados.h"

#include <algorithm>

namespace {

class DiaDeVendas : public DiaDeVendasTeste {};

} // namespace

TEST_F(DiaDeVendas, ADayWhollySentIsConcludedAndThenSendsNothing) {
    EnviaVendas();
    EXPECT_EQ(Recebidos(),
              (std::map<std::string, int>{
                  {"movimientos", 2}, {"cierresDiarios", 2}, {"cierresPromociones", 1}}));
    EXPECT_EQ(EntradasVendas(), (QStringList{"5:S:0:2/0/2", "6:S:0:2/0/2", "7:S:0:1/0/1"}));
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=S");

    // A concluded day: nothing is sent and the sales routines log nothing.
    EnviaVendas();
    EXPECT_EQ(Recebidos(), (std::map<std::string, int>{}));
    EXPECT_EQ(EntradasVendas(), QStringList());
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=S");
}

TEST_F(DiaDeVendas, ATicketThatFailsEveryAttemptKeepsTheDayOpenUntilItIsSent) {
    // Till 3's ticket meets a server error at every attempt.
    TFalha F;
    F.Tipo = TTipoFalha::Erro500;
    F.Trecho = "/cajas/3/movimientos";
    const TResultadoEnvio Primeiro = EnviaVendas({F});
    const auto Cupons =
        std::find_if(Primeiro.Rotinas.begin(), Primeiro.Rotinas.end(),
                     [](const TResultadoRotina& R) { return R.Rotina == TIndiceRotina::irCupons; });
    ASSERT_NE(Cupons, Primeiro.Rotinas.end());
    EXPECT_EQ(Cupons->Erro, 1);
    int Tentativas = 0;
    for (const auto& Req : Simulador.Requisicoes())
        Tentativas += Req.Alvo.find("/cajas/3/movimientos") != std::string::npos;
    EXPECT_EQ(Tentativas, 3);
    // The closings still go; the day does not conclude.
    EXPECT_EQ(EntradasVendas(), (QStringList{"5:N:1:1/1/2", "6:S:0:2/0/2", "7:S:0:1/0/1"}));
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=N");
    EXPECT_EQ(Linhas("SELECT NUM_PDV, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS FROM "
                     "TAB_QUORVANTA_FECH_CUPOM ORDER BY NUM_PDV"),
              (QStringList{"NUM_PDV=3|TIPO_STATUS_ENVIO=1|TIPO_HTTP_STATUS=500",
                           "NUM_PDV=7|TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=200"}));

    // Next run, the service answers: only that ticket goes, and the day concludes.
    EnviaVendas();
    EXPECT_EQ(Recebidos(), (std::map<std::string, int>{{"movimientos", 1}}));
    ASSERT_EQ(Corpos("movimientos").size(), 1);
    EXPECT_TRUE(Corpos("movimientos")[0].contains(R"("numeroCuponFiscal":"30")"));
    EXPECT_EQ(EntradasVendas(), (QStringList{"5:S:0:1/0/1", "6:S:0:0/0/0", "7:S:0:0/0/0"}));
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=S");
}

TEST_F(DiaDeVendas, ADayWithTillsLeftOutSendsTheirTicketsOnlyAndStaysOpen) {
    TInicioEnvio::SetVerificaConsistencia([](int CodLoja, const QDate&) {
        TExecProcesso::SetListaExcPdvs(CodLoja, {"3"});
        return true;
    });
    EnviaVendas();
    EXPECT_EQ(Recebidos(), (std::map<std::string, int>{{"movimientos", 1}}));
    EXPECT_EQ(EntradasVendas(), QStringList{"5:S:0:1/0/1"});
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=N");
}

TEST_F(DiaDeVendas, ADayTheCorrectionToolRepairedSendsThePromotionClosingsItHadMissed) {
    // A second line under promotion 901 lost its promotion quantity: the day goes without it.
    Venda({.Pdv = 7,
           .Cupom = 71,
           .Dia = KDiaVendas,
           .Hora = QTime(10, 0),
           .Qtd = "3",
           .Total = "14",
           .Desconto = "1",
           .CodQuorvanta = "901"});
    // The tool finds the item's product through its barcode.
    Executa({"INSERT INTO TAB_CODIGO_BARRA VALUES ('7891234567895', 'P1')"});
    EnviaVendas();
    EXPECT_EQ(
        Recebidos(),
        (std::map<std::string, int>{
            {"barras", 1}, {"movimientos", 3}, {"cierresDiarios", 2}, {"cierresPromociones", 1}}));
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=S");

    // The concentrator kept it: load, correct, mark the day pending.
    TBancoTeste Concentrador(TBancoTeste::EsquemaConcentrador());
    Concentrador.Executa(QStringLiteral(
        "INSERT INTO TB_PDV_MOVOUTRA (MOV_ID, MOV_ECF, MOV_COO, MOV_DT_MOVIMENTO, "
        "MOV_DTHR_REGISTRO, MOV_TPO_REGISTRO, PRO_COD_BARRA, MOV_DESCONTO_ITEM, "
        "MOV_QTDE_QUORVANTA, PRQ_COD_QUORVANTA, PRQ_ID) VALUES (1, 7, 71, '2026-12-11', "
        "'2026-12-11 10:00:00', 1, '7891234567895', 1, 3, 901, 77)"));
    QStringList Log;
    TCorrecaoTavix Correcao(
        TDMDados::CnxGestao(), [&] { return Concentrador.Params(); }, QStringLiteral("SYSDBA"),
        [&](const QString& Texto, bool) { Log << Texto; });
    Ambiente.Dialogos().Responde(true);
    for (int Processo : {3, 5, 6})
        Correcao.Executa(Processo, 1, {});
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=N") << Log.join('\n').toStdString();

    EnviaVendas();
    EXPECT_EQ(Recebidos(), (std::map<std::string, int>{{"cierresPromociones", 1}}));
    ASSERT_EQ(Corpos("cierresPromociones").size(), 1);
    EXPECT_TRUE(Corpos("cierresPromociones")[0].contains(R"("codigoPromocion":901)"))
        << Corpos("cierresPromociones")[0].toStdString();
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=S");
}
