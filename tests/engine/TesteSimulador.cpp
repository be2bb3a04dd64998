// The simulator's own rules: promotions from a fixture, the administration
// interface, unknown resources, fault descriptions and the shape of the sales
// documents it accepts.
#include "AdminSimulador.h"
#include "DocumentosTeste.h"
#include "ServicoTeste.h"

#include <functional>
#include <stdexcept>

using namespace DocumentosTeste;
using nlohmann::json;

namespace {

// Path of the promotions fixture in the source tree. PromocoesDoArquivoTrazemOQueOAgenteLe depends
// on what it holds: three promotions of the supported types among the accepted ones of company 10,
// store 3; ticket limits for 501, 502 and 490; and one rejected promotion.
const std::string Fixture = KQ_SOURCE_DIR "/tools/quorvanta-sim/fixtures/promocoes-exemplo.json";

// Builds one sale line for article 123 with a fixed barcode and a unit price of 5. Quantity,
// amount and discount come from the caller. A null Descricao leaves descripcionArticulo out
// entirely, which is how the remainder line of CupomCompleto is shaped.
json Detalhe(const char* Descricao, double Cantidad, double Importe, double Desconto) {
    json D = {{"codigoTipoDetalle", 4}, {"codigoArticulo", "123"}, {"codigoBarras", "78912345"},
              {"cantidad", Cantidad},   {"importeUnitario", 5},    {"importe", Importe},
              {"descuento", Desconto}};
    if (Descricao)
        D["descripcionArticulo"] = Descricao;
    return D;
}

// A ticket with every optional shape the agent writes: an item split between its
// promotion (with a combo and a manual discount) and a remainder line without
// description, and a balancing payment without description.
json CupomCompleto() {
    // The promoted line: 2 units at 5 give an amount of 9 and a discount of 1. That discount is
    // split into 0.6 from a combo tied to promotion 501 and 0.4 of manual discount, so 0.6 + 0.4 =
    // 1.
    json Principal = Detalhe("PAO DE ACUCAR 500G", 2, 9, 1);
    Principal["descuentos"] = json::array({json{{"idDescuento", 1},
                                                {"idPromocion", 501},
                                                {"importeDescuento", 0.6},
                                                {"tipoDescuento", "DescXLineaCombo"}},
                                           json{{"idDescuento", 2},
                                                {"importeDescuento", 0.4},
                                                {"tipoDescuento", "BonifImporteManual"}}});
    // Starts from the DocumentosTeste ticket and overrides its totals. cantidadItems 2 matches the
    // two detalles, which the "itens a mais" and "itens a menos" cases rely on. The total is 9 +
    // 5.5 = 14.5, and descuentoTotal is 1 + (-0.5) = 0.5.
    json Doc = Cupom(900);
    Doc["cantidadItems"] = 2;
    Doc["total"] = 14.5;
    Doc["descuentoTotal"] = 0.5;
    // The second line carries a negative discount of -0.5 and no description or descuentos. Two
    // refused cases give it an empty or non-array descuentos.
    Doc["detalles"] = json::array({Principal, Detalhe(nullptr, 1, 5.5, -0.5)});
    // The payments add up to the ticket total, 10 + 4.5 = 14.5. The second payment has no
    // descripcionFormaPago, which checks that the member is optional.
    Doc["pagos"] = json::array(
        {json{{"importe", 10}, {"codigoTipoPago", 10}, {"descripcionFormaPago", "DINHEIRO"}},
         json{{"importe", 4.5}, {"codigoTipoPago", 9}}});
    return Doc;
}

} // namespace

// Helpers over the simulator, client and authenticator that the ServicoTeste fixture provides.
// Each helper returns the status together with the body parsed without exceptions, so a body that
// is not JSON becomes a discarded value instead of aborting the test.
class SimuladorTeste : public ServicoTeste {
protected:
    // GET of a promotions resource on this test's client; status and parsed body.
    std::pair<int, json> Promocoes(const QString& Recurso) {
        // Points the promotions base of the shared client at this simulator before every call, so
        // Recurso is a path relative to the server root.
        TBaseServico::SetClientBasePromocoes(Endereco(), &Cliente);
        auto Req = NovaRequisicao(Recurso, TRestMetodo::rmGET);
        Req->Execute();
        return {Req->Resposta().StatusCode(),
                json::parse(Req->Resposta().Content().toStdString(), nullptr, false)};
    }

    // A call of the administration interface over HTTP.
    std::pair<int, json> Admin(TRestMetodo Metodo, const QString& Caminho,
                               const json& Corpo = nullptr) {
        // Uses a separate client whose base is the server address plus "_admin", with the same
        // credentials, so the administration calls leave the shared client's base untouched.
        TRestClient ClienteAdmin(&Autenticador);
        ClienteAdmin.SetBaseURL(Endereco() + "_admin");
        TRestRequest Req(&ClienteAdmin);
        Req.SetResource(Caminho);
        Req.SetMethod(Metodo);
        // A null Corpo, the default, sends no body; GETs are called this way. An empty object is
        // still sent, as the reset call does.
        if (!Corpo.is_null())
            Req.AddBody(Texto(Corpo));
        Req.Execute();
        return {Req.Resposta().StatusCode(),
                json::parse(Req.Resposta().Content().toStdString(), nullptr, false)};
    }

    // POST of a sales document to a till of store 3; status and parsed body.
    std::pair<int, json> EnviaVenda(const std::string& Endpoint, int Caixa, const json& Corpo) {
        // The path placeholders are filled through DefineSegmentos with company 10, store 3 and
        // the given till. This lets each case choose its own till.
        auto Req = NovaRequisicao(
            QString::fromStdString("minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/" +
                                   Endpoint),
            TRestMetodo::rmPOST);
        DefineSegmentos(
            *Req, {{"idEmpresa", "10"}, {"idLocal", "3"}, {"idCaja", QString::number(Caixa)}});
        Req->AddBody(Texto(Corpo));
        Req->Execute();
        return {Req->Resposta().StatusCode(),
                json::parse(Req->Resposta().Content().toStdString(), nullptr, false)};
    }
};

// Loads the fixture and checks that every listed promotion has the members the agent reads.
// Supported types also get a deeper check of their conditions and rule.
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
        // Maps each supported type to the member of detalles that holds its numeric rule. For
        // example, LLEVA_PAGA must carry a number in "paga".
        const std::map<std::string, const char*> Regra = {
            {"LLEVA_PAGA", "paga"}, {"DESCUENTO_VARIABLE", "descuento"}, {"PRECIO_FIJO", "precio"}};
        // A type outside the map still had to carry the common members checked above, but it is
        // not counted and not checked further.
        if (!Regra.count(Tipo))
            continue;
        ++Suportadas;
        // The id arrives as text and must parse as an integer. The start date must be at least as
        // long as a YYYY-MM-DD date.
        EXPECT_NO_THROW(std::stoi(P["id"].get<std::string>()));
        EXPECT_GE(P["vigenciaDesde"].get<std::string>().size(), 10u);
        const auto& Detalhes = P["detalles"];
        const auto& Item = Detalhes["condiciones"]["items"].at(0);
        EXPECT_TRUE(Item["cantidad"].is_number_integer());
        EXPECT_FALSE(Item["articulos"].empty());
        for (const auto& A : Item["articulos"])
            EXPECT_TRUE(A["codigoBarras"].is_string());
        ASSERT_TRUE(Detalhes.contains("beneficios"));
        // beneficios must be present but may be null. Only when it is set must its first item be
        // an object.
        if (!Detalhes["beneficios"].is_null()) {
            EXPECT_TRUE(Detalhes["beneficios"]["items"].at(0).is_object());
        }
        EXPECT_TRUE(Detalhes[Regra.at(Tipo)].is_number()) << Regra.at(Tipo);
    }
    // Exactly three promotions of supported types are expected in the accepted list for store 3.
    EXPECT_EQ(Suportadas, 3);

    // Each body is compared whole, so an answer with extra members fails. An unknown promotion
    // gives 404. Another store gives 200 with an empty list. An unknown or missing estado gives
    // 400 with ESTADO_INVALIDO.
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
    // The rejected state has its own list in the fixture, holding exactly one promotion.
    EXPECT_EQ(
        Promocoes("minoristas/10/locales/3/promociones?estado=rechazada").second["results"].size(),
        1u);
}

// Every malformed promotions document is refused with invalid_argument: a top-level array,
// promociones as an array, "resultados" in place of "results", results as an object, and a
// document with only promocionesXTicket. A missing file raises runtime_error instead.
TEST(Simulador, ArquivoDePromocoesForaDoFormatoERecusado) {
    const json Casos[] = {
        json::array(),
        {{"promociones", json::array()}},
        {{"promociones", {{"10/3/aceptada", {{"resultados", json::array()}}}}}},
        {{"promociones", {{"10/3/aceptada", {{"results", json::object()}}}}}},
        {{"promocionesXTicket", {{"10/3/1", 2}}}},
    };
    // A bare state object is enough to exercise DefinePromocoes, with no server started.
    TEstadoSimulador Estado(1);
    for (const auto& C : Casos)
        EXPECT_THROW(Estado.DefinePromocoes(C), std::invalid_argument) << C.dump();
    TSimuladorQuorvanta Simulador;
    EXPECT_THROW(Simulador.CarregaPromocoes(KQ_SOURCE_DIR "/nao-existe.json"), std::runtime_error);
}

// Registers a fault on barras with quantidade 1 and reads it back through the fault list. The same
// request is then posted twice: the first answer is the injected 500 and the second goes through.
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

    // After the two posts, the barras counters show 2 received, 1 accepted and 1 fault. The counts
    // object holds one entry per endpoint, eight in all.
    const json Contagens = Admin(TRestMetodo::rmGET, "contagens").second;
    EXPECT_EQ(Contagens["barras"], json({{"recebidas", 2},
                                         {"aceitas", 1},
                                         {"duplicadas", 0},
                                         {"rejeitadas", 0},
                                         {"naoAutorizadas", 0},
                                         {"falhas", 1}}));
    EXPECT_EQ(Contagens.size(), 8u);
    // Only the accepted post is stored, with its body and the path segment that names the article.
    const json Documentos = Admin(TRestMetodo::rmGET, "documentos/barras").second;
    ASSERT_EQ(Documentos.size(), 1u);
    EXPECT_EQ(Documentos[0]["corpo"], CodigoBarras());
    EXPECT_EQ(Documentos[0]["segmentos"]["codigoArticulo"], "123");
    // The request log keeps both calls in order with their status and user name. The password
    // never appears anywhere in the dumped log.
    const auto [SR, Requisicoes] = Admin(TRestMetodo::rmGET, "requisicoes");
    ASSERT_EQ(Requisicoes.size(), 2u);
    EXPECT_EQ(Requisicoes[0]["status"], 500);
    EXPECT_EQ(Requisicoes[1]["usuario"], Usuario);
    EXPECT_EQ(Requisicoes.dump().find(Senha), std::string::npos);

    // The PUT replaces the promotions. The key "1/2/aceptada" is served at company 1, store 2 with
    // estado=aceptada, as the next request shows.
    const json Fixture = {{"promociones", {{"1/2/aceptada", {{"results", {{{"id", "9"}}}}}}}}};
    EXPECT_EQ(Admin(TRestMetodo::rmPUT, "promocoes", Fixture).first, 200);
    EXPECT_EQ(
        Promocoes("minoristas/1/locales/2/promociones?estado=aceptada").second["results"].size(),
        1u);

    // reset clears the stored documents, the registered faults and the counters together.
    EXPECT_EQ(Admin(TRestMetodo::rmPOST, "reset", json::object()).first, 200);
    EXPECT_TRUE(Simulador.Documentos("barras").empty());
    EXPECT_TRUE(Simulador.Estado().Falhas().empty());
    EXPECT_EQ(Simulador.Contagem("barras").Recebidas, 0);

    // Errors of the administration interface. An endpoint it does not know, "vendas", gives 400
    // when registering a fault and 404 when listing documents. An unknown fault type, a rate of 2,
    // a promotions body that is an array and an unknown path are also refused.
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

// Paths that do not match a resource, whether unknown, with an empty segment or with a trailing
// slash, give 404. A known path with the wrong method gives 405. Each error body carries
// appErrorCode.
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
    // None of the bad requests stored a product, although each one carried a valid product body.
    EXPECT_TRUE(Simulador.Documentos("articulos").empty());
}

// Fault text is "tipo:quantidade:taxa:atrasoMs", and the trailing fields may be left out, as
// "erro500:3" shows. The first case uses a quantity of -1, a rate of 0.5 and a delay of 600000 ms.
TEST(Simulador, DescricaoDeFalhaEmTexto) {
    const TFalha F = FalhaDeTexto("travamento:-1:0.5:600000");
    EXPECT_EQ(F.Tipo, TTipoFalha::Travamento);
    EXPECT_EQ(F.Quantidade, -1);
    EXPECT_DOUBLE_EQ(F.Taxa, 0.5);
    EXPECT_EQ(F.AtrasoMs, 600000);
    EXPECT_EQ(FalhaDeTexto("erro500:3").Quantidade, 3);
    // Refused cases: empty text, an unknown type, a non-numeric count, a rate above 1, a negative
    // delay and a fifth field.
    for (const char* Invalida :
         {"", "explodir", "erro500:x", "erro500:1:1.5", "latencia:1:1:-5", "erro500:1:1:1:1"})
        EXPECT_THROW(FalhaDeTexto(Invalida), std::invalid_argument) << Invalida;
}

// Accepted documents must be stored exactly as sent. Refused ones get 400 with an error code and
// the dotted path of the offending member, with array indices in brackets, for example
// detalles[0].descuentos[1].importeDescuento.
TEST_F(SimuladorTeste, DocumentoDeVendaForaDoFormatoRecebe400ComOCaminhoDoMembro) {
    using TAltera = std::function<void(json&)>;
    // Leaves the base document unchanged, for cases where the base itself is the accepted shape.
    const auto Mantem = [](json&) {};

    struct Aceito {
        const char* Nome;
        std::string Endpoint;
        json Base;
        TAltera Altera;
    } Aceitos[] = {
        {"cupom completo", "movimientos", CupomCompleto(), Mantem},
        {"fuso zero", "movimientos", CupomCompleto(),
         [](json& D) { D["fechaOperacion"] = "2024-05-22T14:03:09.000Z"; }},
        {"fuso positivo", "movimientos", CupomCompleto(),
         [](json& D) { D["fechaOperacion"] = "2024-02-29T23:59:59.999+0530"; }},
        {"dia bissexto", "cierresDiarios", FechamentoDiario("2024-02-29"), Mantem},
        {"aliquotas", "cierresDiarios", FechamentoDiario("2024-05-22"),
         [](json& D) {
             // Adds one more record to the base's existing rate array; the fixed closing with an
             // extra record is still accepted.
             D["registrosAliquotaVenta"].push_back({{"aliquota", 18}});
         }},
        {"promocao", "cierresPromociones", FechamentoPromocao(501), Mantem},
    };
    // Each accepted case is sent to its own till, numbered from 1. The refused cases carry on from
    // the last number used.
    int Caixa = 0;
    for (const auto& C : Aceitos) {
        SCOPED_TRACE(C.Nome);
        json Corpo = C.Base;
        C.Altera(Corpo);
        const auto [Status, Resposta] = EnviaVenda(C.Endpoint, ++Caixa, Corpo);
        EXPECT_EQ(Status, 200) << Resposta.dump();
        ASSERT_FALSE(Simulador.Documentos(C.Endpoint).empty());
        EXPECT_EQ(Simulador.Documentos(C.Endpoint).back().Corpo, Corpo);
    }

    // CAMPO_OBLIGATORIO marks a missing member and CAMPO_INVALIDO a wrong type, shape, count or
    // format. fechaOperacion needs a "T", milliseconds and either "Z" or a ±hhmm zone without a
    // colon, and must be a real date with an hour below 24. fechaVentas must be a zero-padded
    // YYYY-MM-DD real date.
    struct Recusado {
        const char* Nome;
        std::string Endpoint;
        json Base; // accepted as it is, from the same till, once the fault is refused
        TAltera Altera;
        const char* Codigo;
        const char* Campo;
    } Recusados[] = {
        {"detalhe sem artigo", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][0].erase("codigoArticulo"); }, "CAMPO_OBLIGATORIO",
         "detalles[0].codigoArticulo"},
        {"pagamento sem tipo", "movimientos", CupomCompleto(),
         [](json& D) { D["pagos"][1].erase("codigoTipoPago"); }, "CAMPO_OBLIGATORIO",
         "pagos[1].codigoTipoPago"},
        {"desconto sem valor", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][0]["descuentos"][1].erase("importeDescuento"); },
         "CAMPO_OBLIGATORIO", "detalles[0].descuentos[1].importeDescuento"},
        {"quantidade em texto", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][1]["cantidad"] = "1"; }, "CAMPO_INVALIDO",
         "detalles[1].cantidad"},
        {"valor do pagamento em texto", "movimientos", CupomCompleto(),
         [](json& D) { D["pagos"][0]["importe"] = "10"; }, "CAMPO_INVALIDO", "pagos[0].importe"},
        {"tipo de detalhe fracionario", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][0]["codigoTipoDetalle"] = 4.5; }, "CAMPO_INVALIDO",
         "detalles[0].codigoTipoDetalle"},
        {"descricao nula", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][0]["descripcionArticulo"] = nullptr; }, "CAMPO_INVALIDO",
         "detalles[0].descripcionArticulo"},
        {"descricao do pagamento numerica", "movimientos", CupomCompleto(),
         [](json& D) { D["pagos"][0]["descripcionFormaPago"] = 10; }, "CAMPO_INVALIDO",
         "pagos[0].descripcionFormaPago"},
        {"detalhe que nao e objeto", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][1] = "123"; }, "CAMPO_INVALIDO", "detalles[1]"},
        {"pagamento que nao e objeto", "movimientos", CupomCompleto(),
         [](json& D) { D["pagos"][0] = 10; }, "CAMPO_INVALIDO", "pagos[0]"},
        {"desconto que nao e objeto", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][0]["descuentos"][1] = json::array(); }, "CAMPO_INVALIDO",
         "detalles[0].descuentos[1]"},
        {"itens a mais", "movimientos", CupomCompleto(), [](json& D) { D["cantidadItems"] = 3; },
         "CAMPO_INVALIDO", "cantidadItems"},
        {"itens a menos", "movimientos", CupomCompleto(), [](json& D) { D["detalles"].erase(1); },
         "CAMPO_INVALIDO", "cantidadItems"},
        {"data com espaco", "movimientos", CupomCompleto(),
         [](json& D) { D["fechaOperacion"] = "2024-05-22 14:03:09.000-0300"; }, "CAMPO_INVALIDO",
         "fechaOperacion"},
        {"fuso com dois pontos", "movimientos", CupomCompleto(),
         [](json& D) { D["fechaOperacion"] = "2024-05-22T14:03:09.000-03:00"; }, "CAMPO_INVALIDO",
         "fechaOperacion"},
        {"sem milissegundos", "movimientos", CupomCompleto(),
         [](json& D) { D["fechaOperacion"] = "2024-05-22T14:03:09-0300"; }, "CAMPO_INVALIDO",
         "fechaOperacion"},
        {"sem fuso", "movimientos", CupomCompleto(),
         [](json& D) { D["fechaOperacion"] = "2024-05-22T14:03:09.000"; }, "CAMPO_INVALIDO",
         "fechaOperacion"},
        {"dia inexistente", "movimientos", CupomCompleto(),
         [](json& D) { D["fechaOperacion"] = "2023-02-29T14:03:09.000Z"; }, "CAMPO_INVALIDO",
         "fechaOperacion"},
        {"hora 24", "movimientos", CupomCompleto(),
         [](json& D) { D["fechaOperacion"] = "2024-05-22T24:00:00.000Z"; }, "CAMPO_INVALIDO",
         "fechaOperacion"},
        {"descontos vazios", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][1]["descuentos"] = json::array(); }, "CAMPO_INVALIDO",
         "detalles[1].descuentos"},
        {"descontos em objeto", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][1]["descuentos"] = D["detalles"][0]["descuentos"][1]; },
         "CAMPO_INVALIDO", "detalles[1].descuentos"},
        {"combo sem promocao", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][0]["descuentos"][0].erase("idPromocion"); },
         "CAMPO_OBLIGATORIO", "detalles[0].descuentos[0].idPromocion"},
        {"promocao em texto", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][0]["descuentos"][0]["idPromocion"] = "501"; },
         "CAMPO_INVALIDO", "detalles[0].descuentos[0].idPromocion"},
        {"tipo de desconto desconhecido", "movimientos", CupomCompleto(),
         [](json& D) { D["detalles"][0]["descuentos"][1]["tipoDescuento"] = "Bonificacion"; },
         "CAMPO_INVALIDO", "detalles[0].descuentos[1].tipoDescuento"},
        {"fechamento com data invertida", "cierresDiarios", FechamentoDiario("2024-05-22"),
         [](json& D) { D["fechaVentas"] = "22/05/2024"; }, "CAMPO_INVALIDO", "fechaVentas"},
        {"fechamento no mes 13", "cierresDiarios", FechamentoDiario("2024-05-22"),
         [](json& D) { D["fechaVentas"] = "2024-13-01"; }, "CAMPO_INVALIDO", "fechaVentas"},
        {"fechamento sem zeros", "cierresDiarios", FechamentoDiario("2024-05-22"),
         [](json& D) { D["fechaVentas"] = "2024-5-22"; }, "CAMPO_INVALIDO", "fechaVentas"},
        {"contador fracionario", "cierresDiarios", FechamentoDiario("2024-05-22"),
         [](json& D) { D["contadorReducciones"] = 20240522.5; }, "CAMPO_INVALIDO",
         "contadorReducciones"},
        {"promocao com hora", "cierresPromociones", FechamentoPromocao(501),
         [](json& D) { D["fechaVentas"] = "2024-05-22T00:00:00"; }, "CAMPO_INVALIDO",
         "fechaVentas"},
        {"promocao em 31 de abril", "cierresPromociones", FechamentoPromocao(501),
         [](json& D) { D["fechaVentas"] = "2024-04-31"; }, "CAMPO_INVALIDO", "fechaVentas"},
        {"linha em texto", "cierresPromociones", FechamentoPromocao(501),
         [](json& D) { D["codigoLinea"] = "4"; }, "CAMPO_INVALIDO", "codigoLinea"},
    };
    // For each broken document, the refusal must raise only the rejected counter, accept nothing
    // and store nothing. The unbroken base is then sent to the same till.
    for (const auto& C : Recusados) {
        SCOPED_TRACE(C.Nome);
        json Corpo = C.Base;
        C.Altera(Corpo);
        // The till number goes up once per case, before either send, so the broken and the
        // corrected document share one till that no earlier case used.
        ++Caixa;
        // Counters and the stored count are read before the send, so the checks below compare
        // differences. Absolute values would depend on all the earlier cases.
        const TContagem Antes = Simulador.Contagem(C.Endpoint);
        const auto Guardados = Simulador.Documentos(C.Endpoint).size();
        const auto [Status, Resposta] = EnviaVenda(C.Endpoint, Caixa, Corpo);
        EXPECT_EQ(Status, 400);
        EXPECT_EQ(Resposta, json({{"appErrorCode", C.Codigo}, {"campo", C.Campo}}));
        const TContagem Depois = Simulador.Contagem(C.Endpoint);
        EXPECT_EQ(Depois.Aceitas, Antes.Aceitas);
        EXPECT_EQ(Depois.Rejeitadas, Antes.Rejeitadas + 1);
        EXPECT_EQ(Simulador.Documentos(C.Endpoint).size(), Guardados);

        // The refused document did not take its key: the corrected one goes through.
        const auto [StatusCorrigido, RespostaCorrigido] = EnviaVenda(C.Endpoint, Caixa, C.Base);
        // If the refusal had taken the document's key, the corrected resend would not be accepted
        // here and the accepted counter would not rise by one.
        EXPECT_EQ(StatusCorrigido, 200) << RespostaCorrigido.dump();
        EXPECT_EQ(Simulador.Contagem(C.Endpoint).Aceitas, Antes.Aceitas + 1);
    }
}
