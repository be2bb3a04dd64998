/*
 * Reads the machine's processes from /proc and ends them with signals, behind a replaceable
 * IProcessosSistema. Atual returns the implementation installed through Definir, or a static
 * TProcessosLinux when none is. Termina sends SIGTERM, polls each process's stat file every 50 ms
 * until PrazoTerminoMs has passed, then sends SIGKILL to those still running.
 */
#include "ProcessosSistema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<IProcessosSistema*> GProcessos{nullptr};

QString ExecutavelDe(const QString& Pasta) {
    // The exe link of a process folder names its executable; the result is empty when the link
    // cannot be read.
    QString Alvo = QFile::symLinkTarget(Pasta + QStringLiteral("/exe"));
    // A program replaced on disk while it runs is still that program.
    const QString Apagado = QStringLiteral(" (deleted)");
    if (Alvo.endsWith(Apagado))
        Alvo.chop(Apagado.size());
    return Alvo;
}

// Gone, or a zombie waiting for its parent: ended either way.
bool Terminou(qint64 Pid) {
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray Texto = Stat.readAll();
    // The command name in parentheses may itself contain ')', so the last one is searched; the
    // state letter follows it after one space.
    const qsizetype Fim = Texto.lastIndexOf(')');
    return Fim < 0 || Fim + 2 >= Texto.size() || Texto.at(Fim + 2) == 'Z' ||
           Texto.at(Fim + 2) == 'X';
}

} // namespace

IProcessosSistema& TProcessosSistema::Atual() {
    static TProcessosLinux Sistema;
    IProcessosSistema* P = GProcessos.load();
    return P ? *P : Sistema;
}

void TProcessosSistema::Definir(IProcessosSistema* Processos) {
    GProcessos.store(Processos);
}

QString TProcessosSistema::ArquivoProprio() {
    return QFileInfo(ExecutavelDe(QStringLiteral("/proc/self"))).fileName();
}

QList<TProcessoSistema> TProcessosLinux::Lista() const {
    QList<TProcessoSistema> Lista;
    const QStringList Pastas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& Nome : Pastas) {
        bool Ok = false;
        const qint64 Pid = Nome.toLongLong(&Ok);
        if (!Ok)
            continue;
        // Kernel threads and other users' processes do not show their executable.
        const QString Executavel = ExecutavelDe(QStringLiteral("/proc/") + Nome);
        if (!Executavel.isEmpty())
            Lista.append({Pid, Executavel});
    }
    return Lista;
}

qint64 TProcessosLinux::PidProprio() const {
    return ::getpid();
}

void TProcessosLinux::Termina(const QList<qint64>& Pids) {
    QList<qint64> Pendentes;
    for (const qint64 Pid : Pids)
        if (::kill(pid_t(Pid), SIGTERM) == 0)
            Pendentes.append(Pid);
    QElapsedTimer Tempo;
    Tempo.start();
    while (!Pendentes.isEmpty() && Tempo.elapsed() < PrazoTerminoMs) {
        Pendentes.removeIf(Terminou);
        if (!Pendentes.isEmpty())
            QThread::msleep(50);
    }
    for (const qint64 Pid : Pendentes)
        ::kill(pid_t(Pid), SIGKILL);
}

void TProcessosLinux::EncerraProprio(int Codigo) {
    // _exit skips the flushing of stdio at exit, so buffered output is flushed first.
    std::fflush(nullptr);
    ::_exit(Codigo);
}
