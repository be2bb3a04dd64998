// The sending engine against a slow service: the simulator answers every request only
// after 0, 5, 20 and 50 ms, and the products routine sends a demo ERP's products through
// the engine in this process. With W workers each waiting for its answer, no program
// can do better than W / latency records a second; the engine's rate is compared with
// that ideal (at 0 ms there is none: the rate is printed alone). Beside it, plain
// threads post the same bodies and write nothing: how near the ideal this machine lets
// anything come.
//
//   latencia [--latencias 0,5,20,50] [--segundos S] [--threads T] [--repeticoes R]
//            [--pasta DIR]
//
// Defaults: 5 threads, each latency sent for about 8 s at its ideal rate (8 000
// records at 5 ms, 2 000 at 20 ms, 800 at 50 ms; 5 000 at 0 ms) by each side, 1 round:
// about a minute and a half. The status table and the simulator are emptied before each
// measurement. Lines "FIGURA nome|valor|meta|atingida" feed scripts/bench.sh.
#include "DemoBench.h"
#include "EnvioBench.h"
#include "MedidasBench.h"
#include "OpcoesBench.h"
#include "ProgramaBench.h"
#include "SimuladorBench.h"
#include "data/DMDados.h"
#include "data/Query.h"
#include "rest/BaseServico.h"
#include "routines/Produtos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

const std::string KUsuario = "bench";
const std::string KSenha = "bench";
constexpr double KRazaoMinima = 0.95;
// Below this latency the ideal is not what limits the engine: no target.
constexpr int KLatenciaComMeta = 20;
constexpr int KRegistrosSemLatencia = 5000;

struct TOpcoes {
    std::vector<int> Latencias{0, 5, 20, 50};
    double Segundos = 8;
    int Threads = 5;
    int Repeticoes = 1;
    QString Pasta;
};

TOpcoes LeOpcoes(int argc, char** argv) {
    TOpcoes O;
    LeOpcoesBench(
        argc, argv,
        {
            {"--latencias",
             [&](const char* V) {
                 O.Latencias.clear();
                 for (const QString& L : TextoBench(V).split(QLatin1Char(',')))
                     O.Latencias.push_back(std::max(0, L.toInt()));
             }},
            {"--segundos", [&](const char* V) { O.Segundos = std::max(1.0, std::atof(V)); }},
            {"--threads", [&](const char* V) { O.Threads = PositivoBench(V); }},
            {"--repeticoes", [&](const char* V) { O.Repeticoes = PositivoBench(V); }},
            {"--pasta", [&](const char* V) { O.Pasta = TextoBench(V); }},
        });
    return O;
}

double Ideal(int Threads, int LatenciaMs) {
    return LatenciaMs > 0 ? Threads * 1000.0 / LatenciaMs : 0;
}

int RegistrosPara(const TOpcoes& O, int LatenciaMs) {
    return LatenciaMs > 0 ? std::max(100, int(Ideal(O.Threads, LatenciaMs) * O.Segundos))
                          : KRegistrosSemLatencia;
}

struct TMedida {
    int Registros = 0;
    double Segundos = 0;
    long Sucesso = 0;
    long Aceitas = 0;
    double Taxa() const { return Segundos > 0 ? Registros / Segundos : 0; }
};

// What the service's latency alone allows on this machine: the same bodies posted by
// plain threads, each with its libcurl handle kept alive, writing nothing back. Its
// distance from the ideal is the machine's (waking threads, the simulator's own timing),
// not the engine's.
class TSoHttp final : public TTrabalhoBench {
public:
    TSoHttp(const TQuery& Fonte, const std::string& Base, int NumThread)
        : FFonte(Fonte), FBase(Base), FNumThread(NumThread) {}
    TEnvioRegistroBench Prepara(int Idx) override {
        return {FBase + "minoristas/" +
                    FFonte.Texto(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")).toStdString() +
                    "/articulos",
                TProdutos::GetJSON(FFonte, Idx, FNumThread).toUtf8()};
    }
    bool Grava(int, const TEnvioRegistroBench&, const std::string&) override { return true; }

private:
    const TQuery& FFonte;
    std::string FBase;
    int FNumThread;
};

long EnviaPeloMotor(const TOpcoes& O, const TQuery& Fonte, int Registros) {
    TProdutos::Execute(O.Threads, Registros, Fonte, [] {});
    return AguardaEnvioBench(60 * 60 * 1000);
}

long EnviaSoHttp(const TOpcoes& O, const TSimuladorBench& Simulador, const TQuery& Fonte,
                 int Registros) {
    TOpcoesEnvioBench E;
    E.NumThreads = O.Threads;
    E.NumRegistros = Registros;
    E.BaseProdutos = Simulador.Endereco() + TBaseServico::CaminhoProdutos.toStdString() + "/";
    E.Usuario = KUsuario;
    E.Senha = KSenha;
    E.Banco = TDMDados::CnxGestao().Params();
    return ExecutaEnvioBench(E, QStringLiteral("SoHttp"),
                             [&](TConexao&, int NumThread) {
                                 return std::make_unique<TSoHttp>(Fonte, E.BaseProdutos, NumThread);
                             })
        .Sucesso;
}

// Registros products of the head store of company 10, from nothing sent, with the
// simulator answering after LatenciaMs: through the engine, or by plain HTTP threads.
TMedida Mede(const TOpcoes& O, TSimuladorBench& Simulador, int LatenciaMs, int Registros,
             bool Motor = true) {
    TConexao& Cnx = TDMDados::CnxGestao();
    Cnx.Executa(QStringLiteral("DELETE FROM TAB_QUORVANTA_PRODUTO"));
    TQuery Conta(Cnx, QStringLiteral("SELECT COUNT(*) AS N FROM TAB_QUORVANTA_PRODUTO"));
    Conta.Open();
    Simulador.Reinicia();
    Simulador.DefineLatencia(LatenciaMs);

    TQuery Fonte(Cnx, TProdutos::KSqlProdutos);
    Fonte.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = 1"));
    Fonte.Open();
    TMedida M;
    M.Registros = std::min(Registros, Fonte.RecordCount());
    QElapsedTimer Tempo;
    Tempo.start();
    M.Sucesso = Motor ? EnviaPeloMotor(O, Fonte, M.Registros)
                      : EnviaSoHttp(O, Simulador, Fonte, M.Registros);
    M.Segundos = double(Tempo.nsecsElapsed()) / 1e9;
    M.Aceitas = Simulador.Aceitas("articulos");
    return M;
}

int Executa(const TOpcoes& O) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    TSimuladorBench Simulador(TSimuladorBench::TModo::Processo, 0, KUsuario, KSenha);
    std::optional<QTemporaryDir> Temporaria;
    const QString Pasta = PastaBench(O.Pasta, Temporaria);
    int Maximo = 0;
    for (const int L : O.Latencias)
        Maximo = std::max(Maximo, RegistrosPara(O, L));

    QElapsedTimer Preparo;
    Preparo.start();
    CriaDemoBench(Pasta, Maximo, 0, Simulador.Endereco(), KUsuario, KSenha);
    const TProgramaBench Programa(Pasta, KUsuario, KSenha, Simulador.Endereco());
    std::printf("threads=%d segundos_por_latencia=%.0f repeticoes=%d preparo=%.1f s\n", O.Threads,
                O.Segundos, O.Repeticoes, double(Preparo.elapsed()) / 1000.0);
    std::fflush(stdout);

    // A short send first, so that the first latency does not pay for the connections'
    // and statements' first use.
    Mede(O, Simulador, 0, 200);

    bool Completo = true;
    for (const int L : O.Latencias) {
        const int Registros = RegistrosPara(O, L);
        std::vector<double> Taxas;
        std::vector<double> TaxasHttp;
        for (int R = 1; R <= O.Repeticoes; ++R) {
            // Alternating the order keeps a drift of the machine from favouring one side.
            for (int Vez = 0; Vez < 2; ++Vez) {
                const bool Motor = (Vez == 0) == (R % 2 == 1);
                const TMedida M = Mede(O, Simulador, L, Registros, Motor);
                const bool Ok = M.Sucesso == M.Registros && M.Aceitas == M.Registros;
                std::printf("latencia=%d ms #%d %-8s registros=%d %.2f s taxa=%.1f "
                            "registros/s%s\n",
                            L, R, Motor ? "motor" : "so_http", M.Registros, M.Segundos, M.Taxa(),
                            Ok ? "" : "  INCOMPLETA");
                std::fflush(stdout);
                (Motor ? Taxas : TaxasHttp).push_back(M.Taxa());
                Completo = Completo && Ok;
            }
        }
        const double Taxa = Mediana(Taxas);
        const double Http = Mediana(TaxasHttp);
        if (L == 0) {
            std::printf("latencia=0 ms taxa=%.0f registros/s so_http=%.0f registros/s (sem "
                        "ideal)\n",
                        Taxa, Http);
            std::printf("FIGURA latencia 0 ms: taxa do motor (só HTTP, sem banco: %.0f)|%.0f "
                        "registros/s||\n",
                        Http, Taxa);
            continue;
        }
        const double Ideal_ = Ideal(O.Threads, L);
        const double Razao = Taxa / Ideal_;
        std::printf("latencia=%d ms taxa=%.1f registros/s so_http=%.1f registros/s ideal=%.1f "
                    "registros/s razao=%.3f razao_so_http=%.3f\n",
                    L, Taxa, Http, Ideal_, Razao, Http / Ideal_);
        const bool ComMeta = L >= KLatenciaComMeta;
        std::printf("FIGURA latencia %d ms: motor/ideal (%d threads / %d ms; só HTTP: %.3f)|%.3f "
                    "(%.1f / %.1f registros/s)|%s|%s\n",
                    L, O.Threads, L, Http / Ideal_, Razao, Taxa, Ideal_, ComMeta ? ">= 0.95" : "",
                    ComMeta ? (Razao >= KRazaoMinima ? "sim" : "nao") : "");
    }
    std::printf("pico_memoria=%.1f MiB\n", PicoMemoriaMiB());
    if (!Completo)
        std::printf("atencao: alguma medicao nao enviou ou nao registrou todos os produtos\n");
    return Completo ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return ExecutaBench(argc, argv, [&] { return Executa(LeOpcoes(argc, argv)); });
}
