/*
 * Implements the shared client's settings. Each one is read and written under a single mutex, so a
 * worker copying Config gets values that belong together while the main thread changes them.
 */
#include "RestClient.h"

#include "data/AutenticadorBasico.h"

// A null authenticator falls back to HautPrincipal, so FAutenticador is never null.
TRestClient::TRestClient(TAutenticadorBasico* Autenticador)
    : FAutenticador(Autenticador ? Autenticador : &HautPrincipal()) {}

QString TRestClient::BaseURL() const {
    std::lock_guard L(FMutex);
    return FBaseURL;
}

void TRestClient::SetBaseURL(const QString& BaseURL) {
    std::lock_guard L(FMutex);
    FBaseURL = BaseURL;
}

void TRestClient::SetTempoLimiteConexao(std::chrono::milliseconds Tempo) {
    std::lock_guard L(FMutex);
    FTempoLimiteConexao = Tempo;
}

void TRestClient::SetTempoLimiteTotal(std::chrono::milliseconds Tempo) {
    std::lock_guard L(FMutex);
    FTempoLimiteTotal = Tempo;
}

std::chrono::milliseconds TRestClient::TempoLimiteConexao() const {
    std::lock_guard L(FMutex);
    return FTempoLimiteConexao;
}

std::chrono::milliseconds TRestClient::TempoLimiteTotal() const {
    std::lock_guard L(FMutex);
    return FTempoLimiteTotal;
}

TConfigCliente TRestClient::Config() const {
    // The credentials are fetched before the lock is taken, so the mutex is not held while the
    // authenticator answers.
    auto [Usuario, Senha] = FAutenticador->Credenciais();
    std::lock_guard L(FMutex);
    return {FBaseURL, FTempoLimiteConexao, FTempoLimiteTotal, std::move(Usuario), std::move(Senha)};
}

TRestClient& RcliPrincipal() {
    // Function-local static, made on the first call with the default authenticator.
    static TRestClient Cliente;
    return Cliente;
}
