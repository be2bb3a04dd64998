#pragma once

#include "data/MetodosEnvio.h"
#include "engine/ExecProcesso.h"
#include "util/CicloVida.h"

#include <QDateTime>
#include <QStringList>

enum class TRetornoEnvio {
    trOK,
    trRepetindo,
    trExecutando,
    trFiltrosInvalidos,
    trPendencias,
    trMR
};

// The start of every run, whoever asks for it (the window's button, its timers,
// the headless command): refuses while a run is active, sets the run's filters,
// runs the sales pre-checks, fills the routine list and starts the driver.
class TInicioEnvio {
public:
    // CodLoja > 0 selects that store alone; otherwise LojasMarcadas (in order).
    static TRetornoEnvio Enviar(TTipoEnvio Tipo, const QDateTime& DtaVenda, TMetodosEnvio Metodo,
                                int CodLoja, const QStringList& LojasMarcadas,
                                TProcConcluirEnvio ProcConcluir, TProcSetStatus ProcSetStatus);

    // Replacements of the sales pre-checks, for tests: the pending earlier days of a
    // store (answers whether it found and logged any) and the consistency check of a
    // store's day (answers whether the run may go on). Without them the program's own
    // run.
    using TVerificaPendencias = std::function<bool(int CodLoja, const QDate& Dia)>;
    using TVerificaConsistencia = std::function<bool(int CodLoja, const QDate& Dia)>;
    static void SetVerificaPendencias(TVerificaPendencias Verifica) {
        TCicloVida::AoFinalizar(QStringLiteral("TInicioEnvio::VerificaPendencias"),
                                [] { FVerificaPendencias = nullptr; });
        FVerificaPendencias = std::move(Verifica);
    }
    static void SetVerificaConsistencia(TVerificaConsistencia Verifica) {
        TCicloVida::AoFinalizar(QStringLiteral("TInicioEnvio::VerificaConsistencia"),
                                [] { FVerificaConsistencia = nullptr; });
        FVerificaConsistencia = std::move(Verifica);
    }

private:
    // What a sales start does for each store when no other check is installed: logs
    // the earlier days still unconcluded (-201; answers whether there were any), and
    // runs the consistency check of the day, logging its warnings, marking a day
    // without sales concluded (-105) and answering false when the day's sales
    // disagree with the fiscal summary (-104).
    static bool RegistraDiasPendentes(int CodLoja, const QDate& Dia);
    static bool VerificaConsistencia(int CodLoja, const QDate& Dia);

    static inline TVerificaPendencias FVerificaPendencias;
    static inline TVerificaConsistencia FVerificaConsistencia;
};
