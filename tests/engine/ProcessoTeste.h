#pragma once

// A started program (database, connection, log) beside a simulator with one
// user, with the shared REST client pointed at it: what the engine and the
// routines need to send for real.
#include "AmbienteTeste.h"
#include "util/CicloVida.h"
#include "SimuladorQuorvanta.h"
#include "engine/Processo.h"
#include "engine/ServidorLoja.h"
#include "rest/AutenticadorBasico.h"
#include "rest/BaseServico.h"
#include "rest/ObjetosRest.h"
#include "rest/RestClient.h"

#include <gtest/gtest.h>

class ProcessoTeste : public ::testing::Test {
protected:
    explicit ProcessoTeste(const QList<TLojaTeste>& Lojas = {},
                           const TServidorFirebird* Servidor = nullptr)
        : Ambiente(Lojas, TAmbienteTeste::AgoraPadrao(), Servidor), Simulador(Config()) {
        Simulador.Iniciar();
        TServidorLoja::DefineFonteEndereco([this] { return Endereco(); });
        TServidorLoja::Aplica();
        HautPrincipal().Definir(QStringLiteral("loja"), QStringLiteral("senha"));
        RcliPrincipal().SetTempoLimiteConexao(std::chrono::milliseconds(2000));
        RcliPrincipal().SetTempoLimiteTotal(std::chrono::milliseconds(5000));
        TBaseServico::SetClientBaseProdutos();
    }
    ~ProcessoTeste() override {
        TProcesso::AguardaConclusao(20000);
        Simulador.Parar();
        RcliPrincipal().SetTempoLimiteConexao(TRestClient::TempoLimiteConexaoPadrao);
        RcliPrincipal().SetTempoLimiteTotal(TRestClient::TempoLimiteTotalPadrao);
        // The program's own end: everything the test set up, through the program or
        // directly, registered its clean-up.
        TCicloVida::Finalizar();
    }

    static TConfigSimulador Config() {
        TConfigSimulador C;
        C.Usuarios = {{"loja", "senha"}};
        C.Semente = 11;
        C.KeepAliveSegundos = 1;
        return C;
    }
    QString Endereco() const { return QString::fromStdString(Simulador.Endereco()); }

    TAmbienteTeste Ambiente;
    TSimuladorQuorvanta Simulador;
};
