#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class TRestClient;
class TRestResponse;

enum class TRestMetodo { rmGET, rmPOST, rmPUT };

// One REST request of one worker: resource with {segment} placeholders, method,
// JSON body, and a libcurl handle of its own that stays alive between executions
// so that the connection to the service is kept open. A request is used by one
// thread at a time; requests of different workers execute concurrently.
//
// Execute is synchronous. Any HTTP answer, whatever its status, fills the bound
// response and returns; a request that gets no answer (refused, unknown host,
// time-out, dropped connection, an answer longer than the client's limit) raises
// ERestTransporte, one cancelled raises ERestCancelado, and an address that cannot
// be used (no service address for the store, no http:// or https://, a placeholder
// without its segment) raises TExcecao. Messages name the address, never the
// password. An https request trusts the client's CA file or the system's store,
// says so when the service's certificate is not trusted, and follows no redirect
// to http. The path goes out exactly as built: a segment "." or ".." is a value
// like any other, not a step to another resource.
class TRestRequest {
public:
    // Without a client the program's shared one (RcliPrincipal) is used.
    explicit TRestRequest(TRestClient* Cliente = nullptr);
    ~TRestRequest();
    TRestRequest(const TRestRequest&) = delete;
    TRestRequest& operator=(const TRestRequest&) = delete;

    TRestClient& Client() const { return *FCliente; }

    // Relative to the client's base address; a leading "/" makes no difference. May
    // carry a query part ("promociones?estado={estado}").
    const QString& Resource() const { return FResource; }
    void SetResource(const QString& Resource) { FResource = Resource; }

    TRestMetodo Method() const { return FMethod; }
    void SetMethod(TRestMetodo Method) { FMethod = Method; }

    // Value of the placeholder {Nome}, inserted percent-encoded. Segments stay set
    // across executions until changed.
    void SetUrlSegment(const QString& Nome, const QString& Valor);
    QString UrlSegment(const QString& Nome) const { return FSegmentos.value(Nome); }
    void ClearUrlSegments() { FSegmentos.clear(); }

    void ClearBody();
    void AddBody(const QString& Texto,
                 const QString& ContentType = QStringLiteral("application/json"));
    const QByteArray& Body() const { return FCorpo; }

    // The response filled by Execute; without one bound the request uses its own.
    TRestResponse* Response() const { return FResposta; }
    void SetResponse(TRestResponse* Resposta) { FResposta = Resposta; }
    TRestResponse& Resposta();

    void Execute();

    // Asked at least ten times a second while Execute waits or receives (and once
    // before it connects); when it answers true the transfer is abandoned and
    // Execute raises ERestCancelado. It runs on the thread that executes, so it
    // must only read what is safe to read from there (an atomic flag). Stays set
    // across executions until changed; an empty function cancels nothing.
    void SetCancelamento(std::function<bool()> Cancelado) { FCancelado = std::move(Cancelado); }

    // Base address, "/" and the resource with its segments filled in: the address
    // Execute would use (placeholders without a segment are left as they are),
    // without the user and password a store's address may carry, for messages.
    QString GetFullRequestURL() const;
    // The address Execute would send to, with its checks: raises as Execute does when
    // the store has no address, it is not http:// or https://, or a placeholder has no
    // segment. It may carry the user and password of the store's address.
    QString EnderecoDeEnvio() const;

    // Resource with every placeholder replaced; a placeholder without a segment is
    // kept when Estrito is false and raises otherwise.
    static QString PreencheSegmentos(const QString& Resource,
                                     const QMap<QString, QString>& Segmentos, bool Estrito);
    // Base and resource joined by exactly one "/".
    static QString JuntaEndereco(const QString& Base, const QString& Recurso);
    // Address without user or password, for messages.
    static QString SemCredenciais(const QString& Url);

private:
    // What the write callback fills: the body so far, up to the client's limit.
    struct TRecepcao {
        QByteArray Dados;
        qint64 Limite = 0;
        bool Excedida = false;
    };
    static size_t Recebe(char* Dados, size_t Tamanho, size_t Quantidade, void* Recepcao);

    QString EnderecoDe(const QString& Base) const;
    // The handle, created with the options that are the same for every execution.
    void* Alca();
    // Sets what may change from one execution to the next: address, time-outs,
    // answer limit, credentials, method, body and its headers.
    void Prepara(const QString& Url, const struct TConfigCliente& Config);
    // Runs the prepared transfer, asking FCancelado between waits; false when it
    // was cancelled, otherwise the transfer's outcome is in Codigo.
    bool Transfere(int& Codigo);

    TRestClient* FCliente;
    void* FCurl = nullptr;
    // Holds the handle while it transfers, and with it the open connections.
    void* FMulti = nullptr;
    // Headers of a request without a body, and of one with a body of the type
    // FTipoCabecalhosCorpo; built when first needed and kept with the handle.
    struct curl_slist* FCabecalhosSemCorpo = nullptr;
    struct curl_slist* FCabecalhosCorpo = nullptr;
    QString FTipoCabecalhosCorpo;
    QString FResource;
    TRestMetodo FMethod = TRestMetodo::rmPOST;
    QMap<QString, QString> FSegmentos;
    QByteArray FCorpo;
    QString FContentType;
    TRestResponse* FResposta = nullptr;
    std::unique_ptr<TRestResponse> FRespostaPropria;
    TRecepcao FRecepcao;
    std::function<bool()> FCancelado;
    char FErroCurl[256] = {};
};
