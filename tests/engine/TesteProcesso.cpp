/*
 * Exercises TProcesso::Execute, which splits a query's rows into one contiguous range per worker
 * thread. Each worker takes a request, builds a body for each of its rows, sends it with retries,
 * and hands the outcome to a writer on its own database connection. After all workers finish, a
 * completion callback and then a continuation callback run on the application's main thread.
 * TRotinaTeste supplies all six callbacks and records the rows each worker built, the send
 * outcomes, and the order and thread of the last two callbacks; it also has hooks that let a test
 * raise or touch the database at chosen points. The engine's totals, error slots and abort flag
 * are shared statics, so each test waits on AguardaConclusao before reading them, except when
 * there are no rows and Execute ends synchronously.
 */
#include "ProcessoTeste.h"
#include "data/Conexao.h"
#include "data/Query.h"
#include "engine/Progresso.h"
#include "log/Log.h"
#include "rest/BaseServico.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"
#include "util/Excecao.h"

#include <QSqlQuery>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace {

// A query of Linhas rows numbered from 0 in column I.
std::unique_ptr<TQuery> Linhas(TConexao& Cnx, int Quantidade) {
    // The recursion runs while I < Quantidade - 1 and the outer filter keeps I < Quantidade. For 3
    // this yields 0, 1, 2. For 0, only the seed row 0 is produced, and the outer filter drops it,
    // so no rows remain.
    auto Q = std::make_unique<TQuery>(
        Cnx, QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 0 FROM RDB$DATABASE UNION ALL "
                            "SELECT I + 1 FROM N WHERE I < %1) SELECT I FROM N WHERE I < %2")
                 .arg(Quantidade - 1)
                 .arg(Quantidade));
    Q->Open();
    return Q;
}

// A test routine that sends one product per row and records what the engine did.
struct TRotinaTeste {
    // Mutex guards LinhasPorThread and Status, which several worker threads write at once. The
    // completion fields below are written only by the final callbacks, which need no lock.
    std::mutex Mutex;
    std::map<int, std::set<int>> LinhasPorThread;
    std::vector<std::pair<int, bool>> Status;          // (Idx, EnvioSucesso)
    std::function<void(int Idx)> AoMontar;             // may raise for a row
    std::function<void(TConexao& Cnx, int Idx)> AoLer; // reads more of the ERP for a row
    std::function<void(TConexao& Cnx, int Idx)> AoGravar;
    int Concluidos = 0;
    int Apos = 0;
    std::vector<QString> Ordem;
    bool NoMainConcluir = false;
    bool NoMainApos = false;

    std::function<void(int NumThread)> AoIniciarThread; // may raise for a worker

    // The callbacks are passed in the order Execute takes them: a request per worker, request
    // setup, body per row, the writer after each send, completion, then continuation.
    void Executa(int NumThreads, const TQuery& Qry, TProc ProcApos = nullptr) {
        TProcesso::Execute(
            NumThreads, Qry.RecordCount(), &Qry,
            [this](int N) {
                // AoIniciarThread runs before the request is fetched, so a throw here stops the
                // worker before it takes any row.
                if (AoIniciarThread)
                    AoIniciarThread(N);
                return GetRESTRequestObj(N);
            },
            [](TRestRequest& R, const TQuery&, int) {
                R.SetResource(QStringLiteral("minoristas/{idEmpresa}/articulos"));
                R.SetUrlSegment(QStringLiteral("idEmpresa"), QStringLiteral("10"));
                R.SetMethod(TRestMetodo::rmPOST);
            },
            [this](const TQuery& Q, int Idx, int NumThread) {
                {
                    // The row is recorded before AoMontar runs, so a row whose body then fails
                    // still shows as taken by this worker.
                    std::lock_guard L(Mutex);
                    LinhasPorThread[NumThread].insert(Idx);
                }
                if (AoMontar)
                    AoMontar(Idx);
                if (AoLer)
                    AoLer(TProcesso::ConexaoThread(NumThread), Idx);
                return QStringLiteral(
                           R"({"codigoArticulo":"P%1","descipcion":"X","tipoPeso":"U",)"
                           R"("codigoGTIN":"","precioVenta":1,"locales":[{"codigoLocal":1}]})")
                    .arg(Q.Texto(Idx, QStringLiteral("I")));
            },
            [this](TConexao& Cnx, const TQuery&, int, int Idx, const QString&, TRestRequest&,
                   TRestResponse&, bool Sucesso) {
                // AoGravar runs before the status is recorded, so a throw there leaves no entry in
                // Status for that row.
                if (AoGravar)
                    AoGravar(Cnx, Idx);
                std::lock_guard L(Mutex);
                Status.emplace_back(Idx, Sucesso);
            },
            [this] {
                ++Concluidos;
                Ordem.push_back(QStringLiteral("Concluir"));
                // Records whether completion ran on the application's main thread rather than on a
                // worker.
                NoMainConcluir = QThread::currentThread() == QCoreApplication::instance()->thread();
            },
            [this, ProcApos] {
                ++Apos;
                Ordem.push_back(QStringLiteral("Apos"));
                NoMainApos = QThread::currentThread() == QCoreApplication::instance()->thread();
                // ProcApos runs after Apos and Ordem are updated, so a throw from it still leaves
                // the call counted.
                if (ProcApos)
                    ProcApos();
            });
    }
};

// Joins the error entries of every thread slot in slot order, so within one worker the entries
// follow attempt order.
QStringList TodosErros() {
    QStringList Erros;
    for (const auto& Slot : TProcesso::Threads())
        Erros << Slot->Erros;
    return Erros;
}

} // namespace

class Processo : public ProcessoTeste {};

// With no rows, no thread slot is made, and both final callbacks run before Executa returns, so
// nothing here waits on AguardaConclusao.
TEST_F(Processo, NoRowsCompletesAndContinuesAtOnceOnTheCallingThread) {
    auto Q = Linhas(Ambiente.Banco().Cnx(), 0);
    ASSERT_EQ(Q->RecordCount(), 0);
    TRotinaTeste Rotina;
    Rotina.Executa(5, *Q);
    EXPECT_TRUE(TProcesso::ProcessoConcluido);
    EXPECT_EQ(Rotina.Ordem, (std::vector<QString>{"Concluir", "Apos"}));
    EXPECT_TRUE(Rotina.NoMainConcluir);
    EXPECT_TRUE(TProcesso::Threads().empty());
    EXPECT_EQ(Simulador.Contagem("articulos").Recebidas, 0);
}

// Each case gives rows, the requested thread count and the expected ranges. With 3 rows and 5
// threads, only 3 workers start, each with one row. With 23 rows and 5 threads, each worker gets
// 23 / 5 = 4 rows, and the last one also takes the remainder of 3, so it covers 16 to 22.
TEST_F(Processo, RowsAreSplitIntoOneContiguousRangePerThread) {
    struct {
        int Linhas;
        int Threads;
        std::vector<std::set<int>> Faixas;
    } Casos[] = {
        {3, 5, {{0}, {1}, {2}}},
        {23,
         5,
         {{0, 1, 2, 3},
          {4, 5, 6, 7},
          {8, 9, 10, 11},
          {12, 13, 14, 15},
          {16, 17, 18, 19, 20, 21, 22}}},
        {4, 1, {{0, 1, 2, 3}}},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Linhas);
        auto Q = Linhas(Ambiente.Banco().Cnx(), C.Linhas);
        TRotinaTeste Rotina;
        Rotina.Executa(C.Threads, *Q);
        ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
        // The count of threads that ran is the number of ranges, not the number requested.
        EXPECT_EQ(TProcesso::NumThreadsExec.load(), int(C.Faixas.size()));
        EXPECT_EQ(TProcesso::Threads().size(), C.Faixas.size());
        for (size_t T = 0; T < C.Faixas.size(); ++T)
            EXPECT_EQ(Rotina.LinhasPorThread[int(T)], C.Faixas[T]) << "thread " << T;
        EXPECT_EQ(TProcesso::TotalSucesso.load(), C.Linhas);
        EXPECT_EQ(TProcesso::TotalExecutados.load(), C.Linhas);
        EXPECT_EQ(Rotina.Ordem, (std::vector<QString>{"Concluir", "Apos"}));
        EXPECT_TRUE(Rotina.NoMainConcluir && Rotina.NoMainApos);
        EXPECT_TRUE(TodosErros().isEmpty());
    }
    // The simulator is not reset between cases, so the accepted count sums them: 3 + 23 + 4 = 30.
    EXPECT_EQ(Simulador.Contagem("articulos").Aceitas, 3 + 23 + 4);
}

// Three cases. A 500 that repeats three times uses all 3 attempts. A 201 counts as a failure and
// is also tried 3 times. A 400 whose JSON body names an appErrorCode is the service's verdict on
// the record, so it is tried once.
TEST_F(Processo, FailedAttemptsAreRetriedUnlessTheServiceJudgedTheRecord) {
    struct {
        const char* Nome;
        TFalha Falha;
        int Tentativas;
    } Casos[] = {
        {"500 tres vezes", {.Tipo = TTipoFalha::Erro500, .Quantidade = 3}, 3},
        {"201", {.Tipo = TTipoFalha::Status201, .Quantidade = -1}, 3},
        {"400 com appErrorCode",
         {.Tipo = TTipoFalha::Resposta,
          .Quantidade = -1,
          .Status = 400,
          .TipoConteudo = "application/json",
          .Corpo = R"({"appErrorCode":"ARTICULO_INVALIDO"})"},
         1},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // Reinicia clears the counts and failures, so Recebidas reflects only this case.
        Simulador.Reinicia();
        Simulador.DefineFalha("articulos", C.Falha);
        auto Q = Linhas(Ambiente.Banco().Cnx(), 1);
        TRotinaTeste Rotina;
        Rotina.Executa(5, *Q);
        ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
        EXPECT_EQ(TProcesso::TotalErro.load(), 1);
        EXPECT_EQ(TProcesso::TotalSucesso.load(), 0);
        const QStringList Erros = TodosErros();
        ASSERT_EQ(Erros.size(), C.Tentativas);
        for (int T = 0; T < C.Tentativas; ++T) {
            // Each attempt's entry opens with the worker, the row, the zero-based attempt number
            // and the request URL, each on its own CRLF line.
            EXPECT_TRUE(Erros[T].startsWith(
                QStringLiteral("THREAD = 0\r\nITEM = 0\r\nTENTATIVA = %1\r\nURL = ").arg(T) +
                Endereco()));
            // Each entry closes with a separator line of 82 dashes.
            EXPECT_TRUE(Erros[T].endsWith(QStringLiteral("\r\n") + QString(82, u'-')));
        }
        EXPECT_EQ(Simulador.Contagem("articulos").Recebidas, C.Tentativas);
        ASSERT_EQ(Rotina.Status.size(), 1u);
        EXPECT_FALSE(Rotina.Status[0].second);
    }
}

// Two 500 answers and then a success leave TotalSucesso at 1. The entries of the two failed
// attempts are still kept.
TEST_F(Processo, ThirdAttemptSucceedsAfterTwoFailures) {
    Simulador.DefineFalha("articulos", {.Tipo = TTipoFalha::Erro500, .Quantidade = 2});
    auto Q = Linhas(Ambiente.Banco().Cnx(), 1);
    TRotinaTeste Rotina;
    Rotina.Executa(1, *Q);
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 1);
    EXPECT_EQ(TodosErros().size(), 2);
}

// With a dropped connection there is no HTTP answer. The entry then shows the request body after
// RequestStr, and an Erro line in place of the URL and status.
TEST_F(Processo, ATransportFailureIsRetriedAndItsMessageKept) {
    Simulador.DefineFalha("articulos", {.Tipo = TTipoFalha::Queda, .Quantidade = 3});
    auto Q = Linhas(Ambiente.Banco().Cnx(), 1);
    TRotinaTeste Rotina;
    Rotina.Executa(1, *Q);
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    EXPECT_EQ(TProcesso::TotalErro.load(), 1);
    const QStringList Erros = TodosErros();
    ASSERT_EQ(Erros.size(), 3);
    EXPECT_TRUE(Erros[2].startsWith(
        QStringLiteral("THREAD = 0\r\nITEM = 0\r\nTENTATIVA = 2\r\nRequestStr = {")));
    EXPECT_TRUE(Erros[2].contains(QStringLiteral("\r\nErro = ")));
    // The request dump must not expose the password.
    EXPECT_FALSE(Erros[2].contains(QStringLiteral("senha")));
}

// The store address carries user and password in its userinfo part. The answer body holds CRLF, a
// line shaped like a log entry, a NUL and an ESC sequence, and 10000 'y' bytes.
TEST_F(Processo, AFailedAnswerReachesTheLogCutEscapedAndWithoutTheStorePassword) {
    // The store's address carries its user and password, as some ERPs keep it.
    RcliPrincipal().SetEnderecoLoja(
        Endereco().replace(QStringLiteral("http://"), QStringLiteral("http://usuario:segredo@")));
    // Rebuilds the products client so it picks up the store address just set.
    TBaseServico::SetClientBaseProdutos();
    const std::string Forjado = "erro\r\n12/12/2026 10:00:00(00:00:00) #999, Log: linha forjada";
    // The control prefix is 5 bytes long: NUL, ESC, '[', '2' and 'J'.
    std::string Corpo = Forjado + std::string("\0\x1b[2J", 5) + std::string(10000, 'y');
    Simulador.DefineFalha("articulos", {.Tipo = TTipoFalha::Resposta,
                                        .Quantidade = -1,
                                        .Status = 500,
                                        .TipoConteudo = "text/plain",
                                        .Corpo = Corpo});
    auto Q = Linhas(Ambiente.Banco().Cnx(), 1);
    TRotinaTeste Rotina;
    Rotina.Executa(1, *Q);
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    const QStringList Erros = TodosErros();
    ASSERT_EQ(Erros.size(), 3);
    for (const QString& Entrada : Erros) {
        const QStringList Linhas = Entrada.split(QStringLiteral("\r\n"));
        // Exactly 8 lines show that the CRLF inside the body was escaped and did not start a new
        // log line.
        ASSERT_EQ(Linhas.size(), 8) << Entrada.left(300).toStdString();
        // The credentials are removed from the logged URL, which starts directly with the host.
        EXPECT_TRUE(Linhas[3].startsWith(QStringLiteral("URL = http://127.0.0.1:")))
            << Linhas[3].toStdString();
        const QString Resposta = Linhas[6];
        EXPECT_TRUE(
            Resposta.startsWith(QStringLiteral("ResponseStr = erro\\r\\n12/12/2026 10:00:00")));
        EXPECT_TRUE(Resposta.contains(QStringLiteral("linha forjada\\x00\\x1b[2J")));
        // The raw body is cut to 4000 characters before escaping, so the y count is 4000 minus the
        // length of the text before them minus the 5 control bytes.
        EXPECT_EQ(Resposta.count(u'y'), 4000 - int(Forjado.size()) - 5);
        EXPECT_FALSE(Entrada.contains(QStringLiteral("segredo")));
        // NUL and ESC reach the log only as the escaped text checked above, never as raw
        // characters.
        EXPECT_FALSE(Entrada.contains(QChar(0)));
        EXPECT_FALSE(Entrada.contains(QChar(0x1b)));
    }
    // Only the store address is put back here.
    RcliPrincipal().SetEnderecoLoja(Endereco());
}

// Row 1's body raises. The entry has an empty RequestStr and no attempt or URL line, because
// nothing was sent. Rows 0 and 2 still go, and the run is not aborted.
TEST_F(Processo, ARowWhoseBodyCannotBeBuiltIsAnErrorAndTheOthersGoOn) {
    auto Q = Linhas(Ambiente.Banco().Cnx(), 3);
    TRotinaTeste Rotina;
    Rotina.AoMontar = [](int Idx) {
        if (Idx == 1)
            throw TExcecao(QStringLiteral("valor inválido"));
    };
    Rotina.Executa(1, *Q);
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 2);
    EXPECT_EQ(TProcesso::TotalErro.load(), 1);
    EXPECT_EQ(TProcesso::TotalExecutados.load(), 3);
    const QStringList Erros = TodosErros();
    ASSERT_EQ(Erros.size(), 1);
    EXPECT_EQ(Erros[0],
              QStringLiteral("Erro ocorrido ao executar o processo: \r\nTHREAD = 0\r\nITEM = 1\r\n"
                             "RequestStr = \r\nErro = valor inválido\r\n") +
                  QString(82, u'-'));
    // Only rows 0 and 2 were sent, so Status has two entries.
    EXPECT_EQ(Rotina.Status.size(), 2u); // no status for the row that was never sent
    EXPECT_FALSE(TProcesso::Abortado.load());
}

// Each request takes 150 ms, so 2 workers are still busy at 200 ms. After Abortar, each worker
// finishes its current row, so at least one row per worker is done and fewer than 20 in all.
TEST_F(Processo, CancellingStopsEachWorkerBeforeItsNextRow) {
    Simulador.DefineFalha("articulos",
                          {.Tipo = TTipoFalha::Latencia, .Quantidade = -1, .AtrasoMs = 150});
    auto Q = Linhas(Ambiente.Banco().Cnx(), 20);
    TRotinaTeste Rotina;
    Rotina.Executa(2, *Q);
    EXPECT_FALSE(TProcesso::AguardaConclusao(200));
    TProcesso::Abortar();
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    EXPECT_TRUE(TProcesso::Abortado.load());
    EXPECT_LT(TProcesso::TotalExecutados.load(), TProcesso::TotalRegistros.load());
    EXPECT_GE(TProcesso::TotalExecutados.load(), 2);
    // every row that was started was finished and recorded
    EXPECT_EQ(int(Rotina.Status.size()), TProcesso::TotalExecutados.load());
    // Even an aborted run ends with completion and then the continuation.
    EXPECT_EQ(Rotina.Ordem, (std::vector<QString>{"Concluir", "Apos"}));
}

// On row 1 the writer ends its own connection from a second attachment through the monitoring
// table. The next query on it then fails as a database error, which aborts the whole run.
TEST_F(Processo, ALostDatabaseConnectionAbortsTheExecution) {
    Simulador.DefineFalha("articulos",
                          {.Tipo = TTipoFalha::Latencia, .Quantidade = -1, .AtrasoMs = 30});
    auto Q = Linhas(Ambiente.Banco().Cnx(), 20);
    TRotinaTeste Rotina;
    Rotina.AoGravar = [](TConexao& Cnx, int Idx) {
        if (Idx != 1)
            return;
        // Another attachment shuts this worker's connection down, as a server
        // restart or a DBA would.
        QSqlQuery Id(Cnx.Banco());
        // CURRENT_CONNECTION gives this worker's attachment id, which the delete below targets.
        ASSERT_TRUE(Id.exec(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")) &&
                    Id.next());
        const qint64 Anexo = Id.value(0).toLongLong();
        {
            // Outra lives only in this block, so it is closed before the query on the lost
            // connection runs.
            TConexao Outra(QStringLiteral("derruba"), Cnx.Params());
            Outra.Executa(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1")
                              .arg(Anexo));
        }
        // This query runs on the connection that was just cut, so it raises inside the writer.
        TQuery Depois(Cnx, QStringLiteral("SELECT 1 X FROM RDB$DATABASE"));
        Depois.Open();
    };
    Rotina.Executa(2, *Q);
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    EXPECT_TRUE(TProcesso::Abortado.load());
    EXPECT_LT(TProcesso::TotalExecutados.load(), 20);
}

// Records 0 to 2 go to one worker and 3 to 5 to the other. The reads of each record must share the
// transaction of the previous record's status row. Records 0 and 3 have no previous record, so
// their reads open two more transactions. That makes 6 status transactions plus 2 for first reads,
// 8 in all.
TEST_F(Processo, ARecordsStatusRowAndTheNextRecordsReadsShareOneTransactionCommittedWithIt) {
    // Started and ended apart, each read would have the database write its state twice.
    // The status row goes with the next record's reads, whose request is then on the wire
    // while they commit; the first reads of a worker and its last status row end its run.
    auto Q = Linhas(Ambiente.Banco().Cnx(), 6);
    std::mutex Mutex;
    std::map<int, std::vector<qint64>> Leituras; // per record, both reads' transactions
    std::map<int, qint64> Gravacoes;             // per record, its status row's
    // CURRENT_TRANSACTION identifies the transaction the query ran in, so two equal values mean
    // one transaction.
    const auto Transacao = [](TConexao& Cnx) {
        TQuery T(Cnx, QStringLiteral("SELECT CURRENT_TRANSACTION T FROM RDB$DATABASE"));
        T.Open();
        return T.Inteiro(0, QStringLiteral("T"));
    };
    TRotinaTeste Rotina;
    Rotina.AoLer = [&](TConexao& Cnx, int Idx) {
        const qint64 A = Transacao(Cnx);
        const qint64 B = Transacao(Cnx);
        std::lock_guard L(Mutex);
        Leituras[Idx] = {A, B};
    };
    Rotina.AoGravar = [&](TConexao& Cnx, int Idx) {
        TQuery Ins(Cnx, QStringLiteral(
                            "INSERT INTO TAB_LOJA (COD_LOJA, FLG_DESATIVADA) VALUES (:COD, 'N')"));
        // Codes 100 to 105 keep these rows apart from any other rows in the store table, so the
        // count at the end sees only these.
        Ins.SetParam(QStringLiteral("COD"), 100 + Idx);
        Ins.Execute();
        const qint64 T = Transacao(Cnx);
        std::lock_guard L(Mutex);
        Gravacoes[Idx] = T;
    };
    Rotina.Executa(2, *Q); // records 0-2 on one worker, 3-5 on the other
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    EXPECT_TRUE(TodosErros().isEmpty());
    ASSERT_EQ(Leituras.size(), 6u);
    ASSERT_EQ(Gravacoes.size(), 6u);
    std::set<qint64> Distintas;
    for (int Idx = 0; Idx < 6; ++Idx) {
        SCOPED_TRACE(Idx);
        EXPECT_EQ(Leituras[Idx][0], Leituras[Idx][1]);
        // Records 0 and 3 start their workers, so they have no previous status row to share with.
        if (Idx != 0 && Idx != 3) {
            EXPECT_EQ(Leituras[Idx][0], Gravacoes[Idx - 1]);
        }
        Distintas.insert(Leituras[Idx][0]);
        Distintas.insert(Gravacoes[Idx]);
    }
    EXPECT_EQ(Distintas.size(), 8u) << "one transaction per record, and one more per worker";
    // Counting on the test's own connection shows that every status row was committed, not merely
    // written.
    TQuery Gravadas(Ambiente.Banco().Cnx(),
                    QStringLiteral("SELECT COUNT(*) N FROM TAB_LOJA WHERE COD_LOJA >= 100"));
    Gravadas.Open();
    EXPECT_EQ(Gravadas.Inteiro(0, QStringLiteral("N")), 6) << "each committed";
}

// A writer that raises a non-database error on row 0 logs one entry, but the run goes on through
// all 4 rows. The success was counted at send time, before the write.
TEST_F(Processo, ANonDatabaseErrorDoesNotAbort) {
    auto Q = Linhas(Ambiente.Banco().Cnx(), 4);
    TRotinaTeste Rotina;
    Rotina.AoGravar = [](TConexao&, int Idx) {
        if (Idx == 0)
            throw TExcecao(QStringLiteral("falha ao gravar"));
    };
    Rotina.Executa(1, *Q);
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    EXPECT_FALSE(TProcesso::Abortado.load());
    EXPECT_EQ(TProcesso::TotalExecutados.load(), 4);
    EXPECT_EQ(TProcesso::TotalSucesso.load(),
              4); // counted when sent; the status write failed after
    EXPECT_EQ(TodosErros().size(), 1);
}

// A continuation that raises calls the handler set with SetProcEncerrarExecucao exactly once. It
// also adds one memory log entry with routine type -1 and code 0, and the message prefixed with
// "Erro: ".
TEST_F(Processo, AContinuationThatRaisesIsLoggedAndEndsTheRun) {
    int Encerrados = 0;
    TProcesso::SetProcEncerrarExecucao([&] { ++Encerrados; });
    auto Q = Linhas(Ambiente.Banco().Cnx(), 2);
    TRotinaTeste Rotina;
    Rotina.Executa(2, *Q, [] { throw TExcecao(QStringLiteral("loja sem dados")); });
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    EXPECT_EQ(Encerrados, 1);
    ASSERT_EQ(TLog::MemLogs().Count(), 1);
    const TRegistroLog& R = TLog::MemLogs().Registro(0);
    EXPECT_EQ(R.DesRotina, QStringLiteral("Erro ao avançar para a próxima rotina"));
    EXPECT_EQ(R.DesLog, QStringLiteral("Erro: loja sem dados"));
    EXPECT_EQ(R.TipoRotina, -1);
    EXPECT_EQ(R.CodLog, 0);
}

namespace {

// Stores every progress call so the tests can check the last text, bar, speeds and repaint count.
struct TProgressoGravado : IProgresso {
    QStringList Velocidades, VelocidadesTotais, Textos;
    // The value -1, -1 means the bar was never set.
    std::pair<int, int> Barra{-1, -1};
    int Repinturas = 0;
    void SetVelocidade(const QString& T) override { Velocidades << T; }
    void SetVelocidadeTotal(const QString& T) override { VelocidadesTotais << T; }
    void SetProgresso(int Posicao, int Maximo) override { Barra = {Posicao, Maximo}; }
    void SetTextoProgresso(const QString& T) override { Textos << T; }
    void Repinta() override { ++Repinturas; }
};

} // namespace

TEST_F(Processo, ProgressShowsRecordsDoneAndSpeedsRoundedToEven) {
    TProgressoGravado Progresso;
    TProgresso::Definir(&Progresso);
    TProgresso::Reinicia(5);
    // Reinicia alone already sets the bar to 0 of 5, before any row runs.
    EXPECT_EQ(Progresso.Barra, std::make_pair(0, 5));
    auto Q = Linhas(Ambiente.Banco().Cnx(), 5);
    TRotinaTeste Rotina;
    Rotina.Executa(1, *Q);
    Ambiente.Relogio().Avanca(2000); // the clock stands still otherwise: 5 records in 2 s
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    TProgresso::Definir(nullptr);
    EXPECT_EQ(Progresso.Barra, std::make_pair(5, 5));
    EXPECT_EQ(Progresso.Textos.last(), QStringLiteral("5/5"));
    EXPECT_EQ(Progresso.VelocidadesTotais.last(), QStringLiteral("2")); // 2.5 rounds to the even 2
    ASSERT_FALSE(Progresso.Velocidades.isEmpty());
    EXPECT_EQ(Progresso.Velocidades.size(),
              1); // one measuring window ended; the clock did not move again
    EXPECT_GT(Progresso.Repinturas, 0);
}

// Five workers send 400 rows. The repaint count must stay near elapsed time divided by the minimum
// interval, not near the row count. For example, 1000 ms with an interval of 250 ms allows at most
// 7 repaints.
TEST_F(Processo, ProgressIsRefreshedAtMostOncePerIntervalNotOncePerRowAndEndsExact) {
    constexpr int N = 400;
    TProgressoGravado Progresso;
    TProgresso::Definir(&Progresso);
    TProgresso::Reinicia(N);
    auto Q = Linhas(Ambiente.Banco().Cnx(), N);
    TRotinaTeste Rotina;
    QElapsedTimer Tempo;
    Tempo.start();
    Rotina.Executa(5, *Q);
    ASSERT_TRUE(TProcesso::AguardaConclusao(60000));
    const qint64 Ms = Tempo.elapsed();
    TProgresso::Definir(nullptr);
    EXPECT_EQ(Progresso.Textos.last(), QStringLiteral("400/400"));
    EXPECT_EQ(Progresso.Barra, std::make_pair(N, N));
    // Every refresh asked for while the rows go, and the one of completion.
    // (one more for the millisecond rounding of the spacing)
    EXPECT_LE(Progresso.Repinturas, Ms / TProcesso::IntervaloMinimoAvisoMs + 3) << Ms << " ms";
    int Anterior = -1;
    for (const QString& T : Progresso.Textos) {
        // The position is the text before the slash, so "37/400" gives 37. Positions must never go
        // back, even though several workers report them.
        const int Posicao = T.section(u'/', 0, 0).toInt();
        EXPECT_GE(Posicao, Anterior) << qPrintable(Progresso.Textos.join(u' '));
        Anterior = Posicao;
    }
}

// Row 1 keeps the only worker spinning until Solta is set. Meanwhile row 0's "1/3" must still be
// shown, even if it came right after an earlier refresh.
TEST_F(Processo, ARowDoneIsShownWhileTheNextOneIsStillGoing) {
    TProgressoGravado Progresso;
    TProgresso::Definir(&Progresso);
    TProgresso::Reinicia(3);
    auto Q = Linhas(Ambiente.Banco().Cnx(), 3);
    TRotinaTeste Rotina;
    std::atomic<bool> Solta{false};
    Rotina.AoMontar = [&Solta](int Idx) {
        while (Idx == 1 && !Solta.load())
            QThread::msleep(5);
    };
    Rotina.Executa(1, *Q);
    // Row 0 was done moments after an earlier refresh: its own must still come
    // while row 1 holds the worker, not wait for the next row.
    QElapsedTimer Tempo;
    Tempo.start();
    while (Tempo.elapsed() < 5000 && Progresso.Textos.last() != QStringLiteral("1/3")) {
        // Pumps the main thread's events so anything the engine queues to it can run while the
        // test waits, giving up after 5 s.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    EXPECT_EQ(Progresso.Textos.last(), QStringLiteral("1/3"));
    EXPECT_EQ(Progresso.Barra, std::make_pair(1, 3));
    // Releasing row 1 lets rows 1 and 2 finish, so the last text becomes "3/3".
    Solta.store(true);
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    TProgresso::Definir(nullptr);
    EXPECT_EQ(Progresso.Textos.last(), QStringLiteral("3/3"));
}

// Worker 1 raises on start, so its whole range, rows 3 to 5, counts as 3 errors. It builds no body
// and logs one error entry, while worker 0 sends rows 0 to 2, and completion and continuation
// still come.
TEST_F(Processo, AWorkerThatCannotStartCountsItsRangeAsErrorsAndCompletionStillComes) {
    auto Q = Linhas(Ambiente.Banco().Cnx(), 6);
    TRotinaTeste Rotina;
    Rotina.AoIniciarThread = [](int NumThread) {
        if (NumThread == 1)
            throw TExcecao(QStringLiteral("sem conexão"));
    };
    Rotina.Executa(2, *Q);
    ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 3);
    EXPECT_EQ(TProcesso::TotalErro.load(), 3);
    EXPECT_EQ(TProcesso::TotalExecutados.load(), 6);
    EXPECT_EQ(Rotina.LinhasPorThread[0], (std::set<int>{0, 1, 2}));
    // Worker 1 never reached the body callback, so it has no entry at all.
    EXPECT_EQ(Rotina.LinhasPorThread.count(1), 0u);
    ASSERT_EQ(TProcesso::Threads()[1]->Erros.size(), 1);
    EXPECT_TRUE(TProcesso::Threads()[1]->Erros[0].contains(QStringLiteral("Erro = sem conexão")));
    EXPECT_EQ(Rotina.Ordem, (std::vector<QString>{"Concluir", "Apos"}));
}
