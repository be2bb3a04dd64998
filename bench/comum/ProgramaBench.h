#pragma once

#include <QString>

#include <functional>
#include <string>

// The agent as the tests start it, for the phase being measured: its base folder (the
// sconf.xml there points at the database), the run log, the main connection, the
// stores, the service credentials and the service address of the shared REST client.
// Everything is put back when the object goes.
class TProgramaBench {
public:
    TProgramaBench(const QString& Pasta, const std::string& Usuario, const std::string& Senha,
                   const std::string& Endereco);
    ~TProgramaBench();
    TProgramaBench(const TProgramaBench&) = delete;
    TProgramaBench& operator=(const TProgramaBench&) = delete;
};

// Waits for the engine's send the benchmark started, prints the first errors of each
// worker and frees them; answers how many records the service accepted. Raises TExcecao
// when the send has not ended after TempoLimiteMs.
long AguardaEnvioBench(int TempoLimiteMs);

// A benchmark's main: the Qt application, then the body's exit code, or 2 with the
// message of what it raised.
int ExecutaBench(int argc, char** argv, const std::function<int()>& Corpo);
