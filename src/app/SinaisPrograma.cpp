#include "SinaisPrograma.h"

#include <ibase.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> SinaisRecebidos{0};

void ContaSinal(int Sinal) {
    if (SinaisRecebidos.fetch_add(1) > 0)
        _exit(128 + Sinal);
}

extern "C" void AoSinal(int Sinal) {
    ContaSinal(Sinal);
}

// Asked by the client library before it shuts its engine down. A signal is the
// program's to handle: refusing keeps the connections usable until the run has
// written what it sent. Any other reason (the process exiting) goes ahead.
int ConfirmaDesligamento(const int Motivo, const int, void*) {
    return Motivo == fb_shutrsn_signal ? 1 : 0;
}

sigset_t SinaisDeTermino() {
    sigset_t Conjunto;
    sigemptyset(&Conjunto);
    sigaddset(&Conjunto, SIGINT);
    sigaddset(&Conjunto, SIGTERM);
    return Conjunto;
}

} // namespace

void TSinaisPrograma::Instalar() {
    static bool Instalado = false;
    if (Instalado)
        return;
    Instalado = true;
    // A signal handler interrupts whatever thread it lands on, and the database
    // engine's own threads do not all survive an interrupted wait: the engine was
    // then seen spinning for ever in the detach at the program's end. So no thread
    // but one takes these signals: they are blocked here, before any other thread
    // exists (threads inherit the mask), and one thread waits for them.
    const sigset_t Conjunto = SinaisDeTermino();
    pthread_sigmask(SIG_BLOCK, &Conjunto, nullptr);
    std::thread([Conjunto] {
        for (;;) {
            int Sinal = 0;
            if (sigwait(&Conjunto, &Sinal) == 0)
                ContaSinal(Sinal);
        }
    }).detach();
    // A thread the client library started before this point could still receive
    // one; there it only counts, like above.
    struct sigaction Acao = {};
    Acao.sa_handler = AoSinal;
    sigemptyset(&Acao.sa_mask);
    Acao.sa_flags = SA_RESTART;
    sigaction(SIGINT, &Acao, nullptr);
    sigaction(SIGTERM, &Acao, nullptr);
    ISC_STATUS_ARRAY Status = {};
    fb_shutdown_callback(Status, ConfirmaDesligamento, fb_shut_confirmation, nullptr);
}

bool TSinaisPrograma::TerminoPedido() {
    return SinaisRecebidos.load() > 0;
}

void TSinaisPrograma::FinalizarClienteBanco() {
    fb_shutdown(10000, 1);
}
