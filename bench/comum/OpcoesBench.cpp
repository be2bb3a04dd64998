/*
 * Parses benchmark command lines as strict name/value pairs, each value handed to the handler
 * found under its name, and resolves the working folder, creating a temporary one only when none
 * is given.
 */
#include "OpcoesBench.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void UsoBench(const char* Opcao) {
    std::fprintf(stderr, "opcao desconhecida ou sem valor: %s\n", Opcao);
    std::exit(2);
}

int PositivoBench(const char* Valor) {
    // atoi yields 0 for text that is not a number, so "abc", "0" and "-5" all become 1.
    return std::max(1, std::atoi(Valor));
}

void LeOpcoesBench(int argc, char** argv, const std::map<std::string, TTratadorOpcao>& Tratadores) {
    for (int I = 1; I < argc; I += 2) {
        const auto Tratador = Tratadores.find(argv[I]);
        if (Tratador == Tratadores.end() || I + 1 >= argc)
            UsoBench(argv[I]);
        Tratador->second(argv[I + 1]);
    }
}

QString PastaBench(const QString& Pasta, std::optional<QTemporaryDir>& Temporaria) {
    if (!Pasta.isEmpty())
        return QDir(Pasta).absolutePath();
    Temporaria.emplace();
    return QDir(Temporaria->path()).absolutePath();
}
