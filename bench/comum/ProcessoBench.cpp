/*
 * Measures a child program through a relaunched copy of this executable. ExecutaProcessoBench
 * spawns that launcher with a figures file and the program's command line. The launcher forks and
 * execs the program, collects its exit status and resource usage with wait4, and writes three
 * figures to the file. ExecutaProcessoBench then reads those figures back along with the
 * redirected output. The figures file, named after the output file plus ".medidas", is the only
 * state the two sides share; it is removed before the spawn so that a stale one is never read as
 * this run's.
 */
#include "ProcessoBench.h"

#include "util/Excecao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// The pointers refer into Textos, which must outlive the returned list and not be resized
// meanwhile; the trailing null ends the list as exec-style calls require.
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
    const QString Medidas = ArquivoSaida + QStringLiteral(".medidas");
    QFile::remove(Medidas);
    std::vector<std::string> Args{
        QCoreApplication::applicationFilePath().toLocal8Bit().toStdString(), KArgumentoLancador,
        Medidas.toLocal8Bit().toStdString()};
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
    // Standard output is opened on the file first and standard error duplicated onto it
    // afterwards, so both streams land in the one file in the order written; reversing the two
    // actions would leave stderr on the terminal.
    posix_spawn_file_actions_addopen(&Acoes, 1, Saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&Acoes, 1, 2);
    QElapsedTimer Tempo;
    Tempo.start();
    pid_t Pid = 0;
    // posix_spawnp returns an error number instead of setting errno, which is why strerror is
    // given Erro.
    const int Erro = posix_spawnp(&Pid, PArgs[0], &Acoes, nullptr, PArgs.data(), PAmb.data());
    posix_spawn_file_actions_destroy(&Acoes);
    if (Erro != 0)
        throw TExcecao(QStringLiteral("Não foi possível iniciar %1: %2")
                           .arg(Programa, QString::fromLocal8Bit(std::strerror(Erro))));

    int Status = 0;
    // waitpid is retried only when a signal interrupted it.
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    TResultadoProcessoBench R;
    // The wall time covers the launcher's start-up and the wrapper as well as the program itself.
    R.Segundos = double(Tempo.nsecsElapsed()) / 1e9;
    QFile Arquivo(ArquivoSaida);
    if (Arquivo.open(QIODevice::ReadOnly))
        R.Saida = Arquivo.readAll();
    QFile ArquivoMedidas(Medidas);
    // A nonzero exit here is the launcher's own; the program's exit code comes from the figures
    // file instead, where -1 marks a program ended by a signal.
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0 || !ArquivoMedidas.open(QIODevice::ReadOnly))
        throw TExcecao(QStringLiteral("A medição de %1 falhou.").arg(Programa));
    const QList<QByteArray> Campos = ArquivoMedidas.readAll().trimmed().split(' ');
    if (Campos.size() != 3)
        throw TExcecao(QStringLiteral("A medição de %1 falhou.").arg(Programa));
    R.CodigoSaida = Campos[0].toInt();
    R.PicoMemoriaMiB = Campos[1].toDouble() / 1024.0; // kilobytes on Linux
    R.SegundosCpu = Campos[2].toDouble();
    QFile::remove(Medidas);
    return R;
}

int LancadorBench(int argc, char** argv) {
    if (argc < 4)
        return 2;
    const pid_t Pid = fork();
    if (Pid < 0)
        return 2;
    if (Pid == 0) {
        execvp(argv[3], argv + 3);
        // Reached only when execvp fails; _exit skips the atexit handlers and stdio buffers
        // inherited from the parent.
        _exit(127);
    }
    int Status = 0;
    rusage Uso{};
    // wait4 fills Uso with that child's own resource usage, including its peak resident set.
    while (wait4(Pid, &Status, 0, &Uso) < 0 && errno == EINTR) {
    }
    FILE* Medidas = std::fopen(argv[2], "w");
    if (!Medidas)
        return 2;
    // For a program that exits with code 3 after peaking at 2048 KiB and using 0.5 s of CPU, the
    // line is "3 2048 0.500000".
    std::fprintf(Medidas, "%d %ld %.6f\n", WIFEXITED(Status) ? WEXITSTATUS(Status) : -1,
                 Uso.ru_maxrss, Segundos(Uso.ru_utime) + Segundos(Uso.ru_stime));
    std::fclose(Medidas);
    return 0;
}
