// A chain's first catalogue synchronisation: N products in S stores of a demo ERP sent
// to the simulator by the agent itself (`kelquorvanta --run produtos`, a process of its
// own), against the ERP's own commit rate for the same status rows measured in the same
// run: a plain program that writes them, one transaction each, on as many connections
// as the agent has workers.
//
//   catalogo_grande [--produtos N] [--lojas S] [--threads T] [--repeticoes R]
//                   [--pasta DIR] [--somente piso|programa]
//
// Defaults: 4 000 products in 8 stores (8 000 products, 32 000 prices and about 11 000
// barcodes: under two minutes on two cores), 5 threads, 1 round. A chain's size is
// `--produtos 100000 --lojas 20`. N counts the products the agent sends (kind 0), S the
// active stores; the stores alternate between the demo's two service companies, so each
// product goes once per company, its price once per store, its barcodes once per company.
//
// For each routine: the agent's rate (its records over the time its engine took, as its
// progress line prints them, summed over the stores), the floor's rate and their ratio;
// the agent's peak resident memory (ru_maxrss of its process). Each side starts from a
// copy of the database as it was built; the order alternates from one round to the
// next; the medians are compared. Lines "FIGURA nome|valor|meta|atingida" feed scripts/bench.sh.
#include "DemoBench.h"
#include "MedidasBench.h"
#include "OpcoesBench.h"
#include "PisoCommits.h"
#include "ProcessoBench.h"
#include "ProgramaBench.h"
#include "SimuladorBench.h"
#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "data/Query.h"
#include "routines/CodigoBarras.h"
#include "routines/Precos.h"
#include "routines/Produtos.h"
#include "util/Excecao.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const std::string KUsuario = "bench";
const std::string KSenha = "bench";
constexpr double KRazaoMinima = 0.90;
constexpr double KMemoriaMaximaMiB = 200;

struct TOpcoes {
    int Produtos = 4000;
    int Lojas = 8;
    int Threads = 5;
    int Repeticoes = 1;
    QString Pasta;
    QString Somente; // "piso" or "programa": that side alone
};

TOpcoes LeOpcoes(int argc, char** argv) {
    TOpcoes O;
    LeOpcoesBench(argc, argv,
                  {
                      {"--produtos", [&](const char* V) { O.Produtos = PositivoBench(V); }},
                      {"--lojas", [&](const char* V) { O.Lojas = PositivoBench(V); }},
                      {"--threads", [&](const char* V) { O.Threads = PositivoBench(V); }},
                      {"--repeticoes", [&](const char* V) { O.Repeticoes = PositivoBench(V); }},
                      {"--pasta", [&](const char* V) { O.Pasta = TextoBench(V); }},
                      {"--somente", [&](const char* V) { O.Somente = TextoBench(V); }},
                  });
    if (!O.Somente.isEmpty() && O.Somente != u"piso" && O.Somente != u"programa")
        UsoBench("--somente");
    return O;
}

// The three routines of a catalogue run, in the order the run sends them.
struct TRotinaCatalogo {
    const char* Nome;
    const char* Status;   // start of the agent's status line for the routine's steps
    const char* Endpoint; // the simulator's
    QString Sql;
    TStatusPiso Piso;
};

std::array<TRotinaCatalogo, 3> Rotinas(int TipoBD) {
    const std::vector<std::pair<QString, QString>> Empresa = {
        {QStringLiteral("COD_EMPRESA"), QStringLiteral("COD_EMPRESA_QUORVANTA")}};
    return {{
        {"produtos",
         "Enviando produtos",
         "articulos",
         TProdutos::KSqlProdutos,
         {TProdutos::SqlIns(TipoBD),
          TProdutos::SqlUpd(TipoBD),
          {QStringLiteral("COD_EMPRESA"), QStringLiteral("COD_PRODUTO")},
          Empresa}},
        {"precos",
         "Enviando preços",
         "precios",
         TPrecos::KSqlPrecos,
         {QString(),
          TPrecos::SqlUpd(TipoBD),
          {QStringLiteral("COD_PRODUTO"), QStringLiteral("COD_LOJA")},
          {}}},
        {"barras",
         "Enviando código de barras",
         "barras",
         TCodigoBarras::KSqlCodigoBarras,
         {TCodigoBarras::SqlIns(TipoBD),
          TCodigoBarras::SqlUpd(TipoBD),
          {QStringLiteral("COD_EMPRESA"), QStringLiteral("COD_PRODUTO")},
          Empresa}},
    }};
}

// What one side achieved for one routine.
struct TMedida {
    long Registros = 0;
    double Segundos = 0;
    double SegundosCpu = 0; // of the side's process, the whole run's for the agent
    double Taxa() const { return Segundos > 0 ? Registros / Segundos : 0; }
};

using TMedidas = std::array<TMedida, 3>;

long Conta(const QString& Sql) {
    TQuery Q(TDMDados::CnxGestao(), Sql);
    Q.Open();
    return long(Q.Inteiro(0, QStringLiteral("N")));
}

// The status rows the routines wrote, in their order.
std::array<long, 3> StatusGravados() {
    return {Conta(QStringLiteral("SELECT COUNT(*) AS N FROM TAB_QUORVANTA_PRODUTO "
                                 "WHERE DTA_ENVIO_PRODUTO IS NOT NULL")),
            Conta(QStringLiteral("SELECT COUNT(*) AS N FROM TAB_PRODUTO_LOJA "
                                 "WHERE DTA_ENVIO_QUORVANTA IS NOT NULL")),
            Conta(QStringLiteral("SELECT COUNT(*) AS N FROM TAB_QUORVANTA_PRODUTO "
                                 "WHERE DTA_ENVIO_EAN IS NOT NULL"))};
}

QString LojasDaExecucao() {
    QStringList L;
    for (const int Loja : TListaLojas::Lojas())
        L << QString::number(Loja);
    return QStringLiteral(" IN (%1)").arg(L.join(QLatin1Char(',')));
}

class TBench {
public:
    // Keeps a copy of the demo's database as it was built, nothing sent.
    TBench(const TOpcoes& Opcoes, const QString& Pasta, const QString& Banco,
           TSimuladorBench& Simulador)
        : FOpcoes(Opcoes), FPasta(Pasta), FBanco(Banco), FCopia(Banco + QStringLiteral(".limpo")),
          FSimulador(Simulador) {
        QFile::remove(FCopia);
        if (!QFile::copy(FBanco, FCopia))
            throw TExcecao(QStringLiteral("Não foi possível copiar %1.").arg(FBanco));
    }
    ~TBench() { QFile::remove(FCopia); }
    TBench(const TBench&) = delete;
    TBench& operator=(const TBench&) = delete;

    // The plain program: each routine's status rows, from the routine's own source rows,
    // in the order the run writes them (the barcodes meet the products' rows).
    TMedidas Piso(std::array<long, 3>& Esperados) {
        RestauraBanco();
        const TProgramaBench Programa(FPasta, KUsuario, KSenha, FSimulador.Endereco());
        TMedidas M;
        const auto Lista = Rotinas(TDMDados::CnxGestao().TipoBD());
        for (size_t R = 0; R < Lista.size(); ++R) {
            TQuery Fonte(TDMDados::CnxGestao(), Lista[R].Sql);
            Fonte.SetMacro(QStringLiteral("COD_LOJA"), LojasDaExecucao());
            Fonte.Open();
            const double Cpu = SegundosCpu();
            const TResultadoPiso P =
                MedePiso(Fonte, Lista[R].Piso, TDMDados::CnxGestao().Params(), FOpcoes.Threads);
            if (P.Gravados != P.Registros)
                std::printf("atencao: piso de %s gravou %d de %d\n", Lista[R].Nome, P.Gravados,
                            P.Registros);
            M[R] = {P.Registros, P.Segundos, SegundosCpu() - Cpu};
            Esperados[R] = P.Registros;
        }
        return M;
    }

    // The agent as a process: the run as a user starts it, its progress lines read back.
    TMedidas Programa(double& PicoMemoria, double& SegundosTotal, double& CpuPrograma,
                      double& CpuSimulador, bool& Completo, const std::array<long, 3>& Esperados) {
        RestauraBanco();
        FSimulador.Reinicia();
        // The single-instance guard's folder of this run alone, closed to others as the
        // guard requires, so that an agent running elsewhere on the machine is not met.
        const QString Execucao = QDir(FPasta).filePath(QStringLiteral("execucao"));
        QDir().mkpath(Execucao);
        QFile::setPermissions(Execucao, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        const QString Saida = QDir(FPasta).filePath(QStringLiteral("kelquorvanta-saida.txt"));
        const double CpuSimuladorAntes = FSimulador.SegundosCpu();
        const TResultadoProcessoBench P =
            ExecutaProcessoBench(QStringLiteral(KQ_PROGRAMA_AGENTE),
                                 {QStringLiteral("--run"), QStringLiteral("produtos")},
                                 {{QStringLiteral("KELQUORVANTA_HOME"), FPasta},
                                  {QStringLiteral("KELQUORVANTA_RUNTIME_DIR"), Execucao}},
                                 Saida);
        PicoMemoria = P.PicoMemoriaMiB;
        CpuPrograma = P.SegundosCpu;
        CpuSimulador = FSimulador.SegundosCpu() - CpuSimuladorAntes;
        SegundosTotal = P.Segundos;
        const TMedidas M = LeProgresso(P.Saida);
        std::array<long, 3> Status{};
        {
            const TProgramaBench Programa(FPasta, KUsuario, KSenha, FSimulador.Endereco());
            Status = StatusGravados();
        }
        Completo = P.CodigoSaida == 0;
        const auto Lista = Rotinas(0);
        for (size_t R = 0; R < Lista.size(); ++R) {
            const long Aceitas = FSimulador.Aceitas(Lista[R].Endpoint);
            const bool Ok =
                M[R].Registros == Aceitas && (Esperados[R] < 0 || Aceitas == Esperados[R]);
            if (!Ok)
                std::printf("atencao: %s: enviados=%ld aceitos=%ld status=%ld esperados=%ld\n",
                            Lista[R].Nome, M[R].Registros, Aceitas, Status[R], Esperados[R]);
            Completo = Completo && Ok;
        }
        if (P.CodigoSaida != 0)
            std::printf("atencao: kelquorvanta terminou com %d; a saida esta em %s\n",
                        P.CodigoSaida, qPrintable(Saida));
        return M;
    }

private:
    // Each side starts from the database as it was built: a first synchronisation, with
    // neither the other side's rows nor the old row versions that undoing them would
    // leave for the next one's attachments to collect. Nothing is attached meanwhile.
    void RestauraBanco() {
        QFile::remove(FBanco);
        if (!QFile::copy(FCopia, FBanco))
            throw TExcecao(QStringLiteral("Não foi possível restaurar %1.").arg(FBanco));
    }

    // "[status] Enviando preços da loja: 3 (…)" names the routine of the next
    // "[progresso] concluído: 4000/4000 em 1.6 s (2503 registro(s) por segundo)". The
    // time is taken from the rate, which the program computes from the exact time: the
    // seconds are rounded to a tenth, a few per cent of a store's step.
    static TMedidas LeProgresso(const QByteArray& Saida) {
        static const QRegularExpression Concluido(QStringLiteral(
            "^\\[progresso\\] concluído: (\\d+)/(\\d+) em ([0-9.]+) s \\((\\d+) registro"));
        const auto Lista = Rotinas(0);
        TMedidas M;
        int Atual = -1;
        for (const QByteArray& Bruta : Saida.split('\n')) {
            const QString Linha = QString::fromLocal8Bit(Bruta);
            if (Linha.startsWith(QStringLiteral("[status] "))) {
                Atual = -1;
                for (size_t R = 0; R < Lista.size(); ++R)
                    if (Linha.mid(9).startsWith(QString::fromUtf8(Lista[R].Status)))
                        Atual = int(R);
                continue;
            }
            const auto C = Concluido.match(Linha);
            if (C.hasMatch() && Atual >= 0) {
                const long Registros = C.captured(1).toLong();
                const double Taxa = C.captured(4).toDouble();
                M[size_t(Atual)].Registros += Registros;
                M[size_t(Atual)].Segundos +=
                    Taxa > 0 ? double(Registros) / Taxa : C.captured(3).toDouble();
            }
        }
        return M;
    }

    const TOpcoes& FOpcoes;
    QString FPasta;
    QString FBanco;
    QString FCopia;
    TSimuladorBench& FSimulador;
};

void Figura(const QString& Nome, const QString& Valor, const QString& Meta, bool Atingida) {
    std::printf("FIGURA %s|%s|%s|%s\n", qPrintable(Nome), qPrintable(Valor), qPrintable(Meta),
                Meta.isEmpty() ? "" : (Atingida ? "sim" : "nao"));
}

int Executa(const TOpcoes& Opcoes) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The simulator holds every document it accepted: millions of them at a chain's size,
    // in its own process, which is not the one measured.
    TSimuladorBench Simulador(TSimuladorBench::TModo::Processo, 0, KUsuario, KSenha);
    std::optional<QTemporaryDir> Temporaria;
    const QString Pasta = PastaBench(Opcoes.Pasta, Temporaria);

    QElapsedTimer Preparo;
    Preparo.start();
    const TResumoDemoErp Resumo =
        CriaDemoBench(Pasta, Opcoes.Produtos, Opcoes.Lojas, Simulador.Endereco(), KUsuario, KSenha);
    std::printf("produtos=%d (catalogo %d) lojas=%d (ativas %d) precos=%d codigos_barras=%d "
                "threads=%d repeticoes=%d preparo=%.1f s\n",
                Opcoes.Produtos, Resumo.Produtos, Resumo.Lojas, Resumo.LojasAtivas, Resumo.Precos,
                Resumo.CodigosBarras, Opcoes.Threads, Opcoes.Repeticoes,
                double(Preparo.elapsed()) / 1000.0);
    std::fflush(stdout);

    TBench Bench(Opcoes, Pasta, Resumo.ArquivoBanco, Simulador);
    const auto Lista = Rotinas(0);
    std::array<std::vector<double>, 3> TaxasPrograma;
    std::array<std::vector<double>, 3> TaxasPiso;
    std::array<long, 3> Esperados{-1, -1, -1};
    std::array<long, 3> Enviados{};
    double Memoria = 0;
    bool Completo = true;
    for (int R = 1; R <= Opcoes.Repeticoes; ++R) {
        // Alternating the order keeps a drift of the machine from favouring one side.
        for (int Vez = 0; Vez < 2; ++Vez) {
            const bool VezDoPiso = (Vez == 0) == (R % 2 == 1);
            if (!Opcoes.Somente.isEmpty() && (Opcoes.Somente == u"piso") != VezDoPiso)
                continue;
            if (VezDoPiso) {
                const TMedidas M = Bench.Piso(Esperados);
                for (size_t K = 0; K < M.size(); ++K) {
                    std::printf("piso     #%d %-8s registros=%ld %.2f s taxa=%.0f registros/s "
                                "cpu=%.3f ms/registro\n",
                                R, Lista[K].Nome, M[K].Registros, M[K].Segundos, M[K].Taxa(),
                                1000.0 * M[K].SegundosCpu / double(std::max(1L, M[K].Registros)));
                    TaxasPiso[K].push_back(M[K].Taxa());
                }
            } else {
                double Pico = 0;
                double Total = 0;
                double Cpu = 0;
                double CpuSimulador = 0;
                bool Ok = false;
                const TMedidas M = Bench.Programa(Pico, Total, Cpu, CpuSimulador, Ok, Esperados);
                long Registros = 0;
                for (size_t K = 0; K < M.size(); ++K) {
                    std::printf("programa #%d %-8s registros=%ld %.2f s taxa=%.0f registros/s\n", R,
                                Lista[K].Nome, M[K].Registros, M[K].Segundos, M[K].Taxa());
                    TaxasPrograma[K].push_back(M[K].Taxa());
                    Enviados[K] = M[K].Registros;
                    Registros += M[K].Registros;
                }
                std::printf("programa #%d execucao=%.1f s cpu=%.1f s (%.3f ms/registro) "
                            "cpu_simulador=%.1f s (%.3f ms/registro) pico_memoria=%.1f MiB%s\n",
                            R, Total, Cpu, 1000.0 * Cpu / double(std::max(1L, Registros)),
                            CpuSimulador, 1000.0 * CpuSimulador / double(std::max(1L, Registros)),
                            Pico, Ok ? "" : "  INCOMPLETA");
                Memoria = std::max(Memoria, Pico);
                Completo = Completo && Ok;
            }
            std::fflush(stdout);
        }
    }

    const QString Tamanho = QStringLiteral("%1x%2").arg(Opcoes.Produtos).arg(Opcoes.Lojas);
    for (size_t K = 0; K < Lista.size(); ++K) {
        const double Programa = Mediana(TaxasPrograma[K]);
        const double Piso = Mediana(TaxasPiso[K]);
        const double Razao = Piso > 0 ? Programa / Piso : 0;
        std::printf("%-8s programa=%.0f registros/s piso=%.0f registros/s razao=%.3f\n",
                    Lista[K].Nome, Programa, Piso, Razao);
        if (Opcoes.Somente.isEmpty())
            Figura(QStringLiteral("catalogo_grande %1: %2 (%3 registros), programa/piso")
                       .arg(Tamanho, QLatin1String(Lista[K].Nome))
                       .arg(Enviados[K]),
                   QStringLiteral("%1 (%2 / %3 registros/s)")
                       .arg(Razao, 0, 'f', 3)
                       .arg(Programa, 0, 'f', 0)
                       .arg(Piso, 0, 'f', 0),
                   QStringLiteral(">= %1").arg(KRazaoMinima, 0, 'f', 2), Razao >= KRazaoMinima);
    }
    if (Opcoes.Somente != u"piso") {
        std::printf("pico_memoria_programa=%.1f MiB\n", Memoria);
        Figura(QStringLiteral("catalogo_grande %1: pico de memória do kelquorvanta").arg(Tamanho),
               QStringLiteral("%1 MiB").arg(Memoria, 0, 'f', 1),
               QStringLiteral("< %1 MiB").arg(KMemoriaMaximaMiB, 0, 'f', 0),
               Memoria < KMemoriaMaximaMiB);
    }
    if (!Completo)
        std::printf("atencao: alguma execucao nao enviou ou nao registrou tudo\n");
    return Completo ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return ExecutaBench(argc, argv, [&] { return Executa(LeOpcoes(argc, argv)); });
}
