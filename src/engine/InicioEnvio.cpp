/*
 * Starts a run. It refuses while another run is active or when the filters do not resolve, then
 * stores the run's callbacks and method. For a routine that works a sales day, it first checks
 * each store for pending earlier days and for the day's consistency. It then fills the routine
 * list through TListaProcessos and runs the first routine for the first store. Iniciando is
 * cleared here only when the checks block the run or something raises.
 */
#include "InicioEnvio.h"

#include "engine/ListaProcessos.h"
#include "engine/RegistroRotinas.h"
#include "log/Log.h"
#include "data/DMDados.h"
#include "data/ListaPendencias.h"
#include "util/ConfigRegional.h"

namespace {

// Results of the consistency check that the run start acts on.
constexpr int KStatusVendasDivergentes = -104;
constexpr int KStatusDiaSemVendas = -105;

} // namespace

TRetornoEnvio TInicioEnvio::Enviar(TTipoEnvio Tipo, const QDateTime& DtaVenda, TMetodosEnvio Metodo,
                                   int CodLoja, const QStringList& LojasMarcadas,
                                   TProcConcluirEnvio ProcConcluir, TProcSetStatus ProcSetStatus) {
    if (!TExecProcesso::CanExecute()) {
        TLog::AddLog(QStringLiteral("Execução"),
                     QStringLiteral("Envio em execução, aguarde até o fim."), -101);
        return TRetornoEnvio::trExecutando;
    }
    // A positive CodLoja wins, and LojasMarcadas is ignored even when it is not empty.
    const bool FiltrosOk = CodLoja > 0 ? TExecProcesso::SetFiltros(CodLoja, DtaVenda)
                                       : TExecProcesso::SetFiltros(LojasMarcadas, DtaVenda);
    if (!FiltrosOk) {
        TLog::AddLog(QStringLiteral("Execução"), QStringLiteral("Filtros selecionados inválidos."),
                     -102);
        return TRetornoEnvio::trFiltrosInvalidos;
    }
    TExecProcesso::Iniciando = true;
    try {
        TExecProcesso::SetProcConcluir(std::move(ProcConcluir));
        TExecProcesso::SetProcSetStatus(std::move(ProcSetStatus));
        TExecProcesso::Metodo = Metodo;
        // Routines that do not work a sales day skip both checks and the per-store entries, and
        // always answer trOK.
        if (!TRegistroRotinas::TrabalhaDiaDeVenda(Tipo)) {
            TListaProcessos::AddProcessos(Tipo);
            TListaProcessos::Primeiro(0);
            return TRetornoEnvio::trOK;
        }

        const QDate Dia = TExecProcesso::DtaFiltro;
        const QList<int> Lojas = TExecProcesso::Lojas;
        // Each filtered store gets an envio entry for the day, with an empty text, before any
        // check runs.
        for (const int Loja : Lojas)
            TLog::AddEnvio(Loja, Dia, QString());
        bool Pendencias = false;
        // The check call sits left of ||, so it still runs for every store after one has already
        // reported pending days.
        for (const int Loja : Lojas)
            Pendencias = (FVerificaPendencias ? FVerificaPendencias(Loja, Dia)
                                              : RegistraDiasPendentes(Loja, Dia)) ||
                         Pendencias;
        // Every store is checked, so that every warning is logged, before a store that
        // disagrees refuses the run.
        bool Bloqueado = false;
        for (const int Loja : Lojas)
            Bloqueado = !(FVerificaConsistencia ? FVerificaConsistencia(Loja, Dia)
                                                : VerificaConsistencia(Loja, Dia)) ||
                        Bloqueado;
        // Pending days only turn the result into trPendencias; only a failed consistency check
        // stops the start.
        if (Bloqueado) {
            TExecProcesso::Iniciando = false;
            return TRetornoEnvio::trMR;
        }
        TListaProcessos::AddProcessos(Tipo);
        TListaProcessos::Primeiro(0);
        return Pendencias ? TRetornoEnvio::trPendencias : TRetornoEnvio::trOK;
    } catch (...) {
        // Left set, the flag would keep every later start out until a restart.
        TExecProcesso::Iniciando = false;
        throw;
    }
}

bool TInicioEnvio::RegistraDiasPendentes(int CodLoja, const QDate& Dia) {
    QStringList Datas;
    for (const QDate& Pendente : TListaPendencias::DiasPendentes(CodLoja, Dia))
        Datas << TConfigRegional::DateToStr(Pendente);
    // With no pending day, nothing is logged and the store does not count as pending. Otherwise
    // all its days go into one -201 line, joined by commas.
    if (Datas.isEmpty())
        return false;
    TLog::AddLog(CodLoja, QDateTime(Dia, QTime(0, 0)), QStringLiteral("Execução"),
                 QStringLiteral("Envio pendente de vendas anteriores: ") +
                     Datas.join(QStringLiteral(", ")) + QStringLiteral("."),
                 -201);
    return true;
}

bool TInicioEnvio::VerificaConsistencia(int CodLoja, const QDate& Dia) {
    const TFuncRetValidacaoMR Retorno = TDMDados::ValidacaoMR(CodLoja, Dia);
    // Success returns at once with nothing logged.
    if (Retorno.Sucesso)
        return true;
    const QDateTime DtaEnvio(Dia, QTime(0, 0));
    // A single warning is logged when the list is empty. A list is logged line by line and also
    // hands the store's excluded PDV list to TExecProcesso.
    if (Retorno.Avisos.isEmpty()) {
        TLog::AddLog(CodLoja, DtaEnvio, QStringLiteral("Execução"), Retorno.Aviso,
                     Retorno.TipoStatus);
    } else {
        for (const QString& Linha : Retorno.Avisos)
            TLog::AddLog(CodLoja, DtaEnvio, QStringLiteral("Execução"), Linha, Retorno.TipoStatus);
        TExecProcesso::SetListaExcPdvs(CodLoja, Retorno.ListaExcPdvs);
    }
    if (Retorno.TipoStatus == KStatusDiaSemVendas)
        TLog::SetEnvio(CodLoja, Dia, QStringLiteral("S"), QString());
    // Any failure status other than -104 still lets the run go on. For example, -105 is logged,
    // marks the day's envio as S and returns true.
    return Retorno.TipoStatus != KStatusVendasDivergentes;
}
