/*
 * Binds the scheduler to the program. It reads the scheduler's switches, times and saved moments
 * from the local configuration, and writes the last run back. It also builds the TAcoesAgendador
 * whose lambdas call the run driver, the pending list, the main database connection, reconnection
 * and shut-down. LeChave lets a switch fall back to its older key, and every reader returns a
 * default when the file lacks the entry.
 */
#include "AgendadorPrograma.h"

#include "data/DMDados.h"
#include "data/ListaPendencias.h"
#include "engine/ExecProcesso.h"
#include "engine/FinalizarProcessos.h"
#include "log/Reconexao.h"
#include "util/ConfigLocal.h"
#include "util/ProcessosSistema.h"

const QString TAgendadorPrograma::KSecaoConf = QStringLiteral("conf");
const QString TAgendadorPrograma::KSecaoLojas = QStringLiteral("lojas");
const TAgendadorPrograma::TChave TAgendadorPrograma::KSincronizacaoAutomatica{
    QStringLiteral("TglwSincronizacaoAutomatica"), QStringLiteral("CkbSincronizacaoAutomatica")};
const TAgendadorPrograma::TChave TAgendadorPrograma::KEnvioAutomatico{
    QStringLiteral("TglwEnvioAutomatico"), QStringLiteral("CkbEnvioAutomatico")};
// The shut-down switch was written with a leading v.
const TAgendadorPrograma::TChave TAgendadorPrograma::KDesligarAutomatico{
    QStringLiteral("TglwDesligarAutomatico"), QStringLiteral("vCkbDesligarAutomatico")};

// The older key is read first and its value becomes the default of the newer one. When the newer
// key is present it wins, when only the older is present its value is used, and when neither is
// present the result is false.
bool TAgendadorPrograma::LeChave(const TConfigLocal& Config, const TChave& Chave) {
    return Config.LeBool(KSecaoConf, Chave.Chave,
                         Config.LeBool(KSecaoConf, Chave.ChaveAnterior, false));
}

TConfigAgendador TAgendadorPrograma::LeConfig(const TConfigLocal& Config, const QDate& DiaPadrao) {
    TConfigAgendador C;
    C.SincronizacaoAutomatica = LeChave(Config, KSincronizacaoAutomatica);
    // Times fall back to 02:00 for the interval, 08:00 for sending and 22:00 for shutting down.
    C.Intervalo = Config.LeHora(KSecaoConf, QStringLiteral("DtaIntervalo"), KIntervaloPadrao);
    C.EnvioAutomatico = LeChave(Config, KEnvioAutomatico);
    C.Horario = Config.LeHora(KSecaoConf, QStringLiteral("DtaHorario"), KHorarioPadrao);
    C.HorarioDesligar =
        Config.LeHora(KSecaoConf, QStringLiteral("DtaHorarioDesligar"), KHorarioDesligarPadrao);
    // DtaEnvio takes the stored date or DiaPadrao, always at midnight.
    C.DtaEnvio =
        QDateTime(Config.LeData(KSecaoConf, QStringLiteral("DtaEnvio"), DiaPadrao), QTime(0, 0));
    return C;
}

QStringList TAgendadorPrograma::LojasMarcadas(const TConfigLocal& Config,
                                              const QStringList& Lojas) {
    QStringList Marcadas;
    // Stores keep the order of Lojas, and a store absent from the lojas section counts as
    // unchecked.
    for (const QString& Loja : Lojas)
        if (Config.LeBool(KSecaoLojas, Loja, false))
            Marcadas << Loja;
    return Marcadas;
}

void TAgendadorPrograma::LeMomentos(TAgendador& Agendador, const TConfigLocal& Config,
                                    const QDateTime& Agora) {
    // The moments go to DefineMomentos in the order last run, next attempt, last attempt.
    Agendador.DefineMomentos(
        Config.LeDataHora(KSecaoConf, QStringLiteral("DtaUltExecucao"), Agora),
        Config.LeDataHora(KSecaoConf, QStringLiteral("DtaProxTentativa"), Agora),
        Config.LeDataHora(KSecaoConf, QStringLiteral("DtaUltTentativa"), Agora));
}

void TAgendadorPrograma::GravaUltExecucao(TAgendador& Agendador, TConfigLocal& Config,
                                          const QDateTime& Agora) {
    // Memory and file are updated in the same call, so a later LeMomentos reads the same moment
    // the scheduler holds.
    Agendador.SetDtaUltExecucao(Agora);
    Config.GravaDataHora(KSecaoConf, QStringLiteral("DtaUltExecucao"), Agora);
}

bool TAgendadorPrograma::VerificaConexoes() {
    // The check short-circuits: the main connection is not asked when TDMDados reports no
    // connection.
    return TDMDados::Conectado() && TDMDados::CnxGestao().Aberta();
}

// Only the two Grava lambdas capture anything, and they hold Config by reference. The rest call
// static members, so copies of the returned struct share no other state.
TAcoesAgendador TAgendadorPrograma::Acoes(TConfigLocal& Config) {
    TAcoesAgendador A;
    A.CanExecute = [] { return TExecProcesso::CanExecute(); };
    A.SetIniciando = [](bool Valor) { TExecProcesso::Iniciando = Valor; };
    A.HasNext = [] { return TListaPendencias::HasNext(); };
    A.Proximo = [] { return TListaPendencias::Get(true); };
    A.Reconstroi = [] { TListaPendencias::Start(); };
    A.VerificaConexoes = [] { return VerificaConexoes(); };
    A.LeFlagSincronizacao = [] { return TAgendador::LeFlagSincronizacao(TDMDados::CnxGestao()); };
    A.LimpaFlagSincronizacao = [] { TAgendador::LimpaFlagSincronizacao(TDMDados::CnxGestao()); };
    A.TentaReconectar = [] { TentaReconectar(); };
    A.Desligar = [] { FinalizarProcessos(TProcessosSistema::ArquivoProprio()); };
    A.GravaProxTentativa = [&Config](const QDateTime& Dta) {
        Config.GravaDataHora(KSecaoConf, QStringLiteral("DtaProxTentativa"), Dta);
    };
    A.GravaUltTentativa = [&Config](const QDateTime& Dta) {
        Config.GravaDataHora(KSecaoConf, QStringLiteral("DtaUltTentativa"), Dta);
    };
    return A;
}
