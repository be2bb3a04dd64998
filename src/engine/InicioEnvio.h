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

    // The sales pre-checks, installed by the code that provides them: the pending
    // earlier days of a store (answers whether it found and logged any) and the
    // consistency check of a store's day (answers whether the run may go on).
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
    static inline TVerificaPendencias FVerificaPendencias;
    static inline TVerificaConsistencia FVerificaConsistencia;
};
