/*
 * Runs the program as a child process against a test ERP prepared by PreparaErp and a simulated
 * service, whose request counts the tests read through Simulador. For runs, code 0 means a clean
 * run. Code 1 means failed records, a cancelled run or an end the database refused, and code 2
 * means a run refused before it started. Runs that must be interrupted are started with Inicia,
 * awaited with Aguarda until the simulator has seen enough, sent a signal and read with Resultado.
 * Other tests hold or break the single-instance guard and check that both a window start and a run
 * respect it.
 */
#include "ProgramaTeste.h"

#include <csignal>

// Products go out for head store 1 and prices for store 2, and the (n/4) counter runs over four
// steps. Only the listed lines are checked, in this order, and 2 products must be accepted.
TEST_F(ExecucaoHeadless, ACatalogueRunPrintsItsLinesAndSucceeds) {
    PreparaErp(true);
    const TResultado R = Executa({"--run", "produtos"});
    EXPECT_EQ(R.Codigo, 0) << R.Saida.toStdString() << R.Erros.toStdString();
    const QStringList Esperadas = {
        "[status] Inicializando envio manual: Sincronização de Produtos ... (0/4)",
        "(0) Manual: Início do Envio: Tipo de envio: Sincronização de Produtos",
        "[status] Enviando produtos da loja matriz: 1 ... (1/4)",
        "(1) Produtos: Envio de Produtos(Loja matriz: 1) [loja 1: sucesso 2, falha 0, total 2]",
        "[status] Enviando preços da loja: 2 ... (2/4)",
        "[status] Fim do envio manual: Sincronização de Produtos (4/4)",
        "(99) Manual: Fim do Envio: Tipo de envio: Sincronização de Produtos",
    };
    EsperaEmOrdem(R.Saida, Esperadas);
    EXPECT_EQ(Simulador->Contagem("articulos").Aceitas, 2);
}

// When articulos requests are answered with a 500, both of store 1's products fail. The run still
// completes, and failed records give 1, not the 2 of a refused start.
TEST_F(ExecucaoHeadless, FailedRecordsGiveExitCodeOne) {
    PreparaErp(true);
    Simulador->DefineFalha("articulos", {.Tipo = TTipoFalha::Erro500, .Quantidade = -1});
    const TResultado R = Executa({"--run", "produtos", "--loja", "1"});
    EXPECT_EQ(R.Codigo, 1) << R.Saida.toStdString();
    EXPECT_TRUE(R.Saida.contains(QStringLiteral("[loja 1: sucesso 0, falha 2, total 2]")));
}

// PreparaErp(false) leaves no store configured, so the reason comes first on standard error. An
// unknown routine name and a date in dd/MM/yyyy form are refused the same way; the sales test
// below passes its --data as yyyy-MM-dd.
TEST_F(ExecucaoHeadless, ARunThatCannotStartGivesExitCodeTwoAndTheReason) {
    PreparaErp(false);
    TResultado R = Executa({"--run", "produtos"});
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_TRUE(
        R.Erros.startsWith(QStringLiteral("Nenhuma loja possui as parametrizações necessárias")))
        << R.Erros.toStdString();
    R = Executa({"--run", "tudo"});
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_TRUE(R.Erros.contains(QStringLiteral("Tipo de envio inválido")));
    R = Executa({"--run", "produtos", "--data", "11/12/2026"});
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_TRUE(R.Erros.contains(QStringLiteral("Data inválida")));
}

// Store 2's three prices fail (falha 3), and none of its requests is kept. Nothing reaches the
// simulator and no product is marked. The kept requests and simulacao.log go under
// KELQUORVANTA_JSONS, no KELQUORVANTA_LOGS folder is made, and the failures still give code 1.
TEST_F(ExecucaoHeadless, ADryRunKeepsItsRequestsInTheJsonFolderAndFailsWhereTheRunWould) {
    // Store 2 lost its address: its prices cannot go, in a dry run as in a real one.
    PreparaErp(true, Produtos(3) << QStringLiteral("UPDATE TAB_PARAMETRO_LOJA SET "
                                                   "DES_URL_QUORVANTA = NULL WHERE COD_LOJA = 2"));
    TResultado R = Executa({"--run", "produtos", "--simular"});
    EXPECT_EQ(R.Codigo, 1) << R.Saida.toStdString() << R.Erros.toStdString();
    EsperaEmOrdem(R.Saida,
                  {"[simulação] Simulação: nada será enviado ao Quorvanta e nada será "
                   "gravado no ERP.",
                   "[loja 2: sucesso 0, falha 3, total 3]",
                   "[simulação]   Produtos, loja 1: 5 requisição(ões)",
                   "[simulação]   Precos, loja 1: 3 requisição(ões)",
                   "[simulação]   Precos, loja 2: 0 requisição(ões)", "[simulação] Total: "});
    EXPECT_TRUE(Simulador->Requisicoes().empty());
    EXPECT_EQ(ProdutosMarcados(), 0);
    const QDir Json(QDir(Home.path()).filePath(QStringLiteral("KELQUORVANTA_JSONS")));
    EXPECT_TRUE(Json.exists(QStringLiteral("000001-Produtos-loja1.txt")));
    EXPECT_FALSE(QDir(Home.path()).exists(QStringLiteral("KELQUORVANTA_LOGS")));
    QFile Log(Json.filePath(QStringLiteral("simulacao.log")));
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLocal8Bit(Log.readAll())
                    .contains(QStringLiteral("O endereço do serviço Quorvanta não foi informado")));

    // The folder goes with the dry run only: a real run given one starts nothing.
    R = Executa({"--run", "produtos", "--pasta", Json.path()});
    // Code 2 with no request sent: the option check refuses before anything runs.
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_TRUE(
        R.Erros.startsWith(QStringLiteral("A opção --pasta só vale com --run junto de --simular.")))
        << R.Erros.toStdString();
    EXPECT_TRUE(Simulador->Requisicoes().empty());
}

TEST_F(ExecucaoHeadless, HelpDocumentsTheOptions) {
    const TResultado R = Executa({"--help"});
    EXPECT_EQ(R.Codigo, 0);
    for (const char* Opcao : {"--run", "--loja", "--data"})
        EXPECT_TRUE(R.Saida.contains(QString::fromLatin1(Opcao))) << Opcao;
}

// The totals below count 302 products in all. A 100 ms delay per request keeps the run going long
// enough to be interrupted after 10 acceptances. The SIGTERM pass starts where the SIGINT pass
// left off, so all counts are taken relative to AceitosAntes and MarcadosAntes.
TEST_F(ExecucaoHeadless, ASignalCancelsTheRunAndTheProgramEndsWithWhatWasAcceptedMarked) {
    PreparaErp(true, Produtos(300));
    Simulador->DefineFalha("articulos",
                           {.Tipo = TTipoFalha::Latencia, .Quantidade = -1, .AtrasoMs = 100});
    for (const int Sinal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(Sinal == SIGINT ? "SIGINT" : "SIGTERM");
        const int AceitosAntes = int(Simulador->Contagem("articulos").Aceitas);
        const int MarcadosAntes = ProdutosMarcados();
        QProcess P;
        Inicia(P, {"--run", "produtos"});
        ASSERT_TRUE(Aguarda(
            [&] { return Simulador->Contagem("articulos").Aceitas >= AceitosAntes + 10; }, 30000));
        QElapsedTimer Tempo;
        Tempo.start();
        ::kill(pid_t(P.processId()), Sinal);
        ASSERT_TRUE(P.waitForFinished(15000)) << "the program did not end after the signal";
        EXPECT_LT(Tempo.elapsed(), 10000);
        const TResultado R = Resultado(P);
        EXPECT_EQ(R.Codigo, 1) << R.Saida.toStdString() << R.Erros.toStdString();
        EXPECT_TRUE(R.Saida.contains(QStringLiteral("Processo abortado: Cancelado envio manual: "
                                                    "Sincronização de Produtos")))
            << R.Saida.toStdString();
        EXPECT_TRUE(R.Saida.contains(QStringLiteral("(99) Manual: Fim do Envio")));
        const int Aceitos = int(Simulador->Contagem("articulos").Aceitas) - AceitosAntes;
        EXPECT_LT(Aceitos, 302 - MarcadosAntes);
        // The rows in flight were finished and recorded: what the service took is
        // exactly what the ERP marked, and the final progress line says so too.
        EXPECT_EQ(ProdutosMarcados() - MarcadosAntes, Aceitos);
        // E.g. a first pass that stopped after 40 acceptances prints "[progresso] concluído:
        // 40/302 ", and the second pass then counts against 262.
        EXPECT_TRUE(R.Saida.contains(
            QStringLiteral("[progresso] concluído: %1/%2 ").arg(Aceitos).arg(302 - MarcadosAntes)))
            << R.Saida.toStdString();
    }
}

// The simulator holds articulos requests for 120 s, so the signal arrives while two requests hang.
// The program must still end within 10 s, send no retry (Recebidas stays 2) and mark nothing.
TEST_F(ExecucaoHeadless, ASignalReachesARequestTheServiceNeverAnswers) {
    PreparaErp(true);
    Simulador->DefineFalha("articulos",
                           {.Tipo = TTipoFalha::Travamento, .Quantidade = -1, .AtrasoMs = 120000});
    QProcess P;
    Inicia(P, {"--run", "produtos"});
    ASSERT_TRUE(Aguarda([&] { return Simulador->Contagem("articulos").Recebidas >= 2; }, 30000));
    QElapsedTimer Tempo;
    Tempo.start();
    ::kill(pid_t(P.processId()), SIGINT);
    ASSERT_TRUE(P.waitForFinished(20000)) << "the hung requests held the program";
    EXPECT_LT(Tempo.elapsed(), 10000);
    const TResultado R = Resultado(P);
    EXPECT_EQ(R.Codigo, 1);
    EXPECT_TRUE(R.Saida.contains(QStringLiteral("Processo abortado")));
    // No second or third attempt went out after the cancellation.
    EXPECT_EQ(Simulador->Contagem("articulos").Recebidas, 2);
    EXPECT_EQ(ProdutosMarcados(), 0);
}

// The 200 ms pause lets the first SIGINT start the cancellation before the second one arrives. The
// second must end the program within 2 s with 128 + SIGINT, which is 130, the shell convention for
// an end by that signal.
TEST_F(ExecucaoHeadless, ASecondSignalEndsTheProgramAtOnce) {
    PreparaErp(true);
    Simulador->DefineFalha("articulos",
                           {.Tipo = TTipoFalha::Travamento, .Quantidade = -1, .AtrasoMs = 120000});
    QProcess P;
    Inicia(P, {"--run", "produtos"});
    ASSERT_TRUE(Aguarda([&] { return Simulador->Contagem("articulos").Recebidas >= 2; }, 30000));
    ::kill(pid_t(P.processId()), SIGINT);
    QThread::msleep(200);
    QElapsedTimer Tempo;
    Tempo.start();
    ::kill(pid_t(P.processId()), SIGINT);
    ASSERT_TRUE(P.waitForFinished(5000));
    EXPECT_LT(Tempo.elapsed(), 2000);
    EXPECT_EQ(P.exitCode(), 128 + SIGINT);
}

// The trigger rejects only the log row with TIPO_ROTINA 99, the end-of-run record. The refusal
// appears on standard output as a (-1) line carrying the database's message, and standard error
// stays empty. The final status line and the (99) line still appear, and the code is 1.
TEST_F(ExecucaoHeadless, AnEndOfRunTheDatabaseRefusesIsReportedAndGivesExitCodeOne) {
    PreparaErp(true, {"CREATE EXCEPTION E_LOG_RECUSADO 'registro de log recusado'",
                      "CREATE TRIGGER T_LOG_RECUSADO FOR TAB_QUORVANTA_LOG BEFORE INSERT AS BEGIN "
                      "IF (NEW.TIPO_ROTINA = 99) THEN EXCEPTION E_LOG_RECUSADO; END"});
    const TResultado R = Executa({"--run", "produtos"});
    EXPECT_EQ(R.Codigo, 1) << R.Saida.toStdString() << R.Erros.toStdString();
    EXPECT_TRUE(R.Erros.isEmpty()) << R.Erros.toStdString();
    EXPECT_TRUE(R.Saida.contains(QStringLiteral("(-1) Erro ao concluir o envio: Erro: ")));
    EXPECT_TRUE(R.Saida.contains(QStringLiteral("registro de log recusado")));
    EXPECT_TRUE(R.Saida.contains(
        QStringLiteral("[status] Fim do envio manual: Sincronização de Produtos (4/4)")));
    EXPECT_TRUE(R.Saida.contains(QStringLiteral("(99) Manual: Fim do Envio")));
}

// Store 1 is valid, so one bad store beside it is enough to refuse the whole run with code 2
// before any [status] line, and no request reaches articulos or precios.
TEST_F(ExecucaoHeadless, OnlyParticipatingStoresCanBeChosen) {
    PreparaErp(true, Produtos(5));
    const struct {
        const char* Loja;
        const char* Motivo;
    } Casos[] = {
        {"4", "deactivated"},
        {"99", "unknown"},
        {"5", "without a company at the service"},
    };
    for (const auto& C : Casos) {
        const TResultado R = Executa({"--run", "produtos", "--loja", "1", "--loja", C.Loja});
        EXPECT_EQ(R.Codigo, 2) << C.Motivo;
        EXPECT_TRUE(R.Erros.startsWith(
            QStringLiteral("A loja %1 não participa do envio ao Quorvanta").arg(C.Loja)))
            << C.Motivo << ": " << R.Erros.toStdString();
        EXPECT_FALSE(R.Saida.contains(QStringLiteral("[status]"))) << C.Motivo;
    }
    EXPECT_EQ(Simulador->Contagem("articulos").Recebidas + Simulador->Contagem("precios").Recebidas,
              0);
}

TEST_F(ExecucaoHeadless, EveryRoutineAndStoreEndsWithAFinalProgressLine) {
    // Two products and two prices in each store: the same count in consecutive
    // routines, each of them shorter than a second.
    PreparaErp(true, {"INSERT INTO TAB_PRODUTO_LOJA VALUES ('P1', 1, 1.00, NULL, NULL)",
                      "INSERT INTO TAB_PRODUTO_LOJA VALUES ('P2', 1, 2.00, NULL, NULL)",
                      "INSERT INTO TAB_PRODUTO_LOJA VALUES ('P1', 2, 1.00, NULL, NULL)",
                      "INSERT INTO TAB_PRODUTO_LOJA VALUES ('P2', 2, 2.00, NULL, NULL)"});
    const TResultado R = Executa({"--run", "produtos"});
    ASSERT_EQ(R.Codigo, 0) << R.Saida.toStdString();
    QStringList Finais;
    // section(' ', 2, 2) takes the third space-separated field: "[progresso] concluído: 2/2 em
    // ..." gives "2/2".
    for (const QString& Linha : R.Saida.split(u'\n'))
        if (Linha.startsWith(QStringLiteral("[progresso] concluído: ")))
            Finais << Linha.section(u' ', 2, 2);
    // products of the head store, prices of stores 1 and 2, barcodes (none)
    EXPECT_EQ(Finais, (QStringList{"2/2", "2/2", "2/2", "0/0"})) << R.Saida.toStdString();
    // The figures after "em" must belong to the routine itself: a 2/2 line that reports 0 records
    // in 0.0 s fails the test.
    EXPECT_FALSE(R.Saida.contains(QStringLiteral("concluído: 2/2 em 0.0 s (0 registro(s)")));
}

// The fiscal summary in TAB_MR records 500 of gross sales for store 1 on that day, while the day's
// product sales total 100, so the check refuses the day. The result is code 1, a (-104) line
// naming the day in dd/MM/yyyy, no [status] line and nothing sent.
TEST_F(ExecucaoHeadless, ASalesDayThatDisagreesWithItsFiscalSummaryIsRefusedWithItsReason) {
    PreparaErp(true,
               {"INSERT INTO TAB_MR (COD_LOJA, DTA_LANCAMENTO, NUM_PDV, VAL_VENDA_BRUTA) "
                "VALUES (1, '2026-12-10', 1, 500)",
                "INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, NUM_CUPOM_FISCAL, "
                "DTA_SAIDA, "
                "QTD_TOTAL_PRODUTO, VAL_TOTAL_PRODUTO) VALUES (1, 1, 1, 1, '2026-12-10', 1, 100)"});
    const TResultado R = Executa({"--run", "vendas", "--loja", "1", "--data", "2026-12-10"});
    EXPECT_EQ(R.Codigo, 1) << R.Saida.toStdString() << R.Erros.toStdString();
    EXPECT_TRUE(R.Saida.contains(QStringLiteral("(-104) Execução: Loja: 1. Valores totais das "
                                                "vendas do dia(10/12/2026) não batem com o MR")))
        << R.Saida.toStdString();
    EXPECT_TRUE(
        R.Saida.contains(QStringLiteral("As vendas do dia não conferem com o resumo fiscal")));
    EXPECT_FALSE(R.Saida.contains(QStringLiteral("[status]")));
    EXPECT_EQ(Simulador->Contagem("articulos").Recebidas, 0);
}

// Without --data, store 2's next pending day is yesterday. Nota builds the expected line for a
// given today, and both the date read before the run and the one read after are tried. A run that
// starts at 23:59:59 and that the program places on the next day therefore still matches.
TEST_F(ExecucaoHeadless, ASalesRunWithoutADaySendsTheNextPendingDay) {
    PreparaErp(true);
    const QDate Antes = QDate::currentDate();
    const TResultado R = Executa({"--run", "vendas", "--loja", "2"});
    // Yesterday is the pending day of a store without other days: still without its
    // fiscal summary, so the check notes it and the run goes on. (The program reads
    // its own clock: a run across midnight sees the later day.)
    const auto Nota = [](const QDate& Hoje) {
        return QStringLiteral("(-103) Execução: Loja: 2. Envio de vendas do dia(%1) pendente")
            .arg(Hoje.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    };
    EXPECT_TRUE(R.Saida.contains(Nota(Antes)) || R.Saida.contains(Nota(QDate::currentDate())))
        << R.Saida.toStdString();
    EXPECT_TRUE(R.Saida.contains(QStringLiteral("Tipo de envio: Vendas")));
}

// The test takes the guard itself with TInstanciaUnica; AlreadyRunning returning false means
// nobody else held it. A window start then exits 0 silently within 5 s and hands its parameters
// over, and a --run is refused with code 2.
TEST_F(ExecucaoHeadless, WhileAnotherInstanceHoldsTheGuardASecondStartEndsAtOnce) {
    PreparaErp(true);
    {
        // The test holds the guard the program's instances look for.
        TInstanciaUnica Primeira;
        QList<QPair<int, QString>> Recebidas;
        Primeira.SetAoReceberParametros([&](int Quantidade, const QString& Texto) {
            Recebidas.append({Quantidade, Texto});
        });
        ASSERT_FALSE(Primeira.AlreadyRunning(TInstanciaUnica::KChaveInstancia, true));

        QElapsedTimer Tempo;
        Tempo.start();
        TResultado R = Executa({});
        EXPECT_EQ(R.Codigo, 0);
        EXPECT_EQ(R.Saida + R.Erros, QString()) << "a second instance shows nothing";
        EXPECT_LT(Tempo.elapsed(), 5000);

        // Its parameters go to the first instance, which ignores them.
        Tempo.restart();
        R = Executa({"/abrir", "segundo parâmetro"});
        EXPECT_EQ(R.Codigo, 0);
        EXPECT_EQ(R.Saida + R.Erros, QString());
        EXPECT_LT(Tempo.elapsed(), 5000);
        // The handover arrives in this test's own process, so the wait must let that process's
        // events run.
        ASSERT_TRUE(AguardaEventos([&] { return !Recebidas.isEmpty(); }, 5000));
        // Two parameters arrive as the count 2 and the texts joined with "\r\n".
        EXPECT_EQ(Recebidas, (QList<QPair<int, QString>>{{2, "/abrir\r\nsegundo parâmetro"}}));

        // A headless run refuses to start beside it, and touches nothing.
        R = Executa({"--run", "produtos"});
        EXPECT_EQ(R.Codigo, 2);
        EXPECT_EQ(R.Erros, KOutraInstancia);
        EXPECT_EQ(R.Saida, QString());
        EXPECT_EQ(Simulador->Contagem("articulos").Recebidas, 0);
        EXPECT_EQ(Recebidas.size(), 1) << "a refused run hands nothing over";
        // Help is not a run.
        EXPECT_EQ(Executa({"--help"}).Codigo, 0);
    }
    // Released: both starts go ahead again. The window comes up (it writes its settings
    // file) and a termination signal ends it without a question.
    QFile::remove(QDir(Home.path()).filePath(QStringLiteral("kelquorvanta.ini")));
    // The guard was released when Primeira left the block. The settings file was removed just
    // before, so its return shows that the window is up.
    QProcess Janela;
    Inicia(Janela, {});
    ASSERT_TRUE(Aguarda(
        [&] {
            return QFile::exists(QDir(Home.path()).filePath(QStringLiteral("kelquorvanta.ini")));
        },
        30000))
        << Janela.readAllStandardError().toStdString();
    ::kill(pid_t(Janela.processId()), SIGTERM);
    ASSERT_TRUE(Janela.waitForFinished(20000));
    EXPECT_EQ(Janela.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Janela.exitCode(), 0) << Janela.readAllStandardError().toStdString();
    // After the window ends on SIGTERM with code 0, a run is accepted again and sends the two
    // products.
    TResultado R = Executa({"--run", "produtos"});
    EXPECT_EQ(R.Codigo, 0) << R.Erros.toStdString();
    EXPECT_EQ(Simulador->Contagem("articulos").Aceitas, 2);
}

// While a run hangs on the simulator it holds the guard, whose socket file SocketDaGuarda names.
// SIGKILL leaves that file behind, yet the next run must start, succeed and remove the file at its
// end.
TEST_F(ExecucaoHeadless, ARunningHeadlessRunHoldsTheGuardAndItsKilledProcessDoesNotKeepIt) {
    PreparaErp(true);
    Simulador->DefineFalha("articulos",
                           {.Tipo = TTipoFalha::Travamento, .Quantidade = -1, .AtrasoMs = 120000});
    QProcess P;
    Inicia(P, {"--run", "produtos"});
    ASSERT_TRUE(Aguarda([&] { return Simulador->Contagem("articulos").Recebidas >= 2; }, 30000));
    ASSERT_TRUE(QFile::exists(SocketDaGuarda()));

    // The window start is a second instance: out at once, without a word.
    QElapsedTimer Tempo;
    Tempo.start();
    TResultado R = Executa({});
    EXPECT_EQ(R.Codigo, 0);
    EXPECT_EQ(R.Saida + R.Erros, QString());
    EXPECT_LT(Tempo.elapsed(), 5000);
    // Two runs never overlap.
    R = Executa({"--run", "promocoes"});
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_EQ(R.Erros, KOutraInstancia);

    ::kill(pid_t(P.processId()), SIGKILL);
    ASSERT_TRUE(P.waitForFinished(10000));
    EXPECT_EQ(P.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(QFile::exists(SocketDaGuarda())) << "nobody removed the killed run's socket";

    Simulador->LimpaFalhas();
    R = Executa({"--run", "produtos"});
    EXPECT_EQ(R.Codigo, 0) << R.Saida.toStdString() << R.Erros.toStdString();
    EXPECT_EQ(Simulador->Contagem("articulos").Aceitas, 2);
    EXPECT_FALSE(QFile::exists(SocketDaGuarda())) << "a run that ends releases the guard";
}

// Repeats the guard checks with the window as the holder. A run beside the window is refused, and
// a window killed by SIGKILL does not stop the next one from coming up and ending with 0 on
// SIGTERM.
TEST_F(ExecucaoHeadless, WhileTheWindowRunsNoRunStartsAndItsKilledProcessDoesNotKeepTheGuard) {
    PreparaErp(true);
    const QString Ini = QDir(Home.path()).filePath(QStringLiteral("kelquorvanta.ini"));
    // Removing the settings file first makes its reappearance the sign that this window, and not
    // an earlier one, is up.
    const auto AbreJanela = [&](QProcess& Janela) {
        QFile::remove(Ini);
        Inicia(Janela, {});
        return Aguarda([&] { return QFile::exists(Ini); }, 30000);
    };
    QProcess Janela;
    ASSERT_TRUE(AbreJanela(Janela)) << Janela.readAllStandardError().toStdString();

    // A headless run beside the window refuses to start and sends nothing.
    TResultado R = Executa({"--run", "produtos"});
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_EQ(R.Erros, KOutraInstancia);
    EXPECT_EQ(Simulador->Contagem("articulos").Recebidas, 0);

    // Killed without a chance to clean up: the next window comes up all the same.
    ::kill(pid_t(Janela.processId()), SIGKILL);
    ASSERT_TRUE(Janela.waitForFinished(10000));
    QProcess Outra;
    ASSERT_TRUE(AbreJanela(Outra)) << Outra.readAllStandardError().toStdString();
    ::kill(pid_t(Outra.processId()), SIGTERM);
    ASSERT_TRUE(Outra.waitForFinished(20000));
    EXPECT_EQ(Outra.exitCode(), 0) << Outra.readAllStandardError().toStdString();
}

// KELQUORVANTA_RUNTIME_DIR names a folder that does not exist, so the guard's lock file cannot be
// made and the message carries ENOENT, as in "<home>/nao-existe/<key>.lock (<ENOENT>)". A run
// gives 2, the window start gives 1, and nothing is sent.
TEST_F(ExecucaoHeadless, AGuardThatCannotBeMadeStopsTheStart) {
    PreparaErp(true);
    const QString Ausente = QDir(Home.path()).filePath(QStringLiteral("nao-existe"));
    const QString Erro = QStringLiteral("Error creating shared memory %1/%2.lock (%3)\n")
                             .arg(Ausente, TInstanciaUnica::KChaveInstancia)
                             .arg(ENOENT);
    TResultado R = Executa({"--run", "produtos"}, {{"KELQUORVANTA_RUNTIME_DIR", Ausente}});
    EXPECT_EQ(R.Codigo, 2);
    EXPECT_EQ(R.Erros, Erro);
    R = Executa({}, {{"KELQUORVANTA_RUNTIME_DIR", Ausente}});
    EXPECT_EQ(R.Codigo, 1);
    EXPECT_EQ(R.Erros, Erro);
    EXPECT_EQ(Simulador->Contagem("articulos").Recebidas, 0);
}

// Compares the database release stored in TAB_LOJA with the program's own KQ_VERSAO. For a version
// a.b.c.d, Igual is a.b.c, Posterior is a.b.(c+5) and MaisNova is (a+1).b.c. The same three parts
// run normally. A later database release refuses a run with 2 and ends the window start with 1. A
// database release with a higher first part is taken as an older executable, which an unattended
// run does not confirm.
TEST_F(ExecucaoHeadless, AnErpOfAnotherReleaseEndsTheProgramBeforeAnythingIsSent) {
    PreparaErp(true);
    // The program's own version, E0.E1.E2.E3.
    const QString Exe = QStringLiteral(KQ_VERSAO);
    const QStringList E = Exe.split(u'.');
    ASSERT_EQ(E.size(), 4);
    const QString Igual = E.mid(0, 3).join(u'.');
    const QString Posterior = QStringLiteral("%1.%2.%3").arg(E[0], E[1]).arg(E[2].toInt() + 5);
    const QString MaisNova = QStringLiteral("%1.%2.%3").arg(E[0].toInt() + 1).arg(E[1], E[2]);
    const QString Incompativel = QStringLiteral(
        "Versão antiga do executável INCOMPATIVEL com versão atual do Banco de Dados!");
    // LinhasErro are whole lines of standard error. The executable's version is expected cut to as
    // many characters as the database version has.
    const struct {
        const char* Caso;
        QString VersaoBd;
        QStringList Argumentos;
        int Codigo;
        QStringList LinhasErro; // lines standard error must hold
    } Casos[] = {
        {"the same release", Igual, {"--run", "produtos"}, 0, {}},
        {"a later database release",
         Posterior,
         {"--run", "produtos"},
         2,
         {Incompativel, "Versão BD  : " + Posterior, "Versão Exe: " + Exe.left(Posterior.size())}},
        {"an older executable, not confirmed by an unattended run",
         MaisNova,
         {"--run", "produtos"},
         2,
         {"** VERSÃO ANTIGA - KelQuorvanta! **",
          "Detectado executável que poderá operar de maneira instável.",
          "Deseja continuar mesmo assim? [Não]"}},
        {"the window start", Posterior, {}, 1, {Incompativel, "Versão BD  : " + Posterior}},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        // Each case rewrites the release columns and then closes the connection so that the child
        // can open the database.
        Banco.Executa(
            QStringLiteral("UPDATE TAB_LOJA SET NUM_VER_EXE_R = '%1', NUM_VER_BD_R = '%2'")
                .arg(Exe, C.VersaoBd));
        Banco.Cnx().Fechar();
        const qint64 Antes = Simulador->Contagem("articulos").Recebidas;
        const TResultado R = Executa(C.Argumentos);
        EXPECT_EQ(R.Codigo, C.Codigo) << R.Saida.toStdString() << R.Erros.toStdString();
        // Splitting into lines means each expected text must equal a whole line.
        const QStringList Linhas = R.Erros.split(u'\n');
        for (const QString& L : C.LinhasErro)
            EXPECT_TRUE(Linhas.contains(L)) << L.toStdString() << "\n" << R.Erros.toStdString();
        // Only the accepted release sends anything, and it sends the two products.
        if (C.Codigo == 0) {
            EXPECT_EQ(Simulador->Contagem("articulos").Recebidas, Antes + 2);
            continue;
        }
        // Ended, not failed: no connection error, no window message, nothing sent.
        EXPECT_FALSE(R.Erros.contains(QStringLiteral("Incapaz de conectar")))
            << R.Erros.toStdString();
        EXPECT_FALSE(R.Saida.contains(QStringLiteral("[status]")));
        EXPECT_EQ(Simulador->Contagem("articulos").Recebidas, Antes);
    }
}
