/*
 * Runs the program's schedulers without a window. After taking the single-instance guard and
 * starting the program, it reads the scheduler settings and checked stores and prints them. It
 * then builds a TAgendador whose send action goes through TInicioEnvio and records the last run
 * time, and drives it from three timers in a local event loop. The one-second timer runs the
 * shut-down ticks and, when a switch is on and connections check out, the main tick. The
 * ten-second timer serves the ERP's request or reconnects. The 200 ms timer watches for a
 * termination signal, cancels a running send and leaves the loop only once nothing is executing.
 */
#include "ExecucaoAgendada.h"

#include "app/ExecucaoHeadless.h"
#include "app/Inicializacao.h"
#include "app/SaidaTexto.h"
#include "app/SinaisPrograma.h"
#include "data/DMDados.h"
#include "engine/AgendadorPrograma.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/Processo.h"
#include "log/Log.h"
#include "util/ConfigLocal.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

#include <QEventLoop>
#include <QTimer>

using namespace SaidaTexto;

namespace {

QString Ligado(bool Valor) {
    return Valor ? QStringLiteral("ligado") : QStringLiteral("desligado");
}

// What the schedulers will do, as read from the settings file.
void DescreveConfig(const TConfigAgendador& C, bool Desligar, const QStringList& Lojas) {
    const QString Hora = QStringLiteral("HH:mm");
    Escreve(QStringLiteral("[agendado] Sincronização automática de promoções: %1, intervalo %2")
                .arg(Ligado(C.SincronizacaoAutomatica), C.Intervalo.toString(Hora)));
    Escreve(QStringLiteral("[agendado] Envio automático total: %1, a partir de %2")
                .arg(Ligado(C.EnvioAutomatico), C.Horario.toString(Hora)));
    Escreve(QStringLiteral("[agendado] Desligar automaticamente: %1, às %2; sempre às 23:59:00")
                .arg(Ligado(Desligar), C.HorarioDesligar.toString(Hora)));
    Escreve(
        QStringLiteral("[agendado] Lojas marcadas: %1")
            .arg(Lojas.isEmpty() ? QStringLiteral("nenhuma") : Lojas.join(QStringLiteral(", "))));
}

// A tick's failure is logged and the next tick tries again: nothing leaves the loop.
template <typename F> void Protegido(F Tick) {
    // Only std::exception is caught and logged; anything else still leaves the loop.
    try {
        Tick();
    } catch (const std::exception& E) {
        TLog::AddLogFalha(QStringLiteral("Agendamento"), QStringLiteral("Erro: ") + MensagemDe(E));
    }
}

} // namespace

int TExecucaoAgendada::Executar(const TOpcoesPrograma&, TInstanciaUnica& Guarda) {
    // If Inicia fails it has already finished the program, so returning 2 is enough.
    if (!TExecucaoHeadless::TomaGuarda(Guarda,
                                       QStringLiteral("os agendamentos não foram iniciados")) ||
        !TExecucaoHeadless::Inicia())
        return 2;

    TConfigLocal Config;
    TConfigAgendador Lida = TAgendadorPrograma::LeConfig(Config, TRelogio::Hoje());
    QStringList Participantes;
    // If reading the stores fails, the run continues with the list as it stands, which may leave
    // no store marked.
    try {
        TDMDados::SetListLojas(&Participantes);
    } catch (const std::exception& E) {
        TLog::AddLogFalha(QStringLiteral("Lojas"), QStringLiteral("Erro: ") + MensagemDe(E));
    }
    const QStringList Lojas = TAgendadorPrograma::LojasMarcadas(Config, Participantes);
    // Replaces the value read from the settings with whether any checked store is actually
    // participating.
    Lida.TemLojaMarcada = !Lojas.isEmpty();
    const bool DesligarLigado =
        TAgendadorPrograma::LeChave(Config, TAgendadorPrograma::KDesligarAutomatico);
    DescreveConfig(Lida, DesligarLigado, Lojas);

    TSaidaLog Saida;
    // Declared before the actions so the send callback can capture it by reference. It is
    // dereferenced only when a send ends, after make_unique has set it.
    std::unique_ptr<TAgendador> Agendador;
    TAcoesAgendador Acoes = TAgendadorPrograma::Acoes(Config);
    Acoes.Enviar = [&](TTipoEnvio Tipo, const QDateTime& Dta, TMetodosEnvio Metodo, int CodLoja) {
        return TInicioEnvio::Enviar(
            Tipo, Dta, Metodo, CodLoja, CodLoja > 0 ? QStringList() : Lojas,
            [&](const TResultadoEnvio&) {
                TAgendadorPrograma::GravaUltExecucao(*Agendador, Config, TRelogio::Agora());
            },
            [](const QString& Status, int Atual, int Total) {
                Escreve(QStringLiteral("[status] %1 (%2/%3)").arg(Status).arg(Atual).arg(Total));
            });
    };
    // The original action is captured by value, so the wrapper prints its message and then calls
    // the old Desligar rather than itself.
    Acoes.Desligar = [Desligar = Acoes.Desligar] {
        Escreve(QStringLiteral("[agendado] Desligamento automático às %1.")
                    .arg(TRelogio::Agora().toString(QStringLiteral("HH:mm:ss"))));
        Desligar();
    };
    Agendador = std::make_unique<TAgendador>(std::move(Acoes), TRelogio::Agora());
    // The moments are read against the agenda's own start moment. Config is then overwritten with
    // Lida, which carries TemLojaMarcada.
    TAgendadorPrograma::LeMomentos(*Agendador, Config, Agendador->DtaInicioPrograma());
    Agendador->Config() = Lida;

    // The window's timers, switched as its idle update would: the runs and the ERP's
    // request while connected, reconnection every 10 s while not.
    QEventLoop Laco;
    QTimer Principal, Requisicao, Sinais;
    QObject::connect(&Principal, &QTimer::timeout, &Laco, [&] {
        // The shut-downs first: a free second past the time ends the program rather than
        // start one more run.
        TAgendador& Ag = *Agendador;
        Protegido([&Ag] { Ag.TickFechaAutomatico(); });
        if (DesligarLigado)
            Protegido([&Ag] { Ag.TickDesligar(); });
        const TConfigAgendador& C = Ag.Config();
        // The main tick is skipped when both switches are off or the connections fail the check.
        if ((C.SincronizacaoAutomatica || C.EnvioAutomatico) &&
            TAgendadorPrograma::VerificaConexoes())
            Protegido([&Ag] { Ag.TickPrincipal(); });
    });
    QObject::connect(&Requisicao, &QTimer::timeout, &Laco, [&] {
        TAgendador& Ag = *Agendador;
        if (TAgendadorPrograma::VerificaConexoes())
            Protegido([&Ag] { Ag.TickRequisicaoErp(); });
        else
            Protegido([&Ag] { Ag.TickConexao(); });
    });
    // A termination signal: the run in progress is cancelled and ends first.
    bool Cancelando = false;
    QObject::connect(&Sinais, &QTimer::timeout, &Laco, [&] {
        if (!TSinaisPrograma::TerminoPedido())
            return;
        Principal.stop();
        Requisicao.stop();
        // CanExecute false means a send is running. Cancelando ensures it is aborted and announced
        // only once.
        if (!Cancelando && !TExecProcesso::CanExecute()) {
            Escreve(QStringLiteral("[status] Cancelando o envio..."));
            TProcesso::Abortar();
        }
        Cancelando = true;
        // If a send is still running, the loop stays up and the next 200 ms tick checks again.
        if (TExecProcesso::CanExecute())
            Laco.quit();
    });
    Principal.start(1000);
    Requisicao.start(10000);
    Sinais.start(200);
    Laco.exec();
    // Waits for the cancelled send's transfers, with 10 s beyond their deadline, before finishing.
    TProcesso::AguardaConclusao(TProcesso::PrazoTransferenciaCancelada + 10000);
    Escreve(QStringLiteral("[agendado] Encerrado."));
    TInicializacao::Finalizar();
    return 0;
}
