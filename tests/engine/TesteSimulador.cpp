// The simulator's own rules: promotions from a fixture, the administration
// interface, unknown resources and fault descriptions.
#include "AdminSimulador.h"
#include "DocumentosTeste.h"
#include "ServicoTeste.h"

#include <stdexcept>

using namespace DocumentosTeste;
using nlohmann::json;

namespace {

const std::string Fixture = KQ_SOURCE_DIR "/tools/quorvanta-sim/fixtures/promocoes-exemplo.json";

} // namespace

class SimuladorTeste : public ServicoTeste {
protected:
    // GET of a promotions resource on this test's client; status and parsed body.
    std::pair<int, json> Promocoes(const QString& Recurso) {
        TBaseServico::SetClientBasePromocoes(Endereco(), &Cliente);
        auto Req = NovaRequisicao(Recurso, TRestMetodo::rmGET);
        Req->Execute();
        return {Req->Resposta().StatusCode(),
                json::parse(Req->Resposta().Content().toStdString(), nullptr, false)};
    }

    // A call of the administration interface over HTTP.
    std::pair<int, json> Admin(TRestMetodo Metodo, const QString& Caminho,
                               const json& Corpo = nullptr) {
        TRestClient ClienteAdmin(&Autenticador);
        ClienteAdmin.SetBaseURL(Endereco() + "_admin");
        TRestRequest Req(&ClienteAdmin);
        Req.SetResource(Caminho);
        Req.SetMethod(Metodo);
        if (!Corpo.is_null())
            Req.AddBody(Texto(Corpo));
        Req.Execute();
        return {Req.Resposta().StatusCode(),
                json::parse(Req.Resposta().Content().toStdString(), nullptr, false)};
    }
};

TEST_F(SimuladorTeste, PromocoesDoArquivoTrazemOQueOAgenteLe) {
    Simulador.CarregaPromocoes(Fixture);
    const auto [Status, Lista] = Promocoes("minoristas/10/locales/3/promociones?estado=aceptada");
    ASSERT_EQ(Status, 200);
    ASSERT_TRUE(Lista["results"].is_array());
    int Suportadas = 0;
    for (const auto& P : Lista["results"]) {
        SCOPED_TRACE(P.dump());
        for (const char* Membro :
             {"id", "tipo", "titulo", "vigenciaDesde", "vigenciaHasta", "detalles"})
            EXPECT_TRUE(P.contains(Membro)) << Membro;
        const std::string Tipo = P["tipo"];
        const std::map<std::string, const char*> Regra = {
            {"LLEVA_PAGA", "paga"}, {"DESCUENTO_VARIABLE", "descuento"}, {"PRECIO_FIJO", "precio"}};
        if (!Regra.count(Tipo))
            continue;
        ++Suportadas;
        EXPECT_NO_THROW(std::stoi(P["id"].get<std::string>()));
        EXPECT_GE(P["vigenciaDesde"].get<std::string>().size(), 10u);
        const auto& Detalhes = P["detalles"];
        const auto& Item = Detalhes["condiciones"]["items"].at(0);
        EXPECT_TRUE(Item["cantidad"].is_number_integer());
        EXPECT_FALSE(Item["articulos"].empty());
        for (const auto& A : Item["articulos"])
            EXPECT_TRUE(A["codigoBarras"].is_string());
        ASSERT_TRUE(Detalhes.contains("beneficios"));
        if (!Detalhes["beneficios"].is_null()) {
            EXPECT_TRUE(Detalhes["beneficios"]["items"].at(0).is_object());
        }
        EXPECT_TRUE(Detalhes[Regra.at(Tipo)].is_number()) << Regra.at(Tipo);
    }
    EXPECT_EQ(Suportadas, 3);

    struct Caso {
        const char* Recurso;
        int Status;
        json Corpo;
    } Casos[] = {
        {"minoristas/10/locales/3/promociones/501/promocionesXTicket",
         200,
         {{"limitePromocionesPorTicket", 2}}},
        {"minoristas/10/locales/3/promociones/502/promocionesXTicket",
         200,
         {{"limitePromocionesPorTicket", 1}}},
        {"minoristas/10/locales/3/promociones/490/promocionesXTicket",
         200,
         {{"limitePromocionesPorTicket", 1}}},
        {"minoristas/10/locales/3/promociones/999/promocionesXTicket",
         404,
         {{"appErrorCode", "PROMOCION_NO_ENCONTRADA"}}},
        {"minoristas/10/locales/4/promociones?estado=aceptada", 200, {{"results", json::array()}}},
        {"minoristas/10/locales/3/promociones?estado=todas",
         400,
         {{"appErrorCode", "ESTADO_INVALIDO"}}},
        {"minoristas/10/locales/3/promociones", 400, {{"appErrorCode", "ESTADO_INVALIDO"}}},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Recurso);
        const auto [S, Corpo] = Promocoes(C.Recurso);
        EXPECT_EQ(S, C.Status);
        EXPECT_EQ(Corpo, C.Corpo);
    }
    EXPECT_EQ(
        Promocoes("minoristas/10/locales/3/promociones?estado=rechazada").second["results"].size(),
        1u);
}

TEST(Simulador, ArquivoDePromocoesForaDoFormatoERecusado) {
    const json Casos[] = {
        json::array(),
        {{"promociones", json::array()}},
        {{"promociones", {{"10/3/aceptada", {{"resultados", json::array()}}}}}},
        {{"promociones", {{"10/3/aceptada", {{"results", json::object()}}}}}},
        {{"promocionesXTicket", {{"10/3/1", 2}}}},
    };
    TEstadoSimulador Estado(1);
    for (const auto& C : Casos)
        EXPECT_THROW(Estado.DefinePromocoes(C), std::invalid_argument) << C.dump();
    TSimuladorQuorvanta Simulador;
    EXPECT_THROW(Simulador.CarregaPromocoes(KQ_SOURCE_DIR "/nao-existe.json"), std::runtime_error);
}

TEST_F(SimuladorTeste, AdministracaoPorHttp) {
    auto [S1, R1] = Admin(TRestMetodo::rmPOST, "falhas",
                          {{"endpoint", "barras"}, {"tipo", "erro500"}, {"quantidade", 1}});
    EXPECT_EQ(S1, 200) << R1.dump();
    EXPECT_EQ(Admin(TRestMetodo::rmGET, "falhas").second.at(0).value("tipo", ""), "erro500");

    auto Req = NovaRequisicao("minoristas/10/articulos/123/barras", TRestMetodo::rmPOST);
    Req->AddBody(Texto(CodigoBarras()));
    Req->Execute();
    EXPECT_EQ(Req->Resposta().StatusCode(), 500);
    Req->Execute();
    EXPECT_EQ(Req->Resposta().StatusCode(), 200);

    const json Contagens = Admin(TRestMetodo::rmGET, "contagens").second;
    EXPECT_EQ(Contagens["barras"], json({{"recebidas", 2},
                                         {"aceitas", 1},
                                         {"duplicadas", 0},
                                         {"rejeitadas", 0},
                                         {"naoAutorizadas", 0},
                                         {"falhas", 1}}));
    EXPECT_EQ(Contagens.size(), 8u);
    const json Documentos = Admin(TRestMetodo::rmGET, "documentos/barras").second;
    ASSERT_EQ(Documentos.size(), 1u);
    EXPECT_EQ(Documentos[0]["corpo"], CodigoBarras());
    EXPECT_EQ(Documentos[0]["segmentos"]["codigoArticulo"], "123");
    const auto [SR, Requisicoes] = Admin(TRestMetodo::rmGET, "requisicoes");
    ASSERT_EQ(Requisicoes.size(), 2u);
    EXPECT_EQ(Requisicoes[0]["status"], 500);
    EXPECT_EQ(Requisicoes[1]["usuario"], Usuario);
    EXPECT_EQ(Requisicoes.dump().find(Senha), std::string::npos);

    const json Fixture = {{"promociones", {{"1/2/aceptada", {{"results", {{{"id", "9"}}}}}}}}};
    EXPECT_EQ(Admin(TRestMetodo::rmPUT, "promocoes", Fixture).first, 200);
    EXPECT_EQ(
        Promocoes("minoristas/1/locales/2/promociones?estado=aceptada").second["results"].size(),
        1u);

    EXPECT_EQ(Admin(TRestMetodo::rmPOST, "reset", json::object()).first, 200);
    EXPECT_TRUE(Simulador.Documentos("barras").empty());
    EXPECT_TRUE(Simulador.Estado().Falhas().empty());
    EXPECT_EQ(Simulador.Contagem("barras").Recebidas, 0);

    struct Caso {
        TRestMetodo Metodo;
        const char* Caminho;
        json Corpo;
        int Status;
    } Erros[] = {
        {TRestMetodo::rmPOST, "falhas", {{"endpoint", "vendas"}, {"tipo", "erro500"}}, 400},
        {TRestMetodo::rmPOST, "falhas", {{"endpoint", "barras"}, {"tipo", "explodir"}}, 400},
        {TRestMetodo::rmPOST,
         "falhas",
         {{"endpoint", "barras"}, {"tipo", "erro500"}, {"taxa", 2}},
         400},
        {TRestMetodo::rmPUT, "promocoes", json::array(), 400},
        {TRestMetodo::rmGET, "documentos/vendas", nullptr, 404},
        {TRestMetodo::rmGET, "nada", nullptr, 404},
    };
    for (const auto& C : Erros)
        EXPECT_EQ(Admin(C.Metodo, C.Caminho, C.Corpo).first, C.Status)
            << C.Caminho << " " << C.Corpo.dump();
}

TEST_F(SimuladorTeste, RecursoDesconhecidoOuMetodoErrado) {
    struct Caso {
        const char* Recurso;
        TRestMetodo Metodo;
        int Status;
    } Casos[] = {
        {"minoristas/10/vendas", TRestMetodo::rmPOST, 404},
        {"minoristas//articulos", TRestMetodo::rmPOST, 404},
        {"minoristas/10/articulos/", TRestMetodo::rmPOST, 404},
        {"minoristas/10/articulos", TRestMetodo::rmPUT, 405},
        {"minoristas/10/articulos/1/precios", TRestMetodo::rmPOST, 405},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Recurso);
        auto Req = NovaRequisicao(C.Recurso, C.Metodo);
        Req->AddBody(Texto(Produto()));
        Req->Execute();
        EXPECT_EQ(Req->Resposta().StatusCode(), C.Status);
        EXPECT_TRUE(Req->Resposta().Content().contains("appErrorCode"));
    }
    EXPECT_TRUE(Simulador.Documentos("articulos").empty());
}

TEST(Simulador, DescricaoDeFalhaEmTexto) {
    const TFalha F = FalhaDeTexto("travamento:-1:0.5:600000");
    EXPECT_EQ(F.Tipo, TTipoFalha::Travamento);
    EXPECT_EQ(F.Quantidade, -1);
    EXPECT_DOUBLE_EQ(F.Taxa, 0.5);
    EXPECT_EQ(F.AtrasoMs, 600000);
    EXPECT_EQ(FalhaDeTexto("erro500:3").Quantidade, 3);
    for (const char* Invalida :
         {"", "explodir", "erro500:x", "erro500:1:1.5", "latencia:1:1:-5", "erro500:1:1:1:1"})
        EXPECT_THROW(FalhaDeTexto(Invalida), std::invalid_argument) << Invalida;
}
