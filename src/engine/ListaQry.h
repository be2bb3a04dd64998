#pragma once

#include <functional>
#include <memory>
#include <vector>

class TConexao;

// A routine's per-thread statements: one set per worker number, made on the
// worker's own connection the first time the worker records an outcome, and freed
// by the worker before its connection closes, so a statement never leaves the
// thread of its connection. The list is sized on the main thread before the workers
// start and only its own element is touched by each worker.
template <typename TConjunto> class TListaQry {
public:
    using TFabrica = std::function<std::unique_ptr<TConjunto>(TConexao& Cnx)>;

    explicit TListaQry(TFabrica Fabrica) : FFabrica(std::move(Fabrica)) {}

    // Main thread, no worker running: one empty place per worker.
    void SetListaQry(int NumThreads) {
        FLista.clear();
        FLista.resize(static_cast<size_t>(NumThreads < 0 ? 0 : NumThreads));
    }

    // Worker NumThread's statements, made on Cnx on first use.
    TConjunto& Get(int NumThread, TConexao& Cnx) {
        auto& Conjunto = FLista.at(static_cast<size_t>(NumThread));
        if (!Conjunto)
            Conjunto = FFabrica(Cnx);
        return *Conjunto;
    }

    // Worker NumThread, before its connection closes.
    void Libera(int NumThread) {
        if (NumThread >= 0 && static_cast<size_t>(NumThread) < FLista.size())
            FLista[static_cast<size_t>(NumThread)].reset();
    }

    int Count() const { return static_cast<int>(FLista.size()); }
    bool Criado(int NumThread) const {
        return FLista.at(static_cast<size_t>(NumThread)) != nullptr;
    }

private:
    TFabrica FFabrica;
    std::vector<std::unique_ptr<TConjunto>> FLista;
};
