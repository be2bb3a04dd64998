// A day of tickets through the tickets routine against a plain program doing the same
// unavoidable work: the day's tickets of one store in a demo ERP (about ten lines and
// two payments each) sent to the simulator by TCupons on the engine, started as the
// run driver starts it, then by threads that each hold a libcurl handle and a database
// connection and, per ticket, read its lines and payments, post a body of the same
// fields and write its status row. The status table and the simulator are emptied
// before each measurement.
//
//   sales_day [--cupons N] [--pdvs P] [--threads T] [--repeticoes R]
//             [--porta P] [--pasta DIR] [--somente rotina|base]
//
// Defaults: 20 000 tickets over 4 tills, 5 threads, 3 rounds (the median rates are
// compared, the machine may be shared), the simulator as a separate process. Each
// measurement runs in a child process of its own (this program with --fase), so that
// its peak resident memory (VmHWM) is its own: the routine's figure is not raised by
// the baseline's or by building the database. Prints each measurement (wall time, CPU
// time of the child, rate, mean body size, memory), the median rates, the ratio
// routine/baseline and the routine's peak memory; the order of the two sides
// alternates from one round to the next. The database is built anew at each run
// (about 10 to 30 s for 20 000 tickets), in a temporary folder unless --pasta.
#include "DiaVendas.h"
#include "EnvioCuponsSemMotor.h"
#include "MedidasBench.h"
#include "OpcoesBench.h"
#include "ProgramaBench.h"
#include "SimuladorBench.h"
#include "data/DMDados.h"
#include "data/Query.h"
#include "rest/BaseServico.h"
#include "routines/Cupons.h"
#include "util/Excecao.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const std::string KUsuario = "bench";
const std::string KSenha = "bench";
const QDate KDia(2026, 3, 16);
constexpr double KRazaoMinima = 0.80;
constexpr double KMemoriaMaximaMiB = 300;

struct TOpcoes {
    int Cupons = 20000;
    int Pdvs = 4;
    int Threads = 5;
    int Repeticoes = 3;
    int Porta = 0; // 0: start the simulator as a child process
    QString Pasta;
    // "rotina" or "base" measures that side alone (to profile it); empty measures both.
    QString Somente;
    // Set in a child: the one side it measures.
    QString Fase;
};

TOpcoes LeOpcoes(int argc, char** argv) {
    TOpcoes O;
    LeOpcoesBench(argc, argv,
                  {
                      {"--cupons", [&](const char* V) { O.Cupons = PositivoBench(V); }},
                      {"--pdvs", [&](const char* V) { O.Pdvs = PositivoBench(V); }},
                      {"--threads", [&](const char* V) { O.Threads = PositivoBench(V); }},
                      {"--repeticoes", [&](const char* V) { O.Repeticoes = PositivoBench(V); }},
                      {"--porta", [&](const char* V) { O.Porta = std::atoi(V); }},
                      {"--pasta", [&](const char* V) { O.Pasta = TextoBench(V); }},
                      {"--somente", [&](const char* V) { O.Somente = TextoBench(V); }},
                      {"--fase", [&](const char* V) { O.Fase = TextoBench(V); }},
                  });
    if (!O.Somente.isEmpty() && O.Somente != u"rotina" && O.Somente != u"base")
        UsoBench("--somente");
    return O;
}

std::string Endereco(int Porta) {
    return "http://127.0.0.1:" + std::to_string(Porta) + "/";
}

// One measurement. The child fills all but AceitasSimulador, which the parent asks the
// simulator for.
struct TFase {
    int Cupons = 0;
    double SegundosLeitura = 0;
    double Segundos = 0;
    double SegundosCpu = 0; // of the child: the simulator's work is not in it
    long Sucesso = 0;
    long StatusNoBanco = 0;
    long AceitasSimulador = 0;
    double BytesCorpo = 0; // mean body size, from the status rows
    double PicoMemoriaMiB = 0;
    double Taxa() const { return Segundos > 0 ? Cupons / Segundos : 0; }
    bool Completa(int Esperados) const {
        return Cupons == Esperados && Sucesso == Cupons && StatusNoBanco == Cupons &&
               AceitasSimulador == Cupons;
    }
};

// --- The child: one side measured in a process of its own --------------------------

long ContaStatus(TConexao& Cnx, double* BytesCorpo = nullptr) {
    TQuery Q(Cnx, QStringLiteral("SELECT COUNT(*) AS N, AVG(OCTET_LENGTH(DES_JSON_ENVIO)) AS B "
                                 "FROM TAB_QUORVANTA_FECH_CUPOM WHERE TIPO_STATUS_ENVIO = 0"));
    Q.Open();
    if (BytesCorpo)
        *BytesCorpo = Q.Texto(0, QStringLiteral("B")).toDouble();
    return long(Q.Inteiro(0, QStringLiteral("N")));
}

long EnviaPelaRotina(const TQuery& Fonte, const TOpcoes& O) {
    TCupons::Execute(O.Threads, Fonte.RecordCount(), Fonte, [] {});
    return AguardaEnvioBench(60 * 60 * 1000);
}

long EnviaSemMotor(const TQuery& Fonte, const TOpcoes& O) {
    TOpcoesEnvioBench E;
    E.NumThreads = O.Threads;
    E.NumRegistros = Fonte.RecordCount();
    E.BaseProdutos = Endereco(O.Porta) + TBaseServico::CaminhoProdutos.toStdString() + "/";
    E.Usuario = KUsuario;
    E.Senha = KSenha;
    E.Banco = TDMDados::CnxGestao().Params();
    return TEnvioCuponsSemMotor::Executa(Fonte, E).Sucesso;
}

TFase MedeFase(const TOpcoes& O) {
    TConexao& Cnx = TDMDados::CnxGestao();
    // Nothing sent yet, so that every ticket is selected and inserts its status row. The
    // count makes the database clear the old row versions now rather than while
    // measuring.
    Cnx.Executa(QStringLiteral("DELETE FROM TAB_QUORVANTA_FECH_CUPOM"));
    ContaStatus(Cnx);

    TFase F;
    const double Cpu = SegundosCpu();
    QElapsedTimer Tempo;
    Tempo.start();
    // The source query as the run driver opens it for one store and day.
    TQuery Fonte(Cnx, TCupons::KSqlCupons);
    Fonte.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = %1").arg(KLojaDiaVendas));
    Fonte.SetMacro(QStringLiteral("NUM_PDV"), QString());
    Fonte.SetParam(QStringLiteral("DTA_SAIDA"), KDia);
    TCupons::FQryCuponsBeforeOpen(Fonte);
    Fonte.Open();
    F.SegundosLeitura = double(Tempo.nsecsElapsed()) / 1e9;
    F.Cupons = Fonte.RecordCount();
    F.Sucesso = O.Fase == u"rotina" ? EnviaPelaRotina(Fonte, O) : EnviaSemMotor(Fonte, O);
    F.Segundos = double(Tempo.nsecsElapsed()) / 1e9;
    F.SegundosCpu = SegundosCpu() - Cpu;
    F.StatusNoBanco = ContaStatus(Cnx, &F.BytesCorpo);
    F.PicoMemoriaMiB = PicoMemoriaMiB();
    return F;
}

// One side measured in this process, started as the agent is started.
int ExecutaFilho(const TOpcoes& O) {
    if (O.Fase != u"rotina" && O.Fase != u"base")
        UsoBench("--fase");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const TProgramaBench Programa(O.Pasta, KUsuario, KSenha, Endereco(O.Porta));
    const TFase F = MedeFase(O);
    std::printf("RESULTADO cupons=%d leitura=%.6f segundos=%.6f cpu=%.6f sucesso=%ld status=%ld "
                "corpo=%.1f memoria=%.1f\n",
                F.Cupons, F.SegundosLeitura, F.Segundos, F.SegundosCpu, F.Sucesso, F.StatusNoBanco,
                F.BytesCorpo, F.PicoMemoriaMiB);
    std::fflush(stdout);
    return 0;
}

// --- The parent: the database, the simulator and one child per measurement -----------

TFase LeResultado(const QByteArray& Saida) {
    QMap<QString, double> V;
    for (const QByteArray& Linha : Saida.split('\n')) {
        if (!Linha.startsWith("RESULTADO "))
            continue;
        for (const QByteArray& Par : Linha.mid(10).trimmed().split(' ')) {
            const qsizetype Igual = Par.indexOf('=');
            V.insert(QString::fromLatin1(Par.left(Igual)), Par.mid(Igual + 1).toDouble());
        }
    }
    if (V.isEmpty())
        throw TExcecao(QStringLiteral("A medição não informou o resultado."));
    TFase F;
    F.Cupons = int(V.value(QStringLiteral("cupons")));
    F.SegundosLeitura = V.value(QStringLiteral("leitura"));
    F.Segundos = V.value(QStringLiteral("segundos"));
    F.SegundosCpu = V.value(QStringLiteral("cpu"));
    F.Sucesso = long(V.value(QStringLiteral("sucesso")));
    F.StatusNoBanco = long(V.value(QStringLiteral("status")));
    F.BytesCorpo = V.value(QStringLiteral("corpo"));
    F.PicoMemoriaMiB = V.value(QStringLiteral("memoria"));
    return F;
}

TFase Mede(const QString& Lado, const TOpcoes& O, const QString& Pasta,
           TSimuladorBench& Simulador) {
    Simulador.Reinicia();
    QProcess Filho;
    Filho.setProgram(QCoreApplication::applicationFilePath());
    Filho.setArguments({QStringLiteral("--fase"), Lado, QStringLiteral("--pasta"), Pasta,
                        QStringLiteral("--porta"), QString::number(Simulador.Porta()),
                        QStringLiteral("--threads"), QString::number(O.Threads)});
    Filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Filho.start();
    if (!Filho.waitForFinished(-1) || Filho.exitStatus() != QProcess::NormalExit ||
        Filho.exitCode() != 0)
        throw TExcecao(
            QStringLiteral("A medição de %1 falhou (código %2).").arg(Lado).arg(Filho.exitCode()));
    TFase F = LeResultado(Filho.readAllStandardOutput());
    F.AceitasSimulador = Simulador.Aceitas("movimientos");
    return F;
}

void Imprime(const QString& Lado, int Rodada, const TFase& F, int Esperados) {
    std::printf("%-6s #%d: cupons=%d leitura=%.2f s total=%.2f s cpu=%.2f s taxa=%.0f cupons/s "
                "sucesso=%ld status=%ld simulador=%ld corpo_medio=%.0f B pico_memoria=%.1f "
                "MiB%s\n",
                qPrintable(Lado), Rodada, F.Cupons, F.SegundosLeitura, F.Segundos, F.SegundosCpu,
                F.Taxa(), F.Sucesso, F.StatusNoBanco, F.AceitasSimulador, F.BytesCorpo,
                F.PicoMemoriaMiB, F.Completa(Esperados) ? "" : "  INCOMPLETA");
    std::fflush(stdout);
}

int ExecutaPai(const TOpcoes& O) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    TSimuladorBench Simulador(O.Porta ? TSimuladorBench::TModo::Existente
                                      : TSimuladorBench::TModo::Processo,
                              O.Porta, KUsuario, KSenha);
    std::optional<QTemporaryDir> Temporaria;
    const QString Pasta = PastaBench(O.Pasta, Temporaria);

    QElapsedTimer Preparo;
    Preparo.start();
    TOpcoesDiaVendas Dia;
    Dia.Pasta = Pasta;
    Dia.Dia = KDia;
    Dia.Cupons = O.Cupons;
    Dia.Pdvs = O.Pdvs;
    Dia.UrlServico = QString::fromStdString(Simulador.Endereco());
    Dia.UsuarioServico = QString::fromStdString(KUsuario);
    Dia.SenhaServico = QString::fromStdString(KSenha);
    const TResumoDiaVendas Resumo = CriaDiaVendas(Dia);
    std::printf("cupons=%d (+%d cancelados) itens=%d pagamentos=%d pdvs=%d threads=%d "
                "repeticoes=%d simulador=%s (porta %d) preparo=%.1f s\n",
                Resumo.Cupons, Resumo.Cancelados, Resumo.Itens, Resumo.Pagamentos, O.Pdvs,
                O.Threads, O.Repeticoes, Simulador.Descricao(), Simulador.Porta(),
                double(Preparo.elapsed()) / 1000.0);
    std::fflush(stdout);

    std::vector<double> TaxasRotina;
    std::vector<double> TaxasBase;
    double MemoriaRotina = 0;
    double MemoriaBase = 0;
    bool Completo = true;
    for (int R = 1; R <= O.Repeticoes; ++R) {
        // Alternating the order keeps a drift of the machine from favouring one side.
        for (int Vez = 0; Vez < 2; ++Vez) {
            const bool Rotina = (Vez == 0) == (R % 2 == 1);
            const QString Lado = Rotina ? QStringLiteral("rotina") : QStringLiteral("base");
            if (!O.Somente.isEmpty() && O.Somente != Lado)
                continue;
            const TFase F = Mede(Lado, O, Pasta, Simulador);
            Imprime(Lado, R, F, Resumo.Cupons);
            (Rotina ? TaxasRotina : TaxasBase).push_back(F.Taxa());
            double& Memoria = Rotina ? MemoriaRotina : MemoriaBase;
            Memoria = std::max(Memoria, F.PicoMemoriaMiB);
            Completo = Completo && F.Completa(Resumo.Cupons);
        }
    }

    const double Rotina = Mediana(TaxasRotina);
    const double Base = Mediana(TaxasBase);
    const double Razao = Base > 0 ? Rotina / Base : 0;
    std::printf("rotina=%.0f cupons/s base=%.0f cupons/s razao_rotina_base=%.3f (%.1f %%)\n",
                Rotina, Base, Razao, 100.0 * Razao);
    std::printf("pico_memoria_rotina=%.1f MiB (base: %.1f MiB)\n", MemoriaRotina, MemoriaBase);
    if (O.Somente.isEmpty())
        std::printf("metas: razao >= %.2f %s, memoria < %.0f MiB %s\n", KRazaoMinima,
                    Razao >= KRazaoMinima ? "atingida" : "NAO atingida", KMemoriaMaximaMiB,
                    MemoriaRotina < KMemoriaMaximaMiB ? "atingida" : "NAO atingida");
    if (!Completo)
        std::printf("atencao: alguma medicao nao enviou ou nao registrou todos os %d cupons\n",
                    Resumo.Cupons);
    return Completo ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return ExecutaBench(argc, argv, [&] {
        const TOpcoes Opcoes = LeOpcoes(argc, argv);
        return Opcoes.Fase.isEmpty() ? ExecutaPai(Opcoes) : ExecutaFilho(Opcoes);
    });
}
