#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TConexao;
class TQuery;
class TRestRequest;
class TRestResponse;

// Callbacks a routine hands to the engine. Qry is the routine's source query, open
// with every row fetched; workers read row Idx by index only.
using TFuncGetRESTRequestObj = std::function<TRestRequest*(int NumThread)>;
using TProcSetArgsRESTRequestObj =
    std::function<void(TRestRequest& Request, const TQuery& Qry, int Idx)>;
using TFuncGetJSON = std::function<QString(const TQuery& Qry, int Idx, int NumThread)>;
using TProcAtualizarStatus = std::function<void(
    TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx, const QString& RequestStr,
    TRestRequest& Request, TRestResponse& Response, bool EnvioSucesso)>;
using TProc = std::function<void()>;
// Called on the worker thread when it has finished its range, before its
// connection closes: a routine frees the statements it made on that connection.
using TProcFimThread = std::function<void(int NumThread)>;

// One worker's slot. Erros and Avisos are written only by their own worker while it
// runs, and read by the run driver after completion.
struct TThreadProcesso {
    QStringList Erros;
    QStringList Avisos;
    QFuture<void> Task;
    std::atomic<bool> Concluido{false};
    // The worker's own connection while it runs; set and cleared by the worker.
    TConexao* Conexao = nullptr;
};

// The sending engine: sends the rows of one query to the service, one request per
// row, on up to NumThreads workers, each with its own connection, request and
// response. Completion and the continuation run once, on the main thread.
class TProcesso {
public:
    static constexpr int NumTentativas = 3;
    // Line break and closing line of the error and warning texts of a worker.
    static inline const QString Crlf = QStringLiteral("\r\n");
    static inline const QString Hifens = QString(82, u'-');

    static void Execute(int NumThreads, int NumRegistros, const TQuery* Qry,
                        TFuncGetRESTRequestObj FuncGetRESTRequestObj,
                        TProcSetArgsRESTRequestObj ProcSetArgsRESTRequestObj,
                        TFuncGetJSON FuncGetJSON, TProcAtualizarStatus ProcAtualizarStatus,
                        TProc ProcConcluir, TProc ProcApos, TProcFimThread ProcFimThread = nullptr);

    // Worker NumThread's own connection, for a routine that reads more of the ERP
    // while it builds a body; only the worker itself may call it, while it runs.
    static TConexao& ConexaoThread(int NumThread);

    static void SetClientBaseProdutos();
    static void SetClientBasePromocoes();

    // Frees the slots of the last execution.
    static void Limpa();

    // Cancellation: each worker stops before its next row and makes no further
    // attempt at the row it is on. A transfer in flight is given
    // PrazoTransferenciaCancelada to finish, so that what the service accepts is
    // still marked as sent; after that it is cut off (a hung service must not hold
    // the cancellation for the whole time-out of its attempts).
    static constexpr int PrazoTransferenciaCancelada = 3000;
    static void Abortar();
    // Whether a transfer still in flight should be given up now.
    static bool TransferenciaCancelada();

    // Waits (processing events) until the current execution has completed; for the
    // headless command's shutdown and for tests. False when the time ran out.
    static bool AguardaConclusao(int TempoLimiteMs);

    // Refreshes the progress display; main thread only, never raises.
    static void _AtualizarStatus();

    // Shortest time between two refreshes the workers ask for while they send.
    static constexpr int IntervaloMinimoAvisoMs = 50;

    // What the run driver does when the continuation fails: end the run.
    static void SetProcEncerrarExecucao(TProc Proc);

    static std::vector<std::unique_ptr<TThreadProcesso>>& Threads() { return FThreads; }

    static inline std::atomic<int> NumThreadsExec{0};
    static inline std::atomic<int> TotalRegistros{0};
    static inline std::atomic<int> TotalExecutados{0};
    static inline std::atomic<int> TotalSucesso{0};
    static inline std::atomic<int> TotalErro{0};
    static inline std::atomic<bool> Abortado{false};
    static inline bool ProcessoConcluido = true;
    static inline QDateTime DtaInicioProcesso;
    static inline QDateTime DtaFimProcesso;

private:
    struct TContexto;
    static void NewTask(const std::shared_ptr<TContexto>& Contexto, int NumThread, int Inicio,
                        int Fim);
    static void TrabalhoThread(const std::shared_ptr<TContexto>& Contexto, int NumThread,
                               int Inicio, int Fim);
    // Sends one record's request, with its attempts; the failed ones are told in Erros.
    static bool EnviarRequisicao(TRestRequest& Request, TRestResponse& Response,
                                 const QString& RequestStr, int NumThread, int Idx,
                                 QStringList& Erros);
    // A worker's rows Inicio..Fim, once its connection and objects are ready.
    static void EnviaFaixa(const TContexto& Ctx, int NumThread, int Inicio, int Fim, TConexao& Cnx,
                           TRestRequest& Request, TRestResponse& Response, TThreadProcesso& Slot);
    static void VerificaConclusao(const std::shared_ptr<TContexto>& Contexto);
    static void NoMain(std::function<void()> Proc);
    // A worker has done a row: asks the main thread for a refresh unless one is
    // already on its way.
    static void AvisaProgresso();
    // The refresh asked for, on the main thread: at most one per
    // IntervaloMinimoAvisoMs; an earlier one waits for its turn.
    static void MostraProgresso(bool Adiado);

    static inline std::vector<std::unique_ptr<TThreadProcesso>> FThreads;
    static inline QDateTime DtaUltimaMedicao;
    static inline int ExecutadosUltimaMedicao = 0;
    static inline TProc FProcEncerrarExecucao;
    static inline std::shared_ptr<TContexto> FContextoAtual;
    static inline std::atomic<qint64> FMomentoAbortado{0};
    // Set from the moment a worker asks for a refresh until the main thread starts
    // it: the rows done meanwhile are shown by that one refresh.
    static inline std::atomic<bool> FAvisoPendente{false};
    static inline qint64 FMomentoUltimoAviso = -IntervaloMinimoAvisoMs;
};
