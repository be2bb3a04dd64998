#include "InicioEnvio.h"

#include "engine/ListaProcessos.h"
#include "engine/RegistroRotinas.h"
#include "log/Log.h"

TRetornoEnvio TInicioEnvio::Enviar(TTipoEnvio Tipo, const QDateTime& DtaVenda, TMetodosEnvio Metodo,
                                   int CodLoja, const QStringList& LojasMarcadas,
                                   TProcConcluirEnvio ProcConcluir, TProcSetStatus ProcSetStatus) {
    if (!TExecProcesso::CanExecute()) {
        TLog::AddLog(QStringLiteral("Execução"),
                     QStringLiteral("Envio em execução, aguarde até o fim."), -101);
        return TRetornoEnvio::trExecutando;
    }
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
        if (!TRegistroRotinas::TrabalhaDiaDeVenda(Tipo)) {
            TListaProcessos::AddProcessos(Tipo);
            TListaProcessos::Primeiro(0);
            return TRetornoEnvio::trOK;
        }

        const QDate Dia = TExecProcesso::DtaFiltro;
        const QList<int> Lojas = TExecProcesso::Lojas;
        for (const int Loja : Lojas)
            TLog::AddEnvio(Loja, Dia, QString());
        bool Pendencias = false;
        if (FVerificaPendencias)
            for (const int Loja : Lojas)
                Pendencias = FVerificaPendencias(Loja, Dia) || Pendencias;
        bool Bloqueado = false;
        if (FVerificaConsistencia)
            for (const int Loja : Lojas)
                Bloqueado = !FVerificaConsistencia(Loja, Dia) || Bloqueado;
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
