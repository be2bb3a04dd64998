// Throughput of the service simulator: several keep-alive clients on loopback post
// small tickets as fast as they can, as the sending engine's workers would.
//
//   bench_sim_throughput [--clientes N] [--segundos S] [--porta P]
//
// Without --porta the simulator runs in this process; with it, the clients post to a
// quorvanta-sim already listening on 127.0.0.1:P (started without --usuario).
#include "SimuladorQuorvanta.h"
#include "rest/AutenticadorBasico.h"
#include "rest/BaseServico.h"
#include "rest/RestClient.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"
#include "util/Excecao.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Relogio = std::chrono::steady_clock;

namespace {

// Tallies for one client thread. Each thread writes only its own element of the results vector,
// and main reads them after join. Enviadas counts every attempt, failed ones included.
struct TResultadoCliente {
    long Enviadas = 0;
    long Falhas = 0;
    std::vector<double> LatenciasUs;
};

// %1 appears twice, so arg fills both the quoted numeroCuponFiscal and the bare
// numeroOperacionFiscal. For example, Numero 7 gives "7" and 7, which makes each ticket of a
// client distinct.
QString Cupom(long Numero) {
    return QStringLiteral(
               R"({"cnpjLocal":"12345678000199","fechaOperacion":"2024-05-22T14:03:09.000-0300",)"
               R"("cantidadItems":1,"numeroSerieEcf":"BE0123","total":10.5,"descuentoTotal":0,)"
               R"("numeroCuponFiscal":"%1","numeroOperacionFiscal":%1,"detalles":[{)"
               R"("codigoTipoDetalle":4,"codigoArticulo":"123","codigoBarras":"78912345",)"
               R"("cantidad":1,"importeUnitario":10.5,"importe":10.5,"descuento":0}],)"
               R"("pagos":[{"importe":10.5,"codigoTipoPago":9}]})")
        .arg(Numero);
}

// All threads share the one TRestClient. Numero + 1 becomes idCaja, so client 0 posts to register
// 1, client 1 to register 2, and so on.
void Cliente(int Numero, TRestClient& Rest, Relogio::time_point Fim, TResultadoCliente& R) {
    TRestRequest Req(&Rest);
    Req.SetResource("/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/movimientos");
    Req.SetUrlSegment("idEmpresa", "10");
    Req.SetUrlSegment("idLocal", "3");
    Req.SetUrlSegment("idCaja", QString::number(Numero + 1));
    // Reserving up front keeps vector growth out of the timed loop for the first 200000 samples.
    R.LatenciasUs.reserve(200000);
    // The deadline is checked only before a request, so the last request may finish after Fim.
    for (long I = 0; Relogio::now() < Fim; ++I) {
        Req.ClearBody();
        Req.AddBody(Cupom(I));
        // The clock starts after the body is built, so the latency covers Execute alone.
        const auto Inicio = Relogio::now();
        try {
            Req.Execute();
            // A non-200 status still counts as sent and still records its latency.
            if (Req.Resposta().StatusCode() != 200)
                ++R.Falhas;
        } catch (const TExcecao&) {
            ++R.Falhas;
        }
        // A latency is recorded even when Execute threw, so failures are part of the percentiles.
        R.LatenciasUs.push_back(
            std::chrono::duration<double, std::micro>(Relogio::now() - Inicio).count());
        ++R.Enviadas;
    }
}

// Takes the element at index floor(P*(n-1)), reordering V in place. For example, n = 101 and P =
// 0.99 give K = 99. An empty vector gives 0.
double Percentil(std::vector<double>& V, double P) {
    if (V.empty())
        return 0;
    const auto K = static_cast<std::size_t>(P * static_cast<double>(V.size() - 1));
    std::nth_element(V.begin(), V.begin() + static_cast<long>(K), V.end());
    return V[K];
}

} // namespace

int main(int argc, char** argv) {
    int Clientes = 5;
    double Segundos = 5;
    int Porta = 0;
    // Arguments are read in pairs. A trailing flag without a value is ignored, and an unknown flag
    // skips its value.
    for (int I = 1; I + 1 < argc; I += 2) {
        if (!std::strcmp(argv[I], "--clientes"))
            Clientes = std::max(1, std::atoi(argv[I + 1]));
        else if (!std::strcmp(argv[I], "--segundos"))
            Segundos = std::max(0.5, std::atof(argv[I + 1]));
        else if (!std::strcmp(argv[I], "--porta"))
            Porta = std::atoi(argv[I + 1]);
    }

    TSimuladorQuorvanta Simulador;
    // Iniciar returns the port the in-process simulator listens on, and that port is used for the
    // base URL.
    if (Porta == 0)
        Porta = Simulador.Iniciar();

    TAutenticadorBasico SemCredenciais;
    TRestClient Rest(&SemCredenciais);
    TBaseServico::SetClientBaseProdutos(QStringLiteral("http://127.0.0.1:%1/").arg(Porta), &Rest);

    const auto Inicio = Relogio::now();
    // The double seconds are converted to the steady clock's own duration, so they can be added to
    // a time_point.
    const auto Fim = Inicio + std::chrono::duration_cast<Relogio::duration>(
                                  std::chrono::duration<double>(Segundos));
    std::vector<TResultadoCliente> Resultados(static_cast<std::size_t>(Clientes));
    std::vector<std::thread> Threads;
    for (int C = 0; C < Clientes; ++C)
        Threads.emplace_back(Cliente, C, std::ref(Rest), Fim,
                             std::ref(Resultados[static_cast<std::size_t>(C)]));
    for (auto& T : Threads)
        T.join();
    // Elapsed time is measured after join, so it includes requests that ended past Fim. Throughput
    // is Total divided by this.
    const double Decorrido = std::chrono::duration<double>(Relogio::now() - Inicio).count();

    long Total = 0;
    long Falhas = 0;
    std::vector<double> Latencias;
    for (auto& R : Resultados) {
        Total += R.Enviadas;
        Falhas += R.Falhas;
        Latencias.insert(Latencias.end(), R.LatenciasUs.begin(), R.LatenciasUs.end());
    }
    const double P50 = Percentil(Latencias, 0.50);
    // nth_element does not need sorted input, so reusing the vector already reordered for P50 is
    // fine.
    const double P99 = Percentil(Latencias, 0.99);
    std::printf("clientes=%d segundos=%.2f requisicoes=%ld falhas=%ld\n", Clientes, Decorrido,
                Total, Falhas);
    std::printf("vazao=%.0f POST/s latencia_p50=%.0f us latencia_p99=%.0f us\n",
                static_cast<double>(Total) / Decorrido, P50, P99);
    Simulador.Parar();
    // Any failed request makes the exit code 1.
    return Falhas == 0 ? 0 : 1;
}
