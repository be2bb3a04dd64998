// Throughput of the sending engine against a plain program doing the same work:
// N products of a demo ERP sent to the simulator by the products routine on the
// engine, then by threads that each hold a libcurl handle and a database connection
// and nothing else. Both read the same rows, send the same bodies and write the same
// status rows; the status table and the simulator are emptied before each phase.
//
//   engine_throughput [--produtos N] [--threads T] [--repeticoes R] [--aquecimento W]
//                     [--sim-interno | --porta P] [--pasta DIR] [--somente motor|base]
//
// Defaults: 20 000 products, 5 threads, 3 rounds after a 500-record warm-up, the
// simulator as a separate process. Prints each phase (wall time, CPU time of this
// process, rate), the median rates, the ratio engine/baseline and the peak resident
// memory; the order of the two phases alternates from one round to the next.
#include "DemoBench.h"
#include "EnvioSemMotor.h"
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
#include <QTemporaryDir>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

const std::string KUsuario = "bench";
const std::string KSenha = "bench";

struct TOpcoes {
    int Produtos = 20000;
    int Threads = 5;
    int Repeticoes = 3;
    int Aquecimento = 500;
    TSimuladorBench::TModo Modo = TSimuladorBench::TModo::Processo;
    int Porta = 0;
    QString Pasta;
    // "motor" or "base" runs that side alone (to profile it); empty runs both.
    QString Somente;
};

TOpcoes LeOpcoes(int argc, char** argv) {
    TOpcoes O;
    for (int I = 1; I < argc; ++I) {
        const bool TemValor = I + 1 < argc;
        if (!std::strcmp(argv[I], "--produtos") && TemValor)
            O.Produtos = std::max(1, std::atoi(argv[++I]));
        else if (!std::strcmp(argv[I], "--threads") && TemValor)
            O.Threads = std::max(1, std::atoi(argv[++I]));
        else if (!std::strcmp(argv[I], "--repeticoes") && TemValor)
            O.Repeticoes = std::max(1, std::atoi(argv[++I]));
        else if (!std::strcmp(argv[I], "--aquecimento") && TemValor)
            O.Aquecimento = std::max(0, std::atoi(argv[++I]));
        else if (!std::strcmp(argv[I], "--porta") && TemValor) {
            O.Porta = std::atoi(argv[++I]);
            O.Modo = TSimuladorBench::TModo::Existente;
        } else if (!std::strcmp(argv[I], "--sim-interno"))
            O.Modo = TSimuladorBench::TModo::Interno;
        else if (!std::strcmp(argv[I], "--somente") && TemValor)
            O.Somente = QString::fromLocal8Bit(argv[++I]);
        else if (!std::strcmp(argv[I], "--pasta") && TemValor)
            O.Pasta = QString::fromLocal8Bit(argv[++I]);
        else {
            std::fprintf(stderr, "opcao desconhecida: %s\n", argv[I]);
            std::exit(2);
        }
    }
    return O;
}

struct TFase {
    int Registros = 0;
    double SegundosLeitura = 0;
    double Segundos = 0;
    double SegundosCpu = 0; // of this process: the simulator's own work is not in it
    long Sucesso = 0;
    long StatusNoBanco = 0;
    long AceitasSimulador = 0;
    double Taxa() const { return Segundos > 0 ? Registros / Segundos : 0; }
    bool Completa() const {
        return Sucesso == Registros && StatusNoBanco == Registros && AceitasSimulador == Registros;
    }
};

class TBench {
public:
    TBench(const TOpcoes& Opcoes, TSimuladorBench& Simulador)
        : FOpcoes(Opcoes), FSimulador(Simulador) {}

    // Status table and the simulator back to nothing sent. The count after the delete
    // makes the database clear the old row versions now rather than during the next
    // phase's inserts.
    void Reinicia() {
        TConexao& Cnx = TDMDados::CnxGestao();
        Cnx.Executa(QStringLiteral("DELETE FROM TAB_QUORVANTA_PRODUTO"));
        StatusNoBanco();
        FSimulador.Reinicia();
    }

    long StatusNoBanco() {
        TQuery Q(TDMDados::CnxGestao(),
                 QStringLiteral("SELECT COUNT(*) AS N FROM TAB_QUORVANTA_PRODUTO"));
        Q.Open();
        return long(Q.Inteiro(0, QStringLiteral("N")));
    }

    // Limite caps the rows sent (warm-up); 0 sends every row of the query.
    TFase Motor(int Limite = 0) {
        return Mede(Limite, [this](const TQuery& Fonte, int Registros) {
            TProdutos::Execute(FOpcoes.Threads, Registros, Fonte, [] {});
            return AguardaEnvioBench(30 * 60 * 1000);
        });
    }

    TFase SemMotor(int Limite = 0) {
        return Mede(Limite, [this](const TQuery& Fonte, int Registros) {
            TOpcoesEnvioBench O;
            O.NumThreads = FOpcoes.Threads;
            O.NumRegistros = Registros;
            O.BaseProdutos =
                FSimulador.Endereco() + TBaseServico::CaminhoProdutos.toStdString() + "/";
            O.Usuario = KUsuario;
            O.Senha = KSenha;
            O.Banco = TDMDados::CnxGestao().Params();
            return TEnvioSemMotor::Executa(Fonte, O).Sucesso;
        });
    }

private:
    // One phase from nothing sent: the clock runs from opening the source query (both
    // sides read the same rows the same way) until Envia has sent them all and
    // answered how many the service accepted.
    TFase Mede(int Limite, const std::function<long(const TQuery&, int)>& Envia) {
        Reinicia();
        TFase F;
        const double Cpu = SegundosCpu();
        QElapsedTimer Tempo;
        Tempo.start();
        TQuery Fonte(TDMDados::CnxGestao(), TProdutos::KSqlProdutos);
        Fonte.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = 1"));
        Fonte.Open();
        F.SegundosLeitura = double(Tempo.nsecsElapsed()) / 1e9;
        F.Registros = Limite > 0 ? std::min(Limite, Fonte.RecordCount()) : Fonte.RecordCount();
        F.Sucesso = Envia(Fonte, F.Registros);
        F.Segundos = double(Tempo.nsecsElapsed()) / 1e9;
        F.SegundosCpu = SegundosCpu() - Cpu;
        F.StatusNoBanco = StatusNoBanco();
        F.AceitasSimulador = FSimulador.Aceitas("articulos");
        return F;
    }

    const TOpcoes& FOpcoes;
    TSimuladorBench& FSimulador;
};

void Imprime(const char* Nome, int Rodada, const TFase& F) {
    std::printf("%-6s #%d: registros=%d leitura=%.2f s total=%.2f s cpu=%.2f s taxa=%.0f "
                "registros/s sucesso=%ld status=%ld simulador=%ld%s\n",
                Nome, Rodada, F.Registros, F.SegundosLeitura, F.Segundos, F.SegundosCpu, F.Taxa(),
                F.Sucesso, F.StatusNoBanco, F.AceitasSimulador, F.Completa() ? "" : "  INCOMPLETA");
    std::fflush(stdout);
}

int Executa(const TOpcoes& Opcoes) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    TSimuladorBench Simulador(Opcoes.Modo, Opcoes.Porta, KUsuario, KSenha);

    std::optional<QTemporaryDir> Temporaria;
    const QString Pasta = PastaBench(Opcoes.Pasta, Temporaria);
    QElapsedTimer Preparo;
    Preparo.start();
    CriaDemoBench(Pasta, Opcoes.Produtos, 0, Simulador.Endereco(), KUsuario, KSenha);

    const TProgramaBench Programa(Pasta, KUsuario, KSenha, Simulador.Endereco());

    std::printf("produtos=%d threads=%d repeticoes=%d aquecimento=%d simulador=%s (porta %d) "
                "preparo=%.1f s\n",
                Opcoes.Produtos, Opcoes.Threads, Opcoes.Repeticoes, Opcoes.Aquecimento,
                Simulador.Descricao(), Simulador.Porta(), double(Preparo.elapsed()) / 1000.0);
    std::fflush(stdout);
    const double MemoriaPreparo = PicoMemoriaMiB();

    TBench Bench(Opcoes, Simulador);
    if (Opcoes.Aquecimento > 0) {
        Bench.Motor(Opcoes.Aquecimento);
        Bench.SemMotor(Opcoes.Aquecimento);
    }
    std::vector<double> TaxasMotor;
    std::vector<double> TaxasBase;
    bool Completo = true;
    for (int R = 1; R <= Opcoes.Repeticoes; ++R) {
        // Alternating the order keeps a drift of the machine from favouring one side.
        for (int Lado = 0; Lado < 2; ++Lado) {
            const bool VezDoMotor = (Lado == 0) == (R % 2 == 1);
            if (!Opcoes.Somente.isEmpty() && (Opcoes.Somente == u"motor") != VezDoMotor)
                continue;
            const TFase F = VezDoMotor ? Bench.Motor() : Bench.SemMotor();
            Imprime(VezDoMotor ? "motor" : "base", R, F);
            (VezDoMotor ? TaxasMotor : TaxasBase).push_back(F.Taxa());
            Completo = Completo && F.Completa() && F.Registros == Opcoes.Produtos;
        }
    }

    const double Motor = TaxasMotor.empty() ? 0 : Mediana(TaxasMotor);
    const double Base = TaxasBase.empty() ? 0 : Mediana(TaxasBase);
    std::printf("motor=%.0f registros/s base=%.0f registros/s razao_motor_base=%.3f (%.1f %%)\n",
                Motor, Base, Motor / Base, 100.0 * Motor / Base);
    std::printf("pico_memoria=%.1f MiB (apos o preparo: %.1f MiB)\n", PicoMemoriaMiB(),
                MemoriaPreparo);
    if (!Completo)
        std::printf("atencao: alguma fase nao enviou ou nao registrou todos os %d produtos\n",
                    Opcoes.Produtos);
    return Completo ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return ExecutaBench(argc, argv, [&] { return Executa(LeOpcoes(argc, argv)); });
}
