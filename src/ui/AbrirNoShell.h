#pragma once

#include <QString>

#include <atomic>

// Opening a file or folder with the program the desktop associates with it. The window
// opens the log folder and the day's log file this way; tests install their own to see
// what would have been opened.
class IAbrirNoShell {
public:
    virtual ~IAbrirNoShell() = default;
    virtual void Abrir(const QString& Caminho) = 0;
};

class TAbrirNoShell {
public:
    // Failures are not reported: the user sees that nothing opened.
    static void Abrir(const QString& Caminho);

    // Not owned; nullptr restores the desktop's own opening.
    static void Definir(IAbrirNoShell* Abridor) { FAbridor.store(Abridor); }

private:
    static inline std::atomic<IAbrirNoShell*> FAbridor{nullptr};
};
