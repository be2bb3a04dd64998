/*
 * Converts faults between their enum, their names, a JSON object and the colon-separated
 * command-line form. Each parser starts from a default TFalha, overwrites only what the input
 * gives, then runs the same range check, so JSON and text faults obey the same limits.
 */
#include "FalhaSimulador.h"

#include <array>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

// One table serves both directions of the name lookup. A type added to the enum needs a row here,
// or it prints as "?" and cannot be parsed.
const std::array<std::pair<TTipoFalha, const char*>, 8> Nomes = {{
    {TTipoFalha::Erro500, "erro500"},
    {TTipoFalha::Status201, "status201"},
    {TTipoFalha::Latencia, "latencia"},
    {TTipoFalha::Travamento, "travamento"},
    {TTipoFalha::Queda, "queda"},
    {TTipoFalha::NaoJson, "naoJson"},
    {TTipoFalha::Resposta, "resposta"},
    {TTipoFalha::CorpoGrande, "corpoGrande"},
}};

// Only ranges are checked: Quantidade takes any value, and so does Status for every type except
// "resposta".
void Valida(const TFalha& Falha) {
    if (Falha.Taxa < 0.0 || Falha.Taxa > 1.0)
        throw std::invalid_argument("taxa fora do intervalo de 0 a 1");
    if (Falha.AtrasoMs < 0)
        throw std::invalid_argument("atrasoMs negativo");
    if (Falha.Tamanho < 0)
        throw std::invalid_argument("tamanho negativo");
    if (Falha.Tipo == TTipoFalha::Resposta && (Falha.Status < 100 || Falha.Status > 599))
        throw std::invalid_argument("a falha resposta precisa de um status entre 100 e 599");
}

} // namespace

std::string NomeTipoFalha(TTipoFalha Tipo) {
    for (const auto& [T, Nome] : Nomes)
        if (T == Tipo)
            return Nome;
    return "?";
}

// The match is exact and case-sensitive, so "Erro500" raises.
TTipoFalha TipoFalhaDeNome(const std::string& Nome) {
    for (const auto& [T, N] : Nomes)
        if (Nome == N)
            return T;
    throw std::invalid_argument("tipo de falha desconhecido: " + Nome);
}

TFalha FalhaDeJson(const nlohmann::json& Json) {
    if (!Json.is_object() || !Json.contains("tipo") || !Json["tipo"].is_string())
        throw std::invalid_argument("falha sem \"tipo\"");
    TFalha Falha;
    try {
        Falha.Tipo = TipoFalhaDeNome(Json["tipo"].get<std::string>());
        // value() keeps the default when the member is absent and throws a type_error when it has
        // another type, as with "taxa":"1". The catch turns that into std::invalid_argument.
        Falha.Quantidade = Json.value("quantidade", -1);
        Falha.Taxa = Json.value("taxa", 1.0);
        Falha.AtrasoMs = Json.value("atrasoMs", 0);
        Falha.Status = Json.value("status", 0);
        Falha.TipoConteudo = Json.value("tipoConteudo", std::string());
        Falha.Corpo = Json.value("corpo", std::string());
        Falha.Tamanho = Json.value("tamanho", std::int64_t{0});
        Falha.Trecho = Json.value("trecho", std::string());
    } catch (const nlohmann::json::exception& E) {
        throw std::invalid_argument(std::string("falha inválida: ") + E.what());
    }
    Valida(Falha);
    return Falha;
}

// Every member is written under the name FalhaDeJson reads, so for a listed type this object
// parses back into the same fault.
nlohmann::json FalhaParaJson(const TFalha& Falha) {
    return {{"tipo", NomeTipoFalha(Falha.Tipo)},
            {"quantidade", Falha.Quantidade},
            {"taxa", Falha.Taxa},
            {"atrasoMs", Falha.AtrasoMs},
            {"status", Falha.Status},
            {"tipoConteudo", Falha.TipoConteudo},
            {"corpo", Falha.Corpo},
            {"tamanho", Falha.Tamanho},
            {"trecho", Falha.Trecho}};
}

TFalha FalhaDeTexto(const std::string& Texto) {
    std::vector<std::string> Partes;
    std::stringstream Fluxo(Texto);
    // getline drops a trailing empty piece, so "erro500:" gives one part and the defaults. An
    // empty text gives no parts and raises.
    for (std::string Parte; std::getline(Fluxo, Parte, ':');)
        Partes.push_back(Parte);
    if (Partes.empty() || Partes.size() > 4)
        throw std::invalid_argument("falha inválida: " + Texto);
    TFalha Falha;
    Falha.Tipo = TipoFalhaDeNome(Partes[0]);
    try {
        if (Partes.size() > 1)
            Falha.Quantidade = std::stoi(Partes[1]);
        if (Partes.size() > 2)
            Falha.Taxa = std::stod(Partes[2]);
        if (Partes.size() > 3)
            Falha.AtrasoMs = std::stoi(Partes[3]);
    } catch (const std::logic_error&) {
        throw std::invalid_argument("falha inválida: " + Texto);
    }
    Valida(Falha);
    return Falha;
}
