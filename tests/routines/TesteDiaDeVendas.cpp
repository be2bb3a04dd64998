// A store's sales day sent by a real sales run: tickets, daily closings and
// promotion closings through the driver to the simulator, and the day concluded only
// when nothing of it is left unsent; a day the correction tool repaired sent again.
#include "VendasTeste.h"
#include "data/CorrecaoTavix.h"
#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "log/Log.h"
#include "log/MemLogs.h"
#include "routines/Cupons.h"
#include "routines/Rotinas.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

const QDate Dia(2026, 12, 11);

// The run applies the store's own credentials, the simulator's user.
const QList<TLojaTeste> Lojas = {
    {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3, .Usuario = "loja", .Senha = "senha"}};

class DiaDeVendas : public VendasTeste<TCupons> {
protected:
    DiaDeVendas() : VendasTeste(Lojas, TCupons::KSqlCupons) {
        RegistraRotinas();
        TListaLojas::Definir();
        // The fiscal summary is not what these tests are about.
        TInicioEnvio::SetVerificaConsistencia([](int, const QDate&) { return true; });
        Pdv(1, 3, "S3");
        Pdv(1, 7, "S7");
        // Till 7: a ticket with a line under promotion 900; till 3: a plain ticket.
        Venda({.Pdv = 7,
               .Cupom = 70,
               .Dia = Dia,
               .Qtd = "2",
               .Total = "9",
               .Desconto = "1",
               .QtdPromocao = "2",
               .CodQuorvanta = "900"});
        Venda({.Pdv = 3, .Cupom = 30, .Dia = Dia});
    }

    // Runs a sales run of store 1 for the day to its end, the service with the given
    // faults.
    TResultadoEnvio EnviaVendas(const std::vector<TFalha>& Falhas = {}) {
        std::optional<TResultadoEnvio> Resultado;
        Simulador.Reinicia();
        for (const TFalha& F : Falhas)
            Simulador.DefineFalha("movimientos", F);
        PrimeiroRegistro = TLog::MemLogs().Count();
        EXPECT_EQ(TInicioEnvio::Enviar(
                      TTipoEnvio::teVendas, QDateTime(Dia, QTime(0, 0)), TMetodosEnvio::tmtManual,
                      1, {}, [&](const TResultadoEnvio& R) { Resultado = R; }, nullptr),
                  TRetornoEnvio::trOK);
        QElapsedTimer Tempo;
        Tempo.start();
        while (!Resultado && Tempo.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(Resultado.has_value());
        return Resultado.value_or(TResultadoEnvio());
    }

    // "routine:concluded:kind:sent/errors/total" of the run's sales entries.
    QStringList EntradasVendas() const {
        QStringList R;
        for (int I = PrimeiroRegistro; I < TLog::MemLogs().Count(); ++I) {
            const TRegistroLog& E = TLog::MemLogs().Registro(I);
            if (E.TipoRotina >= 5 && E.TipoRotina <= 7)
                R << QStringLiteral("%1:%2:%3:%4/%5/%6")
                         .arg(E.TipoRotina)
                         .arg(E.FlgConcluido)
                         .arg(E.TipoResultado)
                         .arg(E.NumTotalExecutado)
                         .arg(E.NumTotalErro)
                         .arg(E.NumTotal);
        }
        return R;
    }

    QString DiaConcluido() {
        return Linhas("SELECT FLG_CONCLUIDO FROM TAB_QUORVANTA_ENVIO WHERE COD_LOJA = 1 AND "
                      "DTA_ENVIO = '2026-12-11'")
            .join(u',');
    }

    // Sales documents the service accepted (the catalogue of the fixture goes too, and
    // the run asks for the store's promotion lists).
    std::map<std::string, int> Recebidos() {
        std::map<std::string, int> R;
        for (const auto& Req : Simulador.Requisicoes())
            if (Req.Status == 200 && Req.Endpoint != "articulos" && Req.Endpoint != "promociones")
                ++R[Req.Endpoint];
        return R;
    }

    int PrimeiroRegistro = 0;
};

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
           .Dia = Dia,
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
