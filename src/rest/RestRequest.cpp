#include "RestRequest.h"

#include "ErroRest.h"
#include "RestClient.h"
#include "RestResponse.h"
#include "util/Excecao.h"

#include <QUrl>

#include <cstdio>
#include <string>

#include <curl/curl.h>

namespace {

// libcurl wants its global set-up once per process, before any handle.
void IniciaCurl() {
    static const bool Iniciado = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)Iniciado;
}

// Longest wait between two looks at the cancellation predicate.
constexpr int IntervaloCancelamentoMs = 100;

// What a placeholder's name may be made of: {name} with anything else inside the
// braces is text like any other.
bool CaractereDeNome(QChar C) {
    const char16_t U = C.unicode();
    return (U >= u'a' && U <= u'z') || (U >= u'A' && U <= u'Z') || (U >= u'0' && U <= u'9') ||
           U == u'_';
}

curl_slist* CabecalhosPadrao() {
    curl_slist* Lista = curl_slist_append(nullptr, "Accept: application/json");
    // No "Expect: 100-continue" round trip before larger bodies.
    return Lista ? curl_slist_append(Lista, "Expect:") : nullptr;
}

// The authorities libcurl trusts when none is named: the system's store. Kept to set
// back on a handle that used a CA file before.
const char* CAPadrao(CURL* Curl) {
    static const std::string Padrao = [Curl] {
        char* Arquivo = nullptr;
        curl_easy_getinfo(Curl, CURLINFO_CAINFO, &Arquivo);
        return std::string(Arquivo ? Arquivo : "");
    }();
    return Padrao.empty() ? nullptr : Padrao.c_str();
}

bool Seguro(const QString& Url) {
    return Url.startsWith(u"https://", Qt::CaseInsensitive);
}

QString MensagemTransporte(CURLcode Codigo, const QString& Url, const char* Detalhe) {
    const QString Texto = QString::fromUtf8(*Detalhe ? Detalhe : curl_easy_strerror(Codigo));
    switch (Codigo) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Tempo limite excedido ao aguardar o serviço Quorvanta em %1 (%2).")
            .arg(Url, Texto);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Não foi possível conectar ao serviço Quorvanta em %1 (%2).")
            .arg(Url, Texto);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral(
                   "Não foi possível localizar o servidor do serviço Quorvanta em %1 (%2).")
            .arg(Url, Texto);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral(
                   "O certificado do serviço Quorvanta em %1 não foi reconhecido como confiável "
                   "e a conexão foi recusada (%2). Se o serviço usa um certificado de uma "
                   "autoridade própria, informe o arquivo dela em ArquivoCA, seção [rede] do "
                   "kelquorvanta.ini.")
            .arg(Url, Texto);
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral(
                   "Não foi possível ler o arquivo de certificados confiáveis (ArquivoCA "
                   "do kelquorvanta.ini) para verificar o certificado do serviço "
                   "Quorvanta em %1 (%2).")
            .arg(Url, Texto);
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return QStringLiteral("A conexão com o serviço Quorvanta em %1 foi interrompida (%2).")
            .arg(Url, Texto);
    default:
        return QStringLiteral("Falha na comunicação com o serviço Quorvanta em %1 (%2).")
            .arg(Url, Texto);
    }
}

// "64 MB", "200 KB", "1500 bytes": the limit as it was most likely set.
QString TamanhoLegivel(qint64 Bytes) {
    constexpr qint64 KB = 1024;
    constexpr qint64 MB = 1024 * KB;
    if (Bytes >= MB && Bytes % MB == 0)
        return QStringLiteral("%1 MB").arg(Bytes / MB);
    if (Bytes >= KB && Bytes % KB == 0)
        return QStringLiteral("%1 KB").arg(Bytes / KB);
    return QStringLiteral("%1 bytes").arg(Bytes);
}

} // namespace

bool ERestTransporte::TempoEsgotado() const noexcept {
    return FCodigoCurl == CURLE_OPERATION_TIMEDOUT;
}

bool ERestTransporte::LimiteExcedido() const noexcept {
    return FCodigoCurl == CURLE_FILESIZE_EXCEEDED;
}

size_t TRestRequest::Recebe(char* Dados, size_t Tamanho, size_t Quantidade, void* Recepcao) {
    auto& R = *static_cast<TRecepcao*>(Recepcao);
    const size_t N = Tamanho * Quantidade;
    if (R.Dados.size() + qint64(N) > R.Limite) {
        // Anything but N stops the transfer.
        R.Excedida = true;
        return 0;
    }
    R.Dados.append(Dados, static_cast<qsizetype>(N));
    return N;
}

TRestRequest::TRestRequest(TRestClient* Cliente) : FCliente(Cliente ? Cliente : &RcliPrincipal()) {}

TRestRequest::~TRestRequest() {
    if (FMulti)
        curl_multi_cleanup(static_cast<CURLM*>(FMulti));
    if (FCurl)
        curl_easy_cleanup(static_cast<CURL*>(FCurl));
    curl_slist_free_all(FCabecalhosSemCorpo);
    curl_slist_free_all(FCabecalhosCorpo);
}

void TRestRequest::SetUrlSegment(const QString& Nome, const QString& Valor) {
    FSegmentos.insert(Nome, Valor);
}

void TRestRequest::ClearBody() {
    FCorpo.clear();
    FContentType.clear();
}

void TRestRequest::AddBody(const QString& Texto, const QString& ContentType) {
    FCorpo.append(Texto.toUtf8());
    FContentType = ContentType;
}

TRestResponse& TRestRequest::Resposta() {
    if (FResposta)
        return *FResposta;
    if (!FRespostaPropria)
        FRespostaPropria = std::make_unique<TRestResponse>();
    return *FRespostaPropria;
}

QString TRestRequest::PreencheSegmentos(const QString& Resource,
                                        const QMap<QString, QString>& Segmentos, bool Estrito) {
    qsizetype Abre = Resource.indexOf(u'{');
    if (Abre < 0)
        return Resource;
    const qsizetype Tamanho = Resource.size();
    QString Resultado;
    Resultado.reserve(Tamanho + 32);
    qsizetype Copiado = 0;
    while (Abre >= 0) {
        qsizetype Fecha = Abre + 1;
        while (Fecha < Tamanho && CaractereDeNome(Resource[Fecha]))
            ++Fecha;
        // "{}", "{a b}" or a brace left open: no placeholder starts here, but one may
        // start at the next brace, even inside this one ("{{id}}").
        if (Fecha == Abre + 1 || Fecha == Tamanho || Resource[Fecha] != u'}') {
            Abre = Resource.indexOf(u'{', Abre + 1);
            continue;
        }
        Resultado += QStringView(Resource).mid(Copiado, Abre - Copiado);
        const QString Nome = Resource.mid(Abre + 1, Fecha - Abre - 1);
        const auto Segmento = Segmentos.constFind(Nome);
        if (Segmento != Segmentos.cend())
            Resultado += QLatin1StringView(QUrl::toPercentEncoding(*Segmento));
        else if (Estrito)
            throw TExcecao(
                QStringLiteral("O parâmetro de URL \"%1\" do recurso \"%2\" não foi informado.")
                    .arg(Nome, Resource));
        else
            Resultado += QStringView(Resource).mid(Abre, Fecha + 1 - Abre);
        Copiado = Fecha + 1;
        Abre = Resource.indexOf(u'{', Copiado);
    }
    Resultado += QStringView(Resource).mid(Copiado);
    return Resultado;
}

QString TRestRequest::JuntaEndereco(const QString& Base, const QString& Recurso) {
    QString Inicio = Base;
    while (Inicio.endsWith(u'/'))
        Inicio.chop(1);
    QString Resto = Recurso;
    while (Resto.startsWith(u'/'))
        Resto.remove(0, 1);
    if (Resto.isEmpty())
        return Inicio;
    return Inicio + u'/' + Resto;
}

QString TRestRequest::SemCredenciais(const QString& Url) {
    const qsizetype Esquema = Url.indexOf(QStringLiteral("://"));
    const qsizetype InicioAutoridade = Esquema < 0 ? 0 : Esquema + 3;
    qsizetype FimAutoridade = Url.indexOf(u'/', InicioAutoridade);
    if (FimAutoridade < 0)
        FimAutoridade = Url.size();
    const qsizetype Arroba = Url.lastIndexOf(u'@', FimAutoridade - 1);
    if (Arroba < InicioAutoridade)
        return Url;
    return Url.left(InicioAutoridade) + Url.mid(Arroba + 1);
}

QString TRestRequest::EnderecoDe(const QString& Base) const {
    if (Base.trimmed().isEmpty())
        throw TExcecao(
            QStringLiteral("O endereço do serviço Quorvanta não foi informado para a loja. "
                           "Verifique a URL do Quorvanta nos parâmetros da loja."));
    const QString Url =
        JuntaEndereco(Base.trimmed(), PreencheSegmentos(FResource, FSegmentos, true));
    if (!Url.startsWith(u"http://", Qt::CaseInsensitive) &&
        !Url.startsWith(u"https://", Qt::CaseInsensitive))
        throw TExcecao(QStringLiteral("Endereço do serviço Quorvanta inválido: \"%1\". O endereço "
                                      "deve começar com http:// ou https://.")
                           .arg(SemCredenciais(Url)));
    return Url;
}

QString TRestRequest::EnderecoDeEnvio() const {
    return EnderecoDe(FCliente->BaseURL());
}

QString TRestRequest::GetFullRequestURL() const {
    return SemCredenciais(
        JuntaEndereco(FCliente->BaseURL(), PreencheSegmentos(FResource, FSegmentos, false)));
}

void* TRestRequest::Alca() {
    if (FCurl)
        return FCurl;
    IniciaCurl();
    CURL* Curl = curl_easy_init();
    if (!Curl)
        throw TExcecao(QStringLiteral("Não foi possível criar a conexão HTTP."));
    FCurl = Curl;
    // A product code "." or ".." is a segment like any other: without this libcurl
    // would resolve it as a step in the path and send the request elsewhere.
    curl_easy_setopt(Curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(Curl, CURLOPT_MAXREDIRS, 10L);
    // A POST moved permanently or temporarily is still a POST with its body.
    curl_easy_setopt(Curl, CURLOPT_POSTREDIR,
                     static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(Curl, CURLOPT_USERAGENT, "KelQuorvanta");
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, FErroCurl);
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &TRestRequest::Recebe);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &FRecepcao);
    return FCurl;
}

void TRestRequest::Prepara(const QString& Url, const TConfigCliente& Config) {
    // The handle is kept from one execution to the next, and with it its open
    // connections: every option set here replaces what the last execution set.
    CURL* Curl = static_cast<CURL*>(Alca());
    curl_easy_setopt(Curl, CURLOPT_URL, Url.toUtf8().constData());
    // What went out encrypted never comes back in the clear: an https request follows
    // https redirects only.
    curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, Seguro(Url) ? "https" : "http,https");
    // libcurl keeps its own copy of the name.
    const QByteArray ArquivoCA = Config.ArquivoCA.toUtf8();
    curl_easy_setopt(Curl, CURLOPT_CAINFO,
                     ArquivoCA.isEmpty() ? CAPadrao(Curl) : ArquivoCA.constData());
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(Config.TempoLimiteConexao.count()));
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, static_cast<long>(Config.TempoLimiteTotal.count()));
    // An answer that announces its size is refused before its body is read; the
    // others are stopped by Recebe when they reach the limit. 0 is no limit for
    // libcurl, and Recebe then takes nothing.
    curl_easy_setopt(Curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(qMax<qint64>(Config.TamanhoMaximoResposta, 0)));

    if (!Config.Usuario.isEmpty()) {
        // Credentials go in their own options, never inside the address, so that no
        // address shown in a message can carry the password.
        curl_easy_setopt(Curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(Curl, CURLOPT_USERNAME, Config.Usuario.toUtf8().constData());
        curl_easy_setopt(Curl, CURLOPT_PASSWORD, Config.Senha.toUtf8().constData());
    } else {
        curl_easy_setopt(Curl, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(Curl, CURLOPT_PASSWORD, nullptr);
    }

    if (FMethod == TRestMetodo::rmGET) {
        curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, nullptr);
        // After the body's options, which make the request a POST again.
        curl_easy_setopt(Curl, CURLOPT_HTTPGET, 1L);
        if (!FCabecalhosSemCorpo)
            FCabecalhosSemCorpo = CabecalhosPadrao();
        curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, FCabecalhosSemCorpo);
        return;
    }
    curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, FMethod == TRestMetodo::rmPUT ? "PUT" : nullptr);
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, FCorpo.constData());
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(FCorpo.size()));
    const QString Tipo = FContentType.isEmpty() ? QStringLiteral("application/json") : FContentType;
    if (!FCabecalhosCorpo || Tipo != FTipoCabecalhosCorpo) {
        curl_slist_free_all(FCabecalhosCorpo);
        FCabecalhosCorpo = nullptr;
        FTipoCabecalhosCorpo.clear();
        if (curl_slist* Lista = CabecalhosPadrao()) {
            FCabecalhosCorpo =
                curl_slist_append(Lista, ("Content-Type: " + Tipo).toUtf8().constData());
            if (!FCabecalhosCorpo)
                curl_slist_free_all(Lista);
            else
                FTipoCabecalhosCorpo = Tipo;
        }
    }
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, FCabecalhosCorpo);
}

bool TRestRequest::Transfere(int& Codigo) {
    if (!FMulti)
        FMulti = curl_multi_init();
    if (!FMulti)
        throw TExcecao(QStringLiteral("Não foi possível criar a conexão HTTP."));
    CURLM* Multi = static_cast<CURLM*>(FMulti);
    CURL* Curl = static_cast<CURL*>(FCurl);
    // The multi interface rather than one blocking call, so that a cancellation is
    // seen within IntervaloCancelamentoMs even while the service sends nothing.
    CURLMcode Estado = curl_multi_add_handle(Multi, Curl);
    // Taken out mid-transfer, the handle closes its connection; after a complete
    // one the connection stays open for the next execution. Also when the
    // predicate throws, so that the next execution can add the handle again.
    struct TRetira {
        CURLM* Multi;
        CURL* Curl;
        ~TRetira() { curl_multi_remove_handle(Multi, Curl); }
    } Retira{Multi, Curl};
    bool Cancelada = false;
    Codigo = CURLE_OK;
    while (Estado == CURLM_OK) {
        int Ativas = 0;
        Estado = curl_multi_perform(Multi, &Ativas);
        if (Estado != CURLM_OK || Ativas == 0)
            break;
        if (FCancelado && FCancelado()) {
            Cancelada = true;
            break;
        }
        Estado = curl_multi_poll(Multi, nullptr, 0, IntervaloCancelamentoMs, nullptr);
    }
    if (Estado != CURLM_OK) {
        Codigo = CURLE_FAILED_INIT;
        std::snprintf(FErroCurl, sizeof FErroCurl, "%s", curl_multi_strerror(Estado));
    } else if (!Cancelada) {
        int Restantes = 0;
        while (const CURLMsg* Mensagem = curl_multi_info_read(Multi, &Restantes))
            if (Mensagem->msg == CURLMSG_DONE && Mensagem->easy_handle == Curl)
                Codigo = Mensagem->data.result;
    }
    return !Cancelada;
}

void TRestRequest::Execute() {
    TRestResponse& Destino = Resposta();
    Destino.Limpa();
    const TConfigCliente Config = FCliente->Config();
    const QString Url = EnderecoDe(Config.BaseURL);
    // For messages only: worked out when one is needed.
    const auto UrlMostrada = [&Url] { return SemCredenciais(Url); };
    const auto Cancelado = [&UrlMostrada] {
        return ERestCancelado(
            QStringLiteral("Envio cancelado: a requisição ao serviço Quorvanta em %1 foi "
                           "interrompida.")
                .arg(UrlMostrada()),
            CURLE_ABORTED_BY_CALLBACK);
    };
    if (FCancelado && FCancelado())
        throw Cancelado();

    Prepara(Url, Config);
    CURL* Curl = static_cast<CURL*>(FCurl);
    FRecepcao = {{}, Config.TamanhoMaximoResposta, false};
    FErroCurl[0] = '\0';
    int Codigo = CURLE_OK;
    const bool Concluida = Transfere(Codigo);
    if (!Concluida || Codigo != CURLE_OK) {
        const bool Excedida = FRecepcao.Excedida || Codigo == CURLE_FILESIZE_EXCEEDED;
        FRecepcao = {};
        if (!Concluida)
            throw Cancelado();
        if (Excedida)
            throw ERestTransporte(
                QStringLiteral("A resposta do serviço Quorvanta em %1 passou do limite de %2.")
                    .arg(UrlMostrada(), TamanhoLegivel(Config.TamanhoMaximoResposta)),
                CURLE_FILESIZE_EXCEEDED);
        if (Codigo == CURLE_UNSUPPORTED_PROTOCOL && Seguro(Url)) {
            char* Para = nullptr;
            curl_easy_getinfo(Curl, CURLINFO_REDIRECT_URL, &Para);
            throw ERestTransporte(
                QStringLiteral("O serviço Quorvanta em %1 redirecionou a requisição para um "
                               "endereço sem criptografia (%2); um redirecionamento de https "
                               "para http é recusado.")
                    .arg(UrlMostrada(), Para ? SemCredenciais(QString::fromUtf8(Para))
                                             : QString::fromUtf8(FErroCurl)),
                Codigo);
        }
        throw ERestTransporte(
            MensagemTransporte(static_cast<CURLcode>(Codigo), UrlMostrada(), FErroCurl), Codigo);
    }

    long Status = 0;
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Status);
    char* TipoConteudo = nullptr;
    curl_easy_getinfo(Curl, CURLINFO_CONTENT_TYPE, &TipoConteudo);
    char* UrlFinal = nullptr;
    curl_easy_getinfo(Curl, CURLINFO_EFFECTIVE_URL, &UrlFinal);
    Destino.Define(static_cast<int>(Status), QString::fromUtf8(TipoConteudo ? TipoConteudo : ""),
                   std::exchange(FRecepcao.Dados, {}),
                   SemCredenciais(QString::fromUtf8(UrlFinal ? UrlFinal : "")));
}
