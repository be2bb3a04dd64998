/*
 * Provides the simulator a benchmark sends to, either started as a child process, run in-process,
 * or reached on an existing port. It talks to the simulator's _admin endpoints through libcurl to
 * reset it, add latency and read acceptance counts. The constructor fixes the mode and the port.
 * Every other call builds its URL from that port, and the destructor stops whatever the
 * constructor started.
 */
#include "SimuladorBench.h"

#include "MedidasBench.h"
#include "SimuladorQuorvanta.h"
#include "util/Excecao.h"

#include <QString>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

namespace {

// libcurl write callback: appends each chunk to the std::string given as WRITEDATA and returns the
// full byte count, since any other value makes libcurl abort the transfer.
size_t Acumula(char* Dados, size_t Tamanho, size_t Quantidade, void* Destino) {
    static_cast<std::string*>(Destino)->append(Dados, Tamanho * Quantidade);
    return Tamanho * Quantidade;
}

int IniciaProcesso(QProcess& Processo, const std::string& Usuario, const std::string& Senha) {
    Processo.setProgram(QStringLiteral(KQ_PROGRAMA_SIMULADOR));
    // The idle time only matters between phases; 64 threads leave room for the
    // connections of both phases while the first ones wait to be closed.
    Processo.setArguments({QStringLiteral("--usuario"),
                           QString::fromStdString(Usuario + ":" + Senha),
                           QStringLiteral("--threads"), QStringLiteral("64")});
    // Only standard error is forwarded to this process's, leaving standard output here to be read
    // for the port line.
    Processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Processo.start();
    if (!Processo.waitForStarted(10000))
        throw TExcecao(QStringLiteral("quorvanta-sim não iniciou: ") + Processo.errorString());
    // Keeps reading while data arrives within 10 s or a whole line is buffered, and the first
    // "PORTA=" line wins; "PORTA=8123" gives 8123 from the text after the six-character prefix.
    while (Processo.waitForReadyRead(10000) || Processo.canReadLine()) {
        while (Processo.canReadLine()) {
            const QString Linha = QString::fromUtf8(Processo.readLine()).trimmed();
            if (Linha.startsWith(QStringLiteral("PORTA=")))
                return Linha.mid(6).toInt();
        }
    }
    throw TExcecao(QStringLiteral("quorvanta-sim não informou a porta."));
}

} // namespace

// In Existente mode nothing is started and the credentials go unused.
TSimuladorBench::TSimuladorBench(TModo Modo, int PortaExistente, const std::string& Usuario,
                                 const std::string& Senha)
    : FModo(Modo) {
    switch (Modo) {
    case TModo::Processo:
        FProcesso = std::make_unique<QProcess>();
        FPorta = IniciaProcesso(*FProcesso, Usuario, Senha);
        break;
    case TModo::Interno: {
        TConfigSimulador Config;
        Config.Usuarios = {{Usuario, Senha}};
        Config.Threads = 64;
        FInterno = std::make_unique<TSimuladorQuorvanta>(Config);
        FPorta = FInterno->Iniciar();
        break;
    }
    case TModo::Existente:
        FPorta = PortaExistente;
        break;
    }
}

// terminate asks the child to end; kill follows only when it has not ended within 10 s.
TSimuladorBench::~TSimuladorBench() {
    if (FProcesso) {
        FProcesso->terminate();
        if (!FProcesso->waitForFinished(10000))
            FProcesso->kill();
    }
    if (FInterno)
        FInterno->Parar();
}

std::string TSimuladorBench::Endereco() const {
    return "http://127.0.0.1:" + std::to_string(FPorta) + "/";
}

const char* TSimuladorBench::Descricao() const {
    switch (FModo) {
    case TModo::Processo:
        return "processo separado";
    case TModo::Interno:
        return "no mesmo processo";
    case TModo::Existente:
        return "ja em execucao";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

std::string TSimuladorBench::Admin(const std::string& Metodo, const std::string& Caminho,
                                   const std::string& Corpo) {
    CURL* Curl = curl_easy_init();
    if (!Curl)
        throw TExcecao(QStringLiteral("Não foi possível criar a conexão HTTP."));
    std::string Resposta;
    const std::string Url = Endereco() + "_admin/" + Caminho;
    curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
    // Keeps libcurl from using signals for its timeouts, which matters when other threads are
    // running.
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, Metodo.c_str());
    curl_slist* Cabecalhos = nullptr;
    if (Metodo == "POST") {
        curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Corpo.c_str());
        Cabecalhos = curl_slist_append(Cabecalhos, "Content-Type: application/json");
        curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Cabecalhos);
    }
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &Acumula);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Resposta);
    const CURLcode Codigo = curl_easy_perform(Curl);
    long Status = 0;
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Status);
    curl_easy_cleanup(Curl);
    // The header list is freed only after cleanup, because the handle refers to it until then.
    curl_slist_free_all(Cabecalhos);
    // When the transfer failed and the child is no longer running, the error reports how the child
    // ended rather than the HTTP failure.
    if (Codigo != CURLE_OK && FProcesso && FProcesso->state() != QProcess::Running)
        throw TExcecao(QStringLiteral("quorvanta-sim terminou (código %1, %2).")
                           .arg(FProcesso->exitCode())
                           .arg(FProcesso->exitStatus() == QProcess::CrashExit
                                    ? QStringLiteral("por sinal ou falha")
                                    : QStringLiteral("normalmente")));
    // Any status other than 200 counts as a failure, other 2xx codes included.
    if (Codigo != CURLE_OK || Status != 200)
        throw TExcecao(QStringLiteral("Administração do simulador falhou: %1 %2 (%3, HTTP %4).")
                           .arg(QString::fromStdString(Metodo), QString::fromStdString(Url),
                                QString::fromUtf8(curl_easy_strerror(Codigo)))
                           .arg(Status));
    return Resposta;
}

void TSimuladorBench::Reinicia() {
    Admin("POST", "reset");
}

void TSimuladorBench::DefineLatencia(int Ms) {
    // An Ms of 0 or below sends nothing, leaving the preceding reset to have cleared any earlier
    // latency.
    if (Ms > 0)
        Admin("POST", "falhas",
              nlohmann::json{{"endpoint", "*"}, {"tipo", "latencia"}, {"atrasoMs", Ms}}.dump());
}

double TSimuladorBench::SegundosCpu() const {
    if (!FProcesso)
        return 0;
    // The child's process id is passed to SegundosCpuProcesso; in the other modes there is no
    // child, so the result is 0.
    return SegundosCpuProcesso(FProcesso->processId());
}

long TSimuladorBench::Aceitas(const std::string& Endpoint) {
    // The counts are a JSON object keyed by endpoint; an absent endpoint, or an entry without
    // "aceitas", gives 0.
    const auto Contagens = nlohmann::json::parse(Admin("GET", "contagens"));
    if (!Contagens.contains(Endpoint))
        return 0;
    return Contagens[Endpoint].value("aceitas", 0L);
}
