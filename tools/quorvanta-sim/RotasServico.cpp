/*
 * Holds the service's routes and body rules as static tables and matches a method and raw target
 * against them. EncontraRota strips the query and splits the still-encoded path on '/'. Casa then
 * compares it with each pattern, decoding only the captured values, and the query is parsed only
 * once a route has matched. The field tables give, per endpoint, the top-level members a body must
 * carry and the members that make a document unique; CodigoDuplicado names the error code of a
 * repeat.
 */
#include "RotasServico.h"

#include <algorithm>

namespace {

const std::string Produtos = "products.apibackend.rest.server";
const std::string Promocoes = "pmkt-rest-api";

// Keeps empty pieces and returns at least one: "a//b" gives {"a","","b"}, "" gives {""}, and a
// trailing separator adds a final "". When find gives npos, Fim - Inicio wraps to a huge count and
// substr takes the rest.
std::vector<std::string> Divide(const std::string& Texto, char Separador) {
    std::vector<std::string> Partes;
    std::string::size_type Inicio = 0;
    for (;;) {
        const auto Fim = Texto.find(Separador, Inicio);
        Partes.push_back(Texto.substr(Inicio, Fim - Inicio));
        if (Fim == std::string::npos)
            return Partes;
        Inicio = Fim + 1;
    }
}

bool Casa(const TRota& Rota, const std::vector<std::string>& Segmentos,
          std::map<std::string, std::string>& Valores) {
    // Lengths must be equal, so an extra or trailing empty segment never matches. Valores is
    // cleared only after this check, so its contents count only on a true result.
    if (Rota.Padrao.size() != Segmentos.size())
        return false;
    Valores.clear();
    for (std::size_t I = 0; I < Segmentos.size(); ++I) {
        const auto& P = Rota.Padrao[I];
        // A pattern such as "{idLocal}" captures a value. "{}" has size 2 and is compared
        // literally. Literal segments are compared while still encoded.
        if (P.size() > 2 && P.front() == '{' && P.back() == '}') {
            // An empty value, as in "/minoristas//articulos", never fills a capture.
            if (Segmentos[I].empty())
                return false;
            Valores[P.substr(1, P.size() - 2)] = DecodificaPercentual(Segmentos[I]);
        } else if (P != Segmentos[I]) {
            return false;
        }
    }
    return true;
}

// -1 marks a character that is not a hex digit, so DecodificaPercentual leaves that escape as
// written.
int ValorHex(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

} // namespace

const std::vector<TRota>& Rotas() {
    // Built once, on the first call. TRotaEncontrada::Rota points into this table. No two patterns
    // here match the same path, because they differ in length, first segment or last literal.
    static const std::vector<TRota> Tabela = {
        {"articulos", "POST", {Produtos, "api", "minoristas", "{idEmpresa}", "articulos"}},
        {"precios",
         "PUT",
         {Produtos, "api", "minoristas", "{idEmpresa}", "articulos", "{codigoArticulo}",
          "precios"}},
        {"barras",
         "POST",
         {Produtos, "api", "minoristas", "{idEmpresa}", "articulos", "{codigoArticulo}", "barras"}},
        {"promociones",
         "GET",
         {Promocoes, "minoristas", "{minoId}", "locales", "{idLocal}", "promociones"}},
        {"promocionesXTicket",
         "GET",
         {Promocoes, "minoristas", "{minoId}", "locales", "{idLocal}", "promociones", "{idPromo}",
          "promocionesXTicket"}},
        {"movimientos",
         "POST",
         {Produtos, "api", "minoristas", "{idEmpresa}", "locales", "{idLocal}", "cajas", "{idCaja}",
          "movimientos"}},
        {"cierresDiarios",
         "POST",
         {Produtos, "api", "minoristas", "{idEmpresa}", "locales", "{idLocal}", "cajas", "{idCaja}",
          "cierresDiarios"}},
        {"cierresPromociones",
         "POST",
         {Produtos, "api", "minoristas", "{idEmpresa}", "locales", "{idLocal}", "cajas", "{idCaja}",
          "cierresPromociones"}},
    };
    return Tabela;
}

std::vector<std::string> NomesEndpoints() {
    std::vector<std::string> Nomes;
    for (const auto& R : Rotas())
        Nomes.push_back(R.Endpoint);
    return Nomes;
}

bool EndpointExiste(const std::string& Endpoint) {
    const auto& T = Rotas();
    return std::any_of(T.begin(), T.end(), [&](const TRota& R) { return R.Endpoint == Endpoint; });
}

std::optional<TRotaEncontrada> EncontraRota(const std::string& Metodo, const std::string& Alvo,
                                            bool& MetodoErrado) {
    // Reset on entry, so a value passed in by the caller never survives a miss on an unknown path.
    MetodoErrado = false;
    const auto Interrogacao = Alvo.find('?');
    const std::string Caminho = Alvo.substr(0, Interrogacao);
    // A target that is empty or has no leading '/' matches nothing; "?x", for example, leaves an
    // empty path. "/" splits into one empty segment, which matches nothing either.
    if (Caminho.empty() || Caminho.front() != '/')
        return std::nullopt;
    const auto Segmentos = Divide(Caminho.substr(1), '/');

    TRotaEncontrada Encontrada;
    for (const auto& R : Rotas()) {
        if (!Casa(R, Segmentos, Encontrada.Segmentos))
            continue;
        // A path known only for another method sets MetodoErrado and the search goes on. A later
        // route with the right method clears the flag and wins.
        if (R.Metodo != Metodo) {
            MetodoErrado = true;
            continue;
        }
        Encontrada.Rota = &R;
        MetodoErrado = false;
        if (Interrogacao != std::string::npos) {
            // Empty pairs, as in "a=1&&b=2", are skipped. A key without '=' maps to "", and a
            // repeated key keeps its last value. Key and value are decoded separately, so
            // "x%3D1=2" gives key "x=1".
            for (const auto& Par : Divide(Alvo.substr(Interrogacao + 1), '&')) {
                const auto Igual = Par.find('=');
                if (!Par.empty())
                    Encontrada.Consulta[DecodificaPercentual(Par.substr(0, Igual))] =
                        Igual == std::string::npos ? ""
                                                   : DecodificaPercentual(Par.substr(Igual + 1));
            }
        }
        return Encontrada;
    }
    return std::nullopt;
}

// Unknown endpoints, including the two GET ones, get a shared empty list, so a caller can iterate
// over the result without checking.
const std::vector<TCampo>& CamposObrigatorios(const std::string& Endpoint) {
    using T = TTipoCampo;
    static const std::map<std::string, std::vector<TCampo>> Tabela = {
        {"articulos",
         {{"codigoArticulo", T::Texto},
          {"descipcion", T::Texto},
          {"tipoPeso", T::Texto},
          {"codigoGTIN", T::Texto},
          {"precioVenta", T::Numero},
          {"locales", T::Lista}}},
        {"precios",
         {{"descuento", T::Booleano},
          {"precioVenta", T::Numero},
          {"truncamiento", T::Booleano},
          {"locales", T::Lista}}},
        {"barras", {{"codigoGtin", T::Texto}, {"codigoArticulo", T::Texto}}},
        {"movimientos",
         {{"cnpjLocal", T::Texto},
          {"fechaOperacion", T::Texto},
          {"cantidadItems", T::Inteiro},
          {"numeroSerieEcf", T::Texto},
          {"total", T::Numero},
          {"descuentoTotal", T::Numero},
          {"numeroCuponFiscal", T::Texto},
          {"numeroOperacionFiscal", T::Inteiro},
          {"detalles", T::Lista},
          {"pagos", T::Lista}}},
        {"cierresDiarios",
         {{"gtFinal", T::Inteiro},
          {"recargos", T::Inteiro},
          {"serieECF", T::Texto},
          {"cnpjLocal", T::Texto},
          {"codigoCaja", T::Inteiro},
          {"descuentos", T::Numero},
          {"codigoLocal", T::Inteiro},
          {"fechaVentas", T::Texto},
          {"totalExento", T::Inteiro},
          {"cancelaciones", T::Inteiro},
          {"codigoEmpresa", T::Inteiro},
          {"totalNoTributado", T::Inteiro},
          {"totalSustitucion", T::Inteiro},
          {"ventaBrutaDiaria", T::Numero},
          {"contadorReducciones", T::Inteiro},
          {"numeroCuponFiscalFinal", T::Inteiro},
          {"registrosAliquotaVenta", T::Lista},
          {"numeroCuponFiscalInicial", T::Inteiro},
          {"contadorReinicioOperaciones", T::Inteiro}}},
        {"cierresPromociones",
         {{"importe", T::Numero},
          {"cantidad", T::Numero},
          {"cnpjLocal", T::Texto},
          {"descuento", T::Numero},
          {"codigoGTIN", T::Texto},
          {"codigoLinea", T::Inteiro},
          {"fechaVentas", T::Texto},
          {"codigoArticulo", T::Texto},
          {"codigoPromocion", T::Inteiro}}},
    };
    static const std::vector<TCampo> Nenhum;
    const auto It = Tabela.find(Endpoint);
    return It == Tabela.end() ? Nenhum : It->second;
}

// Only the three sales endpoints have keys; every other endpoint gets the empty list and accepts
// repeats.
const std::vector<std::string>& CamposChave(const std::string& Endpoint) {
    static const std::map<std::string, std::vector<std::string>> Tabela = {
        {"movimientos", {"numeroCuponFiscal"}},
        {"cierresDiarios", {"fechaVentas"}},
        {"cierresPromociones", {"fechaVentas", "codigoArticulo", "codigoGTIN", "codigoPromocion"}},
    };
    static const std::vector<std::string> Nenhum;
    const auto It = Tabela.find(Endpoint);
    return It == Tabela.end() ? Nenhum : It->second;
}

// Returns the empty string for any endpoint other than the three with keys in CamposChave.
std::string CodigoDuplicado(const std::string& Endpoint) {
    if (Endpoint == "movimientos")
        return "MOVIMIENTO_YA_EXISTE";
    if (Endpoint == "cierresDiarios")
        return "CIERRE_DIARIO_YA_EXISTE";
    if (Endpoint == "cierresPromociones")
        return "CIERRE_PROMOCION_YA_EXISTE";
    return {};
}

std::string DecodificaPercentual(const std::string& Texto) {
    std::string Resultado;
    Resultado.reserve(Texto.size());
    for (std::size_t I = 0; I < Texto.size(); ++I) {
        // An escape needs two characters after '%'. "%41" becomes "A", while "%4", "%zz" and a
        // trailing "%" are copied as they are. '+' stays '+'.
        if (Texto[I] == '%' && I + 2 < Texto.size()) {
            const int A = ValorHex(Texto[I + 1]);
            const int B = ValorHex(Texto[I + 2]);
            if (A >= 0 && B >= 0) {
                Resultado += static_cast<char>(A * 16 + B);
                I += 2;
                continue;
            }
        }
        Resultado += Texto[I];
    }
    return Resultado;
}
