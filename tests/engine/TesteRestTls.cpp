// The REST layer against the simulator over https on 127.0.0.1, with a certificate
// authority made by the test.
#include "CertificadosTeste.h"
#include "DocumentosTeste.h"
#include "ServicoTeste.h"

#include "SimuladorQuorvanta.h"
#include "rest/AutenticadorBasico.h"
#include "rest/BaseServico.h"
#include "rest/ErroRest.h"
#include "rest/RestClient.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"

#include <memory>

using namespace DocumentosTeste;

namespace {

constexpr const char* Usuario = "loja07";
constexpr const char* Senha = "S3nh@-Secreta";

TConfigSimulador ConfigSimulador(const TCertificadosTeste* Certificados) {
    TConfigSimulador C;
    C.Usuarios = {{Usuario, Senha}};
    C.Semente = 7;
    if (Certificados) {
        C.ArquivoCertificado = Certificados->Certificado().toStdString();
        C.ArquivoChave = Certificados->Chave().toStdString();
    }
    return C;
}

class TlsTeste : public ::testing::Test {
protected:
    TlsTeste() : Simulador(ConfigSimulador(&Certificados)), Cliente(&Autenticador) {
        Simulador.Iniciar();
        Autenticador.Definir(Usuario, Senha);
        Cliente.SetTempoLimiteConexao(std::chrono::milliseconds(5000));
        Cliente.SetTempoLimiteTotal(std::chrono::milliseconds(10000));
    }

    QString Endereco() const { return QString::fromStdString(Simulador.Endereco()); }

    // A barcode for product 123, through a redirect of the simulator when Redirecao
    // is given ("_redirect/307/").
    std::unique_ptr<TRestRequest> Barras(const QString& Redirecao = {}) {
        TBaseServico::SetClientBaseProdutos(Endereco() + Redirecao, &Cliente);
        return PedidoBarras(Cliente);
    }

    // Runs Execute and gives back the message of the ERestTransporte it must raise.
    static QString ErroTransporte(TRestRequest& Req) {
        try {
            Req.Execute();
        } catch (const ERestTransporte& E) {
            return E.Mensagem();
        }
        ADD_FAILURE() << "sem exceção; status " << Req.Resposta().StatusCode();
        return {};
    }

    TCertificadosTeste Certificados;
    TSimuladorQuorvanta Simulador;
    TAutenticadorBasico Autenticador;
    TRestClient Cliente;
};

} // namespace

TEST_F(TlsTeste, SoOCertificadoDaAutoridadeInformadaEhAceito) {
    ASSERT_TRUE(Certificados.Valido);
    ASSERT_TRUE(Endereco().startsWith("https://127.0.0.1:"));
    struct TCaso {
        const char* Nome;
        QString ArquivoCA;
        const char* Trecho; // nullptr: the request is accepted
    };
    // One request for every case, as a worker keeps it: the authority trusted by
    // one execution must not carry over to the next through its kept connection.
    const TCaso Casos[] = {
        {"autoridade do servidor", Certificados.CA(), nullptr},
        {"só o repositório do sistema", {}, "não foi reconhecido como confiável"},
        {"outra autoridade", Certificados.OutraCA(), "não foi reconhecido como confiável"},
        {"autoridade do servidor de novo", Certificados.CA(), nullptr},
        {"arquivo inexistente", Certificados.CA() + ".falta", "ArquivoCA"},
    };
    auto Req = Barras();
    int Aceitos = 0;
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Cliente.SetArquivoCA(C.ArquivoCA);
        if (!C.Trecho) {
            Req->Execute();
            EXPECT_EQ(Req->Resposta().StatusCode(), 200) << Req->Resposta().Content().toStdString();
            ++Aceitos;
        } else {
            const QString Mensagem = ErroTransporte(*Req);
            EXPECT_TRUE(Mensagem.contains(C.Trecho)) << Mensagem.toStdString();
            EXPECT_TRUE(Mensagem.contains("certificado")) << Mensagem.toStdString();
            EXPECT_TRUE(Mensagem.contains(Endereco())) << Mensagem.toStdString();
            EXPECT_FALSE(Mensagem.contains(Senha));
            EXPECT_EQ(Req->Resposta().StatusCode(), 0);
        }
        // Nothing reaches the service over a connection the client does not trust.
        EXPECT_EQ(Simulador.Requisicoes().size(), std::size_t(Aceitos));
    }
}

TEST_F(TlsTeste, RedirecionamentoDeHttpsSoSegueParaHttps) {
    ASSERT_TRUE(Certificados.Valido);
    Cliente.SetArquivoCA(Certificados.CA());
    // The same service in the clear, where a hostile redirect would send the
    // credentials and the documents.
    TSimuladorQuorvanta Aberto(ConfigSimulador(nullptr));
    Aberto.Iniciar();
    const QString Http = QString::fromStdString(Aberto.Endereco());

    auto Seguro = Barras("_redirect/307/");
    Seguro->Execute();
    EXPECT_EQ(Seguro->Resposta().StatusCode(), 200);
    EXPECT_TRUE(Seguro->Resposta().FullRequestURL().startsWith("https://"));
    EXPECT_EQ(Simulador.Documentos("barras").size(), 1u);

    for (int Codigo : {301, 302, 307, 308}) {
        SCOPED_TRACE(Codigo);
        auto Req = Barras(QStringLiteral("_redirect/%1/%2").arg(Codigo).arg(Http));
        const QString Mensagem = ErroTransporte(*Req);
        EXPECT_TRUE(Mensagem.contains("redirecionamento de https para http é recusado"))
            << Mensagem.toStdString();
        EXPECT_TRUE(Mensagem.contains(Endereco())) << Mensagem.toStdString();
        EXPECT_TRUE(Mensagem.contains(Http)) << Mensagem.toStdString();
        EXPECT_FALSE(Mensagem.contains(Senha));
    }
    EXPECT_TRUE(Aberto.Requisicoes().empty());
    EXPECT_EQ(Simulador.Documentos("barras").size(), 1u);
}
