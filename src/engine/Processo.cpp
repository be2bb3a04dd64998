#include "Processo.h"

#include "data/Conexao.h"
#include "data/DMDados.h"
#include "data/Query.h"
#include "engine/Progresso.h"
#include "engine/Simulacao.h"
#include "log/Log.h"
#include "rest/BaseServico.h"
#include "rest/ErroRest.h"
#include "rest/ObjetosRest.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"
#include "util/CicloVida.h"
#include "util/Excecao.h"
#include "util/Relogio.h"
#include "util/Utilidades.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// What a status row keeps of an answer, and so what the log gets of a failed one.
constexpr int TamanhoRespostaNoLog = 4000;

// The workers block on the network, so they get a pool of their own instead of the
// shared one, which is sized to the cores.
QThreadPool& PoolEnvio() {
    static QThreadPool* Pool = [] {
        auto* P = new QThreadPool();
        P->setMaxThreadCount(16);
        P->setExpiryTimeout(60000);
        return P;
    }();
    return *Pool;
}

// A worker's second thread, one job at a time: the worker hands it the request of a
// record and meanwhile commits the previous record's status on its connection, which
// stays on the thread that opened it.
class TTarefaParalela {
public:
    TTarefaParalela() : FThread([this] { Laco(); }) {}
    ~TTarefaParalela() {
        {
            const std::lock_guard Trava(FMutex);
            FFim = true;
        }
        FSinal.notify_all();
        FThread.join();
    }
    TTarefaParalela(const TTarefaParalela&) = delete;
    TTarefaParalela& operator=(const TTarefaParalela&) = delete;

    // The job must not raise.
    void Inicia(std::function<void()> Tarefa) {
        {
            const std::lock_guard Trava(FMutex);
            FTarefa = std::move(Tarefa);
            FOcupada = true;
        }
        FSinal.notify_all();
    }
    void Aguarda() {
        std::unique_lock Trava(FMutex);
        FSinal.wait(Trava, [this] { return !FOcupada; });
    }

private:
    void Laco() {
        std::unique_lock Trava(FMutex);
        for (;;) {
            FSinal.wait(Trava, [this] { return FFim || FTarefa; });
            if (!FTarefa)
                return;
            const std::function<void()> Tarefa = std::move(FTarefa);
            FTarefa = nullptr;
            Trava.unlock();
            Tarefa();
            Trava.lock();
            FOcupada = false;
            FSinal.notify_all();
        }
    }

    std::mutex FMutex;
    std::condition_variable FSinal;
    std::function<void()> FTarefa;
    bool FOcupada = false;
    bool FFim = false;
    std::thread FThread; // last: it starts once the rest exists
};

struct TAguardaTarefa {
    TTarefaParalela& Tarefa;
    ~TAguardaTarefa() { Tarefa.Aguarda(); }
};

} // namespace

struct TProcesso::TContexto {
    const TQuery* Qry = nullptr;
    TFuncGetRESTRequestObj FuncGetRESTRequestObj;
    TProcSetArgsRESTRequestObj ProcSetArgsRESTRequestObj;
    TFuncGetJSON FuncGetJSON;
    TProcAtualizarStatus ProcAtualizarStatus;
    TProc ProcConcluir;
    TProc ProcApos;
    TProcFimThread ProcFimThread;
};

void TProgresso::Reinicia(int Maximo) {
    FMaximo.store(Maximo);
    if (IProgresso* P = Atual()) {
        P->Inicio(Maximo);
        P->SetProgresso(0, Maximo);
        P->SetTextoProgresso(QStringLiteral("0/%1").arg(Maximo));
    }
}

void TProcesso::SetClientBaseProdutos() {
    TBaseServico::SetClientBaseProdutos();
}

void TProcesso::SetClientBasePromocoes() {
    TBaseServico::SetClientBasePromocoes();
}

namespace {

qint64 MilissegundosMonotonico() {
    static const QElapsedTimer Inicio = [] {
        QElapsedTimer T;
        T.start();
        return T;
    }();
    return Inicio.elapsed();
}

} // namespace

void TProcesso::Abortar() {
    if (!Abortado.exchange(true))
        FMomentoAbortado.store(MilissegundosMonotonico());
}

bool TProcesso::TransferenciaCancelada() {
    return Abortado.load() &&
           MilissegundosMonotonico() - FMomentoAbortado.load() >= PrazoTransferenciaCancelada;
}

void TProcesso::SetProcEncerrarExecucao(TProc Proc) {
    TCicloVida::AoFinalizar(QStringLiteral("TProcesso::ProcEncerrarExecucao"),
                            [] { FProcEncerrarExecucao = nullptr; });
    FProcEncerrarExecucao = std::move(Proc);
}

void TProcesso::Limpa() {
    FThreads.clear();
}

void TProcesso::NoMain(std::function<void()> Proc) {
    QCoreApplication* App = QCoreApplication::instance();
    if (!App) {
        Proc();
        return;
    }
    QMetaObject::invokeMethod(App, std::move(Proc), Qt::QueuedConnection);
}

void TProcesso::AvisaProgresso() {
    // Thousands of rows a second would otherwise each post an event, wake the main
    // thread and repaint the window. The flag is read after the row was counted, and
    // the main thread clears it before it reads the counters, so no row is left
    // unshown for longer than one refresh.
    if (FAvisoPendente.load() || FAvisoPendente.exchange(true))
        return;
    NoMain([] { MostraProgresso(false); });
}

void TProcesso::MostraProgresso(bool Adiado) {
    QCoreApplication* App = QCoreApplication::instance();
    if (!Adiado && App) {
        const qint64 Espera =
            FMomentoUltimoAviso + IntervaloMinimoAvisoMs - MilissegundosMonotonico();
        if (Espera > 0) {
            // Still pending meanwhile: the workers post nothing until this one runs.
            QTimer::singleShot(static_cast<int>(Espera), Qt::PreciseTimer, App,
                               [] { MostraProgresso(true); });
            return;
        }
    }
    FAvisoPendente.store(false);
    FMomentoUltimoAviso = MilissegundosMonotonico();
    _AtualizarStatus();
}

void TProcesso::Execute(int NumThreads, int NumRegistros, const TQuery* Qry,
                        TFuncGetRESTRequestObj FuncGetRESTRequestObj,
                        TProcSetArgsRESTRequestObj ProcSetArgsRESTRequestObj,
                        TFuncGetJSON FuncGetJSON, TProcAtualizarStatus ProcAtualizarStatus,
                        TProc ProcConcluir, TProc ProcApos, TProcFimThread ProcFimThread) {
    TCicloVida::AoFinalizar(QStringLiteral("TProcesso"), &TProcesso::Limpa);
    const int T = qMax(1, qMin(NumThreads, NumRegistros));
    const int B = NumRegistros / T;
    const int R = NumRegistros % T;

    ProcessoConcluido = false;
    Abortado.store(false);
    NumThreadsExec.store(T);
    TotalRegistros.store(NumRegistros);
    TotalExecutados.store(0);
    TotalSucesso.store(0);
    TotalErro.store(0);
    ExecutadosUltimaMedicao = 0;
    DtaInicioProcesso = DtaUltimaMedicao = TRelogio::Agora();
    Limpa();

    auto Contexto = std::make_shared<TContexto>();
    Contexto->Qry = Qry;
    Contexto->FuncGetRESTRequestObj = std::move(FuncGetRESTRequestObj);
    Contexto->ProcSetArgsRESTRequestObj = std::move(ProcSetArgsRESTRequestObj);
    Contexto->FuncGetJSON = std::move(FuncGetJSON);
    Contexto->ProcAtualizarStatus = std::move(ProcAtualizarStatus);
    Contexto->ProcConcluir = std::move(ProcConcluir);
    Contexto->ProcApos = std::move(ProcApos);
    Contexto->ProcFimThread = std::move(ProcFimThread);
    FContextoAtual = Contexto;

    if (NumRegistros <= 0) {
        VerificaConclusao(Contexto);
        return;
    }

    for (int K = 0; K < T; ++K)
        FThreads.push_back(std::make_unique<TThreadProcesso>());
    for (int K = 0; K < T; ++K) {
        const int Inicio = B * K;
        const int Fim = B * (K + 1) - 1 + (K == T - 1 ? R : 0);
        NewTask(Contexto, K, Inicio, Fim);
    }
}

void TProcesso::NewTask(const std::shared_ptr<TContexto>& Contexto, int NumThread, int Inicio,
                        int Fim) {
    TThreadProcesso& Slot = *FThreads[static_cast<size_t>(NumThread)];
    Slot.Task = QtConcurrent::run(&PoolEnvio(), [Contexto, NumThread, Inicio, Fim] {
        TrabalhoThread(Contexto, NumThread, Inicio, Fim);
    });
}

TConexao& TProcesso::ConexaoThread(int NumThread) {
    TConexao* Cnx = FThreads.at(static_cast<size_t>(NumThread))->Conexao;
    if (!Cnx)
        throw TExcecao(
            QStringLiteral("Thread %1 sem conexão com o banco de dados.").arg(NumThread));
    return *Cnx;
}

void TProcesso::TrabalhoThread(const std::shared_ptr<TContexto>& Contexto, int NumThread,
                               int Inicio, int Fim) {
    TThreadProcesso& Slot = *FThreads[static_cast<size_t>(NumThread)];
    TRestRequest* Request = nullptr;
    TRestResponse* Response = nullptr;
    bool LimpaObjs = false;
    bool Pronto = false;
    std::unique_ptr<TConexao> Cnx;
    try {
        Request = Contexto->FuncGetRESTRequestObj(NumThread);
        Response = GetRESTResponseObj(NumThread);
        LimpaObjs = Request->Response() == nullptr;
        if (LimpaObjs)
            Request->SetResponse(Response);
        Request->SetCancelamento([] { return TransferenciaCancelada(); });
        Cnx = TDMDados::GetTFDConnectionObj(NumThread);
        Slot.Conexao = Cnx.get();
        Pronto = true;
    } catch (const std::exception& E) {
        // Without its objects the worker cannot send its range: every row of it
        // counts as an error, so that the routine's totals still add up.
        Slot.Erros << QStringLiteral("Erro ocorrido ao iniciar o processo: ") + TProcesso::Crlf +
                          QStringLiteral("THREAD = ") + QString::number(NumThread) +
                          TProcesso::Crlf + QStringLiteral("Erro = ") +
                          EscapaControles(MensagemDe(E)) + TProcesso::Crlf + TProcesso::Hifens;
        const int Linhas = Fim - Inicio + 1;
        TotalErro.fetch_add(Linhas);
        TotalExecutados.fetch_add(Linhas);
    }
    if (Pronto)
        EnviaFaixa(*Contexto, NumThread, Inicio, Fim, *Cnx, *Request, *Response, Slot);

    if (Contexto->ProcFimThread) {
        try {
            Contexto->ProcFimThread(NumThread);
        } catch (...) {
        }
    }
    Slot.Conexao = nullptr;
    Cnx.reset();
    if (LimpaObjs) {
        LiberaObjetoREST(Request);
        LiberaObjetoREST(Response);
    }
    // Nothing of the slot is touched after this: completion may free it at once.
    Slot.Concluido.store(true);
    NoMain([Contexto] { VerificaConclusao(Contexto); });
}

void TProcesso::EnviaFaixa(const TContexto& Ctx, int NumThread, int Inicio, int Fim, TConexao& Cnx,
                           TRestRequest& Request, TRestResponse& Response, TThreadProcesso& Slot) {
    // A dry run builds each request and its body as it would, keeps them instead of
    // sending, and writes no status: what the record read is rolled back.
    const bool Simulacao = TSimulacao::Ativa();
    // The open transaction holds a record's status row and then what the next record
    // reads to build its body. It commits while that next record is on the wire, so
    // that the wait for the ERP's disk and the wait for the service's answer overlap
    // instead of adding up, each record still marked only after its own answer. The
    // price: a crash or a lost connection can leave two records per worker accepted and
    // not marked (the one committing and the one on the wire), which the next run
    // sends again.
    std::optional<TEscopoTransacao> Escopo;
    int IdxPendente = -1; // the record whose status the open transaction holds
    QString RequestPendente;
    // The connection stays on this thread; the request goes out from the other.
    std::optional<TTarefaParalela> Envio;

    const auto Registra = [&](int Idx, const QString& RequestStr, const std::exception& E) {
        try {
            Slot.Erros << QStringLiteral("Erro ocorrido ao executar o processo: ") +
                              TProcesso::Crlf + QStringLiteral("THREAD = ") +
                              QString::number(NumThread) + TProcesso::Crlf +
                              QStringLiteral("ITEM = ") + QString::number(Idx) + TProcesso::Crlf +
                              QStringLiteral("RequestStr = ") + EscapaControles(RequestStr) +
                              TProcesso::Crlf + QStringLiteral("Erro = ") +
                              EscapaControles(MensagemDe(E)) + TProcesso::Crlf + TProcesso::Hifens;
        } catch (...) {
        }
    };
    // A database error on a connection that no longer answers stops the whole
    // execution at once: every other row would be sent and then fail to be marked
    // the same way, and be sent again by the next run. What the transaction holds is
    // then undone as far as the database still can.
    const auto Perdida = [&](const std::exception& E) {
        if (!dynamic_cast<const EBancoDados*>(&E) || Cnx.Responde())
            return false;
        Abortar();
        Escopo.reset();
        IdxPendente = -1;
        return true;
    };
    // Ends the open transaction: committed, or rolled back in a dry run. A failure is
    // the pending record's (the current one's when it held only reads).
    const auto Fecha = [&](int IdxAtual, const QString& RequestAtual) {
        if (!Escopo)
            return;
        try {
            if (!Simulacao)
                Escopo->Conclui();
        } catch (const std::exception& E) {
            Perdida(E);
            if (IdxPendente >= 0)
                Registra(IdxPendente, RequestPendente, E);
            else
                Registra(IdxAtual, RequestAtual, E);
        }
        Escopo.reset();
        IdxPendente = -1;
    };

    // A dry run keeps the request instead of sending it, and rolls back what the record
    // read.
    const auto GuardaSimulacao = [&](int Idx, const QString& RequestStr) {
        Request.ClearBody();
        Request.AddBody(RequestStr, QStringLiteral("application/json"));
        TSimulacao::Registra(Idx, Request);
        Fecha(Idx, RequestStr);
        return true;
    };
    // Sends the record's request from the worker's other thread; meanwhile the previous
    // record's status row commits and the transaction of this one's starts.
    const auto Envia = [&](int Idx, const QString& RequestStr) {
        bool EnvioSucesso = false;
        QStringList ErrosEnvio;
        std::exception_ptr FalhaEnvio;
        if (!Envio)
            Envio.emplace();
        {
            Envio->Inicia([&] {
                try {
                    EnvioSucesso =
                        EnviarRequisicao(Request, Response, RequestStr, NumThread, Idx, ErrosEnvio);
                } catch (...) {
                    FalhaEnvio = std::current_exception();
                }
            });
            // The job uses this block's variables: it is waited for however the block
            // is left.
            const TAguardaTarefa Aguarda(*Envio);
            Fecha(Idx, RequestStr);
            // Started while the request is still out: starting one has the database
            // write.
            try {
                Escopo.emplace(Cnx);
                Escopo->Inicia();
            } catch (const std::exception& E) {
                Escopo.reset();
                if (!Perdida(E))
                    Registra(Idx, RequestStr, E);
            }
        }
        Slot.Erros << ErrosEnvio;
        if (FalhaEnvio)
            std::rethrow_exception(FalhaEnvio);
        return EnvioSucesso;
    };

    for (int Idx = Inicio; Idx <= Fim; ++Idx) {
        if (Abortado.load())
            break;
        bool Contado = false;
        QString RequestStr;
        try {
            // What a record writes before an error stays, as it would with every
            // statement committed on its own (the failed statement itself is undone):
            // a promotion list keeps the promotions imported before the one that
            // could not be read. The transaction simply goes on to the next record.
            if (!Escopo)
                Escopo.emplace(Cnx);
            Ctx.ProcSetArgsRESTRequestObj(Request, *Ctx.Qry, Idx);
            RequestStr = Ctx.FuncGetJSON(*Ctx.Qry, Idx, NumThread);
            const bool EnvioSucesso =
                Simulacao ? GuardaSimulacao(Idx, RequestStr) : Envia(Idx, RequestStr);
            (EnvioSucesso ? TotalSucesso : TotalErro).fetch_add(1);
            TotalExecutados.fetch_add(1);
            Contado = true;
            if (!Simulacao) {
                if (!Escopo)
                    Escopo.emplace(Cnx);
                IdxPendente = Idx;
                RequestPendente = RequestStr;
                Ctx.ProcAtualizarStatus(Cnx, *Ctx.Qry, NumThread, Idx, RequestStr, Request,
                                        Response, EnvioSucesso);
            }
        } catch (const std::exception& E) {
            Perdida(E);
            if (!Contado) {
                TotalErro.fetch_add(1);
                TotalExecutados.fetch_add(1);
            }
            Registra(Idx, RequestStr, E);
        }
        AvisaProgresso();
    }
    Fecha(Fim, QString());
}

bool TProcesso::EnviarRequisicao(TRestRequest& Request, TRestResponse& Response,
                                 const QString& RequestStr, int NumThread, int Idx,
                                 QStringList& Erros) {
    // Built only for a failed attempt: the successful ones are the per-record path.
    const auto Cabeca = [NumThread, Idx](int Tentativa) {
        return QStringLiteral("THREAD = ") + QString::number(NumThread) + TProcesso::Crlf +
               QStringLiteral("ITEM = ") + QString::number(Idx) + TProcesso::Crlf +
               QStringLiteral("TENTATIVA = ") + QString::number(Tentativa) + TProcesso::Crlf;
    };
    for (int Tentativa = 0; Tentativa < NumTentativas; ++Tentativa) {
        // A cancelled run makes no new attempt: the row is simply sent again by
        // the next run.
        if (Tentativa > 0 && Abortado.load())
            return false;
        try {
            Request.ClearBody();
            Request.AddBody(RequestStr, QStringLiteral("application/json"));
            Request.Execute();
        } catch (const std::exception& E) {
            Erros << Cabeca(Tentativa) + QStringLiteral("RequestStr = ") +
                         EscapaControles(RequestStr) + TProcesso::Crlf + QStringLiteral("Erro = ") +
                         EscapaControles(MensagemDe(E)) + TProcesso::Crlf + TProcesso::Hifens;
            // Given up by the run itself, or an answer beyond the size the program
            // reads: asking again would end the same way.
            if (const auto* T = dynamic_cast<const ERestTransporte*>(&E);
                T && (dynamic_cast<const ERestCancelado*>(T) || T->LimiteExcedido()))
                return false;
            continue;
        }
        if (Response.StatusCode() == 200)
            return true;
        // The answer is the service's text: only as much of it as a status row keeps
        // goes into the log, and nothing in it can start a line of its own there.
        Erros << Cabeca(Tentativa) + QStringLiteral("URL = ") +
                     EscapaControles(Request.GetFullRequestURL()) + TProcesso::Crlf +
                     QStringLiteral("Response.StatusCode = ") +
                     QString::number(Response.StatusCode()) + TProcesso::Crlf +
                     QStringLiteral("RequestStr = ") + EscapaControles(RequestStr) +
                     TProcesso::Crlf + QStringLiteral("ResponseStr = ") +
                     EscapaControles(CopiaInicio(Response.Content(), TamanhoRespostaNoLog)) +
                     TProcesso::Crlf + TProcesso::Hifens;
        // The service has judged the record itself: sending it again changes nothing.
        if (Response.Content().contains(QStringLiteral("appErrorCode")))
            return false;
    }
    return false;
}

void TProcesso::VerificaConclusao(const std::shared_ptr<TContexto>& Contexto) {
    if (Contexto != FContextoAtual || ProcessoConcluido)
        return;
    for (const auto& Slot : FThreads)
        if (!Slot->Concluido.load())
            return;
    ProcessoConcluido = true;
    DtaFimProcesso = TRelogio::Agora();
    _AtualizarStatus();
    try {
        if (IProgresso* P = TProgresso::Atual())
            P->Fim(TotalExecutados.load(), TotalRegistros.load(),
                   DtaInicioProcesso.msecsTo(DtaFimProcesso));
    } catch (...) {
    }
    try {
        if (Contexto->ProcConcluir)
            Contexto->ProcConcluir();
    } catch (...) {
    }
    try {
        if (Contexto->ProcApos)
            Contexto->ProcApos();
    } catch (const std::exception& E) {
        // This runs from the event loop, which must never see an exception: the
        // failure is logged and the run ended, and whatever fails while doing so
        // is dropped here.
        try {
            TLog::AddLogFalha(QStringLiteral("Erro ao avançar para a próxima rotina"),
                              QStringLiteral("Erro: ") + MensagemDe(E));
        } catch (...) {
        }
        try {
            if (FProcEncerrarExecucao)
                FProcEncerrarExecucao();
        } catch (...) {
        }
    } catch (...) {
        try {
            if (FProcEncerrarExecucao)
                FProcEncerrarExecucao();
        } catch (...) {
        }
    }
}

void TProcesso::_AtualizarStatus() {
    try {
        IProgresso* P = TProgresso::Atual();
        const QDateTime Agora = TRelogio::Agora();
        const int Executados = TotalExecutados.load();
        const qint64 MsMedicao = DtaUltimaMedicao.msecsTo(Agora);
        if (MsMedicao >= 1000) {
            const double Velocidade = (Executados - ExecutadosUltimaMedicao) / (MsMedicao / 1000.0);
            if (P)
                P->SetVelocidade(QString::number(static_cast<qint64>(std::nearbyint(Velocidade))));
            DtaUltimaMedicao = Agora;
            ExecutadosUltimaMedicao = Executados;
        }
        const qint64 MsTotal = DtaInicioProcesso.msecsTo(Agora);
        if (P && MsTotal >= 1000)
            P->SetVelocidadeTotal(QString::number(
                static_cast<qint64>(std::nearbyint(Executados / (MsTotal / 1000.0)))));
        if (P) {
            P->SetProgresso(Executados, TProgresso::Maximo());
            P->SetTextoProgresso(QStringLiteral("%1/%2").arg(Executados).arg(TProgresso::Maximo()));
            P->Repinta();
        }
    } catch (...) {
    }
}

bool TProcesso::AguardaConclusao(int TempoLimiteMs) {
    QElapsedTimer Tempo;
    Tempo.start();
    while (!ProcessoConcluido) {
        if (Tempo.elapsed() > TempoLimiteMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!ProcessoConcluido)
            QThread::msleep(2);
    }
    return true;
}
