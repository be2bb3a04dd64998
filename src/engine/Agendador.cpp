/*
 * Holds the timer decisions. Each tick tests the settings in FConfig and the clock from TRelogio,
 * then acts only through the FAcoes callbacks. The moments of the last run, next try and last try
 * are shared between ticks. TickEnvioTotal moves them forward and writes them out through the
 * Grava callbacks. Two static helpers read and clear the ERP's request flag on a given connection.
 */
#include "engine/Agendador.h"

#include "data/Query.h"
#include "util/Relogio.h"

namespace {

qint64 SegundosDoDia(const QTime& Hora) {
    // An invalid time counts as 0 s; 00:30 gives 1800 s.
    return Hora.isValid() ? Hora.msecsSinceStartOfDay() / 1000 : 0;
}

// The time of day as the clock on the wall shows it: on the day the clocks change, the
// seconds since midnight would put it an hour early or late.
QDateTime HojeAs(const QDateTime& Agora, const QTime& Hora) {
    // An invalid Hora stands for midnight.
    const QDateTime Alvo(Agora.date(), Hora.isValid() ? Hora : QTime(0, 0));
    // A time the clocks skipped comes as far after midnight as it says.
    return Alvo.isValid() ? Alvo : Agora.date().startOfDay().addSecs(SegundosDoDia(Hora));
}

} // namespace

const QString TAgendador::KSqlEmpresaSincroniza = QStringLiteral(
    "SELECT TAB_PARAMETRO_EMPRESA.FLG_SINCRONIZA_QUORVANTA FROM TAB_PARAMETRO_EMPRESA");
const QString TAgendador::KSqlUpdEmpresaSincroniza =
    QStringLiteral("UPDATE TAB_PARAMETRO_EMPRESA SET FLG_SINCRONIZA_QUORVANTA = 'N'");

TAgendador::TAgendador(TAcoesAgendador Acoes, const QDateTime& Inicio)
    : FAcoes(std::move(Acoes)), FDtaInicioPrograma(Inicio), FDtaUltExecucao(Inicio),
      FDtaProxTentativa(Inicio), FDtaUltTentativa(Inicio) {}

QDateTime TAgendador::SetDtaProxTentativa(const QDateTime& Dta) {
    if (Dta.isValid())
        FDtaProxTentativa = Dta;
    if (FAcoes.GravaProxTentativa)
        FAcoes.GravaProxTentativa(FDtaProxTentativa);
    return FDtaProxTentativa;
}

QDateTime TAgendador::SetDtaUltTentativa(const QDateTime& Dta) {
    if (Dta.isValid())
        FDtaUltTentativa = Dta;
    if (FAcoes.GravaUltTentativa)
        FAcoes.GravaUltTentativa(FDtaUltTentativa);
    return FDtaUltTentativa;
}

void TAgendador::TickPrincipal() {
    TickPromocoes();
    TickEnvioTotal();
}

bool TAgendador::TickPromocoes() {
    if (!FConfig.SincronizacaoAutomatica || FConfig.IntervaloComFoco)
        return false;
    // Example: last run at 10:00:00 with an interval of 00:15 is due at 10:15:00; an interval of
    // 00:00 makes it due at once.
    const QDateTime Vencimento = FDtaUltExecucao.addSecs(SegundosDoDia(FConfig.Intervalo));
    if (TRelogio::Agora() < Vencimento || !FAcoes.CanExecute())
        return false;
    // Store 0 means every checked store, on the date held in the settings.
    FAcoes.Enviar(TTipoEnvio::tePromocoes, FConfig.DtaEnvio, TMetodosEnvio::tmtAutomatico, 0);
    return true;
}

bool TAgendador::TickEnvioTotal() {
    if (!FConfig.EnvioAutomatico || FConfig.HorarioComFoco)
        return false;
    const QDateTime Agora = TRelogio::Agora();
    // Before today's set time nothing is sent. After it, one item goes out on each tick until
    // FDtaProxTentativa is pushed forward.
    if (Agora < HojeAs(Agora, FConfig.Horario))
        return false;
    if (!FAcoes.CanExecute() || Agora < FDtaProxTentativa || !FConfig.TemLojaMarcada)
        return false;
    // The starting flag is held while the pending list is consulted, and cleared before Enviar.
    FAcoes.SetIniciando(true);
    const QDateTime Tentativa = Agora;
    bool Enviou = false;
    if (FAcoes.HasNext()) {
        const TRetornoItemPendente Item = FAcoes.Proximo();
        FAcoes.SetIniciando(false);
        FAcoes.Enviar(TTipoEnvio::teVendas, QDateTime(Item.DtaVenda, QTime(0, 0)),
                      TMetodosEnvio::tmtAutomatico, Item.CodLoja);
        Enviou = true;
    } else {
        // An empty list is rebuilt and the next try waits KEsperaListaVazia seconds: Agora 14:00
        // gives 14:30.
        FAcoes.Reconstroi();
        FDtaProxTentativa = Agora.addSecs(KEsperaListaVazia);
        FAcoes.SetIniciando(false);
    }
    // An invalid date keeps the current next-try moment and only writes it. After an item is sent,
    // the next item can therefore go on the next tick.
    SetDtaProxTentativa(QDateTime());
    SetDtaUltTentativa(Tentativa);
    return Enviou;
}

bool TAgendador::FlagRequisita(const std::optional<QString>& Flag) {
    // Exact match only: "s" or "S " does not request a run.
    return Flag.has_value() && *Flag == QStringLiteral("S");
}

bool TAgendador::TickRequisicaoErp() {
    if (!FAcoes.CanExecute() || !FAcoes.VerificaConexoes() ||
        !FlagRequisita(FAcoes.LeFlagSincronizacao()))
        return false;
    // The flag is cleared only when the run started with trOK, so a failed start is retried on the
    // next tick.
    if (FAcoes.Enviar(TTipoEnvio::tePromocoes, FConfig.DtaEnvio, TMetodosEnvio::tmtRequisitadoERP,
                      0) != TRetornoEnvio::trOK)
        return false;
    FAcoes.LimpaFlagSincronizacao();
    return true;
}

void TAgendador::TickConexao() {
    FAcoes.TentaReconectar();
}

bool TAgendador::TickDesligar() {
    if (!FAcoes.CanExecute())
        return false;
    const QDateTime Agora = TRelogio::Agora();
    const QDateTime Alvo = HojeAs(Agora, FConfig.HorarioDesligar);
    // A program started after today's shut-down time is not shut down that day. Example: set at
    // 18:00 and started at 19:00, Alvo is not after the start, so it waits until 18:00 the next
    // day.
    if (Agora < Alvo || Alvo <= FDtaInicioPrograma)
        return false;
    FAcoes.Desligar();
    return true;
}

bool TAgendador::TickFechaAutomatico() {
    // Compared as the long-time text, as the clock shows it.
    if (TRelogio::Agora().time().toString(QStringLiteral("HH:mm:ss")) < QStringLiteral("23:59:00"))
        return false;
    FAcoes.Desligar();
    return true;
}

std::optional<QString> TAgendador::LeFlagSincronizacao(TConexao& Cnx) {
    TQuery Qry(Cnx, KSqlEmpresaSincroniza);
    Qry.Open();
    // NULL is tested before Texto, which would give "" for it.
    if (Qry.Vazia() || Qry.Nulo(0, QStringLiteral("FLG_SINCRONIZA_QUORVANTA")))
        return std::nullopt;
    return Qry.Texto(0, QStringLiteral("FLG_SINCRONIZA_QUORVANTA"));
}

void TAgendador::LimpaFlagSincronizacao(TConexao& Cnx) {
    TQuery Qry(Cnx, KSqlUpdEmpresaSincroniza);
    // The update touches every row, and the changed-row count is not used.
    Qry.Execute();
}
