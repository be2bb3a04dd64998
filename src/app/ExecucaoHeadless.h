#pragma once

#include <QString>

class TInstanciaUnica;
struct TOpcoesPrograma;

// One run without a window, for operators, outside schedulers and tests:
//   kelquorvanta --run produtos|promocoes|vendas [--loja N]... [--data AAAA-MM-DD]
// Prints every status line and log entry as it happens, plus progress, and answers
// the process's exit code: 0 every record succeeded, 1 some failed or the run was
// cancelled, 2 the run could not start (reason on standard error), also while another
// instance of the program holds Guarda (taken here and kept until the caller releases
// it). The caller has installed the program's signal handling
// (TSinaisPrograma::Instalar) first.
//
// With --simular the run is a dry run (TModoSimulacao): it starts as the program does
// without filling the missing send days, builds every request and body, writes each
// into a numbered file of the folder (--pasta, else the JSON folder; an earlier dry
// run's files there are replaced) and the log's lines into KLogSimulacao there, and
// sends, marks and logs into the ERP nothing. Every line it prints carries the
// "[simulação]" mark.
class TExecucaoHeadless {
public:
    static inline const QString KCabecalhoSimulacao =
        QStringLiteral("Simulação: nada será enviado ao Quorvanta e nada será gravado no ERP.");
    static inline const QString KLogSimulacao = QStringLiteral("simulacao.log");

    static int Executar(const TOpcoesPrograma& Opcoes, TInstanciaUnica& Guarda);

    // Takes the single-instance guard for a run without a window; false, with the reason
    // on standard error, when another instance holds it or it cannot be made. Recusa
    // tells what did not start.
    static bool TomaGuarda(TInstanciaUnica& Guarda, const QString& Recusa);
    // The program's start; false, with the reason on standard error and everything
    // undone, when it failed.
    static bool Inicia();
};
