#pragma once

// What the window's idle-time update looks at, and what it sets: which controls and
// timers are enabled. A pure rule, so that every combination can be checked without a
// window.
struct TEstadoTela {
    bool SincronizacaoAutomatica = false; // promotions switch
    bool EnvioAutomatico = false;         // total-send switch
    bool DesligarAutomatico = false;      // shut-down switch
    int IdxEnvioManual = 0;               // 0 products, 1 promotions, 2 sales
    bool Conectado = false;               // the ERP's main connection
    int LojasMarcadas = 0;                // checked stores of the store list
    int Logs = 0;                         // records of the in-memory log
    int LojasHistMarcadas = 0;            // checked stores of the history's store list
    bool HistConcluido = false;           // the history's current row is a concluded day
};

struct THabilitacaoTela {
    bool DtaIntervalo = false;
    bool DtaHorario = false;
    bool DtaHorarioDesligar = false;
    bool DtaEnvio = false;
    bool EnvioManualELojas = false; // the manual-send choice and the store list
    bool BtnEnviar = false;
    bool DsLogs = false;
    bool TimPrincipal = false;
    bool TimSincronizacaoRegraEmpresa = false;
    bool TimDesligar = false;
    bool TimConexao = false;
    bool BtnHistPesquisar = false;
    bool BtnReabrirDia = false;
    // Reconnection attempts while the connection is down.
    static constexpr int IntervaloTimConexao = 10000;

    bool operator==(const THabilitacaoTela&) const = default;
};

THabilitacaoTela AtualizacaoTela(const TEstadoTela& Estado);

// The correction tool's controls: the dates bound only processes 1 to 3 (index below 3).
struct TEstadoCorrecao {
    int IdxProcesso = 0; // item of RdgS73Tipo, 0-based
    bool IgnorarInicio = true;
    bool IgnorarFim = true;
};

struct THabilitacaoCorrecao {
    bool DtaS73Inicio = false;
    bool DtaS73Fim = false;
    bool CkbS73Ignorar = false; // both "Ignorar" boxes

    bool operator==(const THabilitacaoCorrecao&) const = default;
};

THabilitacaoCorrecao AtualizacaoCorrecao(const TEstadoCorrecao& Estado);
