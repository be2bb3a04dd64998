#pragma once

#include "util/ProcessosSistema.h"

#include <QStringList>

#include <functional>

// A process list the test writes, installed for as long as it lives; it records what a
// shut-down asks of it ("termina <pid>", "encerra com <código>") and ends nothing.
class TProcessosTeste : public IProcessosSistema {
public:
    TProcessosTeste() : FAnterior(&TProcessosSistema::Atual()) { TProcessosSistema::Definir(this); }
    ~TProcessosTeste() override { TProcessosSistema::Definir(FAnterior); }

    QList<TProcessoSistema> Lista() const override { return Processos; }
    qint64 PidProprio() const override { return KPidProprio; }
    void Termina(const QList<qint64>& Pids) override {
        AoAgir();
        for (const qint64 Pid : Pids)
            Eventos << QStringLiteral("termina %1").arg(Pid);
    }
    void EncerraProprio(int Codigo) override {
        AoAgir();
        Eventos << QStringLiteral("encerra com %1").arg(Codigo);
    }

    static constexpr qint64 KPidProprio = 100;
    QList<TProcessoSistema> Processos;
    QStringList Eventos;
    // Called before each recorded action, e.g. to record what was closed by then.
    std::function<void()> AoAgir = [] {};

private:
    IProcessosSistema* FAnterior;
};
