#pragma once

#include "util/CicloVida.h"

#include <atomic>

// The dry run's one switch: while it is on, a run reads everything and builds every
// body as it would, but the engine sends nothing, the log writes nothing into the ERP
// and no send row is created, marked or completed. Every layer that would change the
// ERP asks this switch, so that a dry run cannot half-happen. Set on the main thread
// before the program starts; workers only read it.
class TModoSimulacao {
public:
    static bool Ativo() { return FAtivo.load(); }
    static void Define(bool Ativo) {
        TCicloVida::AoFinalizar(QStringLiteral("TModoSimulacao"), [] { FAtivo.store(false); });
        FAtivo.store(Ativo);
    }

private:
    static inline std::atomic<bool> FAtivo{false};
};
