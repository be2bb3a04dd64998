/*
 * Provides the program's clocks: the system clock, and one shifted to start at a chosen moment.
 * TRelogio::Atual uses the installed clock, or a static system clock when none is installed.
 */
#include "Relogio.h"

#include <QElapsedTimer>

#include <memory>

namespace {

class TRelogioSistema : public IRelogio {
public:
    TRelogioSistema() { FInicio.start(); }
    QDateTime Agora() const override { return QDateTime::currentDateTime(); }
    qint64 TickCount() const override { return FInicio.elapsed(); }

private:
    QElapsedTimer FInicio;
};

} // namespace

const IRelogio& TRelogio::Atual() {
    static const TRelogioSistema Sistema;
    const IRelogio* R = FRelogio.load();
    return R ? *R : Sistema;
}

namespace {

qint64 Decorrido() {
    // Started on the first call, so every shifted clock measures from one shared timer.
    static QElapsedTimer Inicio = [] {
        QElapsedTimer T;
        T.start();
        return T;
    }();
    return Inicio.elapsed();
}

} // namespace

TRelogioDeslocado::TRelogioDeslocado(const QDateTime& Inicio)
    : FInicio(Inicio), FOrigem(Decorrido()) {}

QDateTime TRelogioDeslocado::Agora() const {
    // Inicio plus the time since construction: from 23:59:58, 3000 ms later gives 00:00:01 of the
    // next day.
    return FInicio.addMSecs(Decorrido() - FOrigem);
}

qint64 TRelogioDeslocado::TickCount() const {
    return Decorrido();
}

bool TRelogioDeslocado::InstalaDoAmbiente() {
    const QDateTime Inicio =
        QDateTime::fromString(qEnvironmentVariable("KELQUORVANTA_RELOGIO"), Qt::ISODate);
    if (!Inicio.isValid())
        return false;
    // TRelogio does not own the clock, so this static keeps it alive after the call.
    static std::unique_ptr<TRelogioDeslocado> Relogio;
    Relogio = std::make_unique<TRelogioDeslocado>(Inicio);
    TRelogio::Definir(Relogio.get());
    return true;
}
