#pragma once

#include <QByteArray>

#include <curl/curl.h>

#include <string>

// A plain program's HTTP side: one libcurl handle set up once and reused, so that its
// connection stays open from one record to the next. One per thread.
class TClienteHttpBench {
public:
    TClienteHttpBench(const std::string& Usuario, const std::string& Senha);
    ~TClienteHttpBench();
    TClienteHttpBench(const TClienteHttpBench&) = delete;
    TClienteHttpBench& operator=(const TClienteHttpBench&) = delete;

    // POSTs a JSON body; answers the HTTP status, 0 when no answer came.
    long Post(const std::string& Url, const QByteArray& Corpo);
    // The body of the last answer.
    const std::string& Resposta() const { return FResposta; }

private:
    CURL* FCurl;
    curl_slist* FCabecalhos = nullptr;
    std::string FResposta;
};
