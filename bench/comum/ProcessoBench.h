#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// A program measured as a process of its own: what it printed, how it ended, and its own
// peak resident memory, which no other process (the benchmark, the simulator) adds to.
struct TResultadoProcessoBench {
    int CodigoSaida = -1; // -1: ended by a signal
    double Segundos = 0;
    double SegundosCpu = 0;    // user and system time of the process
    double PicoMemoriaMiB = 0; // its maximum resident set (ru_maxrss)
    QByteArray Saida;          // standard output and error, interleaved as written
};

// The program is started by a small launcher, this benchmark's executable started again
// with KArgumentoLancador, which has not yet grown: the peak memory the kernel reports
// for a process includes that of the process it was forked from, and the benchmark
// may hold hundreds of megabytes of its own by then.
inline constexpr const char* KArgumentoLancador = "--lancador-bench";

// The launcher's main (argv: executable, KArgumentoLancador, file of figures, program,
// its arguments): runs the program, waits for it and writes "exit-code maxrss-KiB
// cpu-seconds" to the file.
int LancadorBench(int argc, char** argv);

// Runs Programa with Argumentos and the benchmark's environment plus Ambiente
// ("NAME", "value"), its output into ArquivoSaida, and waits for its end. Raises
// TExcecao when it cannot be started.
TResultadoProcessoBench
ExecutaProcessoBench(const QString& Programa, const QStringList& Argumentos,
                     const std::vector<std::pair<QString, QString>>& Ambiente,
                     const QString& ArquivoSaida);
