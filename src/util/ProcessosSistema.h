#pragma once

#include <QList>
#include <QString>

// One running process of the machine: its id and the text of its executable (a full
// path on Linux; empty when the system does not tell it).
struct TProcessoSistema {
    qint64 Pid = 0;
    QString Executavel;
};

// The machine's process list and the ending of processes, which the automatic shut-down
// uses. Tests install their own, so that nothing but what they started is ever ended.
class IProcessosSistema {
public:
    virtual ~IProcessosSistema() = default;
    // The processes this user can see the executable of.
    virtual QList<TProcessoSistema> Lista() const = 0;
    virtual qint64 PidProprio() const = 0;
    // Ends other processes; those that do not end in time are killed.
    virtual void Termina(const QList<qint64>& Pids) = 0;
    // Ends this process with Codigo at once; does not return in production.
    virtual void EncerraProprio(int Codigo) = 0;
};

class TProcessosSistema {
public:
    static IProcessosSistema& Atual();
    // Not owned; nullptr restores the system's.
    static void Definir(IProcessosSistema* Processos);
    static void Restaura() { Definir(nullptr); }

    // The file name (without folder) of the running program's executable.
    static QString ArquivoProprio();
};

// The system's process list read from /proc. Other processes get SIGTERM, so that a copy
// of this program ends as on any termination signal, and SIGKILL when still there after
// PrazoTerminoMs.
class TProcessosLinux : public IProcessosSistema {
public:
    QList<TProcessoSistema> Lista() const override;
    qint64 PidProprio() const override;
    void Termina(const QList<qint64>& Pids) override;
    [[noreturn]] void EncerraProprio(int Codigo) override;

    static constexpr int PrazoTerminoMs = 5000;
};
