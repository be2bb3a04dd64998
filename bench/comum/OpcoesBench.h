#pragma once
// The benchmarks' command lines: "--name value" pairs only.
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>
#include <string>

using TTratadorOpcao = std::function<void(const char* Valor)>;

// Hands each option's value to its handler; an unknown option, or one without its value,
// ends the program with exit code 2 and the option named on stderr.
void LeOpcoesBench(int argc, char** argv, const std::map<std::string, TTratadorOpcao>& Tratadores);

[[noreturn]] void UsoBench(const char* Opcao);

// A count of at least one (threads, rounds, sizes).
int PositivoBench(const char* Valor);

inline QString TextoBench(const char* Valor) {
    return QString::fromLocal8Bit(Valor);
}

// The folder given with --pasta, or else a temporary one that lives in Temporaria; as an
// absolute path.
QString PastaBench(const QString& Pasta, std::optional<QTemporaryDir>& Temporaria);
