// How a request's address is put together: base address, resource, segments.
#include "rest/BaseServico.h"
#include "rest/RestClient.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"
#include "util/Excecao.h"

#include <gtest/gtest.h>

TEST(RestEndereco, JuntaBaseERecursoComUmaSoBarra) {
    struct Caso {
        const char* Base;
        const char* Recurso;
        const char* Esperado;
    } Casos[] = {
        {"http://h/api", "minoristas/1", "http://h/api/minoristas/1"},
        {"http://h/api", "/minoristas/1", "http://h/api/minoristas/1"},
        {"http://h/api/", "/minoristas/1", "http://h/api/minoristas/1"},
        {"http://h/api/", "minoristas/1", "http://h/api/minoristas/1"},
        {"http://h/api", "", "http://h/api"},
    };
    // All cases share one test, so the streamed base and resource name whichever case fails.
    for (const auto& C : Casos)
        EXPECT_EQ(TRestRequest::JuntaEndereco(C.Base, C.Recurso), C.Esperado)
            << C.Base << " + " << C.Recurso;
}

// Segment values are percent-encoded after "?" as well as in the path. So "AB/1 2?&" becomes
// "AB%2F1%202%3F%26" and can add neither a path step nor a query parameter. Passing true makes a
// placeholder without a segment an error.
TEST(RestEndereco, SegmentosSaoCodificadosTambemNaConsulta) {
    const QMap<QString, QString> Segmentos = {
        {"minoId", "10"}, {"idLocal", "3"}, {"estado", "aceptada"}, {"codigoArticulo", "AB/1 2?&"}};
    EXPECT_EQ(
        TRestRequest::PreencheSegmentos(
            "minoristas/{minoId}/locales/{idLocal}/promociones?estado={estado}", Segmentos, true),
        "minoristas/10/locales/3/promociones?estado=aceptada");
    EXPECT_EQ(
        TRestRequest::PreencheSegmentos("articulos/{codigoArticulo}/precios", Segmentos, true),
        "articulos/AB%2F1%202%3F%26/precios");
    // Text that merely looks like braces but is no placeholder stays as it is.
    EXPECT_EQ(TRestRequest::PreencheSegmentos("a/{}/b", Segmentos, true), "a/{}/b");
}

// A placeholder is only a brace pair whose inner name is one or more ASCII letters, digits or
// underscores. "{}", "{ id}", "{id-1}" and "{á}" stay literal. In "{{id}}" only the inner pair is
// replaced, giving "{7}". An unclosed "{" at the end is kept as written.
TEST(RestEndereco, SoChavesComNomeDeLetrasDigitosOuSublinhadoSaoParametros) {
    const QMap<QString, QString> Segmentos = {{"id", "7"}, {"a_B9", "x y"}};
    struct Caso {
        const char* Recurso;
        const char* Esperado;
    } Casos[] = {
        {"sem/parametros", "sem/parametros"},
        {"{id}", "7"},
        {"{id}{id}/{a_B9}", "77/x%20y"},
        {"{{id}}", "{7}"},
        {"{a {id}", "{a 7"},
        {"{id", "{id"},
        {"id}/{id}", "id}/7"},
        {"{}/{ id}/{id-1}", "{}/{ id}/{id-1}"},
        {"{á}/{id}", "{á}/7"},
        {"a/{id}?b={id}&c={", "a/7?b=7&c={"},
    };
    // fromUtf8 on both sides keeps the non-ASCII case "{á}" comparable with what the function
    // returns.
    for (const auto& C : Casos)
        EXPECT_EQ(TRestRequest::PreencheSegmentos(QString::fromUtf8(C.Recurso), Segmentos, true),
                  QString::fromUtf8(C.Esperado))
            << C.Recurso;
    // Without its segment a placeholder stays as written, next to those that have one.
    EXPECT_EQ(TRestRequest::PreencheSegmentos("{id}/{nada}/{{id}}", Segmentos, false),
              "7/{nada}/{7}");
}

// With true, the message must name the missing segment. With false, the same resource comes back
// with the known segment filled and "{idLocal}" left literal, so the gap shows in the address.
TEST(RestEndereco, SegmentoAusenteFalhaNaExecucaoEFicaVisivelNoEndereco) {
    const QMap<QString, QString> Segmentos = {{"idEmpresa", "1"}};
    try {
        TRestRequest::PreencheSegmentos("/minoristas/{idEmpresa}/locales/{idLocal}", Segmentos,
                                        true);
        FAIL() << "sem exceção";
    } catch (const TExcecao& E) {
        EXPECT_TRUE(E.Mensagem().contains("idLocal")) << E.Mensagem().toStdString();
    }
    EXPECT_EQ(TRestRequest::PreencheSegmentos("/minoristas/{idEmpresa}/locales/{idLocal}",
                                              Segmentos, false),
              "/minoristas/1/locales/{idLocal}");
}

// The store address is trimmed and any trailing slash dropped, then the service path is appended
// after one slash. Blank input, or a lone "/", gives an empty base rather than a bare service
// path.
TEST(RestEndereco, BaseDoServicoAPartirDoEnderecoDaLoja) {
    struct Caso {
        const char* Loja;
        const char* Esperado;
    } Casos[] = {
        {"http://q.local:8080/", "http://q.local:8080/pmkt-rest-api"},
        {"  http://q.local:8080  ", "http://q.local:8080/pmkt-rest-api"},
        {"http://q.local/raiz/", "http://q.local/raiz/pmkt-rest-api"},
        {"", ""},
        {"   ", ""},
        {"/", ""},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(TBaseServico::BaseDe(C.Loja, TBaseServico::CaminhoPromocoes), C.Esperado)
            << '"' << C.Loja << '"';
    // Same rule with the other service path: only the appended path differs between
    // CaminhoProdutos and CaminhoPromocoes.
    EXPECT_EQ(TBaseServico::BaseDe("http://q/", TBaseServico::CaminhoProdutos),
              "http://q/products.apibackend.rest.server/api");
}

// The media type is the part before the first ";", trimmed and lower-cased. So
// "Application/JSON;charset=UTF-8" gives "application/json", and an empty Content-Type gives an
// empty media type.
TEST(RestEndereco, MediaTypeSemParametros) {
    struct Caso {
        const char* ContentType;
        const char* MediaType;
    } Casos[] = {
        {"application/json", "application/json"},
        {"application/json; charset=utf-8", "application/json"},
        {"Application/JSON;charset=UTF-8", "application/json"},
        {"text/plain", "text/plain"},
        {"", ""},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(TRestResponse::MediaTypeDe(C.ContentType), C.MediaType) << C.ContentType;
}

// Only the user and password before the host are removed; an "@" inside the path, as in "/a@b",
// stays. A user without a password is removed too, and an address without credentials comes back
// unchanged.
TEST(RestEndereco, CredenciaisSaemDoEnderecoMostrado) {
    EXPECT_EQ(TRestRequest::SemCredenciais("http://u:segredo@h:1/a@b"), "http://h:1/a@b");
    EXPECT_EQ(TRestRequest::SemCredenciais("http://h:1/a@b"), "http://h:1/a@b");
    EXPECT_EQ(TRestRequest::SemCredenciais("https://u@h"), "https://h");
}

// The setters called without arguments take the store address already held by the client
// RcliPrincipal() returns. So SetEnderecoLoja must come first, and the address is trimmed as in
// BaseDe. A null address leaves the base URL empty.
TEST(RestEndereco, BaseDoClientePrincipalVemDoEnderecoDaLojaNoCliente) {
    RcliPrincipal().SetEnderecoLoja("http://127.0.0.1:9/");
    TBaseServico::SetClientBaseProdutos();
    EXPECT_EQ(RcliPrincipal().BaseURL(), "http://127.0.0.1:9/products.apibackend.rest.server/api");
    RcliPrincipal().SetEnderecoLoja(" http://127.0.0.1:10 ");
    TBaseServico::SetClientBasePromocoes();
    EXPECT_EQ(RcliPrincipal().BaseURL(), "http://127.0.0.1:10/pmkt-rest-api");

    RcliPrincipal().SetEnderecoLoja(QString());
    TBaseServico::SetClientBaseProdutos();
    EXPECT_EQ(RcliPrincipal().BaseURL(), "");
}
