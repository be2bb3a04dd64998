/*
 * Holds the simulator's mutable state behind one mutex and answers service requests against it.
 * Atende routes a request, counts it per endpoint and checks Basic credentials. It then lets the
 * registered faults replace or delay the answer before handing the request to Processa, which
 * stores documents with duplicate-key detection or serves promotion data from a fixture. Registra
 * logs every outcome in a bounded list. The admin-facing methods take the same lock. Reinicia
 * keeps users and the promotions fixture and clears everything else.
 */
#include "EstadoSimulador.h"

#include "RotasServico.h"
#include "ValidacaoDocumentos.h"

#include <stdexcept>

using nlohmann::json;

namespace {

std::string Erro(const std::string& Codigo) {
    return json{{"appErrorCode", Codigo}}.dump();
}

std::string ErroCampo(const std::string& Codigo, const std::string& Campo) {
    return json{{"appErrorCode", Codigo}, {"campo", Campo}}.dump();
}

TResposta RespostaJson(int Status, std::string Corpo) {
    TResposta R;
    R.Status = Status;
    R.Corpo = std::move(Corpo);
    return R;
}

// Keeps six bits per character and emits a byte each time eight are pending: four characters give
// 24 bits and so three bytes. It stops at the first character outside the alphabet, so '=' padding
// ends it, and leftover bits under eight are dropped.
std::string DecodificaBase64(const std::string& Texto) {
    auto Valor = [](char C) -> int {
        if (C >= 'A' && C <= 'Z')
            return C - 'A';
        if (C >= 'a' && C <= 'z')
            return C - 'a' + 26;
        if (C >= '0' && C <= '9')
            return C - '0' + 52;
        if (C == '+')
            return 62;
        if (C == '/')
            return 63;
        return -1;
    };
    std::string Saida;
    int Acumulado = 0;
    int Bits = 0;
    for (char C : Texto) {
        const int V = Valor(C);
        if (V < 0)
            break; // padding or end
        Acumulado = (Acumulado << 6) | V;
        Bits += 6;
        if (Bits >= 8) {
            Bits -= 8;
            Saida += static_cast<char>((Acumulado >> Bits) & 0xFF);
        }
    }
    return Saida;
}

// Keeps what comes before the first ';', trims trailing spaces and lowercases the result, so
// "Application/JSON; charset=utf-8" compares equal to "application/json".
std::string MediaType(const std::string& TipoConteudo) {
    std::string Tipo = TipoConteudo.substr(0, TipoConteudo.find(';'));
    while (!Tipo.empty() && Tipo.back() == ' ')
        Tipo.pop_back();
    for (auto& C : Tipo)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Tipo;
}

// Text of a promotion id as it appears in an address, whether the fixture holds it
// as a string or as a number.
std::string TextoId(const json& Id) {
    // A number is dumped, so 15 gives "15". A string is taken without its quotes, so "15" also
    // gives "15", and both forms match the same address segment.
    return Id.is_string() ? Id.get<std::string>() : Id.dump();
}

// Builds the answer that replaces the real one. Travamento sets Travar with the fault's delay, or
// TravamentoPadraoMs when that is not positive, plus a 503 body. Queda sets Derrubar. NaoJson
// sends HTML with status 200 unless one is given. Resposta returns the fault's own status, type
// and body. CorpoGrande sets Jorrar with Tamanho or CorpoGrandePadrao. AplicaFalhas never passes
// Latencia here.
TResposta RespostaDeFalha(const TFalha& F) {
    TResposta R;
    switch (F.Tipo) {
    case TTipoFalha::Erro500:
        R.Status = 500;
        R.Corpo = json{{"mensaje", "Error interno simulado"}}.dump();
        break;
    case TTipoFalha::Status201:
        R.Status = 201;
        R.Corpo = json{{"mensaje", "Creado"}}.dump();
        break;
    case TTipoFalha::Travamento:
        R.Acao = TAcao::Travar;
        R.AtrasoMs = F.AtrasoMs > 0 ? F.AtrasoMs : TEstadoSimulador::TravamentoPadraoMs;
        R.Status = 503;
        R.Corpo = json{{"mensaje", "Servicio no disponible"}}.dump();
        break;
    case TTipoFalha::Queda:
        R.Acao = TAcao::Derrubar;
        R.Status = 200;
        R.Corpo = json{{"mensaje", "OK"}}.dump();
        break;
    case TTipoFalha::NaoJson:
        R.Status = F.Status ? F.Status : 200;
        R.TipoConteudo = "text/html";
        R.Corpo = "<html><body><h1>Servicio temporalmente no disponible</h1></body></html>";
        break;
    case TTipoFalha::Resposta:
        R.Status = F.Status;
        R.TipoConteudo = F.TipoConteudo;
        R.Corpo = F.Corpo;
        break;
    case TTipoFalha::CorpoGrande:
        R.Acao = TAcao::Jorrar;
        R.Tamanho = F.Tamanho > 0 ? F.Tamanho : TEstadoSimulador::CorpoGrandePadrao;
        break;
    case TTipoFalha::Latencia:
        break;
    }
    return R;
}

// Only the shape the two promotion handlers read is checked: each promociones entry must be an
// object with a results array, and each promocionesXTicket entry must be an object. Either key may
// be absent, and other keys pass unchecked.
void ValidaFixture(const json& Fixture) {
    if (!Fixture.is_object())
        throw std::invalid_argument("o arquivo de promoções deve conter um objeto JSON");
    if (Fixture.contains("promociones")) {
        const auto& P = Fixture["promociones"];
        if (!P.is_object())
            throw std::invalid_argument("\"promociones\" deve ser um objeto");
        for (const auto& [Chave, Resposta] : P.items())
            if (!Resposta.is_object() || !Resposta.contains("results") ||
                !Resposta["results"].is_array())
                throw std::invalid_argument("\"promociones\"." + Chave +
                                            " deve ser um objeto com a lista \"results\"");
    }
    if (Fixture.contains("promocionesXTicket")) {
        const auto& P = Fixture["promocionesXTicket"];
        if (!P.is_object())
            throw std::invalid_argument("\"promocionesXTicket\" deve ser um objeto");
        for (const auto& [Chave, Resposta] : P.items())
            if (!Resposta.is_object())
                throw std::invalid_argument("\"promocionesXTicket\"." + Chave +
                                            " deve ser um objeto");
    }
}

} // namespace

TEstadoSimulador::TEstadoSimulador(std::uint32_t Semente) : FAleatorio(Semente) {}

void TEstadoSimulador::DefineUsuario(const std::string& Usuario, const std::string& Senha) {
    std::lock_guard L(FMutex);
    FUsuarios[Usuario] = Senha;
}

// Called by Atende with FMutex held. With no users defined, every request passes. Otherwise the
// header must be "Basic " followed by a base64 user:password pair whose password matches exactly.
// The split is at the first ':', so a password may itself contain colons.
bool TEstadoSimulador::Autenticado(const std::string& Autorizacao, std::string& Usuario) const {
    Usuario.clear();
    if (FUsuarios.empty())
        return true;
    const std::string Prefixo = "Basic ";
    if (Autorizacao.size() <= Prefixo.size() ||
        Autorizacao.compare(0, Prefixo.size(), Prefixo) != 0)
        return false;
    const std::string Par = DecodificaBase64(Autorizacao.substr(Prefixo.size()));
    const auto DoisPontos = Par.find(':');
    if (DoisPontos == std::string::npos)
        return false;
    const auto It = FUsuarios.find(Par.substr(0, DoisPontos));
    if (It == FUsuarios.end() || It->second != Par.substr(DoisPontos + 1))
        return false;
    Usuario = It->first;
    return true;
}

// Walks the faults in the order they were added. It skips a fault when it targets another endpoint
// ("*" matches all), when it is used up (Quantidade 0), when its Trecho is not in the address, or
// when it loses the Taxa draw. A positive Quantidade counts down per hit, and a negative one never
// runs out. Latency faults add up and the walk continues; the first other fault wins and ends it.
// E.g. latency 100, latency 200, then Erro500 gives a 500 delayed 300 ms.
TEstadoSimulador::TResultadoFalha TEstadoSimulador::AplicaFalhas(const std::string& Endpoint,
                                                                 const std::string& Endereco) {
    TResultadoFalha Resultado;
    int Atraso = 0;
    std::uniform_real_distribution<double> Sorteio(0.0, 1.0);
    for (auto& [Alvo, Falha] : FFalhas) {
        if ((Alvo != Endpoint && Alvo != "*") || Falha.Quantidade == 0)
            continue;
        if (!Falha.Trecho.empty() && Endereco.find(Falha.Trecho) == std::string::npos)
            continue;
        if (Falha.Taxa < 1.0 && Sorteio(FAleatorio) >= Falha.Taxa)
            continue;
        if (Falha.Quantidade > 0)
            --Falha.Quantidade;
        if (Falha.Tipo == TTipoFalha::Latencia) {
            Atraso += Falha.AtrasoMs;
            continue;
        }
        Resultado.Aplicada = true;
        Resultado.Resposta = RespostaDeFalha(Falha);
        break;
    }
    // A hang keeps only its own delay. Any other result, including the default one when nothing
    // fired, carries the summed latency.
    if (Resultado.Resposta.Acao != TAcao::Travar)
        Resultado.Resposta.AtrasoMs += Atraso;
    return Resultado;
}

TResposta TEstadoSimulador::Atende(const TPedido& Pedido) {
    bool MetodoErrado = false;
    const auto Rota = EncontraRota(Pedido.Metodo, Pedido.Alvo, MetodoErrado);
    std::lock_guard L(FMutex);
    // Unrouted requests are logged with no endpoint and counted nowhere: 405 when the path exists
    // under another method, 404 otherwise.
    if (!Rota) {
        auto R = MetodoErrado ? RespostaJson(405, Erro("METODO_NO_PERMITIDO"))
                              : RespostaJson(404, Erro("RECURSO_NO_ENCONTRADO"));
        Registra(Pedido, "", "", R);
        return R;
    }
    const std::string& Endpoint = Rota->Rota->Endpoint;
    auto& Contagem = FContagens[Endpoint];
    // Recebidas rises before authentication. Each later branch raises exactly one other counter,
    // so per endpoint Recebidas equals NaoAutorizadas + Falhas + Aceitas + Duplicadas +
    // Rejeitadas.
    ++Contagem.Recebidas;

    std::string Usuario;
    if (!Autenticado(Pedido.Autorizacao, Usuario)) {
        ++Contagem.NaoAutorizadas;
        auto R = RespostaJson(401, Erro("NO_AUTORIZADO"));
        R.Cabecalhos.emplace_back("WWW-Authenticate", "Basic realm=\"Quorvanta\"");
        Registra(Pedido, Endpoint, "", R);
        return R;
    }

    auto Falha = AplicaFalhas(Endpoint, Pedido.Alvo);
    if (Falha.Aplicada) {
        ++Contagem.Falhas;
        Registra(Pedido, Endpoint, Usuario, Falha.Resposta);
        return Falha.Resposta;
    }

    TResposta R = Processa(*Rota, Pedido, Usuario);
    R.AtrasoMs = Falha.Resposta.AtrasoMs;
    // Any status other than 200 and 409 counts as rejected, so 400, 404 and 415 answers all land
    // there.
    if (R.Status == 200)
        ++Contagem.Aceitas;
    else if (R.Status == 409)
        ++Contagem.Duplicadas;
    else
        ++Contagem.Rejeitadas;
    Registra(Pedido, Endpoint, Usuario, R);
    return R;
}

TResposta TEstadoSimulador::Processa(const TRotaEncontrada& Rota, const TPedido& Pedido,
                                     const std::string& Usuario) {
    const std::string& Endpoint = Rota.Rota->Endpoint;
    if (Endpoint == "promociones")
        return ProcessaPromocoes(Rota);
    if (Endpoint == "promocionesXTicket")
        return ProcessaPromocoesXTicket(Rota);
    return ProcessaDocumento(Rota, Pedido, Usuario);
}

// Checks run in order: media type (415), JSON object (400), per-endpoint field rules (400 naming
// the field), then the duplicate key (409). Only a body that passes all of them is stored and
// answered 200.
TResposta TEstadoSimulador::ProcessaDocumento(const TRotaEncontrada& Rota, const TPedido& Pedido,
                                              const std::string& Usuario) {
    const std::string& Endpoint = Rota.Rota->Endpoint;
    if (MediaType(Pedido.TipoConteudo) != "application/json")
        return RespostaJson(415, Erro("TIPO_CONTENIDO_NO_SOPORTADO"));
    json Corpo = json::parse(Pedido.Corpo, nullptr, false);
    if (Corpo.is_discarded() || !Corpo.is_object())
        return RespostaJson(400, Erro("JSON_INVALIDO"));
    // A refused body is neither kept nor takes its key: the corrected one comes next.
    if (const auto Erro = ValidaDocumento(Endpoint, Corpo))
        return RespostaJson(400, ErroCampo(Erro->Codigo, Erro->Campo));

    const auto& Chave = CamposChave(Endpoint);
    // Endpoints with no key fields never answer 409, and every valid body sent to them is stored.
    if (!Chave.empty()) {
        // Company, store and till come from the address, the rest from the body.
        json Partes = json::array({Endpoint, Rota.Segmentos.at("idEmpresa"),
                                   Rota.Segmentos.at("idLocal"), Rota.Segmentos.at("idCaja")});
        for (const auto& Campo : Chave)
            Partes.push_back(Corpo[Campo]);
        // The key is the dumped text of the array. A repeat with equal endpoint, company, store,
        // till and key fields is refused; a change in any one of them, such as another till, is
        // accepted. Keys persist until Reinicia.
        if (!FChaves.insert(Partes.dump()).second)
            return RespostaJson(409, Erro(CodigoDuplicado(Endpoint)));
    }

    FDocumentos[Endpoint].push_back(
        {Endpoint, Pedido.Metodo, Pedido.Alvo, Usuario, Rota.Segmentos, std::move(Corpo)});
    return RespostaJson(200, json{{"mensaje", "OK"}}.dump());
}

// The estado query value must be exactly aceptada or rechazada. The fixture is looked up under
// minoId/idLocal/estado, e.g. 7/3/aceptada, and a missing entry answers 200 with an empty results
// list rather than 404.
TResposta TEstadoSimulador::ProcessaPromocoes(const TRotaEncontrada& Rota) const {
    const auto Estado = Rota.Consulta.find("estado");
    if (Estado == Rota.Consulta.end() ||
        (Estado->second != "aceptada" && Estado->second != "rechazada"))
        return RespostaJson(400, Erro("ESTADO_INVALIDO"));
    const std::string Chave =
        Rota.Segmentos.at("minoId") + "/" + Rota.Segmentos.at("idLocal") + "/" + Estado->second;
    const auto& Lista = FPromocoes.value("promociones", json::object());
    const auto It = Lista.find(Chave);
    if (It == Lista.end())
        return RespostaJson(200, json{{"results", json::array()}}.dump());
    return RespostaJson(200, It->dump());
}

// An explicit promocionesXTicket entry for store/promotion is returned as stored. Failing that,
// the promotion is searched by id in both state lists of the store, and only when neither list
// holds it is the answer 404.
TResposta TEstadoSimulador::ProcessaPromocoesXTicket(const TRotaEncontrada& Rota) const {
    const std::string Loja = Rota.Segmentos.at("minoId") + "/" + Rota.Segmentos.at("idLocal");
    const std::string& IdPromo = Rota.Segmentos.at("idPromo");
    const auto& Limites = FPromocoes.value("promocionesXTicket", json::object());
    const auto It = Limites.find(Loja + "/" + IdPromo);
    if (It != Limites.end())
        return RespostaJson(200, It->dump());
    // A promotion listed for the store without a limit of its own applies once per ticket.
    for (const char* Estado : {"/aceptada", "/rechazada"}) {
        const auto& Lista = FPromocoes.value("promociones", json::object());
        const auto Resposta = Lista.find(Loja + Estado);
        if (Resposta == Lista.end())
            continue;
        for (const auto& Promocao : (*Resposta)["results"])
            if (Promocao.contains("id") && TextoId(Promocao["id"]) == IdPromo)
                return RespostaJson(200, json{{"limitePromocionesPorTicket", 1}}.dump());
    }
    return RespostaJson(404, Erro("PROMOCION_NO_ENCONTRADA"));
}

// Derrubar answers are logged with status 0 rather than the 200 set in them. Once the log holds
// more than MaxRequisicoes entries, the oldest is dropped.
void TEstadoSimulador::Registra(const TPedido& Pedido, const std::string& Endpoint,
                                const std::string& Usuario, const TResposta& Resposta) {
    FRequisicoes.push_back({Pedido.Metodo, Pedido.Alvo, Endpoint, Usuario, Pedido.TipoConteudo,
                            Pedido.Corpo, Resposta.Acao == TAcao::Derrubar ? 0 : Resposta.Status});
    if (FRequisicoes.size() > MaxRequisicoes)
        FRequisicoes.pop_front();
}

// Validation runs before the lock and may throw std::invalid_argument; in that case the previous
// fixture stays.
void TEstadoSimulador::DefinePromocoes(const json& Fixture) {
    ValidaFixture(Fixture);
    std::lock_guard L(FMutex);
    FPromocoes = Fixture;
}

json TEstadoSimulador::Promocoes() const {
    std::lock_guard L(FMutex);
    return FPromocoes;
}

// The endpoint is checked against the route table unless it is the "*" wildcard. Faults are
// appended, so AplicaFalhas tries older ones first.
void TEstadoSimulador::AdicionaFalha(const std::string& Endpoint, const TFalha& Falha) {
    if (Endpoint != "*" && !EndpointExiste(Endpoint))
        throw std::invalid_argument("endpoint desconhecido: " + Endpoint);
    std::lock_guard L(FMutex);
    FFalhas.emplace_back(Endpoint, Falha);
}

void TEstadoSimulador::LimpaFalhas() {
    std::lock_guard L(FMutex);
    FFalhas.clear();
}

std::vector<std::pair<std::string, TFalha>> TEstadoSimulador::Falhas() const {
    std::lock_guard L(FMutex);
    return FFalhas;
}

TContagem TEstadoSimulador::Contagem(const std::string& Endpoint) const {
    std::lock_guard L(FMutex);
    const auto It = FContagens.find(Endpoint);
    return It == FContagens.end() ? TContagem{} : It->second;
}

// Lists every known endpoint, with zero counts for those never hit, so the admin answer carries
// one key per route name.
std::map<std::string, TContagem> TEstadoSimulador::Contagens() const {
    std::lock_guard L(FMutex);
    std::map<std::string, TContagem> Todas;
    for (const auto& Nome : NomesEndpoints()) {
        const auto It = FContagens.find(Nome);
        Todas[Nome] = It == FContagens.end() ? TContagem{} : It->second;
    }
    return Todas;
}

std::vector<TDocumento> TEstadoSimulador::Documentos(const std::string& Endpoint) const {
    std::lock_guard L(FMutex);
    const auto It = FDocumentos.find(Endpoint);
    return It == FDocumentos.end() ? std::vector<TDocumento>{} : It->second;
}

std::vector<TRequisicao> TEstadoSimulador::Requisicoes() const {
    std::lock_guard L(FMutex);
    return {FRequisicoes.begin(), FRequisicoes.end()};
}

// Users and the promotions fixture are kept, while faults, counts, stored documents, duplicate
// keys and the request log are emptied. A document refused as a duplicate before this call is
// accepted again afterwards.
void TEstadoSimulador::Reinicia() {
    std::lock_guard L(FMutex);
    FFalhas.clear();
    FContagens.clear();
    FDocumentos.clear();
    FChaves.clear();
    FRequisicoes.clear();
}
