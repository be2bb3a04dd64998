#include "AtualizacaoTela.h"

THabilitacaoTela AtualizacaoTela(const TEstadoTela& E) {
    const bool Automatico = E.SincronizacaoAutomatica || E.EnvioAutomatico;
    THabilitacaoTela H;
    // A time is edited only while its schedule is off.
    H.DtaIntervalo = !E.SincronizacaoAutomatica;
    H.DtaHorario = !E.EnvioAutomatico;
    H.DtaHorarioDesligar = !E.DesligarAutomatico;
    // Only a sales run uses the manual date.
    H.DtaEnvio = E.IdxEnvioManual > 1;
    // The schedulers take the stores from the list: it stays as it is while one is on.
    H.EnvioManualELojas = !Automatico;
    H.BtnEnviar = !Automatico && E.LojasMarcadas > 0;
    H.DsLogs = E.Logs > 0;
    H.TimPrincipal = Automatico && E.Conectado;
    H.TimSincronizacaoRegraEmpresa = E.Conectado;
    H.TimDesligar = E.DesligarAutomatico;
    H.TimConexao = !E.Conectado;
    H.BtnHistPesquisar = E.LojasHistMarcadas > 0;
    // Only a concluded day can be reopened.
    H.BtnReabrirDia = E.HistConcluido;
    return H;
}

THabilitacaoCorrecao AtualizacaoCorrecao(const TEstadoCorrecao& E) {
    const bool ComDatas = E.IdxProcesso < 3;
    THabilitacaoCorrecao H;
    H.DtaS73Inicio = ComDatas && !E.IgnorarInicio;
    H.DtaS73Fim = ComDatas && !E.IgnorarFim;
    H.CkbS73Ignorar = ComDatas;
    return H;
}
