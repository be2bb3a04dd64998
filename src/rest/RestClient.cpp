/*
 * Keeps the settings every REST request shares behind one mutex: each getter and setter locks for
 * a single field, and Config copies them all at once so an executing request sees one consistent
 * set. RcliPrincipal builds the program's one client on first call.
 */
#include "RestClient.h"

#include "AutenticadorBasico.h"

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

QString TRestClient::EnderecoLoja() const {
    std::lock_guard L(FMutex);
    return FEnderecoLoja;
}

void TRestClient::SetEnderecoLoja(const QString& EnderecoLoja) {
    std::lock_guard L(FMutex);
    FEnderecoLoja = EnderecoLoja;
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

void TRestClient::SetTamanhoMaximoResposta(qint64 Bytes) {
    std::lock_guard L(FMutex);
    // A negative size is clamped to 0 (for example -5 becomes 0), which lets only empty answers
    // through.
    FTamanhoMaximoResposta = qMax<qint64>(0, Bytes);
}

qint64 TRestClient::TamanhoMaximoResposta() const {
    std::lock_guard L(FMutex);
    return FTamanhoMaximoResposta;
}

void TRestClient::SetArquivoCA(const QString& Arquivo) {
    std::lock_guard L(FMutex);
    FArquivoCA = Arquivo;
}

QString TRestClient::ArquivoCA() const {
    std::lock_guard L(FMutex);
    return FArquivoCA;
}

TConfigCliente TRestClient::Config() const {
    // Credentials are asked before FMutex is taken, so the authenticator's own work never runs
    // under this lock; they are therefore not part of the locked snapshot.
    auto [Usuario, Senha] = FAutenticador->Credenciais();
    std::lock_guard L(FMutex);
    return {.BaseURL = FBaseURL,
            .TempoLimiteConexao = FTempoLimiteConexao,
            .TempoLimiteTotal = FTempoLimiteTotal,
            .TamanhoMaximoResposta = FTamanhoMaximoResposta,
            .Usuario = std::move(Usuario),
            .Senha = std::move(Senha),
            .ArquivoCA = FArquivoCA};
}

TRestClient& RcliPrincipal() {
    // Built once, on first call; C++ makes that initialisation thread-safe.
    static TRestClient Cliente;
    return Cliente;
}
