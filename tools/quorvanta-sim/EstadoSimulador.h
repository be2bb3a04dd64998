#pragma once

#include "FalhaSimulador.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One request as the simulator sees it, independent of the HTTP library.
struct TPedido {
    std::string Metodo;
    std::string Alvo; // raw target: path and query, still percent-encoded
    std::string TipoConteudo;
    std::string Autorizacao; // Authorization header
    std::string Corpo;
};

enum class TAcao {
    Responder,
    Travar,   // hold the request for AtrasoMs (or until the simulator stops), then answer
    Derrubar, // send the head of the answer, then close the connection
    Jorrar    // send a body of Tamanho bytes in chunks, without Content-Length
};

struct TResposta {
    int Status = 200;
    std::string TipoConteudo = "application/json";
    std::string Corpo;
    TAcao Acao = TAcao::Responder;
    int AtrasoMs = 0;         // delay before answering (latency faults)
    std::int64_t Tamanho = 0; // body size of Jorrar
    std::vector<std::pair<std::string, std::string>> Cabecalhos;
};

struct TContagem {
    std::int64_t Recebidas = 0;
    std::int64_t Aceitas = 0;        // answered 200
    std::int64_t Duplicadas = 0;     // 409 for a document already held
    std::int64_t Rejeitadas = 0;     // 400/404/415 for a bad request
    std::int64_t NaoAutorizadas = 0; // 401
    std::int64_t Falhas = 0;         // hit by an injected fault (latency excluded)
};

// A document the service accepted and keeps.
struct TDocumento {
    std::string Endpoint;
    std::string Metodo;
    std::string Alvo;
    std::string Usuario;
    std::map<std::string, std::string> Segmentos;
    nlohmann::json Corpo;
};

// Every request received, whatever its fate, newest last.
struct TRequisicao {
    std::string Metodo;
    std::string Alvo;
    std::string Endpoint; // empty for an unknown resource
    std::string Usuario;
    std::string TipoConteudo;
    std::string Corpo;
    int Status = 0; // 0: connection dropped
};

// The service's state and rules: users, accepted documents, promotions, faults and
// counts. Thread-safe; the HTTP side only converts requests and answers.
class TEstadoSimulador {
public:
    static constexpr std::size_t MaxRequisicoes = 100000;
    static constexpr int TravamentoPadraoMs = 600000;
    static constexpr std::int64_t CorpoGrandePadrao = 300LL * 1024 * 1024;

    explicit TEstadoSimulador(std::uint32_t Semente = std::random_device{}());

    // Without users no credentials are checked.
    void DefineUsuario(const std::string& Usuario, const std::string& Senha);

    TResposta Atende(const TPedido& Pedido);

    // Promotions fixture:
    //   {"promociones": {"<minoId>/<idLocal>/<estado>": {"results": [...]}, ...},
    //    "promocionesXTicket": {"<minoId>/<idLocal>/<idPromo>": {"limitePromocionesPorTicket": 2}}}
    // Raises std::invalid_argument when the fixture does not have this form.
    void DefinePromocoes(const nlohmann::json& Fixture);
    nlohmann::json Promocoes() const;

    // Endpoint is one of the service's endpoints or "*"; raises std::invalid_argument
    // otherwise. Faults of an endpoint are tried in the order they were added.
    void AdicionaFalha(const std::string& Endpoint, const TFalha& Falha);
    void LimpaFalhas();
    std::vector<std::pair<std::string, TFalha>> Falhas() const;

    TContagem Contagem(const std::string& Endpoint) const;
    std::map<std::string, TContagem> Contagens() const;
    std::vector<TDocumento> Documentos(const std::string& Endpoint) const;
    std::vector<TRequisicao> Requisicoes() const;

    // Forgets documents, counts, requests and faults; users and promotions stay.
    void Reinicia();

private:
    struct TResultadoFalha {
        bool Aplicada = false;
        TResposta Resposta;
    };

    bool Autenticado(const std::string& Autorizacao, std::string& Usuario) const;
    TResultadoFalha AplicaFalhas(const std::string& Endpoint, const std::string& Endereco);
    TResposta Processa(const struct TRotaEncontrada& Rota, const TPedido& Pedido,
                       const std::string& Usuario);
    TResposta ProcessaDocumento(const TRotaEncontrada& Rota, const TPedido& Pedido,
                                const std::string& Usuario);
    TResposta ProcessaPromocoes(const TRotaEncontrada& Rota) const;
    TResposta ProcessaPromocoesXTicket(const TRotaEncontrada& Rota) const;
    void Registra(const TPedido& Pedido, const std::string& Endpoint, const std::string& Usuario,
                  const TResposta& Resposta);

    mutable std::mutex FMutex;
    std::mt19937 FAleatorio;
    std::map<std::string, std::string> FUsuarios;
    nlohmann::json FPromocoes = nlohmann::json::object();
    std::vector<std::pair<std::string, TFalha>> FFalhas;
    std::map<std::string, TContagem> FContagens;
    std::map<std::string, std::vector<TDocumento>> FDocumentos;
    std::set<std::string> FChaves;
    std::deque<TRequisicao> FRequisicoes;
};
