#pragma once

#include <QStringList>

class TInstanciaUnica;

// One run without a window, for operators, outside schedulers and tests:
//   kelquorvanta --run produtos|promocoes|vendas [--loja N]... [--data AAAA-MM-DD]
// Prints every status line and log entry as it happens, plus progress, and answers
// the process's exit code: 0 every record succeeded, 1 some failed or the run was
// cancelled, 2 the run could not start (reason on standard error), also while another
// instance of the program holds Guarda (taken here, after the options were checked, and
// kept until the caller releases it). The caller has installed the program's signal
// handling (TSinaisPrograma::Instalar) first.
class TExecucaoHeadless {
public:
    static bool Pedida(const QStringList& Argumentos);
    static int Executar(const QStringList& Argumentos, TInstanciaUnica& Guarda);
};
