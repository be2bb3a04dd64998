/*
 * Builds the fixed JSON request bodies that the engine and REST tests send, one builder for each
 * kind of document. Each function returns a new nlohmann::json, so a test can change its copy
 * without affecting the next call. The parameters vary only the fields that identify a document,
 * such as the coupon number, the sales day or the promotion code. Texto turns any of these bodies
 * into the QString that a request carries, as PedidoBarras does.
 */
#pragma once

// Smallest bodies the service accepts, one per endpoint, as the agent writes them.
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace DocumentosTeste {

// The "locales" value, with its triple braces, becomes an array holding one object whose store
// code is 3, not a bare object.
inline nlohmann::json Produto() {
    return {{"codigoArticulo", "123"}, {"descipcion", "PAO DE ACUCAR 500G"},
            {"tipoPeso", "U"},         {"codigoGTIN", "7891234567895"},
            {"precioVenta", 12.35},    {"locales", {{{"codigoLocal", 3}}}}};
}

inline nlohmann::json Preco() {
    return {{"descuento", false},
            {"precioVenta", 2.5},
            {"truncamiento", false},
            {"locales", {{{"codigoLocal", 7}}}}};
}

inline nlohmann::json CodigoBarras() {
    return {{"codigoGtin", "78912345"}, {"codigoArticulo", "123"}};
}

// The amounts agree with each other: 2 units at 35 give an importe of 70, which is also the coupon
// total and the single payment. Numero appears twice, as a string in numeroCuponFiscal and as an
// integer in numeroOperacionFiscal, so different numbers give distinct coupons.
inline nlohmann::json Cupom(int Numero) {
    return {{"cnpjLocal", "12345678000199"},
            {"fechaOperacion", "2024-05-22T14:03:09.000-0300"},
            {"cantidadItems", 1},
            {"numeroSerieEcf", "BE0123"},
            {"total", 70},
            {"descuentoTotal", 0},
            {"numeroCuponFiscal", std::to_string(Numero)},
            {"numeroOperacionFiscal", Numero},
            {"detalles",
             {{{"codigoTipoDetalle", 4},
               {"codigoArticulo", "123"},
               {"codigoBarras", "7891234567895"},
               {"descripcionArticulo", "PAO DE ACUCAR 500G"},
               {"cantidad", 2},
               {"importeUnitario", 35},
               {"importe", 70},
               {"descuento", 0}}}},
            {"pagos",
             {{{"importe", 70}, {"codigoTipoPago", 10}, {"descripcionFormaPago", "DINHEIRO"}}}}};
}

// Dia is copied into fechaVentas as given, and no format is checked. registrosAliquotaVenta is
// built with json::array() so that the body carries an empty list.
inline nlohmann::json FechamentoDiario(const std::string& Dia) {
    return {{"gtFinal", 0},
            {"recargos", 0},
            {"serieECF", "32"},
            {"cnpjLocal", "12345678000199"},
            {"codigoCaja", 2},
            {"descuentos", 10},
            {"codigoLocal", 3},
            {"fechaVentas", Dia},
            {"totalExento", 0},
            {"cancelaciones", 0},
            {"codigoEmpresa", 10},
            {"totalNoTributado", 0},
            {"totalSustitucion", 0},
            {"ventaBrutaDiaria", 1234.5},
            {"contadorReducciones", 20240522},
            {"numeroCuponFiscalFinal", 0},
            {"registrosAliquotaVenta", nlohmann::json::array()},
            {"numeroCuponFiscalInicial", 0},
            {"contadorReinicioOperaciones", 0}};
}

// Promocao only sets codigoPromocion. The sales day and the other fields stay fixed, so two calls
// with the same code give equal bodies.
inline nlohmann::json FechamentoPromocao(int Promocao) {
    return {{"importe", 9.2},
            {"cantidad", 2},
            {"cnpjLocal", "12345678000199"},
            {"descuento", 1},
            {"codigoGTIN", "78912345"},
            {"codigoLinea", 4},
            {"fechaVentas", "2024-05-22"},
            {"codigoArticulo", "123"},
            {"codigoPromocion", Promocao}};
}

// dump() with no indent writes one compact line. Because nlohmann::json keeps object keys in a
// sorted map, the keys come out alphabetically rather than in the order they are written above.
inline QString Texto(const nlohmann::json& Json) {
    return QString::fromStdString(Json.dump());
}

} // namespace DocumentosTeste
