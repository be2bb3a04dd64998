/*
 * Keeps one process-wide list of named clean-ups guarded by a mutex. AoFinalizar appends unless
 * the name is already present. Finalizar takes the whole list and runs it newest first.
 */
#include "CicloVida.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct TLimpeza {
    QString Nome;
    std::function<void()> Funcao;
};

// Function-local statics are created on first use.
std::mutex& Trava() {
    static std::mutex M;
    return M;
}

std::vector<TLimpeza>& Limpezas() {
    static std::vector<TLimpeza> L;
    return L;
}

} // namespace

void TCicloVida::AoFinalizar(const QString& Nome, std::function<void()> Limpeza) {
    std::lock_guard Guarda(Trava());
    // Linear scan by name; the first registration of a name wins.
    for (const TLimpeza& L : Limpezas())
        if (L.Nome == Nome)
            return;
    Limpezas().push_back({Nome, std::move(Limpeza)});
}

void TCicloVida::Finalizar() {
    std::vector<TLimpeza> Pendentes;
    {
        std::lock_guard Guarda(Trava());
        // The swap empties the registry, so clean-ups registered while these run wait for the next
        // Finalizar.
        Pendentes.swap(Limpezas());
    }
    // Outside the lock: a clean-up may set something up again (and register it).
    for (auto It = Pendentes.rbegin(); It != Pendentes.rend(); ++It) {
        // Exceptions are swallowed so the remaining clean-ups still run.
        try {
            if (It->Funcao)
                It->Funcao();
        } catch (...) {
        }
    }
}
