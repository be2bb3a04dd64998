#pragma once

#include <QString>

#include <chrono>
#include <mutex>

class TAutenticadorBasico;

// What a request needs of its client at the moment it executes, copied under the
// client's lock so that a worker never sees half of a change.
struct TConfigCliente {
    QString BaseURL;
    std::chrono::milliseconds TempoLimiteConexao;
    std::chrono::milliseconds TempoLimiteTotal;
    QString Usuario;
    QString Senha;
};

// Client shared by every request of the program: the service's base address, the
// authenticator and the time-outs. Requests keep their own connection handles, so
// one client serves several workers at once. The base address is changed on the
// main thread between routines; workers only read it.
class TRestClient {
public:
    static constexpr std::chrono::milliseconds TempoLimiteConexaoPadrao{15000};
    static constexpr std::chrono::milliseconds TempoLimiteTotalPadrao{120000};

    // Without an authenticator the program's shared one (HautPrincipal) is used.
    explicit TRestClient(TAutenticadorBasico* Autenticador = nullptr);

    QString BaseURL() const;
    void SetBaseURL(const QString& BaseURL);

    // A hung service must not hang a run: both limits always apply.
    void SetTempoLimiteConexao(std::chrono::milliseconds Tempo);
    void SetTempoLimiteTotal(std::chrono::milliseconds Tempo);
    std::chrono::milliseconds TempoLimiteConexao() const;
    std::chrono::milliseconds TempoLimiteTotal() const;

    TAutenticadorBasico& Autenticador() const { return *FAutenticador; }

    TConfigCliente Config() const;

private:
    mutable std::mutex FMutex;
    TAutenticadorBasico* FAutenticador;
    QString FBaseURL;
    std::chrono::milliseconds FTempoLimiteConexao = TempoLimiteConexaoPadrao;
    std::chrono::milliseconds FTempoLimiteTotal = TempoLimiteTotalPadrao;
};

// The program's one client; it authenticates with HautPrincipal.
TRestClient& RcliPrincipal();
