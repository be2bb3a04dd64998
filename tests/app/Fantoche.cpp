// A stand-in program for the shut-down's process test. "esperar" says "pronto" and
// waits to be ended; "finalizar" says "pronto", waits for a line on standard input and
// then ends every running copy of its own executable file, itself included.
#include "engine/FinalizarProcessos.h"
#include "util/ProcessosSistema.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    std::printf("pronto\n");
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "finalizar") == 0) {
        char Linha[16];
        if (!std::fgets(Linha, sizeof Linha, stdin))
            return 4;
        FinalizarProcessos(TProcessosSistema::ArquivoProprio());
        return 3; // not reached: the shut-down ends this process too
    }
    for (;;)
        QThread::sleep(1);
}
