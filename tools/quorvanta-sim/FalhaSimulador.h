#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

// A fault the simulator injects into the answers of one endpoint ("*" for all).
//
//   erro500      status 500 with a JSON body without "appErrorCode" (worth retrying)
//   status201    status 201, which the agent must not take for success
//   latencia     waits AtrasoMs, then answers normally (adds to any other fault)
//   travamento   holds the request for AtrasoMs (default 10 min), longer than any
//                client time-out, then answers 503; ends at once when the simulator stops
//   queda        sends the status line and headers, then closes the connection
//   naoJson      status Status (default 200) with an HTML body instead of JSON
//   resposta     status, content type and body exactly as given
//   corpoGrande  status 200 with a body of Tamanho bytes (default 300 MB) sent in
//                chunks, without Content-Length, and never held in memory whole
//
// Quantidade counts the requests still to be hit (-1: every one until cleared); Taxa
// is the chance that a request is hit, so Taxa 0.1 with Quantidade -1 fails about
// one request in ten. Trecho narrows a fault to the requests whose address holds it.
enum class TTipoFalha {
    Erro500,
    Status201,
    Latencia,
    Travamento,
    Queda,
    NaoJson,
    Resposta,
    CorpoGrande
};

struct TFalha {
    TTipoFalha Tipo = TTipoFalha::Erro500;
    int Quantidade = -1;
    double Taxa = 1.0;
    int AtrasoMs = 0;
    int Status = 0;
    std::string TipoConteudo{};
    std::string Corpo{};
    std::int64_t Tamanho = 0;
    // Only requests whose address contains this text are hit ("/cajas/3/"); empty: all.
    std::string Trecho{};
};

std::string NomeTipoFalha(TTipoFalha Tipo);
// Raises std::invalid_argument for an unknown name.
TTipoFalha TipoFalhaDeNome(const std::string& Nome);

// {"tipo":"erro500","quantidade":3,"taxa":1,"atrasoMs":0,"status":0,"tipoConteudo":"","corpo":"",
//  "tamanho":0,"trecho":""} with every member but "tipo" optional. Raises std::invalid_argument on
//  bad input.
TFalha FalhaDeJson(const nlohmann::json& Json);
nlohmann::json FalhaParaJson(const TFalha& Falha);

// Command-line form "tipo[:quantidade[:taxa[:atrasoMs]]]", e.g. "erro500:3",
// "travamento:-1:1:600000", "latencia:-1:1:50".
TFalha FalhaDeTexto(const std::string& Texto);
