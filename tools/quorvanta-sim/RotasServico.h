#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The service's resources as the simulator knows them: one route per endpoint,
// matched segment by segment on the raw (still percent-encoded) path so that an
// encoded "/" inside a value cannot shift the segments.
struct TRota {
    std::string Endpoint;            // "articulos", "movimientos", ...
    std::string Metodo;              // "GET", "POST", "PUT"
    std::vector<std::string> Padrao; // segments; "{nome}" captures one
};

struct TRotaEncontrada {
    const TRota* Rota = nullptr;
    std::map<std::string, std::string> Segmentos; // decoded values
    std::map<std::string, std::string> Consulta;  // decoded query members
};

enum class TTipoCampo { Texto, Numero, Inteiro, Booleano, Lista };

// A member of a body or of an object inside it, with its JSON type. An optional member
// may be absent, but when present it must have the type.
struct TCampo {
    std::string Nome;
    TTipoCampo Tipo;
    bool Opcional = false;
};

const std::vector<TRota>& Rotas();
// Endpoint names in table order.
std::vector<std::string> NomesEndpoints();
bool EndpointExiste(const std::string& Endpoint);

// Route of a method and raw target ("/pmkt-rest-api/...?estado=aceptada"). When the
// path is known but not for this method, MetodoErrado is set and nothing is found.
std::optional<TRotaEncontrada> EncontraRota(const std::string& Metodo, const std::string& Alvo,
                                            bool& MetodoErrado);

// Top-level members every body of an endpoint carries; the objects inside the sales
// documents are checked by ValidaDocumento (ValidacaoDocumentos.h).
const std::vector<TCampo>& CamposObrigatorios(const std::string& Endpoint);

// Members of the body that, with the route's segments, identify a document the
// service keeps only once; empty for endpoints that accept repeats.
const std::vector<std::string>& CamposChave(const std::string& Endpoint);
// "appErrorCode" of a repeated document of the endpoint.
std::string CodigoDuplicado(const std::string& Endpoint);

std::string DecodificaPercentual(const std::string& Texto);
