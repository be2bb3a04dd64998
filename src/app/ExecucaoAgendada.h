#pragma once

class TInstanciaUnica;
struct TOpcoesPrograma;

// The window's schedulers without a window, for a server without a desktop:
//   kelquorvanta --agendado
// The switches, times, moments and checked stores come from kelquorvanta.ini as the
// window wrote them; the moments it changes are written back. Log entries, status and
// progress go to standard output. It ends as the window does, at the shut-down time
// or at 23:59:00 (every copy of the program with it, exit code 0), or on SIGINT/SIGTERM
// (a run in progress is cancelled first; exit code 0). Exit code 2: it could not start
// (reason on standard error), also while another instance holds Guarda.
class TExecucaoAgendada {
public:
    static int Executar(const TOpcoesPrograma& Opcoes, TInstanciaUnica& Guarda);
};
