#pragma once

#include <QString>

#include <atomic>

// The progress display of a run as the engine and the routines see it; the main
// window implements it, the headless command prints it, tests record it. Always
// called on the main thread.
class IProgresso {
public:
    virtual ~IProgresso() = default;
    virtual void SetVelocidade(const QString& Texto) = 0;      // LblVelocidade
    virtual void SetVelocidadeTotal(const QString& Texto) = 0; // LblVelocidadeTotal
    virtual void SetProgresso(int Posicao, int Maximo) = 0;    // PgbProgressoProcesso
    virtual void SetTextoProgresso(const QString& Texto) = 0;  // LblProgressoProcesso
    virtual void Repinta() = 0;
    // A routine starts sending Maximo records for one store.
    virtual void Inicio(int Maximo) { (void)Maximo; }
    // The engine has completed that sending: Executados of Total records were done
    // (sent or failed) in Milissegundos. Called once per routine and store, also after
    // a cancellation.
    virtual void Fim(int Executados, int Total, qint64 Milissegundos) {
        (void)Executados;
        (void)Total;
        (void)Milissegundos;
    }
};

class TProgresso {
public:
    // Not owned; nullptr: progress goes nowhere.
    static void Definir(IProgresso* Progresso) { FProgresso.store(Progresso); }
    static IProgresso* Atual() { return FProgresso.load(); }

    // Bar to position 0 with the given maximum, as a routine does before it sends.
    static void Reinicia(int Maximo);
    static int Maximo() { return FMaximo.load(); }

private:
    static inline std::atomic<IProgresso*> FProgresso{nullptr};
    static inline std::atomic<int> FMaximo{0};
};
