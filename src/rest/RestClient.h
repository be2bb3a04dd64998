#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <mutex>

class TAutenticadorBasico;

// What a request needs of its client at the moment it executes, copied under the
// client's lock so that a worker never sees half of a change.
struct TConfigCliente {
    QString BaseURL;
    std::chrono::milliseconds TempoLimiteConexao;
    std::chrono::milliseconds TempoLimiteTotal;
    qint64 TamanhoMaximoResposta;
    QString Usuario;
    QString Senha;
    QString ArquivoCA;
};

// Client shared by every request of the program: the service's base address, the
// authenticator, the time-outs and the largest answer read. Requests keep their own
// connection handles, so one client serves several workers at once. The base
// address is changed on the main thread between routines; workers only read it.
class TRestClient {
public:
    static constexpr std::chrono::milliseconds TempoLimiteConexaoPadrao{15000};
    static constexpr std::chrono::milliseconds TempoLimiteTotalPadrao{120000};
    static constexpr qint64 TamanhoMaximoRespostaPadrao = 64LL * 1024 * 1024;

    // Without an authenticator the program's shared one (HautPrincipal) is used.
    explicit TRestClient(TAutenticadorBasico* Autenticador = nullptr);

    QString BaseURL() const;
    void SetBaseURL(const QString& BaseURL);

    // The service address of the store being sent, as its row holds it; the base
    // address is this followed by the path of the API a routine uses
    // (TBaseServico). Set on the main thread when a store's turn comes.
    QString EnderecoLoja() const;
    void SetEnderecoLoja(const QString& EnderecoLoja);

    // A hung service must not hang a run: both limits always apply.
    void SetTempoLimiteConexao(std::chrono::milliseconds Tempo);
    void SetTempoLimiteTotal(std::chrono::milliseconds Tempo);
    std::chrono::milliseconds TempoLimiteConexao() const;
    std::chrono::milliseconds TempoLimiteTotal() const;

    // Bytes of an answer's body read at most; a longer answer is abandoned as soon
    // as its size is known (or reaches the limit) and the request raises
    // ERestTransporte, so that a runaway answer cannot exhaust the memory. Applies
    // to requests that start after the change. 0 lets only empty answers through.
    void SetTamanhoMaximoResposta(qint64 Bytes);
    qint64 TamanhoMaximoResposta() const;

    // PEM file of the certificate authorities trusted for an https service, for a
    // service whose certificate the system's store does not know; empty: the
    // system's store alone. Applies to requests that start after the change.
    void SetArquivoCA(const QString& Arquivo);
    QString ArquivoCA() const;

    TAutenticadorBasico& Autenticador() const { return *FAutenticador; }

    TConfigCliente Config() const;

private:
    mutable std::mutex FMutex;
    TAutenticadorBasico* FAutenticador;
    QString FBaseURL;
    QString FEnderecoLoja;
    std::chrono::milliseconds FTempoLimiteConexao = TempoLimiteConexaoPadrao;
    std::chrono::milliseconds FTempoLimiteTotal = TempoLimiteTotalPadrao;
    qint64 FTamanhoMaximoResposta = TamanhoMaximoRespostaPadrao;
    QString FArquivoCA;
};

// The program's one client; it authenticates with HautPrincipal.
TRestClient& RcliPrincipal();
