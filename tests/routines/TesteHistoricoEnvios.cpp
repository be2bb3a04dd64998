// The send history on a real database after real sales runs: the search and its
// counters, the day's rows, reopening a day, one body as a text file and the export.
#include "DiaDeVendasTeste.h"
#include "data/DMDados.h"
#include "data/TextoSQL.h"
#include "engine/HistoricoEnvios.h"
#include "util/Excecao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <set>

namespace {

// Shorthand so the case tables below read as year, month, day.
QDate D(int Ano, int Mes, int Dia) {
    return QDate(Ano, Mes, Dia);
}

// A file that cannot be opened yields the marker text instead of an empty array, so a missing file
// never matches an empty body such as the one the last viewing test expects.
QByteArray Conteudo(const QString& Caminho) {
    QFile F(Caminho);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<ausente>");
}

// QDir::Files keeps folders out, so the folder planted in the failed-export test is not listed; a
// set makes the comparisons ignore order.
std::set<QString> Arquivos(const QString& Pasta) {
    const QStringList L = QDir(Pasta).entryList(QDir::Files | QDir::NoDotAndDotDot);
    return {L.begin(), L.end()};
}

// Fixture on top of the sales-day fixture: one history object that each test drives through
// Pesquisar, CarregaLogsDia, Exportar and GravaJSONTemporario, next to the static reopening calls
// and the inherited helpers that run sales and query tables.
class HistoricoEnvios : public DiaDeVendasTeste {
protected:
    // Historico is bound to the connection TDMDados::CnxGestao returns, the same one the reopening
    // calls and the direct queries below use.
    HistoricoEnvios() : Historico(TDMDados::CnxGestao()) {}

    // Store 1's days of the history for a filter, "yyyy-mm-dd:flag" each.
    QStringList Dias(const TFiltroHistorico& Filtro) {
        // Pesquisar must run before Historico() is read; the rows are taken in the query's order,
        // and the expected lists rely on it being oldest day first.
        Historico.Pesquisar(Filtro);
        QStringList R;
        TQuery& Q = Historico.Historico();
        for (int I = 0; I < Q.RecordCount(); ++I)
            R << Q.Valor(I, QStringLiteral("DTA_ENVIO")).toDate().toString(Qt::ISODate) + u':' +
                     Q.Texto(I, QStringLiteral("FLG_CONCLUIDO"));
        return R;
    }

    // The history row of store 1's day, every column as text.
    QMap<QString, QString> LinhaDoDia(const QDate& Dia) {
        // Both date boxes are ignored so any day of store 1 is found; the day is then matched by
        // scanning, and Campos() supplies every column name so counters and dates can be checked
        // by name.
        Historico.Pesquisar({.Lojas = {1}, .IgnorarInicio = true, .IgnorarFim = true});
        TQuery& Q = Historico.Historico();
        for (int I = 0; I < Q.RecordCount(); ++I)
            if (Q.Valor(I, QStringLiteral("DTA_ENVIO")).toDate() == Dia) {
                QMap<QString, QString> R;
                for (const QString& C : Q.Campos())
                    R[C] = Q.Texto(I, C);
                return R;
            }
        // Records the failure and returns an empty map, so later value() calls give empty strings
        // instead of ending the test.
        ADD_FAILURE() << "no history row for " << Dia.toString(Qt::ISODate).toStdString();
        return {};
    }

    // Till 3's ticket fails at every attempt of the run.
    static TFalha FalhaPdv3() {
        // A 500 limited to the path of till 3's movements, so only that till's tickets fail while
        // till 7 and the closings go through.
        TFalha F;
        F.Tipo = TTipoFalha::Erro500;
        F.Trecho = "/cajas/3/movimientos";
        return F;
    }

    // For example Nome(C30, "ENVIO") gives "FECH_CUPOM 2026.12.11 CUPOM 30 PDV 3 ENVIO.json", the
    // name the export writes and the day's lists show.
    QString Nome(const QString& Meio, const QString& Tipo) {
        return QStringLiteral("%1 %2.json").arg(Meio, Tipo);
    }

    // Kept across calls within a test, so the lists CarregaLogsDia loads feed the later LogsDia,
    // Exportar and GravaJSONTemporario calls.
    THistoricoEnvios Historico;
};

TEST_F(HistoricoEnvios, TheSearchFollowsTheDateBoxesAndTheStatus) {
    // One sales run leaves the run's day, 2026-12-11, concluded, which is the D11 entry below.
    EnviaVendas();
    // Two earlier days of the last 60 (no gap between them and the run's day) and one
    // long before, which the gap filling leaves alone.
    Executa({"INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, FLG_CONCLUIDO) VALUES "
             "(1, '2026-12-09', 'N')",
             "INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, FLG_CONCLUIDO) VALUES "
             "(1, '2026-12-10', 'S')",
             "INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, FLG_CONCLUIDO) VALUES "
             "(1, '2026-06-01', 'N')"});
    // Each entry has the "date:flag" form Dias builds.
    const QString Jun = QStringLiteral("2026-06-01:N"), D9 = QStringLiteral("2026-12-09:N"),
                  D10 = QStringLiteral("2026-12-10:S"), D11 = QStringLiteral("2026-12-11:S");
    struct TCaso {
        TFiltroHistorico Filtro;
        QStringList Esperado;
    };
    // Status 1 keeps only flag N and status 2 only flag S; a side whose Ignorar flag is set is
    // open, so an end of 12-09 alone gives June and 12-09, and the December range with status 1
    // gives only 12-09.
    const TCaso Casos[] = {
        {{.Lojas = {1}, .IgnorarInicio = true, .IgnorarFim = true}, {Jun, D9, D10, D11}},
        {{.Lojas = {1}, .IgnorarInicio = true, .IgnorarFim = true, .Status = 1}, {Jun, D9}},
        {{.Lojas = {1}, .IgnorarInicio = true, .IgnorarFim = true, .Status = 2}, {D10, D11}},
        {{.Lojas = {1}, .Inicio = D(2026, 12, 10), .Fim = D(2026, 12, 11)}, {D10, D11}},
        {{.Lojas = {1}, .Fim = D(2026, 12, 9), .IgnorarInicio = true}, {Jun, D9}},
        {{.Lojas = {1}, .Inicio = D(2026, 12, 10), .IgnorarFim = true}, {D10, D11}},
        {{.Lojas = {1}, .Inicio = D(2026, 12, 1), .Fim = D(2026, 12, 31), .Status = 1}, {D9}},
        // A store with no days at all.
        {{.Lojas = {2}, .IgnorarInicio = true, .IgnorarFim = true}, {}},
    };
    // The message names the whole filter, so a failing case can be told apart from the others.
    for (const TCaso& C : Casos)
        EXPECT_EQ(Dias(C.Filtro), C.Esperado)
            << "start " << C.Filtro.Inicio.toString(Qt::ISODate).toStdString() << " ignored "
            << C.Filtro.IgnorarInicio << ", end "
            << C.Filtro.Fim.toString(Qt::ISODate).toStdString() << " ignored "
            << C.Filtro.IgnorarFim << ", status " << C.Filtro.Status;
    // "Pendente" lists exactly the rows the table has as not concluded.
    QStringList Pendentes;
    // Checks status 1 against the table itself; Linhas gives "D=dd/MM/yyyy", so mid(2) drops the
    // column prefix before the date is parsed again. The query has no store filter, and every row
    // here belongs to store 1.
    for (const QString& L : Linhas("SELECT CAST(DTA_ENVIO AS DATE) D FROM TAB_QUORVANTA_ENVIO "
                                   "WHERE FLG_CONCLUIDO = 'N' ORDER BY DTA_ENVIO"))
        Pendentes
            << QDate::fromString(L.mid(2), QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate) +
                   QStringLiteral(":N");
    EXPECT_EQ(Dias({.Lojas = {1}, .IgnorarInicio = true, .IgnorarFim = true, .Status = 1}),
              Pendentes);
    // A filter without any store must throw TExcecao.
    EXPECT_THROW(Historico.Pesquisar({.IgnorarInicio = true, .IgnorarFim = true}), TExcecao);
}

TEST_F(HistoricoEnvios, TheSearchFillsTheGapsOfTheLastSixtyDays) {
    // No sales run and only 12-08 stored: the search still lists 12-09 to 12-11 as pending, while
    // no day before 12-08 is created.
    Executa({"INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, FLG_CONCLUIDO) VALUES "
             "(1, '2026-12-08', 'S')"});
    EXPECT_EQ(Dias({.Lojas = {1}, .IgnorarInicio = true, .IgnorarFim = true}),
              (QStringList{"2026-12-08:S", "2026-12-09:N", "2026-12-10:N", "2026-12-11:N"}));
}

TEST_F(HistoricoEnvios, CountersComeFromTheFirstAndLastLogOfEachSalesRoutine) {
    // 97 tickets (94 on till 7, 3 on till 3), 2 till closings and 1 promotion closing at
    // the first run; till 3's tickets fail in both runs.
    for (int I = 0; I < 93; ++I)
        Venda({.Pdv = 7, .Cupom = 100 + I, .Dia = KDiaVendas});
    for (int I = 0; I < 2; ++I)
        Venda({.Pdv = 3, .Cupom = 31 + I, .Dia = KDiaVendas});
    EnviaVendas({FalhaPdv3()});
    EnviaVendas({FalhaPdv3()});
    // A day with no log row at all, checked at the end of the test.
    Executa({"INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, FLG_CONCLUIDO) VALUES "
             "(1, '2026-12-10', 'N')"});
    // Pins the sales logs that the day's counters below are drawn from.
    EXPECT_EQ(EntradasVendas(), (QStringList{"5:N:1:0/3/3", "6:S:0:0/0/0", "7:S:0:0/0/0"}));

    const auto Dia = LinhaDoDia(KDiaVendas);
    // Worked numbers: 97 tickets, 2 till closings and 1 promotion closing give 100; the 3 till-3
    // tickets that failed give 3 errors, and 97 executed is 100 minus 3.
    EXPECT_EQ(Dia.value("NUM_TOTAL"), "100");
    EXPECT_EQ(Dia.value("NUM_TOTAL_ERRO"), "3");
    EXPECT_EQ(Dia.value("NUM_TOTAL_EXECUTADO"), "97");
    // Still pending, since till 3 never got through in either run.
    EXPECT_EQ(Dia.value("FLG_CONCLUIDO"), "N");
    EXPECT_EQ(Dia.value("NUM_TOTAL_LOG_VDA"), "6");
    // Compared with a live count of the day's log rows; mid(2) drops the "N=" prefix Linhas adds.
    EXPECT_EQ(Dia.value("NUM_TOTAL_LOG"),
              Linhas("SELECT COUNT(*) N FROM TAB_QUORVANTA_LOG WHERE COD_LOJA = 1 AND DTA_ENVIO = "
                     "'2026-12-11'")
                  .value(0)
                  .mid(2));
    EXPECT_FALSE(Dia.value("DTA_ULT_LOG").isEmpty());
    EXPECT_FALSE(Dia.value("DTA_ULT_LOG_VDA").isEmpty());

    // A day without any log row.
    const auto Vazio = LinhaDoDia(D(2026, 12, 10));
    // With no log row every counter must read 0 and both last-log dates must be empty, so the
    // missing values fall back instead of being null.
    for (const char* C : {"NUM_TOTAL_LOG", "NUM_TOTAL_LOG_VDA", "NUM_TOTAL_EXECUTADO",
                          "NUM_TOTAL_ERRO", "NUM_TOTAL"})
        EXPECT_EQ(Vazio.value(C), "0") << C;
    EXPECT_EQ(Vazio.value("DTA_ULT_LOG"), "");
    EXPECT_EQ(Vazio.value("DTA_ULT_LOG_VDA"), "");
}

TEST_F(HistoricoEnvios, TheDayLogsListTheRowsUnsentFirstWithTheirExportNames) {
    EnviaVendas({FalhaPdv3()});
    // Loads one list per kind of row for the store and day; LogsDia then hands out each list by
    // kind.
    Historico.CarregaLogsDia(1, KDiaVendas);
    TQuery& Cupons = Historico.LogsDia(TTipoLogDia::Cupons);
    // Till 3's failed ticket 30 comes first as unsent, then till 7's sent ticket; TextoEnviado
    // turns the status value into "Não" or "Sim".
    ASSERT_EQ(Cupons.RecordCount(), 2);
    EXPECT_EQ(Cupons.Texto(0, "NUM_PDV"), "3");
    EXPECT_EQ(THistoricoEnvios::TextoEnviado(Cupons.Valor(0, "TIPO_STATUS_ENVIO")), "Não");
    EXPECT_EQ(THistoricoEnvios::TextoEnviado(Cupons.Valor(1, "TIPO_STATUS_ENVIO")), "Sim");
    // Both file names come from the statement itself, as the SQL test at the end shows for the
    // ticket names.
    EXPECT_EQ(Cupons.Texto(0, "DES_NOME_ARQ_ENVIO"),
              "FECH_CUPOM 2026.12.11 CUPOM 30 PDV 3 ENVIO.json");
    EXPECT_EQ(Cupons.Texto(0, "DES_NOME_ARQ_RETORNO"),
              "FECH_CUPOM 2026.12.11 CUPOM 30 PDV 3 RETORNO.json");
    TQuery& Pdvs = Historico.LogsDia(TTipoLogDia::PDVs);
    ASSERT_EQ(Pdvs.RecordCount(), 2);
    EXPECT_TRUE(Pdvs.Texto(0, "DES_NOME_ARQ_ENVIO").startsWith("FECH_PDV 2026.12.11 PDV "));
    TQuery& Prom = Historico.LogsDia(TTipoLogDia::Promocoes);
    ASSERT_EQ(Prom.RecordCount(), 1);
    EXPECT_EQ(Prom.Texto(0, "DES_NOME_ARQ_ENVIO"),
              "FECH_PROM 2026.12.11 PROD P1 EAN 7891234567895 QUORVANTA 900 ENVIO.json");
    // mid(2) skips the two leading columns, so this pins the promotion list's remaining columns
    // and their order.
    EXPECT_EQ(Prom.Campos().mid(2),
              (QStringList{"COD_LOJA", "NUM_PDV", "COD_PRODUTO", "COD_EAN", "DTA_SAIDA",
                           "COD_QUORVANTA", "TIPO_STATUS_ENVIO", "TIPO_HTTP_STATUS",
                           "DES_JSON_ERRO", "DTA_ENVIO", "DTA_CADASTRO"}));
    // Another day: nothing.
    Historico.CarregaLogsDia(1, D(2026, 12, 10));
    EXPECT_EQ(Historico.LogsDia(TTipoLogDia::Cupons).RecordCount(), 0);
}

TEST_F(HistoricoEnvios, TheReopeningLimitIsTheFirstDayOfTheMonthTwoMonthsBack) {
    // The limit is day 1 of the month two months back, whatever the day: 2026-05-31 gives
    // 2026-03-01, 2026-01-15 crosses into 2025-11-01, and 2024-04-30 gives 2024-02-01.
    const std::pair<QDate, QDate> Casos[] = {
        {D(2026, 5, 1), D(2026, 3, 1)},   {D(2026, 5, 31), D(2026, 3, 1)},
        {D(2026, 1, 15), D(2025, 11, 1)}, {D(2026, 3, 31), D(2026, 1, 1)},
        {D(2024, 4, 30), D(2024, 2, 1)},  {D(2026, 12, 12), D(2026, 10, 1)},
    };
    for (const auto& [Hoje, Limite] : Casos)
        EXPECT_EQ(THistoricoEnvios::LimiteReabertura(Hoje), Limite)
            << Hoje.toString(Qt::ISODate).toStdString();
}

TEST_F(HistoricoEnvios, ReopeningAsksOnceOrTwiceAndChangesNothingOnNo) {
    struct TCaso {
        QDate Hoje;
        QDate DiaVenda;
        int Perguntas; // questions asked when every answer is yes
    };
    // With today 2026-05-20 the limit is 2026-03-01, so a sale on 03-01 asks once and one on 02-28
    // asks twice; 2025-11-01 and 2025-10-31 lie on either side of the limit for 2026-01-15.
    const TCaso Casos[] = {
        {D(2026, 5, 20), D(2026, 5, 3), 1},   {D(2026, 5, 20), D(2026, 3, 1), 1},
        {D(2026, 5, 20), D(2026, 2, 28), 2},  {D(2026, 1, 15), D(2025, 11, 1), 1},
        {D(2026, 1, 15), D(2025, 10, 31), 2},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.DiaVenda.toString(Qt::ISODate).toStdString());
        // Each case inserts a concluded row for its own day, so the rows of earlier cases never
        // match this case's Flag query.
        Executa({QStringLiteral("INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, "
                                "FLG_CONCLUIDO) VALUES (1, '%1', 'S')")
                     .arg(C.DiaVenda.toString(Qt::ISODate))});
        // Fixes the clock that the reopening limit is taken from.
        Ambiente.Relogio().Definir(QDateTime(C.Hoje, QTime(10, 0)));
        const QString Flag = QStringLiteral("SELECT FLG_CONCLUIDO FROM TAB_QUORVANTA_ENVIO WHERE "
                                            "COD_LOJA = 1 AND DTA_ENVIO = '%1'")
                                 .arg(C.DiaVenda.toString(Qt::ISODate));
        // "No" to the first question, then (when there is one) to the second.
        for (int Nao = 1; Nao <= C.Perguntas; ++Nao) {
            int Perguntadas = 0;
            // The environment's recorder must not grow while the stub is installed, which shows
            // that every question went through TDialogos.
            const qsizetype Antes = Ambiente.Dialogos().Perguntas().size();
            // Answers yes until the Nao-th question.
            class TResposta : public IDialogos {
            public:
                explicit TResposta(int N, int& Contagem) : FN(N), FContagem(Contagem) {}
                void Mensagem(TTipoDialogo, const QString&) override {}
                // The pre-increment answers yes until the N-th call: with N = 2 the first call
                // makes 1 < 2 and gets yes, the second makes 2 < 2 and gets no, and FContagem ends
                // as the number of questions asked.
                bool Pergunta(const QString&) override { return ++FContagem < FN; }
                int FN;
                int& FContagem;
            } Resposta(Nao, Perguntadas);
            TDialogos::Definir(&Resposta);
            EXPECT_FALSE(THistoricoEnvios::ReabrirDia(TDMDados::CnxGestao(), 1,
                                                      QDateTime(C.DiaVenda, QTime(0, 0))));
            // Restored before Resposta goes out of scope at the end of this iteration.
            TDialogos::Definir(&Ambiente.Dialogos());
            EXPECT_EQ(Perguntadas, Nao);
            EXPECT_EQ(Ambiente.Dialogos().Perguntas().size(), Antes);
            // A no to either question leaves the flag at S.
            EXPECT_EQ(Linhas(Flag), QStringList{"FLG_CONCLUIDO=S"});
        }
        const qsizetype Antes = Ambiente.Dialogos().Perguntas().size();
        // With the environment's dialogs back in place every question is answered yes, as the true
        // result and flag N show.
        EXPECT_TRUE(THistoricoEnvios::ReabrirDia(TDMDados::CnxGestao(), 1,
                                                 QDateTime(C.DiaVenda, QTime(0, 0))));
        const QStringList Perguntas = Ambiente.Dialogos().Perguntas().mid(Antes);
        ASSERT_EQ(Perguntas.size(), C.Perguntas);
        EXPECT_EQ(Perguntas[0], "Deseja realmente reabrir esse dia?");
        if (C.Perguntas == 2) {
            EXPECT_EQ(Perguntas[1],
                      "Foi identificado que o dia da venda é inferior a 2 meses atrás, a QUORVANTA "
                      "não aceita vendas com mais de 2 meses.\n\r\n\rTem certeza que deseja "
                      "realmente reabrir esse dia?");
        }
        EXPECT_EQ(Linhas(Flag), QStringList{"FLG_CONCLUIDO=N"});
    }
}

TEST_F(HistoricoEnvios, AReopenedDayIsSentWhollyAgainByTheNextRun) {
    EnviaVendas();
    // Status values in these tables: 0 marks sent and 1 pending, as the first run leaving
    // promotions at 0 and the reopening setting 1 show.
    ASSERT_EQ(DiaConcluido(), "FLG_CONCLUIDO=S");
    ASSERT_TRUE(
        THistoricoEnvios::ReabrirDia(TDMDados::CnxGestao(), 1, QDateTime(KDiaVendas, QTime(0, 0))));
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=N");
    // Reopening puts every row of the three closing tables back to 1, which the next run picks up.
    for (const char* Tabela :
         {"TAB_QUORVANTA_FECH_CUPOM", "TAB_QUORVANTA_FECH_PDV", "TAB_QUORVANTA_FECH_PROM"})
        EXPECT_EQ(Linhas(QStringLiteral("SELECT DISTINCT TIPO_STATUS_ENVIO FROM %1").arg(Tabela)),
                  QStringList{"TIPO_STATUS_ENVIO=1"})
            << Tabela;
    EXPECT_EQ(LinhaDoDia(KDiaVendas).value("FLG_CONCLUIDO"), "N");

    EnviaVendas();
    // The second run posts every body again: 2 tickets, 2 till closings and 1 promotion, counted
    // per endpoint.
    EXPECT_EQ(Recebidos(),
              (std::map<std::string, int>{
                  {"movimientos", 2}, {"cierresDiarios", 2}, {"cierresPromociones", 1}}));
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=S");
}

TEST_F(HistoricoEnvios, ASendRowWithATimeOfDayStillReopensItsDaysRows) {
    Executa({"INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, FLG_CONCLUIDO) VALUES "
             "(1, '2026-12-09 10:30:00', 'S')",
             "INSERT INTO TAB_QUORVANTA_FECH_CUPOM (NUM_CUPOM_FISCAL, NUM_PDV, COD_LOJA, "
             "DTA_SAIDA, TIPO_STATUS_ENVIO) VALUES (5, 3, 1, '2026-12-09', 0)",
             "INSERT INTO TAB_QUORVANTA_FECH_CUPOM (NUM_CUPOM_FISCAL, NUM_PDV, COD_LOJA, "
             "DTA_SAIDA, TIPO_STATUS_ENVIO) VALUES (6, 3, 1, '2026-12-10', 0)"});
    // The send row and the call both carry 10:30, yet ticket 5 of 12-09 at midnight is still reset
    // while ticket 6 of 12-10 keeps its 0, so the day's rows are matched by date alone.
    THistoricoEnvios::Reabre(TDMDados::CnxGestao(), 1,
                             QDateTime(QDate(2026, 12, 9), QTime(10, 30)));
    EXPECT_EQ(Linhas("SELECT FLG_CONCLUIDO FROM TAB_QUORVANTA_ENVIO WHERE COD_LOJA = 1"),
              QStringList{"FLG_CONCLUIDO=N"});
    EXPECT_EQ(Linhas("SELECT NUM_CUPOM_FISCAL, TIPO_STATUS_ENVIO FROM TAB_QUORVANTA_FECH_CUPOM "
                     "ORDER BY NUM_CUPOM_FISCAL"),
              (QStringList{"NUM_CUPOM_FISCAL=5|TIPO_STATUS_ENVIO=1",
                           "NUM_CUPOM_FISCAL=6|TIPO_STATUS_ENVIO=0"}));
}

TEST_F(HistoricoEnvios, AFailingReopeningStatementNamesWhatWasAlreadyDone) {
    EnviaVendas();
    // Any update of the till-closings table raises the exception, so the reopening fails after the
    // send row and the tickets were already changed.
    Executa({"CREATE EXCEPTION E_RECUSA 'fechamento bloqueado'",
             "CREATE TRIGGER T_RECUSA FOR TAB_QUORVANTA_FECH_PDV BEFORE UPDATE AS BEGIN "
             "EXCEPTION E_RECUSA; END"});
    try {
        THistoricoEnvios::Reabre(TDMDados::CnxGestao(), 1, QDateTime(KDiaVendas, QTime(0, 0)));
        ADD_FAILURE() << "the reopening did not fail";
    } catch (const TExcecao& E) {
        // The day appears as dd/MM/yyyy; the database's text is embedded, and the message ends by
        // naming the steps already kept.
        EXPECT_TRUE(E.Mensagem().startsWith("Erro ao reabrir o dia 11/12/2026 da loja 1: "))
            << E.Mensagem().toStdString();
        EXPECT_TRUE(E.Mensagem().contains("fechamento bloqueado")) << E.Mensagem().toStdString();
        EXPECT_TRUE(E.Mensagem().endsWith(
            "Já feito e mantido: o dia foi marcado como pendente (TAB_QUORVANTA_ENVIO); os cupons "
            "foram marcados para reenvio (TAB_QUORVANTA_FECH_CUPOM)."))
            << E.Mensagem().toStdString();
    }
    // What ran stays; what did not, did not happen.
    EXPECT_EQ(DiaConcluido(), "FLG_CONCLUIDO=N");
    EXPECT_EQ(Linhas("SELECT DISTINCT TIPO_STATUS_ENVIO FROM TAB_QUORVANTA_FECH_CUPOM"),
              QStringList{"TIPO_STATUS_ENVIO=1"});
    // Promotions come after the till closings, so their update never ran and they keep the 0 the
    // run left.
    EXPECT_EQ(Linhas("SELECT DISTINCT TIPO_STATUS_ENVIO FROM TAB_QUORVANTA_FECH_PROM"),
              QStringList{"TIPO_STATUS_ENVIO=0"});
}

TEST_F(HistoricoEnvios, TheExportWritesOneFilePerBodyOfTheChosenKindsAndStatus) {
    EnviaVendas({FalhaPdv3()});
    // Exportar reads the lists loaded here.
    Historico.CarregaLogsDia(1, KDiaVendas);
    const QString C30 = QStringLiteral("FECH_CUPOM 2026.12.11 CUPOM 30 PDV 3");
    const QString C70 = QStringLiteral("FECH_CUPOM 2026.12.11 CUPOM 70 PDV 7");
    const QString P3 = QStringLiteral("FECH_PDV 2026.12.11 PDV 3");
    const QString P7 = QStringLiteral("FECH_PDV 2026.12.11 PDV 7");
    const QString Pr =
        QStringLiteral("FECH_PROM 2026.12.11 PROD P1 EAN 7891234567895 QUORVANTA 900");
    struct TCaso {
        TOpcoesExportacao Opcoes;
        std::set<QString> Esperados;
        int Maximo; // the rows of the loaded lists the choice covers
    };
    // Enviados 1 picks the pending rows, so only the failed ticket 30; 0 picks the sent rows; 2
    // takes both. Maximo counts rows of the chosen kinds times the body kinds, whatever the
    // status: 2 tickets and 2 till closings give 4, and all five rows with both bodies give 10.
    const TCaso Casos[] = {
        {{.Envio = true, .Cupons = true, .PDVs = true, .Enviados = 1}, {Nome(C30, "ENVIO")}, 4},
        {{.Envio = true, .Cupons = true, .PDVs = true, .Enviados = 0},
         {Nome(C70, "ENVIO"), Nome(P3, "ENVIO"), Nome(P7, "ENVIO")},
         4},
        {{.Retorno = true, .Promocoes = true, .Enviados = 2}, {Nome(Pr, "RETORNO")}, 1},
        {{.Envio = true,
          .Retorno = true,
          .Cupons = true,
          .PDVs = true,
          .Promocoes = true,
          .Enviados = 2},
         {Nome(C30, "ENVIO"), Nome(C70, "ENVIO"), Nome(P3, "ENVIO"), Nome(P7, "ENVIO"),
          Nome(Pr, "ENVIO"), Nome(C30, "RETORNO"), Nome(C70, "RETORNO"), Nome(P3, "RETORNO"),
          Nome(P7, "RETORNO"), Nome(Pr, "RETORNO")},
         10},
        // Neither kind of body, or no kind of row: nothing.
        {{.Cupons = true, .PDVs = true, .Promocoes = true, .Enviados = 2}, {}, 0},
        {{.Envio = true, .Retorno = true, .Enviados = 2}, {}, 0},
    };
    for (const TCaso& C : Casos) {
        // A fresh folder per case, so files of one case never count for the next.
        QTemporaryDir Pasta;
        int Ultima = -1, Maximo = -1;
        const QStringList Gravados =
            Historico.Exportar(1, KDiaVendas, Pasta.path(), C.Opcoes, [&](int Posicao, int Max) {
                Ultima = Posicao;
                Maximo = Max;
            });
        EXPECT_EQ(Arquivos(Pasta.path()), C.Esperados);
        EXPECT_EQ(Gravados.size(), qsizetype(C.Esperados.size()));
        // Cases that cover no row check only that nothing was written.
        if (C.Maximo > 0) {
            EXPECT_EQ(Maximo, C.Maximo);
            EXPECT_EQ(Ultima, int(C.Esperados.size()));
        }
    }
    // Each file holds its row's body as the ERP keeps it.
    QTemporaryDir Pasta;
    // The progress callback is left out here.
    Historico.Exportar(1, KDiaVendas, Pasta.path(),
                       {.Envio = true, .Retorno = true, .Cupons = true, .Enviados = 2});
    // Compared byte for byte with the columns read straight from the table.
    TQuery Q(TDMDados::CnxGestao(), "SELECT DES_JSON_ENVIO, DES_JSON_RETORNO FROM "
                                    "TAB_QUORVANTA_FECH_CUPOM WHERE NUM_CUPOM_FISCAL = 30");
    Q.Open();
    EXPECT_EQ(Conteudo(Pasta.filePath(Nome(C30, "ENVIO"))),
              Q.Valor(0, "DES_JSON_ENVIO").toByteArray());
    EXPECT_EQ(Conteudo(Pasta.filePath(Nome(C30, "RETORNO"))),
              Q.Valor(0, "DES_JSON_RETORNO").toByteArray());
    EXPECT_TRUE(
        Conteudo(Pasta.filePath(Nome(C30, "ENVIO"))).contains("\"numeroCuponFiscal\":\"30\""));
}

TEST_F(HistoricoEnvios, HostileCodesStayInsideTheChosenFolder) {
    EnviaVendas();
    // Status rows of codes that name paths, as a broken or hostile ERP could hold them.
    Executa({"INSERT INTO TAB_QUORVANTA_FECH_PROM (COD_LOJA, NUM_PDV, COD_PRODUTO, COD_EAN, "
             "DTA_SAIDA, COD_QUORVANTA, TIPO_STATUS_ENVIO, DES_JSON_ENVIO) VALUES (1, 7, "
             "'../../../fora', '..', '2026-12-11', 901, 1, 'A')",
             "INSERT INTO TAB_QUORVANTA_FECH_PROM (COD_LOJA, NUM_PDV, COD_PRODUTO, COD_EAN, "
             "DTA_SAIDA, COD_QUORVANTA, TIPO_STATUS_ENVIO, DES_JSON_ENVIO) VALUES (1, 7, "
             "'..\\..\\fora', 'a/b:c*?', '2026-12-11', 902, 1, 'B')",
             "INSERT INTO TAB_QUORVANTA_FECH_PROM (COD_LOJA, NUM_PDV, COD_PRODUTO, COD_EAN, "
             "DTA_SAIDA, COD_QUORVANTA, TIPO_STATUS_ENVIO, DES_JSON_ENVIO) VALUES (1, 7, "
             "'/etc/passwd', '<x>|\"y\"', '2026-12-11', 903, 1, 'C')",
             // Two codes that differ only where a name cannot hold the character.
             "INSERT INTO TAB_QUORVANTA_FECH_PROM (COD_LOJA, NUM_PDV, COD_PRODUTO, COD_EAN, "
             "DTA_SAIDA, COD_QUORVANTA, TIPO_STATUS_ENVIO, DES_JSON_ENVIO) VALUES (1, 7, "
             "'x/y', '1', '2026-12-11', 904, 1, 'D')",
             "INSERT INTO TAB_QUORVANTA_FECH_PROM (COD_LOJA, NUM_PDV, COD_PRODUTO, COD_EAN, "
             "DTA_SAIDA, COD_QUORVANTA, TIPO_STATUS_ENVIO, DES_JSON_ENVIO) VALUES (1, 7, "
             "'x:y', '1', '2026-12-11', 904, 1, 'E')"});
    Historico.CarregaLogsDia(1, KDiaVendas);
    QTemporaryDir Raiz;
    // The export target sits two levels down, so anything escaping upward would show in "a/b", "a"
    // or the root, checked at the end.
    ASSERT_TRUE(QDir(Raiz.path()).mkpath("a/b/escolhida"));
    const QString Pasta = Raiz.filePath("a/b/escolhida");
    // A link under an expected name that points out of the folder is replaced, not
    // followed.
    QFile Fora(Raiz.filePath("alvo.txt"));
    ASSERT_TRUE(Fora.open(QIODevice::WriteOnly));
    Fora.write("intacto");
    Fora.close();
    // Worked sanitising: "/etc/passwd" becomes "_etc_passwd" and "<x>|\"y\"" becomes "_x___y_",
    // each unusable character replaced by one underscore.
    const QString Nome3 = QStringLiteral(
        "FECH_PROM 2026.12.11 PROD _etc_passwd EAN _x___y_ QUORVANTA 903 ENVIO.json");
    // The link is made before the export, under the exact name that row will get.
    ASSERT_TRUE(QFile::link(Fora.fileName(), QDir(Pasta).filePath(Nome3)));

    // Enviados 1 selects the five rows inserted with status 1; the run's own promotion has 0 and
    // is left out.
    Historico.Exportar(1, KDiaVendas, Pasta, {.Envio = true, .Promocoes = true, .Enviados = 1});
    // "x/y" and "x:y" both become "x_y" with the same EAN and code, so the second file gets " (2)"
    // before ".json"; which body lands under which name is not fixed, hence the set check below.
    EXPECT_EQ(Arquivos(Pasta),
              (std::set<QString>{
                  "FECH_PROM 2026.12.11 PROD .._.._.._fora EAN .. QUORVANTA 901 ENVIO.json",
                  "FECH_PROM 2026.12.11 PROD .._.._fora EAN a_b_c__ QUORVANTA 902 ENVIO.json",
                  Nome3, "FECH_PROM 2026.12.11 PROD x_y EAN 1 QUORVANTA 904 ENVIO.json",
                  "FECH_PROM 2026.12.11 PROD x_y EAN 1 QUORVANTA 904 ENVIO (2).json"}));
    // Neither body of the pair is lost.
    std::set<QByteArray> Pares;
    for (const char* Nome : {"FECH_PROM 2026.12.11 PROD x_y EAN 1 QUORVANTA 904 ENVIO.json",
                             "FECH_PROM 2026.12.11 PROD x_y EAN 1 QUORVANTA 904 ENVIO (2).json"})
        Pares.insert(Conteudo(QDir(Pasta).filePath(QLatin1String(Nome))));
    EXPECT_EQ(Pares, (std::set<QByteArray>{"D", "E"}));
    // The link was replaced by a regular file holding the row's body.
    EXPECT_FALSE(QFileInfo(QDir(Pasta).filePath(Nome3)).isSymLink());
    EXPECT_EQ(Conteudo(QDir(Pasta).filePath(Nome3)), "C");
    EXPECT_EQ(Conteudo(Fora.fileName()), "intacto");
    // Nothing appeared anywhere above the folder.
    EXPECT_EQ(Arquivos(Raiz.path()), std::set<QString>{"alvo.txt"});
    EXPECT_EQ(Arquivos(Raiz.filePath("a")), std::set<QString>{});
    EXPECT_EQ(Arquivos(Raiz.filePath("a/b")), std::set<QString>{});

    // A name that is only dots, or empty, becomes "_"; separators and a tab become "_", while dots
    // inside a longer name stay, as in "a_.._b", since with no separator left they cannot climb.
    const std::pair<QString, QString> Nomes[] = {{"..", "_"},
                                                 {".", "_"},
                                                 {"", "_"},
                                                 {"a/../b", "a_.._b"},
                                                 {"x\\y", "x_y"},
                                                 {"ok name.json", "ok name.json"},
                                                 {QStringLiteral("t\tab"), "t_ab"}};
    for (const auto& [Nome, Seguro] : Nomes)
        EXPECT_EQ(THistoricoEnvios::NomeArquivoSeguro(Nome), Seguro) << Nome.toStdString();
}

TEST_F(HistoricoEnvios, AFailedExportNamesTheFilesAlreadyWritten) {
    EnviaVendas();
    Historico.CarregaLogsDia(1, KDiaVendas);
    QTemporaryDir Pasta;
    // A folder where the last file of the till closings' block would go: it cannot be written.
    ASSERT_TRUE(QDir(Pasta.path()).mkdir("FECH_PDV 2026.12.11 PDV 7 ENVIO.json"));
    try {
        Historico.Exportar(1, KDiaVendas, Pasta.path(),
                           {.Envio = true, .Cupons = true, .PDVs = true, .Enviados = 2});
        ADD_FAILURE() << "the export did not fail";
    } catch (const TExcecao& E) {
        const QString M = E.Mensagem();
        // The message lists the files already written, so they can be found after the failure.
        EXPECT_TRUE(M.startsWith("Erro ao exportar os arquivos .json: ")) << M.toStdString();
        EXPECT_TRUE(M.contains("Arquivos já gravados em")) << M.toStdString();
        EXPECT_TRUE(M.contains("FECH_CUPOM 2026.12.11 CUPOM 30 PDV 3 ENVIO.json"))
            << M.toStdString();
        EXPECT_TRUE(M.contains("FECH_CUPOM 2026.12.11 CUPOM 70 PDV 7 ENVIO.json"))
            << M.toStdString();
    }
    // The files written stay.
    EXPECT_TRUE(QFile::exists(Pasta.filePath("FECH_CUPOM 2026.12.11 CUPOM 30 PDV 3 ENVIO.json")));

    // A target folder that does not exist makes the export throw as well.
    EXPECT_THROW(Historico.Exportar(1, KDiaVendas, Pasta.filePath("nao-existe"),
                                    {.Envio = true, .Cupons = true, .Enviados = 2}),
                 TExcecao);
}

TEST_F(HistoricoEnvios, ViewingABodyWritesTempTxtAndARowGoneSinceLoadingGivesAnEmptyFile) {
    EnviaVendas();
    Historico.CarregaLogsDia(1, KDiaVendas);
    TQuery Q(TDMDados::CnxGestao(),
             "SELECT DES_JSON_ENVIO, DES_JSON_RETORNO FROM TAB_QUORVANTA_FECH_PROM");
    Q.Open();
    // The bool picks the body: true writes the send body, false the reply, always to temp.txt in
    // the JSON folder; there is only one promotion row, so row 0 matches Q's row 0.
    const QString Temp = Historico.GravaJSONTemporario(TTipoLogDia::Promocoes, 0, true);
    EXPECT_EQ(Temp, QDir(TLog::GetPathJSONs()).filePath("temp.txt"));
    EXPECT_EQ(Conteudo(Temp), Q.Valor(0, "DES_JSON_ENVIO").toByteArray());
    // A second view overwrites it.
    Historico.GravaJSONTemporario(TTipoLogDia::Promocoes, 0, false);
    EXPECT_EQ(Conteudo(Temp), Q.Valor(0, "DES_JSON_RETORNO").toByteArray());
    // Row 1 exists in both the ticket and the till-closing lists, and its body is not empty.
    for (TTipoLogDia Tipo : {TTipoLogDia::Cupons, TTipoLogDia::PDVs}) {
        EXPECT_EQ(Historico.GravaJSONTemporario(Tipo, 1, true), Temp);
        EXPECT_FALSE(Conteudo(Temp).isEmpty());
    }
    // No current row: nothing is written or opened.
    EXPECT_EQ(Historico.GravaJSONTemporario(TTipoLogDia::Cupons, 5, true), QString());

    // The loaded list still has its rows, but the body is read from the table when viewed, so
    // after the delete the file is written empty.
    Executa({"DELETE FROM TAB_QUORVANTA_FECH_CUPOM"});
    EXPECT_EQ(Historico.GravaJSONTemporario(TTipoLogDia::Cupons, 0, true), Temp);
    EXPECT_EQ(Conteudo(Temp), QByteArray());
}

TEST(HistoricoEnviosOracle, TheStatementsHoldBothDatabaseForms) {
    // The last argument picks the database form: 3 gives TO_CHAR and no LPAD, while 0 builds the
    // date from EXTRACT padded with LPAD.
    const QString Cupons = ExpandeSQL(THistoricoEnvios::KSqlLogsCupons, {}, 3);
    EXPECT_TRUE(Cupons.contains("'FECH_CUPOM ' || TO_CHAR(TAB_QUORVANTA_FECH_CUPOM.DTA_SAIDA, "
                                "'YYYY.MM.DD') || ' CUPOM ' || "
                                "TAB_QUORVANTA_FECH_CUPOM.NUM_CUPOM_FISCAL || ' PDV ' || "
                                "TAB_QUORVANTA_FECH_CUPOM.NUM_PDV || ' ENVIO.json' "
                                "DES_NOME_ARQ_ENVIO,"))
        << Cupons.toStdString();
    EXPECT_FALSE(Cupons.contains("LPAD"));
    EXPECT_TRUE(ExpandeSQL(THistoricoEnvios::KSqlLogsCupons, {}, 0)
                    .contains("LPAD(EXTRACT(YEAR FROM TAB_QUORVANTA_FECH_CUPOM.DTA_SAIDA), 4, "
                              "'0') || '.' || LPAD(EXTRACT(MONTH FROM "
                              "TAB_QUORVANTA_FECH_CUPOM.DTA_SAIDA), 2, '0')"));
    // With FECH_PROM_RETORNO and the status clause set, a single UNION ALL remains; the expansion
    // ends in a branch from DUAL with WHERE 0 = 1, which yields no row.
    const QString Exportacao = ExpandeSQL(
        THistoricoEnvios::KSqlLogsHistorico,
        {{"FECH_PROM_RETORNO", "1"}, {"TIPO_STATUS_ENVIO", " AND TIPO_STATUS_ENVIO = 0"}}, 3);
    EXPECT_EQ(Exportacao.count("UNION ALL"), 1);
    EXPECT_TRUE(Exportacao.contains(" DES_JSON_RETORNO DES_JSON\nFROM\n TAB_QUORVANTA_FECH_PROM\n"
                                    "WHERE\n COD_LOJA = :COD_LOJA\nAND\n DTA_SAIDA = :DTA_SAIDA\n"
                                    " AND TIPO_STATUS_ENVIO = 0\nUNION ALL"))
        << Exportacao.toStdString();
    EXPECT_TRUE(Exportacao.endsWith("FROM \n DUAL\n \nWHERE\n 0 = 1")) << Exportacao.toStdString();
    // NUMBERINI and NUMBEREND wrap each counter in a cast to NUMBER(10, 0), and the COD_LOJA macro
    // supplies " = 1".
    const QString Historico = ExpandeSQL(
        THistoricoEnvios::KSqlHistoricoEnvios,
        {{"NUMBERINI", "CAST("}, {"NUMBEREND", " AS NUMBER(10, 0))"}, {"COD_LOJA", " = 1"}}, 3);
    EXPECT_TRUE(Historico.contains(" CAST( COALESCE(TAB_LOG_EXTREMOS.NUM_TOTAL, 0)  AS NUMBER(10, "
                                   "0)) NUM_TOTAL_LOG,  \n"));
}

} // namespace
