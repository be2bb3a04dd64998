#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Why the service refuses a body: "appErrorCode" CAMPO_OBLIGATORIO for a missing member,
// CAMPO_INVALIDO for one of the wrong type or format, with the member's path
// ("fechaVentas", "detalles[2].cantidad", "detalles[0].descuentos[1].idPromocion";
// indexes from 0).
struct TErroCampo {
    std::string Codigo;
    std::string Campo;
};

// Checks a JSON object sent to an endpoint against the members the service expects:
// the top-level members of every endpoint and, in the sales documents, the detail,
// discount and payment objects, the item count and the date formats. Empty when the
// body is acceptable.
std::optional<TErroCampo> ValidaDocumento(const std::string& Endpoint, const nlohmann::json& Corpo);
