#pragma once

#include <QString>

#include <cstdio>

// Lines for an operator at a terminal: each written and flushed at once, so that what a
// command prints interleaves rightly with what it asks and with its errors.
namespace SaidaTerminal {

inline void Escreve(const QString& Linha) {
    std::fprintf(stdout, "%s\n", Linha.toLocal8Bit().constData());
    std::fflush(stdout);
}

inline void Erro(const QString& Linha) {
    std::fprintf(stderr, "%s\n", Linha.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace SaidaTerminal
