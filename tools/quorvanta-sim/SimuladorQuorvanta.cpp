#include "SimuladorQuorvanta.h"

#include "AdminSimulador.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

const std::string Local = "127.0.0.1";
const std::string PrefixoAdmin = "/_admin/";
const std::string PrefixoRedirecionamento = "/_redirect/";

// Used for ordinary answers and for redirects. A redirect carries an empty body with the default
// application/json type.
void Escreve(httplib::Response& Res, const TResposta& Resposta) {
    Res.status = Resposta.Status;
    for (const auto& [Nome, Valor] : Resposta.Cabecalhos)
        Res.set_header(Nome, Valor);
    Res.set_content(Resposta.Corpo, Resposta.TipoConteudo);
}

// "/_redirect/302/pmkt-rest-api/..." -> 302 to "/pmkt-rest-api/..."; without a code 307.
// "/_redirect/http://127.0.0.1:8080/..." -> 307 to that address, to move a client to
// another scheme or server.
TResposta Redireciona(const std::string& Alvo) {
    // Example: "/_redirect/302/pmkt-rest-api/x" leaves "302/pmkt-rest-api/x". The "302/" prefix
    // sets the code and leaves "pmkt-rest-api/x", which is sent as Location "/pmkt-rest-api/x". A
    // code outside the list, or one without its slash, stays in the target and the code is 307.
    std::string Resto = Alvo.substr(PrefixoRedirecionamento.size());
    int Codigo = 307;
    for (int C : {301, 302, 303, 307, 308}) {
        const std::string Prefixo = std::to_string(C) + "/";
        if (Resto.rfind(Prefixo, 0) == 0) {
            Codigo = C;
            Resto = Resto.substr(Prefixo.size());
            break;
        }
    }
    TResposta R;
    R.Status = Codigo;
    const bool Absoluto = Resto.rfind("http://", 0) == 0 || Resto.rfind("https://", 0) == 0;
    R.Cabecalhos.emplace_back("Location", Absoluto ? Resto : "/" + Resto);
    return R;
}

} // namespace

struct TSimuladorQuorvanta::TServidor {
    std::unique_ptr<httplib::Server> Http;
};

TSimuladorQuorvanta::TSimuladorQuorvanta(TConfigSimulador Config)
    : FConfig(std::move(Config)),
      FEstado(FConfig.Semente ? *FConfig.Semente : std::random_device{}()) {
    for (const auto& [Usuario, Senha] : FConfig.Usuarios)
        FEstado.DefineUsuario(Usuario, Senha);
}

TSimuladorQuorvanta::~TSimuladorQuorvanta() {
    Parar();
}

bool TSimuladorQuorvanta::Seguro() const {
    return !FConfig.ArquivoCertificado.empty() && !FConfig.ArquivoChave.empty();
}

std::string TSimuladorQuorvanta::Endereco() const {
    return (Seguro() ? "https://" : "http://") + Local + ":" + std::to_string(FPorta) + "/";
}

void TSimuladorQuorvanta::CarregaPromocoes(const std::string& Arquivo) {
    std::ifstream Entrada(Arquivo);
    if (!Entrada)
        throw std::runtime_error("não foi possível ler o arquivo de promoções " + Arquivo);
    const auto Fixture = nlohmann::json::parse(Entrada, nullptr, false);
    if (Fixture.is_discarded())
        throw std::runtime_error("o arquivo de promoções " + Arquivo + " não contém JSON válido");
    try {
        FEstado.DefinePromocoes(Fixture);
    } catch (const std::invalid_argument& E) {
        throw std::runtime_error("arquivo de promoções " + Arquivo + ": " + E.what());
    }
}

bool TSimuladorQuorvanta::Espera(int Ms) {
    std::unique_lock L(FMutexParada);
    // The predicate returns true at once if a stop is already under way, which makes Espera(0) a
    // non-blocking check of the flag.
    return !FParada.wait_for(L, std::chrono::milliseconds(Ms), [this] { return FParando; });
}

int TSimuladorQuorvanta::Iniciar() {
    // A second call while the server is running does nothing and reports the current port.
    if (FServidor)
        return FPorta;
    if (!FConfig.ArquivoPromocoes.empty())
        CarregaPromocoes(FConfig.ArquivoPromocoes);
    {
        // Cleared before the new server exists, so a restart after Parar does not cut its new
        // waits short.
        std::lock_guard L(FMutexParada);
        FParando = false;
    }
    auto Servidor = std::make_unique<TServidor>();
    if (Seguro()) {
        auto Ssl = std::make_unique<httplib::SSLServer>(FConfig.ArquivoCertificado.c_str(),
                                                        FConfig.ArquivoChave.c_str());
        if (!Ssl->is_valid())
            throw std::runtime_error("não foi possível usar o certificado " +
                                     FConfig.ArquivoCertificado + " com a chave " +
                                     FConfig.ArquivoChave);
        Servidor->Http = std::move(Ssl);
    } else {
        Servidor->Http = std::make_unique<httplib::Server>();
    }
    auto& Http = *Servidor->Http;
    // A zero or negative count falls back to 32 threads; the keep-alive time below likewise falls
    // back to 1 second.
    const int Threads = FConfig.Threads > 0 ? FConfig.Threads : 32;
    Http.new_task_queue = [Threads] { return new httplib::ThreadPool(Threads); };
    // Clients keep their connection for a whole run: never close it after N requests.
    Http.set_keep_alive_max_count(1000000);
    // Head and body leave in separate writes; without this each answer would wait for
    // the client's delayed acknowledgement.
    Http.set_tcp_nodelay(true);
    Http.set_keep_alive_timeout(FConfig.KeepAliveSegundos > 0 ? FConfig.KeepAliveSegundos : 1);

    auto Trata = [this](const httplib::Request& Req, httplib::Response& Res) {
        const std::string& Alvo = Req.target;
        if (Alvo.rfind(PrefixoAdmin, 0) == 0) {
            // Without a '?', find gives npos and the count wraps, so substr takes the whole
            // remainder. "/_admin/falhas?x" gives "falhas".
            const std::string Caminho =
                Alvo.substr(PrefixoAdmin.size(), Alvo.find('?') - PrefixoAdmin.size());
            Escreve(Res, AtendeAdmin(FEstado, Req.method, Caminho, Req.body));
            return;
        }
        if (Alvo.rfind(PrefixoRedirecionamento, 0) == 0) {
            Escreve(Res, Redireciona(Alvo));
            return;
        }
        const TResposta Resposta =
            FEstado.Atende({Req.method, Alvo, Req.get_header_value("Content-Type"),
                            Req.get_header_value("Authorization"), Req.body});
        // The delay comes before every kind of answer. A stop cuts it short, and the answer is
        // then sent at once.
        if (Resposta.AtrasoMs > 0)
            Espera(Resposta.AtrasoMs);
        if (Resposta.Acao == TAcao::Derrubar) {
            // The head goes out, then the body provider fails and the connection closes.
            Res.status = Resposta.Status;
            // The declared length is never zero, so a provider is there to be called. Its false
            // result aborts the body after the head has gone out.
            Res.set_content_provider(Resposta.Corpo.size() + 1, Resposta.TipoConteudo,
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (Resposta.Acao == TAcao::Jorrar) {
            Res.status = Resposta.Status;
            // The remaining count lives outside the lambda, so each call of the provider sees the
            // bytes already sent. Each call sends at most one 64 KiB block of 'x'.
            auto Restante = std::make_shared<std::int64_t>(Resposta.Tamanho);
            Res.set_chunked_content_provider(
                Resposta.TipoConteudo, [this, Restante](size_t, httplib::DataSink& Sink) {
                    static const std::string Bloco(64 * 1024, 'x');
                    // The body ends when all bytes are out or the simulator is stopping, so Parar
                    // is not held up by a long stream.
                    if (*Restante <= 0 || !Espera(0)) {
                        Sink.done();
                        return true;
                    }
                    const auto N = std::min<std::int64_t>(*Restante, std::int64_t(Bloco.size()));
                    *Restante -= N;
                    // A client that gave up makes the write fail and ends the answer.
                    return Sink.write(Bloco.data(), std::size_t(N));
                });
            return;
        }
        Escreve(Res, Resposta);
    };
    // Matches every path, so the routing is left to Trata. Only these four methods are registered.
    const std::string Qualquer = "[\\s\\S]*";
    Http.Get(Qualquer, Trata);
    Http.Post(Qualquer, Trata);
    Http.Put(Qualquer, Trata);
    Http.Delete(Qualquer, Trata);

    // Started again after a stop, it answers where its clients know it.
    const int Porta = FConfig.Porta != 0 ? FConfig.Porta : FPorta;
    // With no configured port and none used before, the system picks one. Otherwise the port is
    // bound directly, and a busy port raises.
    if (Porta == 0) {
        FPorta = Http.bind_to_any_port(Local);
        if (FPorta <= 0)
            throw std::runtime_error("não foi possível abrir uma porta em " + Local);
    } else {
        if (!Http.bind_to_port(Local, Porta))
            throw std::runtime_error("não foi possível abrir a porta " + std::to_string(Porta) +
                                     " em " + Local);
        FPorta = Porta;
    }
    FServidor = std::move(Servidor);
    // The accept loop runs on FThread. FServidor is assigned first because the thread reads it.
    FThread = std::thread([this] { FServidor->Http->listen_after_bind(); });
    // stop() is ignored until the accept loop runs: wait for it so Parar always works.
    for (int I = 0; I < 5000 && !FServidor->Http->is_running(); ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return FPorta;
}

void TSimuladorQuorvanta::Parar() {
    if (!FServidor)
        return;
    {
        std::lock_guard L(FMutexParada);
        FParando = true;
    }
    // Waiters are woken before stop(), so requests held in Espera answer and free their pool
    // threads, letting stop() and join() finish.
    FParada.notify_all();
    FServidor->Http->stop();
    if (FThread.joinable())
        FThread.join();
    // Destroying the server lets the next Iniciar build a new one; FPorta is kept so that restart
    // reuses the port.
    FServidor.reset();
}
