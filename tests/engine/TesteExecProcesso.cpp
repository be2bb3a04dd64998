/*
 * Exercises the run TInicioEnvio::Enviar starts through TExecProcesso. Recording routines are
 * registered for indices 1 to 3: each selects COD_LOJA from the store table and records its call
 * with the first row's store and HautPrincipal's user at that moment. It then calls
 * TProcesso::Execute, whose continuation runs an optional Extra and then the step's ProcApos to
 * advance the run. Envia starts a manual run for 11/12/2026 09:00, counting completions and
 * collecting status lines as "text [done/total]". Entradas flattens the in-memory log as
 * "type|store|routine|text". Tests compare these sequences to check step order, per-store
 * credentials, cancelling, failures, refusals and the result handed to the completion.
 */
#include "ProcessoTeste.h"
#include "data/ListaLojas.h"
#include "data/Query.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/ListaProcessos.h"
#include "engine/RegistroRotinas.h"
#include "log/Log.h"
#include "util/Excecao.h"

#include <QFile>

namespace {

// Company 10: stores 2 (service store 1, the head store), 5 (4) and 6 (6);
// company 20: store 3 (service store 2).
const QList<TLojaTeste> Lojas = {
    {.CodLoja = 2,
     .Empresa = 10,
     .LojaQuorvanta = 1,
     .Url = "http://127.0.0.1:1/a",
     .Usuario = "u2",
     .Senha = "s2"},
    {.CodLoja = 5,
     .Empresa = 10,
     .LojaQuorvanta = 4,
     .Url = "http://127.0.0.1:1/b",
     .Usuario = "u5",
     .Senha = "s5"},
    {.CodLoja = 6,
     .Empresa = 10,
     .LojaQuorvanta = 6,
     .Url = "http://127.0.0.1:1/c",
     .Usuario = "u6",
     .Senha = "s6"},
    {.CodLoja = 3,
     .Empresa = 20,
     .LojaQuorvanta = 2,
     .Url = "http://127.0.0.1:1/d",
     .Usuario = "u3",
     .Senha = "s3"},
};

// What a step handed to its routine: the routine, the store of the source query and
// the credentials in force.
struct TChamada {
    int Rotina;
    QString Loja;
    QString Usuario;
    bool operator==(const TChamada&) const = default;
    // Lets gtest print a mismatching call as {routine, store, user} instead of raw bytes.
    friend void PrintTo(const TChamada& C, std::ostream* Saida) {
        *Saida << '{' << C.Rotina << ", " << C.Loja.toStdString() << ", " << C.Usuario.toStdString()
               << '}';
    }
};

class ExecProcesso : public ProcessoTeste {
protected:
    // The stores are defined before the routines are registered.
    ExecProcesso() : ProcessoTeste(Lojas) {
        TListaLojas::Definir();
        for (int I = 1; I <= 3; ++I)
            Registra(I);
    }

    // A routine that records its call and sends nothing (its source has no rows to
    // send), so the step's continuation follows at once. Extra runs while the
    // routine is "sending", before its continuation.
    void Registra(int Indice, std::function<void(const QString& Loja)> Extra = nullptr) {
        // A later Registra for the same index replaces this routine; the cancel and error tests
        // rely on that.
        TRegistroRotinas::Registra(
            static_cast<TIndiceRotina>(Indice),
            {QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE COD_LOJA &COD_LOJA"),
             [this, Indice, Extra](int NumThreads, int, const TQuery& Qry, TProc ProcApos) {
                 const QString Loja = Qry.Texto(0, QStringLiteral("COD_LOJA"));
                 // The user is read when the step runs. This shows which store's credentials were
                 // set for that step.
                 Chamadas.push_back({Indice, Loja, HautPrincipal().Usuario()});
                 Threads.push_back(NumThreads);
                 // Extra runs before ProcApos. An abort requested there is therefore in force when
                 // the run moves to its next step.
                 TProcesso::Execute(NumThreads, 0, &Qry, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, [Extra, Loja, ProcApos] {
                                        if (Extra)
                                            Extra(Loja);
                                        ProcApos();
                                    });
             }});
    }

    TRetornoEnvio Envia(int Tipo, const QStringList& LojasMarcadas, int CodLoja = 0) {
        // CodLoja 0 makes the run use LojasMarcadas; a positive CodLoja names the single store.
        return TInicioEnvio::Enviar(
            static_cast<TTipoEnvio>(Tipo), QDateTime(QDate(2026, 12, 11), QTime(9, 0)),
            TMetodosEnvio::tmtManual, CodLoja, LojasMarcadas,
            [this](const TResultadoEnvio&) { ++Conclusoes; },
            [this](const QString& S, int A, int T) {
                // Each status becomes, e.g., "Enviando preços da loja: 5 ... [2/4]".
                Status << QStringLiteral("%1 [%2/%3]").arg(S).arg(A).arg(T);
            });
    }

    QStringList Entradas() const {
        QStringList R;
        for (int I = 0; I < TLog::MemLogs().Count(); ++I) {
            const TRegistroLog& E = TLog::MemLogs().Registro(I);
            R << QStringLiteral("%1|%2|%3|%4")
                     .arg(E.TipoRotina)
                     .arg(E.CodLoja.value_or(0))
                     .arg(E.DesRotina, E.DesLog);
        }
        return R;
    }

    std::vector<TChamada> Chamadas;
    std::vector<int> Threads;
    QStringList Status;
    int Conclusoes = 0;
};

} // namespace

TEST_F(ExecProcesso, CatalogueRoutinesGoToTheHeadStoresAndPricesToEveryStore) {
    // Stores 5 and 2 are both in company 10. Routines 1 and 3 run once, for the head store 2.
    // Routine 2 runs for each checked store in the checked order: 5, then 2. Both price steps
    // share [2/4], because the counter moves per routine, not per store.
    EXPECT_EQ(Envia(0, {"5", "2"}), TRetornoEnvio::trOK);
    EXPECT_EQ(Chamadas, (std::vector<TChamada>{
                            {1, "2", "u2"}, {2, "5", "u5"}, {2, "2", "u2"}, {3, "2", "u2"}}));
    EXPECT_EQ(Threads, (std::vector<int>{5, 5, 5, 5}));
    EXPECT_EQ(
        Status,
        (QStringList{"Inicializando envio manual: Sincronização de Produtos ... [0/4]",
                     "Enviando produtos da loja matriz: 2 ... [1/4]",
                     "Enviando preços da loja: 5 ... [2/4]", "Enviando preços da loja: 2 ... [2/4]",
                     "Enviando código de barras da loja matriz: 2 ... [3/4]",
                     "Fim do envio manual: Sincronização de Produtos [4/4]"}));
    EXPECT_EQ(
        Entradas(),
        (QStringList{"0|0|Manual: Início do Envio|Tipo de envio: Sincronização de Produtos",
                     "1|2|Produtos|Envio de Produtos(Loja matriz: 2)",
                     "2|5|Preços|Envio de Preços(Loja: 5)", "2|2|Preços|Envio de Preços(Loja: 2)",
                     "3|2|Código de barras|Envio de Código de barras(Loja matriz: 2)",
                     "99|0|Manual: Fim do Envio|Tipo de envio: Sincronização de Produtos"}));
    // Entry 1 is routine 1's entry. Nothing was sent and it is still marked S.
    EXPECT_EQ(TLog::MemLogs().Registro(1).FlgConcluido,
              QStringLiteral("S")); // 0 of 0 sent: complete
    EXPECT_EQ(Conclusoes, 1);
    EXPECT_TRUE(TExecProcesso::CanExecute());
}

TEST_F(ExecProcesso, StoresOfTwoCompaniesEachSendWithTheirOwnCredentials) {
    // Checking store 3 brings in company 20. Routines 1 and 3 run for each company's head store: 2
    // for company 10, although 2 was not checked, and 3 for company 20. Routine 2 follows the
    // checked order: 3, then 5. Each call carries the user of the store it runs for.
    EXPECT_EQ(Envia(0, {"3", "5"}), TRetornoEnvio::trOK);
    EXPECT_EQ(Chamadas, (std::vector<TChamada>{{1, "2", "u2"},
                                               {1, "3", "u3"},
                                               {2, "3", "u3"},
                                               {2, "5", "u5"},
                                               {3, "2", "u2"},
                                               {3, "3", "u3"}}));
}

TEST_F(ExecProcesso, AStoresAddressAndCredentialsReachTheSharedClientAndAnUnknownStoreKeepsThem) {
    TServidorLoja::DefineFonteEndereco(nullptr);
    // Store 5 sets its address and u5/s5. Store 99 is unknown and keeps what 5 left, so the loop
    // order matters.
    for (int Loja : {5, 99}) {
        TServidorLoja::Definir(Loja);
        TBaseServico::SetClientBasePromocoes();
        EXPECT_EQ(RcliPrincipal().BaseURL(), QStringLiteral("http://127.0.0.1:1/b/pmkt-rest-api"))
            << Loja;
        EXPECT_EQ(HautPrincipal().Credenciais(),
                  std::make_pair(QStringLiteral("u5"), QStringLiteral("s5")))
            << Loja;
    }
}

TEST_F(ExecProcesso, ARunWithOneStoreGoesFromRoutineToRoutine) {
    // A single-store run (CodLoja 3, empty list) runs each routine once, for that store only.
    EXPECT_EQ(Envia(0, {}, 3), TRetornoEnvio::trOK);
    EXPECT_EQ(Chamadas, (std::vector<TChamada>{{1, "3", "u3"}, {2, "3", "u3"}, {3, "3", "u3"}}));
    EXPECT_EQ(Conclusoes, 1);
}

TEST_F(ExecProcesso, CancellingEndsTheRunAtTheNextStep) {
    // This replaces routine 2 so that it aborts after store 2's step. The run stops before store
    // 5, store 6 and routine 3.
    Registra(2, [](const QString& Loja) {
        if (Loja == u"2")
            TProcesso::Abortar();
    });
    EXPECT_EQ(Envia(0, {"2", "5", "6"}), TRetornoEnvio::trOK);
    EXPECT_EQ(Chamadas, (std::vector<TChamada>{{1, "2", "u2"}, {2, "2", "u2"}}));
    const QStringList E = Entradas();
    // Five entries: start, routine 1, routine 2 for store 2, the -2 abort and the 99 end.
    ASSERT_EQ(E.size(), 5);
    EXPECT_EQ(
        E[2],
        QStringLiteral("2|2|Preços|Envio de Preços(Loja: 2)")); // the interrupted step's own result
    EXPECT_EQ(
        E[3],
        QStringLiteral("-2|2|Processo abortado|Cancelado envio manual: Sincronização de Produtos"));
    EXPECT_EQ(E[4],
              QStringLiteral("99|0|Manual: Fim do Envio|Tipo de envio: Sincronização de Produtos"));
    // The end status still shows [4/4], although only two steps ran.
    EXPECT_EQ(Status.last(),
              QStringLiteral("Fim do envio manual: Sincronização de Produtos [4/4]"));
    EXPECT_TRUE(Status.contains(
        QStringLiteral("Cancelado envio manual: Sincronização de Produtos ... [2/4]")));
    // The abort flag is cleared when the run ends, so the next run is not cancelled at once.
    EXPECT_FALSE(TProcesso::Abortado.load());
    EXPECT_TRUE(TExecProcesso::CanExecute());
}

TEST_F(ExecProcesso, AStepThatRaisesStopsTheRunAndClearsBothFlags) {
    // Routine 2's source reads a table that does not exist, so the step fails before its routine
    // is called. Only routine 1 is in Chamadas.
    TRegistroRotinas::Registra(
        TIndiceRotina::irPrecos,
        {QStringLiteral("SELECT COD_LOJA FROM TAB_INEXISTENTE WHERE COD_LOJA &COD_LOJA"),
         [](int, int, const TQuery&, TProc) {}});
    EXPECT_EQ(Envia(0, {"2"}), TRetornoEnvio::trOK);
    EXPECT_EQ(Chamadas.size(), 1u);
    const QStringList E = Entradas();
    // Start, routine 1 and the -1 error with store 0. No 99 end entry is written and the
    // completion is never called.
    ASSERT_EQ(E.size(), 3);
    EXPECT_TRUE(E[2].startsWith(QStringLiteral("-1|0|Erro ao executar rotina|Erro: ")))
        << E[2].toStdString();
    EXPECT_FALSE(TExecProcesso::Iniciando);
    EXPECT_FALSE(TExecProcesso::Executando);
    EXPECT_EQ(Conclusoes, 0);
}

TEST_F(ExecProcesso, AnEndOfRunTheDatabaseRefusesIsLoggedAndTheNextRunCanStart) {
    // The end-of-run hook is set to EncerrarPorErro. The trigger then makes the database refuse
    // every type-99 log row.
    TProcesso::SetProcEncerrarExecucao([] { TExecProcesso::EncerrarPorErro(); });
    Ambiente.Banco().Executa(QStringList{
        "CREATE EXCEPTION E_LOG_RECUSADO 'registro de log recusado'",
        "CREATE TRIGGER T_LOG_RECUSADO FOR TAB_QUORVANTA_LOG BEFORE INSERT AS BEGIN "
        "IF (NEW.TIPO_ROTINA = 99) THEN EXCEPTION E_LOG_RECUSADO; END",
    });
    // Two passes show that a run whose end was refused still frees the engine for the next run.
    for (int Vez = 1; Vez <= 2; ++Vez) {
        Status.clear();
        const int Antes = TLog::MemLogs().Count();
        ASSERT_EQ(Envia(0, {"2"}), TRetornoEnvio::trOK) << "run " << Vez;
        const QStringList E = Entradas().mid(Antes);
        ASSERT_GE(E.size(), 2);
        // The refusal is logged as a -1 entry carrying the database's message, just before the end
        // entry.
        EXPECT_TRUE(
            E[E.size() - 2].startsWith(QStringLiteral("-1|0|Erro ao concluir o envio|Erro: ")))
            << E[E.size() - 2].toStdString();
        EXPECT_TRUE(E[E.size() - 2].contains(QStringLiteral("registro de log recusado")));
        // The end entry still reaches the file and the grid.
        EXPECT_EQ(
            E.last(),
            QStringLiteral("99|0|Manual: Fim do Envio|Tipo de envio: Sincronização de Produtos"));
        EXPECT_EQ(Status.last(),
                  QStringLiteral("Fim do envio manual: Sincronização de Produtos [4/4]"));
        EXPECT_TRUE(TExecProcesso::CanExecute());
        // The completion is still called once per run.
        EXPECT_EQ(Conclusoes, Vez);
    }
    QFile Arquivo(TLog::GetPathName() + TLog::GetFileName());
    ASSERT_TRUE(Arquivo.open(QIODevice::ReadOnly));
    // The file is decoded as local 8-bit, matching QString::fromLocal8Bit.
    const QString Texto = QString::fromLocal8Bit(Arquivo.readAll());
    EXPECT_TRUE(Texto.contains(QStringLiteral("Rotina: Erro ao concluir o envio")));
    EXPECT_TRUE(Texto.contains(QStringLiteral("Rotina: Manual: Fim do Envio")));
}

TEST_F(ExecProcesso, TheRunResultTellsWhatEachStepDidAndHowTheRunEnded) {
    std::vector<TResultadoEnvio> Recebidos;
    auto Envia2 = [&](int Tipo, const QStringList& Lojas) {
        return TInicioEnvio::Enviar(
            static_cast<TTipoEnvio>(Tipo), QDateTime(QDate(2026, 12, 11), QTime(9, 0)),
            TMetodosEnvio::tmtManual, 0, Lojas,
            [&](const TResultadoEnvio& R) { Recebidos.push_back(R); }, nullptr);
    };
    // Everything ran: one entry per step and store, in run order.
    ASSERT_EQ(Envia2(0, {"5", "2"}), TRetornoEnvio::trOK);
    // One result per run. Its Rotinas list pairs routine code and store in run order, matching the
    // calls of the first test.
    ASSERT_EQ(Recebidos.size(), 1u);
    const TResultadoEnvio& Tudo = Recebidos[0];
    EXPECT_TRUE(Tudo.Sucesso());
    std::vector<std::pair<int, int>> Passos;
    for (const TResultadoRotina& R : Tudo.Rotinas)
        Passos.emplace_back(Codigo(R.Rotina), R.CodLoja);
    EXPECT_EQ(Passos, (std::vector<std::pair<int, int>>{{1, 2}, {2, 5}, {2, 2}, {3, 2}}));

    // A routine this version lacks.
    ASSERT_EQ(Envia2(1, {"3"}), TRetornoEnvio::trOK);
    EXPECT_FALSE(Recebidos.back().Sucesso());
    EXPECT_FALSE(Recebidos.back().Rotinas.back().Disponivel);
    EXPECT_EQ(Recebidos.back().Rotinas.back().Rotina, TIndiceRotina::irPromocoes);

    // A cancelled run.
    Registra(2, [](const QString&) { TProcesso::Abortar(); });
    // Routine 2 is now the aborting version, so this run ends with Cancelado set.
    ASSERT_EQ(Envia2(0, {"2"}), TRetornoEnvio::trOK);
    EXPECT_TRUE(Recebidos.back().Cancelado);
    EXPECT_FALSE(Recebidos.back().Sucesso());

    // A step that cannot start stops the run without its end: the result is kept all
    // the same, for whoever waited for the run.
    TRegistroRotinas::Registra(
        TIndiceRotina::irPrecos,
        {QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE COD_LOJA &COD_LOJA"),
         [](int, int, const TQuery&, TProc) { throw TExcecao(QStringLiteral("sem rede")); }});
    const size_t Antes = Recebidos.size();
    ASSERT_EQ(Envia2(0, {"2"}), TRetornoEnvio::trOK);
    // When a step throws, the completion is not called. TExecProcesso::Resultado() still holds the
    // run's result, with Erro set.
    EXPECT_EQ(Recebidos.size(), Antes);
    EXPECT_TRUE(TExecProcesso::Resultado().Erro);
    EXPECT_FALSE(TExecProcesso::Resultado().Sucesso());
}

TEST_F(ExecProcesso, ARoutineNotAvailableIsReportedAndTheRunGoesOn) {
    EXPECT_EQ(Envia(1, {"3"}), TRetornoEnvio::trOK);
    const QStringList E = Entradas();
    // Entry 4 is routine 4 for store 3, reported as not available. The run still reaches its 99
    // end entry.
    ASSERT_EQ(E.size(), 6);
    EXPECT_TRUE(E[4].startsWith(QStringLiteral("4|3|Promoções|Rotina não disponível")))
        << E[4].toStdString();
    EXPECT_EQ(E[5], QStringLiteral(
                        "99|0|Manual: Fim do Envio|Tipo de envio: Sincronização de Promoções"));
}

TEST_F(ExecProcesso, StartsAreRefusedWhileARunIsActiveOrWithoutStores) {
    // With no checked store and CodLoja 0, the start is refused with -102. The second call passes
    // the 0 explicitly.
    EXPECT_EQ(Envia(0, {}), TRetornoEnvio::trFiltrosInvalidos);
    EXPECT_EQ(Envia(0, {}, 0), TRetornoEnvio::trFiltrosInvalidos);
    // Executando is set by hand to simulate an active run, which gives -101. It is cleared right
    // after, so later starts in the process are not refused.
    TExecProcesso::Executando = true;
    EXPECT_EQ(Envia(0, {"2"}), TRetornoEnvio::trExecutando);
    TExecProcesso::Executando = false;
    EXPECT_EQ(Entradas(), (QStringList{"-102|0|Execução|Filtros selecionados inválidos.",
                                       "-102|0|Execução|Filtros selecionados inválidos.",
                                       "-101|0|Execução|Envio em execução, aguarde até o fim."}));
    EXPECT_TRUE(Chamadas.empty());
}

TEST_F(ExecProcesso, StoreFilterText) {
    // The filter text is empty for no store, " = 7" for one store and " IN (...)" for several
    // stores, keeping the order given.
    EXPECT_EQ(TExecProcesso::FiltroLojas({}), QString());
    EXPECT_EQ(TExecProcesso::FiltroLojas({7}), QStringLiteral(" = 7"));
    EXPECT_EQ(TExecProcesso::FiltroLojas({1, 2, 5}), QStringLiteral(" IN (1, 2, 5)"));
    // The checked texts become codes when the run's filters are set.
    EXPECT_THROW(TExecProcesso::SetFiltros({"1", "2) OR (1=1"}, QDateTime()), TExcecao);
    EXPECT_TRUE(TExecProcesso::SetFiltros({" 5", "2"}, QDateTime()));
    EXPECT_EQ(TExecProcesso::Lojas, (QList<int>{5, 2}));
    EXPECT_TRUE(TExecProcesso::GetListaExcPdvs(9).isEmpty());
}

TEST_F(ExecProcesso, ASalesDayIsConcludedWhenItsRowSaysSo) {
    const QDate Dia(2026, 12, 11);
    // A day counts as concluded only when a row exists for that store and day with S. With no row
    // it is false; after AddEnvio with an empty text it is still false; after SetEnvio with S it
    // is true. Store 5 has no row, so it stays false.
    EXPECT_FALSE(TExecProcesso::GetQuorvantaEnvioConcluido(2, Dia));
    TLog::AddEnvio(2, Dia, QString());
    EXPECT_FALSE(TExecProcesso::GetQuorvantaEnvioConcluido(2, Dia));
    TLog::SetEnvio(2, Dia, QStringLiteral("S"), QString());
    EXPECT_TRUE(TExecProcesso::GetQuorvantaEnvioConcluido(2, Dia));
    EXPECT_FALSE(TExecProcesso::GetQuorvantaEnvioConcluido(5, Dia));
}
