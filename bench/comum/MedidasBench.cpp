/*
 * Reads this process's and other processes' figures from getrusage and Linux /proc files for the
 * benchmarks' output, and computes the median of a set of values.
 */
#include "MedidasBench.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

double PicoMemoriaMiB() {
    std::ifstream Status("/proc/self/status");
    std::string Linha;
    while (std::getline(Status, Linha))
        if (Linha.rfind("VmHWM:", 0) == 0)
            return std::atof(Linha.c_str() + 6) / 1024.0; // "VmHWM:   123456 kB"
    return 0;
}

double SegundosCpu() {
    rusage Uso{};
    getrusage(RUSAGE_SELF, &Uso);
    auto S = [](const timeval& T) { return double(T.tv_sec) + double(T.tv_usec) / 1e6; };
    return S(Uso.ru_utime) + S(Uso.ru_stime);
}

double SegundosCpuProcesso(long long Pid) {
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Texto;
    std::getline(Stat, Texto);
    // The command name in parentheses may hold spaces: the fields are counted after it.
    const size_t Fim = Texto.rfind(')');
    // An unreadable file leaves the text empty, so no ')' is found and the result is 0.
    if (Fim == std::string::npos)
        return 0;
    // Skipping ") " leaves the state, field 3, as the first field read.
    std::istringstream Campos(Texto.substr(Fim + 2));
    std::string Campo;
    unsigned long long Usuario = 0;
    unsigned long long Sistema = 0;
    // Fields 3 (state) to 13 come first; utime and stime are fields 14 and 15.
    for (int N = 3; N <= 15 && Campos >> Campo; ++N) {
        if (N == 14)
            Usuario = std::stoull(Campo);
        else if (N == 15)
            Sistema = std::stoull(Campo);
    }
    // The fields are in clock ticks. For example, 250 ticks at 100 ticks per second give 2.5 s.
    return double(Usuario + Sistema) / double(sysconf(_SC_CLK_TCK));
}

double Mediana(std::vector<double> Valores) {
    if (Valores.empty())
        return 0;
    std::sort(Valores.begin(), Valores.end());
    const size_t M = Valores.size() / 2;
    // Valores is taken by value, so the caller's vector is not sorted. An even count averages the
    // two middle values, so {1,3,4,8} gives 3.5.
    return Valores.size() % 2 ? Valores[M] : (Valores[M - 1] + Valores[M]) / 2;
}
