// The REST layer against the simulator over real HTTP on 127.0.0.1.
#include "DocumentosTeste.h"
#include "ServicoTeste.h"

#include "rest/ErroRest.h"

#include <QUrl>

using namespace DocumentosTeste;
using nlohmann::json;

namespace {

// Picks which service base a case is run against.
enum class TBase { Produtos, Promocoes };

// One table row: the endpoint name the simulator must report, the base, method, resource template
// with its segments, an optional JSON body, and the exact path the simulator must receive.
struct CasoRecurso {
    const char* Endpoint;
    TBase Base;
    TRestMetodo Metodo;
    const char* Recurso;
    QMap<QString, QString> Segmentos;
    json Corpo; // null: no body
    const char* AlvoEsperado;
};

// Store, local and till identifiers shared by the till-level resources, under the same names the
// templates use.
const QMap<QString, QString> Loja = {{"idEmpresa", "10"}, {"idLocal", "3"}, {"idCaja", "2"}};

} // namespace

// Every resource the layer sends, run against the simulator. Each must get 200, and
// GetFullRequestURL must equal the simulator address plus the expected path. The simulator must
// see that path, endpoint and user, plus the JSON body when there is one.
TEST_F(ServicoTeste, CadaRecursoChegaAoEnderecoCompletoEsperado) {
    const CasoRecurso Casos[] = {
        {"articulos",
         TBase::Produtos,
         TRestMetodo::rmPOST,
         "minoristas/{idEmpresa}/articulos",
         {{"idEmpresa", "10"}},
         Produto(),
         "/products.apibackend.rest.server/api/minoristas/10/articulos"},
        {"precios",
         TBase::Produtos,
         TRestMetodo::rmPUT,
         "minoristas/{idEmpresa}/articulos/{codigoArticulo}/precios",
         {{"idEmpresa", "10"}, {"codigoArticulo", "AB/1 X"}},
         Preco(),
         "/products.apibackend.rest.server/api/minoristas/10/articulos/AB%2F1%20X/precios"},
        {"barras",
         TBase::Produtos,
         TRestMetodo::rmPOST,
         "minoristas/{idEmpresa}/articulos/{codigoArticulo}/barras",
         {{"idEmpresa", "10"}, {"codigoArticulo", "123"}},
         CodigoBarras(),
         "/products.apibackend.rest.server/api/minoristas/10/articulos/123/barras"},
        {"promociones",
         TBase::Promocoes,
         TRestMetodo::rmGET,
         "minoristas/{minoId}/locales/{idLocal}/promociones?estado={estado}",
         {{"minoId", "10"}, {"idLocal", "3"}, {"estado", "rechazada"}},
         nullptr,
         "/pmkt-rest-api/minoristas/10/locales/3/promociones?estado=rechazada"},
        {"promocionesXTicket",
         TBase::Promocoes,
         TRestMetodo::rmGET,
         "minoristas/{minoId}/locales/{idLocal}/promociones/{idPromo}/promocionesXTicket",
         {{"minoId", "10"}, {"idLocal", "3"}, {"idPromo", "501"}},
         nullptr,
         "/pmkt-rest-api/minoristas/10/locales/3/promociones/501/promocionesXTicket"},
        {"movimientos", TBase::Produtos, TRestMetodo::rmPOST,
         "/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/movimientos", Loja, Cupom(1),
         "/products.apibackend.rest.server/api/minoristas/10/locales/3/cajas/2/movimientos"},
        {"cierresDiarios", TBase::Produtos, TRestMetodo::rmPOST,
         "/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/cierresDiarios", Loja,
         FechamentoDiario("2024-05-22"),
         "/products.apibackend.rest.server/api/minoristas/10/locales/3/cajas/2/cierresDiarios"},
        {"cierresPromociones", TBase::Produtos, TRestMetodo::rmPOST,
         "/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/cierresPromociones", Loja,
         FechamentoPromocao(501),
         "/products.apibackend.rest.server/api/minoristas/10/locales/3/cajas/2/cierresPromociones"},
    };
    // Seeds the simulator's promotion state with an entry of id 501, the id the promocionesXTicket
    // case asks for.
    Simulador.Estado().DefinePromocoes(
        {{"promociones", {{"10/3/aceptada", {{"results", {{{"id", "501"}}}}}}}}});

    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Endpoint);
        // The base is set for every case because the one client switches between the two services.
        if (C.Base == TBase::Produtos)
            TBaseServico::SetClientBaseProdutos(Endereco(), &Cliente);
        else
            TBaseServico::SetClientBasePromocoes(Endereco(), &Cliente);
        auto Req = NovaRequisicao(C.Recurso, C.Metodo);
        DefineSegmentos(*Req, C.Segmentos);
        // The body is cleared and set only for rows with JSON, so GET rows go without one.
        Req->ClearBody();
        if (!C.Corpo.is_null())
            Req->AddBody(Texto(C.Corpo));
        Req->Execute();

        EXPECT_EQ(Req->Resposta().StatusCode(), 200) << Req->Resposta().Content().toStdString();
        EXPECT_EQ(Req->GetFullRequestURL(),
                  Endereco() + QString::fromLatin1(C.AlvoEsperado).mid(1));
        const auto Ultima = Simulador.Requisicoes().back();
        EXPECT_EQ(Ultima.Alvo, C.AlvoEsperado);
        EXPECT_EQ(Ultima.Endpoint, C.Endpoint);
        EXPECT_EQ(Ultima.Usuario, Usuario);
        if (!C.Corpo.is_null()) {
            EXPECT_EQ(Ultima.TipoConteudo, "application/json");
            EXPECT_EQ(json::parse(Ultima.Corpo), C.Corpo);
        }
    }
    // The simulator stores the decoded segment "AB/1 X", so the encoded "%2F" stayed inside one
    // segment instead of splitting the path.
    EXPECT_EQ(Simulador.Documentos("precios").at(0).Segmentos.at("codigoArticulo"), "AB/1 X");
}

// The first send, with the right credentials, is stored. Then a wrong password, an empty user and
// password, and a wrong user with the right password each get 401, and nothing more is stored.
TEST_F(ServicoTeste, CredenciaisDaLojaSaoEnviadasESenhaErradaRecebe401) {
    auto Req = NovaRequisicao("minoristas/{idEmpresa}/articulos/{codigoArticulo}/barras",
                              TRestMetodo::rmPOST);
    Req->SetUrlSegment("idEmpresa", "10");
    Req->SetUrlSegment("codigoArticulo", "123");
    Req->AddBody(Texto(CodigoBarras()));
    Req->Execute();
    ASSERT_EQ(Req->Resposta().StatusCode(), 200);
    EXPECT_EQ(Simulador.Documentos("barras").at(0).Usuario, Usuario);

    for (const auto& [Nome, SenhaUsada] :
         {std::pair{Usuario, "errada"}, std::pair{"", ""}, std::pair{"outra", Senha}}) {
        // Autenticador sets the credentials the client sends; each Execute of the same request
        // uses the ones current at that moment.
        Autenticador.Definir(Nome, SenhaUsada);
        Req->Execute();
        EXPECT_EQ(Req->Resposta().StatusCode(), 401) << Nome << ":" << SenhaUsada;
    }
    EXPECT_EQ(Simulador.Contagem("barras").NaoAutorizadas, 3);
    EXPECT_EQ(Simulador.Documentos("barras").size(), 1u);
}

// Bases under "_redirect/", bare or with a status code, must still deliver the POST, with its body
// and user, to movimientos. The URL the response reports must be the final target, not the
// redirecting one.
TEST_F(ServicoTeste, RedirecionamentoESeguidoSemPerderMetodoNemCorpo) {
    struct Caso {
        const char* Prefixo;
        // Distinct coupon numbers keep the five documents apart, since resending a coupon to the
        // same till gets 409.
        int Cupom;
    } Casos[] = {{"_redirect/", 1},
                 {"_redirect/307/", 2},
                 {"_redirect/302/", 3},
                 {"_redirect/301/", 4},
                 {"_redirect/308/", 5}};
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Prefixo);
        TBaseServico::SetClientBaseProdutos(Endereco() + C.Prefixo, &Cliente);
        auto Req =
            NovaRequisicao("/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/movimientos",
                           TRestMetodo::rmPOST);
        DefineSegmentos(*Req, Loja);
        Req->AddBody(Texto(Cupom(C.Cupom)));
        Req->Execute();
        EXPECT_EQ(Req->Resposta().StatusCode(), 200) << Req->Resposta().Content().toStdString();
        EXPECT_FALSE(Req->Resposta().FullRequestURL().contains("_redirect"));
    }
    const auto Documentos = Simulador.Documentos("movimientos");
    // Five stored documents means no redirect lost its POST or turned it into another method.
    ASSERT_EQ(Documentos.size(), 5u);
    for (const auto& D : Documentos) {
        EXPECT_EQ(D.Metodo, "POST");
        EXPECT_EQ(D.Usuario, Usuario);
    }

    // A GET through a 302 must also arrive and return 200 with an empty results list.
    TBaseServico::SetClientBasePromocoes(Endereco() + "_redirect/302/", &Cliente);
    auto Get = NovaRequisicao("minoristas/{minoId}/locales/{idLocal}/promociones?estado={estado}",
                              TRestMetodo::rmGET);
    Get->SetUrlSegment("minoId", "10");
    Get->SetUrlSegment("idLocal", "3");
    Get->SetUrlSegment("estado", "aceptada");
    Get->Execute();
    EXPECT_EQ(Get->Resposta().StatusCode(), 200);
    EXPECT_EQ(json::parse(Get->Resposta().Content().toStdString()),
              json({{"results", json::array()}}));
}

TEST_F(ServicoTeste, RequisicaoReusadaLevaSoOQueCadaExecucaoDefine) {
    // A worker keeps one request for its whole range: what one execution set (method,
    // body, content type, credentials, base address) must not reach the next.
    struct Passo {
        const char* Nome;
        TBase Base;
        TRestMetodo Metodo;
        const char* Recurso;
        json Corpo; // null: no body
        const char* ContentType;
        bool ComUsuario;
        int Status;
        const char* MetodoEsperado;
        const char* AlvoEsperado;
    } Passos[] = {
        {"POST", TBase::Produtos, TRestMetodo::rmPOST, "minoristas/{idEmpresa}/articulos",
         Produto(), "application/json", true, 200, "POST",
         "/products.apibackend.rest.server/api/minoristas/10/articulos"},
        {"PUT", TBase::Produtos, TRestMetodo::rmPUT,
         "minoristas/{idEmpresa}/articulos/{codigoArticulo}/precios", Preco(), "application/json",
         true, 200, "PUT",
         "/products.apibackend.rest.server/api/minoristas/10/articulos/123/precios"},
        {"GET depois de PUT", TBase::Promocoes, TRestMetodo::rmGET,
         "minoristas/{idEmpresa}/locales/{idLocal}/promociones?estado={estado}", nullptr, "", true,
         200, "GET", "/pmkt-rest-api/minoristas/10/locales/3/promociones?estado=aceptada"},
        {"POST de outro tipo", TBase::Produtos, TRestMetodo::rmPOST,
         "minoristas/{idEmpresa}/articulos/{codigoArticulo}/barras", CodigoBarras(), "text/plain",
         true, 415, "POST",
         "/products.apibackend.rest.server/api/minoristas/10/articulos/123/barras"},
        {"POST com charset", TBase::Produtos, TRestMetodo::rmPOST,
         "minoristas/{idEmpresa}/articulos/{codigoArticulo}/barras", CodigoBarras(),
         "application/json; charset=utf-8", true, 200, "POST",
         "/products.apibackend.rest.server/api/minoristas/10/articulos/123/barras"},
        {"GET sem usuario", TBase::Promocoes, TRestMetodo::rmGET,
         "minoristas/{idEmpresa}/locales/{idLocal}/promociones?estado={estado}", nullptr, "", false,
         401, "GET", "/pmkt-rest-api/minoristas/10/locales/3/promociones?estado=aceptada"},
        {"PUT com o usuario de volta", TBase::Produtos, TRestMetodo::rmPUT,
         "minoristas/{idEmpresa}/articulos/{codigoArticulo}/precios", Preco(), "application/json",
         true, 200, "PUT",
         "/products.apibackend.rest.server/api/minoristas/10/articulos/123/precios"},
    };
    // The request is built once, with an empty resource and every segment any step needs. Each
    // step then changes only the base, credentials, resource, method and body.
    auto Req = NovaRequisicao("", TRestMetodo::rmPOST);
    DefineSegmentos(
        *Req,
        {{"idEmpresa", "10"}, {"idLocal", "3"}, {"codigoArticulo", "123"}, {"estado", "aceptada"}});
    for (const auto& P : Passos) {
        SCOPED_TRACE(P.Nome);
        if (P.Base == TBase::Produtos)
            TBaseServico::SetClientBaseProdutos(Endereco(), &Cliente);
        else
            TBaseServico::SetClientBasePromocoes(Endereco(), &Cliente);
        // Credentials are set on every step, so the step after the 401 proves the empty ones did
        // not stick.
        Autenticador.Definir(P.ComUsuario ? Usuario : "", P.ComUsuario ? Senha : "");
        Req->SetResource(P.Recurso);
        Req->SetMethod(P.Metodo);
        // Without this, the PUT body would also go with the following GET.
        Req->ClearBody();
        if (!P.Corpo.is_null())
            Req->AddBody(Texto(P.Corpo), QString::fromLatin1(P.ContentType));
        Req->Execute();

        EXPECT_EQ(Req->Resposta().StatusCode(), P.Status)
            << Req->Resposta().Content().toStdString();
        const auto Ultima = Simulador.Requisicoes().back();
        EXPECT_EQ(Ultima.Metodo, P.MetodoEsperado);
        EXPECT_EQ(Ultima.Alvo, P.AlvoEsperado);
        EXPECT_EQ(Ultima.Usuario, P.ComUsuario ? Usuario : "");
        // GET steps expect an empty content type, so a header left over from the previous body
        // fails here.
        EXPECT_EQ(Ultima.TipoConteudo, P.ContentType);
        if (P.Corpo.is_null())
            EXPECT_EQ(Ultima.Corpo, "");
        else
            EXPECT_EQ(json::parse(Ultima.Corpo), P.Corpo);
    }
    // Of the barras posts, only the charset one is stored (text/plain got 415); both PUTs reach
    // precios.
    EXPECT_EQ(Simulador.Documentos("barras").size(), 1u);
    EXPECT_EQ(Simulador.Documentos("precios").size(), 2u);
}

// The response keeps the full Content-Type, and MediaType strips its parameters. Content decodes
// the body by its charset: the ISO-8859-1 bytes must come out as the same text the UTF-8 case
// gives, and JSON without a charset is read as UTF-8.
TEST_F(ServicoTeste, TipoDeMidiaELidoSemParametrosEOCorpoPeloCharset) {
    struct Caso {
        std::string ContentType;
        std::string Corpo;
        const char* MediaType;
        QString Conteudo;
    } Casos[] = {
        {"application/json; charset=utf-8", R"({"appErrorCode":"MOVIMIENTO_YA_EXISTE"})",
         "application/json", R"({"appErrorCode":"MOVIMIENTO_YA_EXISTE"})"},
        {"application/json", "{\"t\":\"a\xc3\xa7\xc3\xa3o\"}", "application/json",
         QString::fromUtf8("{\"t\":\"ação\"}")},
        {"text/plain; charset=iso-8859-1", "a\xe7\xe3o", "text/plain", QString::fromUtf8("ação")},
    };
    auto Req =
        NovaRequisicao("/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/movimientos",
                       TRestMetodo::rmPOST);
    DefineSegmentos(*Req, Loja);
    // The body is set once and each Execute reuses it; the injected 409 answers whatever the body
    // holds.
    Req->AddBody(Texto(Cupom(1)));
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.ContentType);
        TFalha F;
        F.Tipo = TTipoFalha::Resposta;
        // Count 1, so each fault answers only the Execute that follows it.
        F.Quantidade = 1;
        F.Status = 409;
        F.TipoConteudo = C.ContentType;
        F.Corpo = C.Corpo;
        Simulador.DefineFalha("movimientos", F);
        Req->Execute();
        EXPECT_EQ(Req->Resposta().StatusCode(), 409);
        EXPECT_EQ(Req->Resposta().ContentType().toStdString(), C.ContentType);
        EXPECT_EQ(Req->Resposta().MediaType(), C.MediaType);
        EXPECT_EQ(Req->Resposta().Content(), C.Conteudo);
    }
}

// For each resource: the first send gets 200, and the same body to the same till gets 409 with the
// service's appErrorCode. A body differing in a key member, or the same body under another till,
// is accepted.
TEST_F(ServicoTeste, DocumentoRepetidoRecebe409ComOCodigoDoServico) {
    struct Caso {
        const char* Recurso;
        json Corpo;
        json OutroCorpo; // differs only in a member of the key
        const char* Codigo;
    } Casos[] = {
        {"/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/movimientos", Cupom(77),
         Cupom(78), "MOVIMIENTO_YA_EXISTE"},
        {"/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/cierresDiarios",
         FechamentoDiario("2024-05-22"), FechamentoDiario("2024-05-23"), "CIERRE_DIARIO_YA_EXISTE"},
        {"/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/cierresPromociones",
         FechamentoPromocao(501), FechamentoPromocao(502), "CIERRE_PROMOCION_YA_EXISTE"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Codigo);
        // Envia builds a fresh request each time, overriding idCaja after applying the shared Loja
        // segments.
        auto Envia = [&](const json& Corpo, const QString& Caixa) {
            auto Req = NovaRequisicao(C.Recurso, TRestMetodo::rmPOST);
            DefineSegmentos(*Req, Loja);
            Req->SetUrlSegment("idCaja", Caixa);
            Req->AddBody(Texto(Corpo));
            Req->Execute();
            return Req;
        };
        EXPECT_EQ(Envia(C.Corpo, "2")->Resposta().StatusCode(), 200);
        const auto Repetido = Envia(C.Corpo, "2");
        EXPECT_EQ(Repetido->Resposta().StatusCode(), 409);
        EXPECT_EQ(Repetido->Resposta().MediaType(), "application/json");
        EXPECT_EQ(json::parse(Repetido->Resposta().Content().toStdString()),
                  json({{"appErrorCode", C.Codigo}}));
        // Another key member, or the same document from another till, is new.
        EXPECT_EQ(Envia(C.OutroCorpo, "2")->Resposta().StatusCode(), 200);
        EXPECT_EQ(Envia(C.Corpo, "5")->Resposta().StatusCode(), 200);
    }
    // Each resource has exactly one repeat, so movimientos counts one duplicate.
    // cierresPromociones holds the three accepted documents.
    EXPECT_EQ(Simulador.Contagem("movimientos").Duplicadas, 1);
    EXPECT_EQ(Simulador.Documentos("cierresPromociones").size(), 3u);
}

// Each malformed body gets 400 with its own appErrorCode, and none is stored. A missing member is
// CAMPO_OBLIGATORIO; a string in place of cantidadItems is CAMPO_INVALIDO.
TEST_F(ServicoTeste, CorpoQuebradoRecebe400ComAppErrorCodeENadaEGuardado) {
    json SemPagos = Cupom(1);
    SemPagos.erase("pagos");
    json TipoErrado = Cupom(1);
    TipoErrado["cantidadItems"] = "0";
    const struct Caso {
        const char* Nome;
        std::string Corpo;
        const char* Codigo;
    } Casos[] = {
        {"texto", "isto não é JSON", "JSON_INVALIDO"},
        {"vazio", "", "JSON_INVALIDO"},
        {"lista", "[1,2]", "JSON_INVALIDO"},
        {"truncado", Cupom(1).dump().substr(0, 40), "JSON_INVALIDO"},
        {"sem membro", SemPagos.dump(), "CAMPO_OBLIGATORIO"},
        {"tipo errado", TipoErrado.dump(), "CAMPO_INVALIDO"},
    };
    auto Req =
        NovaRequisicao("/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/movimientos",
                       TRestMetodo::rmPOST);
    DefineSegmentos(*Req, Loja);
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Req->ClearBody();
        // fromStdString sends each raw text as it is, including the empty one and the 40-character
        // cut of a valid coupon.
        Req->AddBody(QString::fromStdString(C.Corpo));
        Req->Execute();
        EXPECT_EQ(Req->Resposta().StatusCode(), 400);
        const json Resposta = json::parse(Req->Resposta().Content().toStdString());
        EXPECT_EQ(Resposta.value("appErrorCode", ""), C.Codigo);
    }
    EXPECT_TRUE(Simulador.Documentos("movimientos").empty());
    // Six rejections, one per row of Casos.
    EXPECT_EQ(Simulador.Contagem("movimientos").Rejeitadas, 6);

    Req->ClearBody();
    // Valid JSON sent as text/plain gets 415 instead, still with an appErrorCode in the body.
    Req->AddBody(Texto(Cupom(1)), "text/plain");
    Req->Execute();
    EXPECT_EQ(Req->Resposta().StatusCode(), 415);
    EXPECT_TRUE(Req->Resposta().Content().contains("appErrorCode"));
}

TEST_F(ServicoTeste, CodigoComPontosChegaAoProprioRecurso) {
    // Percent-encoding leaves "." alone: only a path sent as built keeps "." and ".."
    // from being read as steps to another resource.
    struct Caso {
        const char* Codigo;
        const char* Alvo;
    } Casos[] = {
        {".", "/products.apibackend.rest.server/api/minoristas/10/articulos/./precios"},
        {"..", "/products.apibackend.rest.server/api/minoristas/10/articulos/../precios"},
        {"...", "/products.apibackend.rest.server/api/minoristas/10/articulos/.../precios"},
        {"./..", "/products.apibackend.rest.server/api/minoristas/10/articulos/.%2F../precios"},
        {"1.5", "/products.apibackend.rest.server/api/minoristas/10/articulos/1.5/precios"},
    };
    auto Req = NovaRequisicao("minoristas/{idEmpresa}/articulos/{codigoArticulo}/precios",
                              TRestMetodo::rmPUT);
    Req->SetUrlSegment("idEmpresa", "10");
    Req->AddBody(Texto(Preco()));
    // The simulator must receive "." and ".." as literal segments, and "./.." with only its slash
    // encoded. The code it stores must equal the raw input, and each case adds one document.
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Codigo);
        Req->SetUrlSegment("codigoArticulo", C.Codigo);
        Req->Execute();
        EXPECT_EQ(Req->Resposta().StatusCode(), 200) << Req->Resposta().Content().toStdString();
        EXPECT_EQ(Simulador.Requisicoes().back().Alvo, C.Alvo);
        EXPECT_EQ(Req->GetFullRequestURL(), Endereco() + QString::fromLatin1(C.Alvo).mid(1));
        const auto Documentos = Simulador.Documentos("precios");
        ASSERT_FALSE(Documentos.empty());
        EXPECT_EQ(Documentos.back().Segmentos.at("codigoArticulo"), C.Codigo);
    }
    EXPECT_EQ(Simulador.Documentos("precios").size(), std::size(Casos));
}

TEST_F(ServicoTeste, SenhaNoEnderecoDaLojaAutenticaMasNaoApareceNoEnderecoMostrado) {
    // A store whose user and password are written into its address, and none in
    // its own fields: the request authenticates with them, no address shown has them.
    Autenticador.Definir("", "");
    // Percent-encoding keeps any character of the password from breaking the address it is written
    // into.
    const QString SenhaCodificada = QString::fromLatin1(QUrl::toPercentEncoding(Senha));
    const QString ComCredenciais =
        QString(Endereco())
            .replace("http://", QString("http://%1:%2@").arg(Usuario, SenhaCodificada));
    TBaseServico::SetClientBaseProdutos(ComCredenciais, &Cliente);
    auto Req = NovaRequisicao("minoristas/{idEmpresa}/articulos/{codigoArticulo}/barras",
                              TRestMetodo::rmPOST);
    Req->SetUrlSegment("idEmpresa", "10");
    Req->SetUrlSegment("codigoArticulo", "123");
    Req->AddBody(Texto(CodigoBarras()));
    Req->Execute();
    ASSERT_EQ(Req->Resposta().StatusCode(), 200) << Req->Resposta().Content().toStdString();
    EXPECT_EQ(Simulador.Documentos("barras").at(0).Usuario, Usuario);

    const QString Esperado =
        Endereco() + "products.apibackend.rest.server/api/minoristas/10/articulos/123/barras";
    // The request's URL and the one the response reports must both be the plain address, without
    // user or password.
    for (const QString& Mostrado : {Req->GetFullRequestURL(), Req->Resposta().FullRequestURL()}) {
        EXPECT_EQ(Mostrado, Esperado);
        EXPECT_FALSE(Mostrado.contains(SenhaCodificada)) << Mostrado.toStdString();
        EXPECT_FALSE(Mostrado.contains(Usuario)) << Mostrado.toStdString();
    }

    // Refused, the request still names the address without them.
    Simulador.DefineFalha("barras", {.Tipo = TTipoFalha::Erro500, .Quantidade = 1});
    Req->Execute();
    EXPECT_EQ(Req->Resposta().StatusCode(), 500);
    EXPECT_EQ(Req->GetFullRequestURL(), Esperado);
}
