#pragma once

// A simulator on 127.0.0.1 with one user, and a client of its own with short
// time-outs, for tests that go through the real HTTP stack.
#include "DocumentosTeste.h"
#include "SimuladorQuorvanta.h"
#include "rest/AutenticadorBasico.h"
#include "rest/BaseServico.h"
#include "rest/RestClient.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"

#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// A barcode for product 123 of company 10 on Cliente, the request the REST tests send.
inline std::unique_ptr<TRestRequest> PedidoBarras(TRestClient& Cliente) {
    auto Req = std::make_unique<TRestRequest>(&Cliente);
    Req->SetResource("minoristas/{idEmpresa}/articulos/{codigoArticulo}/barras");
    Req->SetUrlSegment("idEmpresa", "10");
    Req->SetUrlSegment("codigoArticulo", "123");
    Req->AddBody(DocumentosTeste::Texto(DocumentosTeste::CodigoBarras()));
    return Req;
}

class ServicoTeste : public ::testing::Test {
protected:
    static constexpr const char* Usuario = "loja07";
    static constexpr const char* Senha = "S3nh@-Secreta";

    ServicoTeste() : Simulador(Config()), Cliente(&Autenticador) {
        Simulador.Iniciar();
        Autenticador.Definir(Usuario, Senha);
        Cliente.SetTempoLimiteConexao(std::chrono::milliseconds(2000));
        Cliente.SetTempoLimiteTotal(std::chrono::milliseconds(5000));
        TBaseServico::SetClientBaseProdutos(Endereco(), &Cliente);
    }

    static TConfigSimulador Config() {
        TConfigSimulador C;
        C.Usuarios = {{Usuario, Senha}};
        C.Semente = 7;
        C.KeepAliveSegundos = 1;
        return C;
    }

    QString Endereco() const { return QString::fromStdString(Simulador.Endereco()); }

    // A request on this test's client with its own response.
    std::unique_ptr<TRestRequest> NovaRequisicao(const QString& Recurso, TRestMetodo Metodo) {
        auto R = std::make_unique<TRestRequest>(&Cliente);
        R->SetResource(Recurso);
        R->SetMethod(Metodo);
        return R;
    }

    static void DefineSegmentos(TRestRequest& Req, const QMap<QString, QString>& Segmentos) {
        for (auto It = Segmentos.cbegin(); It != Segmentos.cend(); ++It)
            Req.SetUrlSegment(It.key(), It.value());
    }

    TSimuladorQuorvanta Simulador;
    TAutenticadorBasico Autenticador;
    TRestClient Cliente;
};
