/*
 * Turns the simulator's state into the JSON answers of its administration routes. AtendeAdmin
 * matches a method and a path below /_admin/, reads or changes a TEstadoSimulador through its
 * locked accessors, and wraps the result in a TResposta with a status. Errors come back as an
 * object holding one "erro" message. The ...ParaJson helpers fix the field names that counts,
 * stored documents and logged requests take in those answers.
 */
#include "AdminSimulador.h"

#include "RotasServico.h"

#include <stdexcept>

using nlohmann::json;

namespace {

TResposta Json(int Status, const json& Corpo) {
    TResposta R;
    R.Status = Status;
    R.Corpo = Corpo.dump();
    return R;
}

TResposta Erro(int Status, const std::string& Mensagem) {
    return Json(Status, json{{"erro", Mensagem}});
}

// The body may be one fault object or an array of them. A single object is wrapped so both forms
// take the same loop. The reply counts the items, e.g. 3 for a three-item array.
TResposta AdicionaFalhas(TEstadoSimulador& Estado, const std::string& Corpo) {
    const json Pedido = json::parse(Corpo, nullptr, false);
    if (Pedido.is_discarded())
        return Erro(400, "corpo não é JSON");
    const json Lista = Pedido.is_array() ? Pedido : json::array({Pedido});
    try {
        // Items are added one by one, so when a later item is refused with 400 the earlier ones
        // stay registered.
        for (const auto& Item : Lista) {
            if (!Item.is_object() || !Item.contains("endpoint") || !Item["endpoint"].is_string())
                throw std::invalid_argument("falha sem \"endpoint\"");
            Estado.AdicionaFalha(Item["endpoint"].get<std::string>(), FalhaDeJson(Item));
        }
    } catch (const std::invalid_argument& E) {
        // Any std::invalid_argument thrown while reading or adding an item becomes a 400 with its
        // message. This includes the unknown-endpoint error from AdicionaFalha.
        return Erro(400, E.what());
    }
    return Json(200, json{{"falhas", Lista.size()}});
}

} // namespace

json ContagemParaJson(const TContagem& C) {
    return {{"recebidas", C.Recebidas},           {"aceitas", C.Aceitas},
            {"duplicadas", C.Duplicadas},         {"rejeitadas", C.Rejeitadas},
            {"naoAutorizadas", C.NaoAutorizadas}, {"falhas", C.Falhas}};
}

json DocumentoParaJson(const TDocumento& D) {
    return {{"endpoint", D.Endpoint}, {"metodo", D.Metodo},       {"alvo", D.Alvo},
            {"usuario", D.Usuario},   {"segmentos", D.Segmentos}, {"corpo", D.Corpo}};
}

json RequisicaoParaJson(const TRequisicao& R) {
    return {{"metodo", R.Metodo},
            {"alvo", R.Alvo},
            {"endpoint", R.Endpoint},
            {"usuario", R.Usuario},
            {"tipoConteudo", R.TipoConteudo},
            {"corpo", R.Corpo},
            {"status", R.Status}};
}

TResposta AtendeAdmin(TEstadoSimulador& Estado, const std::string& Metodo,
                      const std::string& Caminho, const std::string& Corpo) {
    if (Caminho == "contagens" && Metodo == "GET") {
        json Todas = json::object();
        for (const auto& [Endpoint, Contagem] : Estado.Contagens())
            Todas[Endpoint] = ContagemParaJson(Contagem);
        return Json(200, Todas);
    }
    const std::string PrefixoDocumentos = "documentos/";
    // This is a starts-with test, since rfind from position 0 can only match there: documentos/X
    // gives endpoint X. Names missing from the route table get 404 rather than an empty list.
    if (Caminho.rfind(PrefixoDocumentos, 0) == 0 && Metodo == "GET") {
        const std::string Endpoint = Caminho.substr(PrefixoDocumentos.size());
        if (!EndpointExiste(Endpoint))
            return Erro(404, "endpoint desconhecido: " + Endpoint);
        json Lista = json::array();
        for (const auto& D : Estado.Documentos(Endpoint))
            Lista.push_back(DocumentoParaJson(D));
        return Json(200, Lista);
    }
    if (Caminho == "requisicoes" && Metodo == "GET") {
        json Lista = json::array();
        for (const auto& R : Estado.Requisicoes())
            Lista.push_back(RequisicaoParaJson(R));
        return Json(200, Lista);
    }
    if (Caminho == "falhas") {
        if (Metodo == "GET") {
            json Lista = json::array();
            // Each stored fault is listed with its target endpoint added. That target is "*" for a
            // fault aimed at every endpoint.
            for (const auto& [Endpoint, Falha] : Estado.Falhas()) {
                json Item = FalhaParaJson(Falha);
                Item["endpoint"] = Endpoint;
                Lista.push_back(Item);
            }
            return Json(200, Lista);
        }
        if (Metodo == "POST")
            return AdicionaFalhas(Estado, Corpo);
        if (Metodo == "DELETE") {
            Estado.LimpaFalhas();
            return Json(200, json::object());
        }
    }
    if (Caminho == "promocoes") {
        if (Metodo == "GET")
            return Json(200, Estado.Promocoes());
        // The fixture is parsed here and shape-checked by DefinePromocoes. A refused fixture
        // leaves the previous one in place.
        if (Metodo == "PUT") {
            const json Fixture = json::parse(Corpo, nullptr, false);
            if (Fixture.is_discarded())
                return Erro(400, "corpo não é JSON");
            try {
                Estado.DefinePromocoes(Fixture);
            } catch (const std::invalid_argument& E) {
                return Erro(400, E.what());
            }
            return Json(200, json::object());
        }
    }
    if (Caminho == "reset" && Metodo == "POST") {
        Estado.Reinicia();
        return Json(200, json::object());
    }
    // Reached by any unknown path, and by a known path with a method it does not serve, e.g.
    // DELETE /_admin/contagens.
    return Erro(404, "operação de administração desconhecida: " + Metodo + " /_admin/" + Caminho);
}
