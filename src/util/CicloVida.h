#pragma once

#include <QString>

#include <functional>

// The program's class-level state is set up piece by piece: the log at start, the
// data module when it connects, the store list, the engine's slots and REST objects
// when it first sends, the routine registry... Whatever sets a piece up registers
// here what puts it back, and Finalizar undoes everything, the newest first. The
// program's end, the headless command and every test fixture finish the same way,
// so no list of clean-ups is kept anywhere else.
class TCicloVida {
public:
    // Registers Limpeza under Nome; a piece already registered keeps its place and
    // its clean-up. Safe from any thread.
    static void AoFinalizar(const QString& Nome, std::function<void()> Limpeza);
    // Runs every registered clean-up, the last registered first, and forgets them. A
    // clean-up that raises does not keep the others from running.
    static void Finalizar();
};
