#pragma once

// A store's sales day sent by real sales runs through the driver to the simulator:
// store 1 with till 7's ticket 70 (a line under promotion 900) and till 3's ticket 30
// on 11 December 2026.
#include "VendasTeste.h"
#include "data/ListaLojas.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "log/Log.h"
#include "log/MemLogs.h"
#include "routines/Cupons.h"
#include "routines/Rotinas.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <map>
#include <optional>

inline const QDate KDiaVendas(2026, 12, 11);

// The run applies the store's own credentials, the simulator's user.
inline const QList<TLojaTeste> KLojasDiaVendas = {
    {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3, .Usuario = "loja", .Senha = "senha"}};

class DiaDeVendasTeste : public VendasTeste<TCupons> {
protected:
    DiaDeVendasTeste() : VendasTeste(KLojasDiaVendas, TCupons::KSqlCupons) {
        RegistraRotinas();
        TListaLojas::Definir();
        // The fiscal summary is not what these tests are about.
        TInicioEnvio::SetVerificaConsistencia([](int, const QDate&) { return true; });
        Pdv(1, 3, "S3");
        Pdv(1, 7, "S7");
        // Till 7: a ticket with a line under promotion 900; till 3: a plain ticket.
        Venda({.Pdv = 7,
               .Cupom = 70,
               .Dia = KDiaVendas,
               .Qtd = "2",
               .Total = "9",
               .Desconto = "1",
               .QtdPromocao = "2",
               .CodQuorvanta = "900"});
        Venda({.Pdv = 3, .Cupom = 30, .Dia = KDiaVendas});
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
                      TTipoEnvio::teVendas, QDateTime(KDiaVendas, QTime(0, 0)),
                      TMetodosEnvio::tmtManual, 1, {},
                      [&](const TResultadoEnvio& R) { Resultado = R; }, nullptr),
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
