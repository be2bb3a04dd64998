#pragma once

#include "EstadoSimulador.h"
#include "FalhaSimulador.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct TConfigSimulador {
    int Porta = 0;    // 0: the system chooses a free port
    int Threads = 32; // each keep-alive connection holds one while it stays open
    // Idle time before the server closes a kept connection; a stop also waits up to
    // this long for idle connections, so it stays short.
    int KeepAliveSegundos = 1;
    std::map<std::string, std::string> Usuarios; // user -> password; none: no check
    std::string ArquivoPromocoes;                // promotions fixture, optional
    std::optional<std::uint32_t> Semente;        // for fault rates; random when absent
    // PEM files; with both set the simulator answers https instead of http.
    std::string ArquivoCertificado;
    std::string ArquivoChave;
};

// The Quorvanta service simulator: an HTTP server on 127.0.0.1 that answers the
// service's resources from TEstadoSimulador, plus an administration interface under
// /_admin/ and a redirect helper under /_redirect/. Tests start it in-process; the
// quorvanta-sim program wraps it.
//
//   GET    /_admin/contagens            counts per endpoint
//   GET    /_admin/documentos/<ep>      documents kept for an endpoint
//   GET    /_admin/requisicoes          every request received (newest last)
//   GET    /_admin/falhas               faults in force
//   POST   /_admin/falhas {"endpoint":"movimientos","tipo":"erro500","quantidade":3,...}
//                                       (or an array of them)
//   DELETE /_admin/falhas               clears the faults
//   GET    /_admin/promocoes            promotions fixture in force
//   PUT    /_admin/promocoes            replaces the promotions fixture
//   POST   /_admin/reset                forgets documents, counts, requests and faults
//   any    /_redirect[/<code>]/<target> answers <code> (default 307) with Location /<target>,
//                                       or Location <target> when it is http://... or https://...
class TSimuladorQuorvanta {
public:
    explicit TSimuladorQuorvanta(TConfigSimulador Config = {});
    ~TSimuladorQuorvanta();
    TSimuladorQuorvanta(const TSimuladorQuorvanta&) = delete;
    TSimuladorQuorvanta& operator=(const TSimuladorQuorvanta&) = delete;

    // Listens on 127.0.0.1 and answers on a thread pool of its own; returns the port.
    // Raises std::runtime_error when the port cannot be opened or the fixture read.
    int Iniciar();
    // Stops listening, releases held (hung) requests at once and waits for the pool.
    // Documents, counts and faults stay; Iniciar again listens on the same port.
    void Parar();

    int Porta() const { return FPorta; }
    // Answers https: a certificate and its key were given.
    bool Seguro() const;
    // "http://127.0.0.1:<port>/", or "https://..." with a certificate.
    std::string Endereco() const;

    TEstadoSimulador& Estado() { return FEstado; }

    // Shorthands of the administration interface.
    void DefineFalha(const std::string& Endpoint, const TFalha& Falha) {
        FEstado.AdicionaFalha(Endpoint, Falha);
    }
    void LimpaFalhas() { FEstado.LimpaFalhas(); }
    void Reinicia() { FEstado.Reinicia(); }
    TContagem Contagem(const std::string& Endpoint) const { return FEstado.Contagem(Endpoint); }
    std::vector<TDocumento> Documentos(const std::string& Endpoint) const {
        return FEstado.Documentos(Endpoint);
    }
    std::vector<TRequisicao> Requisicoes() const { return FEstado.Requisicoes(); }
    // Reads a promotions fixture file (form in TEstadoSimulador::DefinePromocoes).
    void CarregaPromocoes(const std::string& Arquivo);

    // Waits Ms milliseconds or until the simulator stops; false when it stopped.
    bool Espera(int Ms);

private:
    struct TServidor;

    TConfigSimulador FConfig;
    TEstadoSimulador FEstado;
    std::unique_ptr<TServidor> FServidor;
    std::thread FThread;
    int FPorta = 0;
    std::mutex FMutexParada;
    std::condition_variable FParada;
    bool FParando = false;
};
