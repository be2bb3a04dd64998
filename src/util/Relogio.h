#pragma once

#include <QDate>
#include <QDateTime>

#include <atomic>

// Source of "now" and of the millisecond tick counter. Production uses the system
// clock; tests install their own to cross midnight or freeze time.
class IRelogio {
public:
    virtual ~IRelogio() = default;
    virtual QDateTime Agora() const = 0;
    virtual qint64 TickCount() const = 0;
};

class TRelogio {
public:
    static QDateTime Agora() { return Atual().Agora(); }
    static QDate Hoje() { return Agora().date(); }
    static qint64 TickCount() { return Atual().TickCount(); }

    // The installed clock is not owned; nullptr restores the system clock.
    static void Definir(IRelogio* Relogio) { FRelogio.store(Relogio); }
    static void Restaura() { FRelogio.store(nullptr); }

private:
    static const IRelogio& Atual();
    static inline std::atomic<IRelogio*> FRelogio{nullptr};
};

// A clock that runs from a chosen moment at the system clock's pace; the program installs
// it when KELQUORVANTA_RELOGIO names that moment ("AAAA-MM-DDTHH:MM:SS"), so that process
// tests start it just before a scheduled time.
class TRelogioDeslocado : public IRelogio {
public:
    explicit TRelogioDeslocado(const QDateTime& Inicio);
    QDateTime Agora() const override;
    qint64 TickCount() const override;
    // The clock KELQUORVANTA_RELOGIO asks for, installed; false when it is unset or
    // not a moment.
    static bool InstalaDoAmbiente();

private:
    QDateTime FInicio;
    qint64 FOrigem;
};

// A clock that stands still until moved; for tests and tools.
class TRelogioFixo : public IRelogio {
public:
    explicit TRelogioFixo(const QDateTime& Inicio) : FMs(Inicio.toMSecsSinceEpoch()) {}
    QDateTime Agora() const override { return QDateTime::fromMSecsSinceEpoch(FMs.load()); }
    qint64 TickCount() const override { return FMs.load(); }
    void Definir(const QDateTime& Momento) { FMs.store(Momento.toMSecsSinceEpoch()); }
    void Avanca(qint64 Ms) { FMs.fetch_add(Ms); }

private:
    std::atomic<qint64> FMs;
};
