// The workers' request and response objects and the program's shared client.
#include "DocumentosTeste.h"
#include "ServicoTeste.h"

#include "rest/ObjetosRest.h"
#include "util/Excecao.h"

#include <set>
#include <thread>
#include <vector>

using namespace DocumentosTeste;

// Worker indices are zero-based while the fixed objects are numbered from one, so worker 0 gets
// Req(1) and Resp(1) and worker 7 gets Req(8) and Resp(8).
TEST(ObjetosRest, TrabalhadoresDeZeroASeteRecebemOsObjetosFixosComMetodoPost) {
    for (int Idx = 0; Idx < 8; ++Idx) {
        SCOPED_TRACE(Idx);
        // The method is set to GET first, so the POST check below shows that the getter puts POST
        // back on every call, not only on the first.
        Req(Idx + 1).SetMethod(TRestMetodo::rmGET);
        TRestRequest* Request = GetRESTRequestObj(Idx);
        EXPECT_EQ(Request, &Req(Idx + 1));
        EXPECT_EQ(Request->Method(), TRestMetodo::rmPOST);
        EXPECT_EQ(Request->Response(), &Resp(Idx + 1));
        EXPECT_EQ(GetRESTResponseObj(Idx), &Resp(Idx + 1));
        EXPECT_EQ(&Request->Client(), &RcliPrincipal());
    }
    // The eight indices must give eight distinct requests, so no two workers ever share one.
    std::set<TRestRequest*> Distintos;
    for (int Idx = 0; Idx < 8; ++Idx)
        Distintos.insert(GetRESTRequestObj(Idx));
    EXPECT_EQ(Distintos.size(), 8u);
}

TEST(ObjetosRest, AlemDoOitavoCadaChamadaCriaObjetosNovosSemResposta) {
    // Index 8 is past the fixed objects. Each call builds a new request with no response attached,
    // and that request must be handed back to LiberaObjetoREST.
    TRestRequest* A = GetRESTRequestObj(8);
    TRestRequest* B = GetRESTRequestObj(8);
    TRestResponse* R = GetRESTResponseObj(9);
    EXPECT_NE(A, B);
    EXPECT_EQ(A->Response(), nullptr);
    EXPECT_EQ(A->Method(), TRestMetodo::rmPOST);
    EXPECT_EQ(&A->Client(), &RcliPrincipal());
    EXPECT_NE(R, GetRESTResponseObj(9));
    LiberaObjetoREST(A);
    LiberaObjetoREST(R);
    // Handing back a fixed object must leave it in place, as the next check shows.
    LiberaObjetoREST(&Req(1)); // fixed objects are not freed
    EXPECT_EQ(GetRESTRequestObj(0), &Req(1));
    LimpaObjetosREST();
}

// Eight workers at once through the shared client and authenticator, each with its
// own request and response, as the sending engine runs them.
TEST_F(ServicoTeste, TrabalhadoresEnviamAoMesmoTempoPeloClientePrincipal) {
    constexpr int Trabalhadores = 8;
    constexpr int PorTrabalhador = 25;
    HautPrincipal().Definir(Usuario, Senha);
    TBaseServico::SetClientBaseProdutos(Endereco());
    RcliPrincipal().SetTempoLimiteTotal(std::chrono::milliseconds(5000));

    // There is one vector per worker, and only that worker's thread writes to it, so the threads
    // need no lock between them.
    std::vector<std::vector<int>> Status(Trabalhadores);
    std::vector<std::thread> Threads;
    for (int T = 0; T < Trabalhadores; ++T) {
        Threads.emplace_back([T, &Status] {
            TRestRequest* Request = GetRESTRequestObj(T);
            Request->SetResource(
                "/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/movimientos");
            Request->SetUrlSegment("idEmpresa", "10");
            Request->SetUrlSegment("idLocal", "3");
            // Each worker posts to its own cash desk, idCaja 1 to 8, through the one shared
            // client.
            Request->SetUrlSegment("idCaja", QString::number(T + 1));
            for (int I = 0; I < PorTrabalhador; ++I) {
                Request->ClearBody();
                Request->AddBody(Texto(Cupom(I)));
                try {
                    Request->Execute();
                    // The status is read through GetRESTResponseObj(T), which is the same object
                    // as the fixed request's response.
                    Status[T].push_back(GetRESTResponseObj(T)->StatusCode());
                } catch (const TExcecao&) {
                    // A raised exception is recorded as -1, so the comparison below shows which
                    // send failed.
                    Status[T].push_back(-1);
                }
            }
        });
    }
    for (auto& T : Threads)
        T.join();
    // The shared base address, timeout and credentials are put back before the checks, so later
    // tests start from the defaults.
    TBaseServico::SetClientBaseProdutos(QString());
    RcliPrincipal().SetTempoLimiteTotal(TRestClient::TempoLimiteTotalPadrao);
    HautPrincipal().Definir(QString(), QString());

    for (int T = 0; T < Trabalhadores; ++T)
        EXPECT_EQ(Status[T], std::vector<int>(PorTrabalhador, 200)) << "trabalhador " << T;
    // 8 × 25 = 200 documents must reach the simulator, with none lost or doubled.
    EXPECT_EQ(Simulador.Documentos("movimientos").size(), size_t(Trabalhadores * PorTrabalhador));
}
