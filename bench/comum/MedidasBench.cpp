#include "MedidasBench.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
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

double Mediana(std::vector<double> Valores) {
    if (Valores.empty())
        return 0;
    std::sort(Valores.begin(), Valores.end());
    const size_t M = Valores.size() / 2;
    return Valores.size() % 2 ? Valores[M] : (Valores[M - 1] + Valores[M]) / 2;
}
