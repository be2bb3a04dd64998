#pragma once

#include <functional>
#include <utility>
#include <vector>

// Frees the class-level lists of the program when the data module goes away, in
// the order given (the store list first, then the run driver's and the engine's).
// A failing clean-up does not stop the others.
class TLimpaObjetos {
public:
    explicit TLimpaObjetos(std::vector<std::function<void()>> Limpezas)
        : FLimpezas(std::move(Limpezas)) {}
    ~TLimpaObjetos() {
        for (auto& Limpa : FLimpezas) {
            try {
                if (Limpa)
                    Limpa();
            } catch (...) {
            }
        }
    }
    TLimpaObjetos(const TLimpaObjetos&) = delete;
    TLimpaObjetos& operator=(const TLimpaObjetos&) = delete;

private:
    std::vector<std::function<void()>> FLimpezas;
};
