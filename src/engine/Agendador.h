#pragma once

#include "data/ListaPendencias.h"
#include "data/MetodosEnvio.h"
#include "engine/InicioEnvio.h"
#include "engine/TiposEnvio.h"

class TConexao;

#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

// The decisions of the window's schedulers, one method per timer tick, apart from the
// window so that they run against a pinned clock. Everything they act on (the run
// start, the pending list, the ERP's request flag, the connection, the shut-down and
// the settings file) is reached through the replaceable members of TAcoesAgendador.
struct TAcoesAgendador {
    // No run starting or running (TExecProcesso::CanExecute).
    std::function<bool()> CanExecute;
    // The run start; CodLoja 0 means the checked stores.
    std::function<TRetornoEnvio(TTipoEnvio Tipo, const QDateTime& Dta, TMetodosEnvio Metodo,
                                int CodLoja)>
        Enviar;
    // The run driver's starting flag, held while the pending list is consulted.
    std::function<void(bool)> SetIniciando;
    // The pending (store, day) list.
    std::function<bool()> HasNext;
    std::function<TRetornoItemPendente()> Proximo;
    std::function<void()> Reconstroi;
    // The stores and the connection are ready for a run started by the ERP.
    std::function<bool()> VerificaConexoes;
    // The ERP's request flag as text; nullopt without a row or with NULL.
    std::function<std::optional<QString>()> LeFlagSincronizacao;
    std::function<void()> LimpaFlagSincronizacao;
    std::function<void()> TentaReconectar;
    // Ends the program (and any other copy of it).
    std::function<void()> Desligar;
    // Settings file writes of the total send's moments.
    std::function<void(const QDateTime&)> GravaProxTentativa;
    std::function<void(const QDateTime&)> GravaUltTentativa;
};

// What the window's controls hold when a tick runs.
struct TConfigAgendador {
    bool SincronizacaoAutomatica = false;
    QTime Intervalo{0, 0};
    bool IntervaloComFoco = false;
    bool EnvioAutomatico = false;
    QTime Horario{0, 0};
    bool HorarioComFoco = false;
    bool TemLojaMarcada = false;
    QDateTime DtaEnvio;
    QTime HorarioDesligar{0, 0};
};

class TAgendador {
public:
    // Inicio: the program's start, the default of every moment not yet known.
    TAgendador(TAcoesAgendador Acoes, const QDateTime& Inicio);

    TConfigAgendador& Config() { return FConfig; }

    // Each second while the promotions or total-send switch is on: promotions at the
    // interval after the last run's end, then one pending (store, day) item. Answers
    // what it started, in order (for the caller's log and tests).
    void TickPrincipal();
    bool TickPromocoes();
    bool TickEnvioTotal();
    // Every 10 s while connected: a run requested through the ERP's flag; the flag is
    // cleared once the run has started.
    bool TickRequisicaoErp();
    void TickConexao();
    // Each second while the shut-down switch is on: the set time of day, when no run is
    // active and that moment comes after the program's start.
    bool TickDesligar();
    // Each second, whatever the switches: the end of the day.
    bool TickFechaAutomatico();

    QDateTime DtaUltExecucao() const { return FDtaUltExecucao; }
    QDateTime DtaProxTentativa() const { return FDtaProxTentativa; }
    QDateTime DtaUltTentativa() const { return FDtaUltTentativa; }
    QDateTime DtaInicioPrograma() const { return FDtaInicioPrograma; }
    void SetDtaUltExecucao(const QDateTime& Dta) { FDtaUltExecucao = Dta; }
    // The moments as the settings file kept them, without writing them back.
    void DefineMomentos(const QDateTime& UltExecucao, const QDateTime& ProxTentativa,
                        const QDateTime& UltTentativa) {
        FDtaUltExecucao = UltExecucao;
        FDtaProxTentativa = ProxTentativa;
        FDtaUltTentativa = UltTentativa;
    }
    // A valid Dta replaces the moment; the current one is written and returned.
    QDateTime SetDtaProxTentativa(const QDateTime& Dta);
    QDateTime SetDtaUltTentativa(const QDateTime& Dta);

    // The flag asks for a run only when it reads exactly "S".
    static bool FlagRequisita(const std::optional<QString>& Flag);

    // The ERP's request flag through the two statements below on Cnx: the first row's
    // flag as text (nullopt without a row or with NULL), and its clearing in every row.
    static std::optional<QString> LeFlagSincronizacao(TConexao& Cnx);
    static void LimpaFlagSincronizacao(TConexao& Cnx);

    static constexpr int KEsperaListaVazia = 1800; // seconds
    static const QString KSqlEmpresaSincroniza;
    static const QString KSqlUpdEmpresaSincroniza;

private:
    TAcoesAgendador FAcoes;
    TConfigAgendador FConfig;
    QDateTime FDtaInicioPrograma;
    QDateTime FDtaUltExecucao;
    QDateTime FDtaProxTentativa;
    QDateTime FDtaUltTentativa;
};
