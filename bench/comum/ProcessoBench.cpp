#include "ProcessoBench.h"

#include "util/Excecao.h"

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace {

double Segundos(const timeval& T) {
    return double(T.tv_sec) + double(T.tv_usec) / 1e6;
}

// The benchmark's environment with the given names replaced or added.
std::vector<std::string> Ambiente(const std::vector<std::pair<QString, QString>>& Alteracoes) {
    std::vector<std::string> Lista;
    for (char** E = environ; *E; ++E) {
        const std::string Par(*E);
        bool Substituida = false;
        for (const auto& [Nome, Valor] : Alteracoes)
            Substituida = Substituida || Par.rfind(Nome.toStdString() + "=", 0) == 0;
        if (!Substituida)
            Lista.push_back(Par);
    }
    for (const auto& [Nome, Valor] : Alteracoes)
        Lista.push_back(Nome.toStdString() + "=" + Valor.toLocal8Bit().toStdString());
    return Lista;
}

std::vector<char*> Ponteiros(std::vector<std::string>& Textos) {
    std::vector<char*> P;
    for (std::string& T : Textos)
        P.push_back(T.data());
    P.push_back(nullptr);
    return P;
}

} // namespace

TResultadoProcessoBench
ExecutaProcessoBench(const QString& Programa, const QStringList& Argumentos,
                     const std::vector<std::pair<QString, QString>>& Alteracoes,
                     const QString& ArquivoSaida) {
    // KQ_BENCH_ENVOLTORIO ("perf record -g -o /tmp/x.data") runs the program under another
    // one, to profile it; its figures are then the wrapper's.
    std::vector<std::string> Args;
    for (const QString& Parte :
         qEnvironmentVariable("KQ_BENCH_ENVOLTORIO").split(QLatin1Char(' '), Qt::SkipEmptyParts))
        Args.push_back(Parte.toLocal8Bit().toStdString());
    Args.push_back(Programa.toLocal8Bit().toStdString());
    for (const QString& A : Argumentos)
        Args.push_back(A.toLocal8Bit().toStdString());
    std::vector<std::string> Amb = Ambiente(Alteracoes);
    std::vector<char*> PArgs = Ponteiros(Args);
    std::vector<char*> PAmb = Ponteiros(Amb);
    const std::string Saida = ArquivoSaida.toLocal8Bit().toStdString();

    posix_spawn_file_actions_t Acoes;
    posix_spawn_file_actions_init(&Acoes);
    posix_spawn_file_actions_addopen(&Acoes, 1, Saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&Acoes, 1, 2);
    QElapsedTimer Tempo;
    Tempo.start();
    pid_t Pid = 0;
    const int Erro = posix_spawnp(&Pid, PArgs[0], &Acoes, nullptr, PArgs.data(), PAmb.data());
    posix_spawn_file_actions_destroy(&Acoes);
    if (Erro != 0)
        throw TExcecao(QStringLiteral("Não foi possível iniciar %1: %2")
                           .arg(Programa, QString::fromLocal8Bit(std::strerror(Erro))));

    // wait4 gives the resources of this child alone, its peak memory included.
    int Status = 0;
    rusage Uso{};
    while (wait4(Pid, &Status, 0, &Uso) < 0 && errno == EINTR) {
    }
    TResultadoProcessoBench R;
    R.Segundos = double(Tempo.nsecsElapsed()) / 1e9;
    R.CodigoSaida = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    R.SegundosCpu = Segundos(Uso.ru_utime) + Segundos(Uso.ru_stime);
    R.PicoMemoriaMiB = double(Uso.ru_maxrss) / 1024.0; // kilobytes on Linux
    QFile Arquivo(ArquivoSaida);
    if (Arquivo.open(QIODevice::ReadOnly))
        R.Saida = Arquivo.readAll();
    return R;
}
