#pragma once

#include <vector>

// The figures every benchmark prints alike.

// Peak resident memory of this process so far (VmHWM), in MiB; 0 when unknown.
double PicoMemoriaMiB();
// User and system CPU time of this process so far, in seconds.
double SegundosCpu();
// User and system CPU time of process Pid so far (/proc/<pid>/stat), in seconds; 0 when
// it cannot be read.
double SegundosCpuProcesso(long long Pid);
double Mediana(std::vector<double> Valores);
