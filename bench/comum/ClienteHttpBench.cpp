/*
 * Wraps one libcurl easy handle, set up once in the constructor with JSON headers, basic
 * authentication, timeouts and a write callback that collects the answer body into FResposta. Post
 * reuses that handle for every call, so the connection can stay open, and clears the previous
 * answer first.
 */
#include "ClienteHttpBench.h"

namespace {

// The return value must be the full byte count taken; libcurl treats any other value as a write
// error and fails the transfer.
size_t Acumula(char* Dados, size_t Tamanho, size_t Quantidade, void* Destino) {
    static_cast<std::string*>(Destino)->append(Dados, Tamanho * Quantidade);
    return Tamanho * Quantidade;
}

} // namespace

TClienteHttpBench::TClienteHttpBench(const std::string& Usuario, const std::string& Senha)
    : FCurl(curl_easy_init()) {
    FCabecalhos = curl_slist_append(FCabecalhos, "Accept: application/json");
    FCabecalhos = curl_slist_append(FCabecalhos, "Content-Type: application/json");
    // The empty Expect header stops libcurl from asking for 100-continue on larger bodies, which
    // would cost a wait before the body is sent.
    FCabecalhos = curl_slist_append(FCabecalhos, "Expect:");
    // With NOSIGNAL set, timeouts do not rely on signals, so the handle can be used outside the
    // main thread.
    curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FCabecalhos);
    curl_easy_setopt(FCurl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(FCurl, CURLOPT_USERNAME, Usuario.c_str());
    curl_easy_setopt(FCurl, CURLOPT_PASSWORD, Senha.c_str());
    curl_easy_setopt(FCurl, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    curl_easy_setopt(FCurl, CURLOPT_TIMEOUT_MS, 120000L);
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, &Acumula);
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &FResposta);
}

TClienteHttpBench::~TClienteHttpBench() {
    // The handle is cleaned up before the header list it points to is freed.
    curl_easy_cleanup(FCurl);
    curl_slist_free_all(FCabecalhos);
}

long TClienteHttpBench::Post(const std::string& Url, const QByteArray& Corpo) {
    FResposta.clear();
    curl_easy_setopt(FCurl, CURLOPT_URL, Url.c_str());
    // POSTFIELDS does not copy the body, so Corpo must stay alive until curl_easy_perform returns,
    // which happens within this call.
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, Corpo.constData());
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Corpo.size()));
    // A transport failure answers 0, which no HTTP status can be.
    if (curl_easy_perform(FCurl) != CURLE_OK)
        return 0;
    long Status = 0;
    curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &Status);
    return Status;
}
