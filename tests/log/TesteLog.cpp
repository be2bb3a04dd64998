/*
 * Checks TLog's paths for an event: the event code drawn from TAB_QUORVANTA_LOG, the in-memory
 * list, the day's file with its exact line layout and the dialog shown on file errors. It also
 * checks what happens when the database or the file fails, the owner-only modes of the folders and
 * files, the send rows of TAB_QUORVANTA_ENVIO, the writing of error and warning lists, and
 * reconnection to a missing database. Each check runs inside a fresh TAmbienteTeste, so codes
 * restart at 1 and the day's file starts empty.
 */
#include "AmbienteTeste.h"
#include "data/DMDados.h"
#include "data/Query.h"
#include "log/Log.h"
#include "log/LogBanco.h"
#include "log/Reconexao.h"
#include "util/Excecao.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Same moment as the environment's default frozen clock, so start times passed in and the clock's
// own time print alike.
const QDateTime Inicio(QDate(2026, 12, 12), QTime(10, 0, 0));
// The separator that opens every entry in the day's file.
const QString Asteriscos(82, u'*');

// Counts through the test database's own connection, so it still works after the program's
// connections are closed.
int ContaLinhasLog(TBancoTeste& Banco) {
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT COUNT(*) N FROM TAB_QUORVANTA_LOG"));
    Q.Open();
    return int(Q.Inteiro(0, QStringLiteral("N")));
}

} // namespace

TEST(Log, EventCodesCountUpFromOneAndRowsCarryTheEvent) {
    TAmbienteTeste A;
    // No row yet, so the last code is 0. Each saved event then takes the next code: 1, then 2.
    EXPECT_EQ(TLog::GetCodUltLog(), 0);
    // The short form carries no store or send date, which is why row 0 has COD_LOJA and DTA_ENVIO
    // null.
    EXPECT_EQ(TLog::AddLog(QStringLiteral("Execução"), QStringLiteral("primeiro"), -101), 1);
    // Store 7, send date 11 December, start Inicio, end three seconds later, concluded "S". The
    // counts 9, 1 and 10 land in executed, error and total.
    EXPECT_EQ(TLog::AddLog(7, QDateTime(QDate(2026, 12, 11), QTime()), Inicio, Inicio.addSecs(3),
                           "S", QStringLiteral("Cupons"),
                           QStringLiteral("Envio de Cupons(Loja: 7)"), 9, 1, 10, 1, 5, true),
              2);
    EXPECT_EQ(TLog::GetCodUltLog(), 2);

    TQuery Q(A.Banco().Cnx(), QStringLiteral("SELECT * FROM TAB_QUORVANTA_LOG ORDER BY COD_LOG"));
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), 2);
    EXPECT_TRUE(Q.Nulo(0, "COD_LOJA"));
    EXPECT_TRUE(Q.Nulo(0, "DTA_ENVIO"));
    EXPECT_EQ(Q.Texto(0, "DES_LOG"), QStringLiteral("primeiro"));
    EXPECT_EQ(Q.Inteiro(0, "TIPO_ROTINA"), -101);
    EXPECT_EQ(Q.Inteiro(1, "COD_LOJA"), 7);
    // Dates read back as dd/MM/yyyy text, so 11/12/2026 is 11 December.
    EXPECT_EQ(Q.Texto(1, "DTA_ENVIO"), QStringLiteral("11/12/2026"));
    EXPECT_EQ(Q.Texto(1, "DES_ROTINA"), QStringLiteral("Cupons"));
    EXPECT_EQ(Q.Inteiro(1, "NUM_TOTAL_EXECUTADO"), 9);
    EXPECT_EQ(Q.Inteiro(1, "NUM_TOTAL_ERRO"), 1);
    EXPECT_EQ(Q.Inteiro(1, "NUM_TOTAL"), 10);
    EXPECT_EQ(Q.Texto(1, "FLG_CONCLUIDO"), QStringLiteral("S"));
    EXPECT_EQ(Q.Inteiro(1, "TIPO_RESULTADO"), 1);
    // DTA_FIM is Inicio plus 3 s: 10:00:00 becomes 10:00:03.
    EXPECT_EQ(Q.Texto(1, "DTA_FIM"), QStringLiteral("12/12/2026 10:00:03"));

    // The memory list holds both events in insertion order, each with the code its row got.
    EXPECT_EQ(TLog::MemLogs().Count(), 2);
    EXPECT_EQ(TLog::MemLogs().Registro(1).CodLog, 2);
}

TEST(Log, FileEntryShowsOptionalLinesOnlyWhenSet) {
    struct {
        int CodLoja;
        QDate Dia;
        QStringList Esperado;
    } Casos[] = {
        {0,
         QDate(),
         {"12/12/2026 10:00:00(00:01:02.500) #1, " + Asteriscos,
          "12/12/2026 10:00:00(00:01:02.500) #1, Rotina: Produtos",
          "12/12/2026 10:00:00(00:01:02.500) #1, Log: linha 1\r\nlinha 2"}},
        {0,
         QDate(2026, 12, 11),
         {"12/12/2026 10:00:00(00:01:02.500) #1, " + Asteriscos,
          "12/12/2026 10:00:00(00:01:02.500) #1, Rotina: Produtos",
          "12/12/2026 10:00:00(00:01:02.500) #1, Log: linha 1\r\nlinha 2",
          "12/12/2026 10:00:00(00:01:02.500) #1, Data de Envio: 11/12/2026"}},
        {5,
         QDate(),
         {"12/12/2026 10:00:00(00:01:02.500) #1, " + Asteriscos,
          "12/12/2026 10:00:00(00:01:02.500) #1, Rotina: Produtos",
          "12/12/2026 10:00:00(00:01:02.500) #1, Log: linha 1\r\nlinha 2",
          QString::fromUtf8("12/12/2026 10:00:00(00:01:02.500) #1, Concluído com Sucesso? N, "
                            "Status: (Sucesso = 3/ Falha = 1/ Total = 4)")}},
    };
    // Each line starts with the start moment and the run's length. Inicio.addMSecs(62500) prints
    // as 00:01:02.500. A send-date line appears only with a valid date, and a status line only
    // with a nonzero store. The status line takes 3/1/4 from the counts and N from the flag.
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.CodLoja);
        // A new environment per case, so the file holds only this entry and its code is #1.
        TAmbienteTeste A;
        TLog::AddLog(C.CodLoja, C.Dia.isValid() ? QDateTime(C.Dia, QTime()) : QDateTime(), Inicio,
                     Inicio.addMSecs(62500), "N", QStringLiteral("Produtos"),
                     QStringLiteral("linha 1\r\nlinha 2"), 3, 1, 4, 1, 1, true);
        // The log text's own \r\n is written as it stands, and every line, including the last,
        // ends in \r\n.
        EXPECT_EQ(A.ConteudoLog(),
                  C.Esperado.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
}

TEST(Log, EventNotSavedToTheDatabaseStillReachesGridAndFileWithCodeZero) {
    TAmbienteTeste A;
    // With the final argument false, no row is inserted and the call answers 0.
    EXPECT_EQ(TLog::AddLog(0, QDateTime(), Inicio, Inicio, "N",
                           QStringLiteral("Erro ao executar rotina"), QStringLiteral("Erro: x"), 0,
                           0, 0, 0, -1, false),
              0);
    TDMDados::FechaConexoes(); // a closed connection saves nothing either
    // A closed connection also answers 0 instead of raising.
    EXPECT_EQ(TLog::AddLog(QStringLiteral("Execução"), QStringLiteral("desconectado"), 0), 0);

    EXPECT_EQ(ContaLinhasLog(A.Banco()), 0);
    ASSERT_EQ(TLog::MemLogs().Count(), 2);
    EXPECT_EQ(TLog::MemLogs().Registro(0).CodLog, 0);
    // The file still gets the entry, numbered #0.
    EXPECT_TRUE(A.ConteudoLog().contains(QStringLiteral("#0, Rotina: Erro ao executar rotina")));
    EXPECT_TRUE(A.ConteudoLog().contains(QStringLiteral("#0, Log: desconectado")));
    // No row was saved, so the last code stays 0.
    EXPECT_EQ(TLog::GetCodUltLog(), 0);
}

TEST(Log, DatabaseErrorReachesTheCallerAndNothingElseIsWritten) {
    TAmbienteTeste A;
    // Without the table the insert fails.
    A.Banco().Executa(QStringLiteral("DROP TABLE TAB_QUORVANTA_LOG"));
    // The database error reaches the caller.
    EXPECT_THROW(TLog::AddLog(QStringLiteral("Execução"), QStringLiteral("x"), 0), EBancoDados);
    EXPECT_EQ(TLog::MemLogs().Count(), 0);
    // The memory list and the file get nothing either.
    EXPECT_EQ(A.ConteudoLog(), QString());
}

TEST(Log, FileErrorGoesToADialogAndTheCodeIsStillReturned) {
    TAmbienteTeste A;
    const QString Arquivo = TLog::GetPathName() + TLog::GetFileName();
    // Removes the day's file that start-up created.
    ASSERT_TRUE(QFile::remove(Arquivo));
    ASSERT_TRUE(QDir().mkpath(Arquivo)); // a folder where the file should be
    // The row was saved, so code 1 is answered although the file cannot be opened. The failure
    // shows as one recorded dialog.
    EXPECT_EQ(TLog::AddLog(QStringLiteral("Execução"), QStringLiteral("x"), 0), 1);
    EXPECT_EQ(TLog::MemLogs().Count(), 1);
    ASSERT_EQ(A.Dialogos().Mensagens().size(), 1);
    EXPECT_TRUE(
        A.Dialogos().Mensagens()[0].contains(QStringLiteral("Não foi possível abrir o arquivo")));
}

TEST(Log, ARunPastMidnightKeepsItsStartDaysFile) {
    // Starts ten seconds before midnight.
    TAmbienteTeste A({}, QDateTime(QDate(2026, 12, 12), QTime(23, 59, 50)));
    EXPECT_EQ(TLog::GetFileName(), QStringLiteral("2026-12-12.log"));
    // The clock moves 20 s, to 00:00:10 on the 13th.
    A.Relogio().Avanca(20000);
    TLog::AddLog(QStringLiteral("Execução"), QStringLiteral("depois da meia-noite"), 0);
    // The file name is fixed at start, so the entry stamped on the 13th goes into the 12th's file.
    // Its length is 00:00:00.000 because the short form starts and ends at once.
    EXPECT_EQ(TLog::GetFileName(), QStringLiteral("2026-12-12.log"));
    EXPECT_TRUE(A.ConteudoLog().contains(
        QStringLiteral("13/12/2026 00:00:10(00:00:00.000) #1, Log: depois")));
    EXPECT_FALSE(QFile::exists(TLog::GetPathName() + QStringLiteral("2026-12-13.log")));
}

TEST(Log, FoldersAndJsonFilesLiveUnderTheBaseFolder) {
    TAmbienteTeste A;
    EXPECT_EQ(TLog::GetPathName(), A.Home() + QStringLiteral("/KELQUORVANTA_LOGS/"));
    EXPECT_EQ(TLog::GetPathJSONs(), A.Home() + QStringLiteral("/KELQUORVANTA_JSONS/"));
    EXPECT_TRUE(QFile::exists(TLog::GetPathName() + QStringLiteral("2026-12-12.log")));
    // An empty text still creates the file, with size 0.
    TLog::WriteJSON(QStringLiteral("temp.txt"), QString());
    TLog::WriteJSON(QStringLiteral("cupom.json"), QStringLiteral("{\"a\":1}"));
    // A second write to the same name appends. Each text is written as UTF-8 followed by \r\n.
    TLog::WriteJSON(QStringLiteral("cupom.json"), QStringLiteral("ção"));
    QFile Vazio(TLog::GetPathJSONs() + QStringLiteral("temp.txt"));
    EXPECT_TRUE(Vazio.exists());
    EXPECT_EQ(Vazio.size(), 0);
    QFile F(TLog::GetPathJSONs() + QStringLiteral("cupom.json"));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(F.readAll()), QStringLiteral("{\"a\":1}\r\nção\r\n"));
}

TEST(Log, FoldersAndFilesAreOpenToTheirOwnerOnly) {
    // A permissive mask, as on most desktops: what is created must not follow it.
    const mode_t MascaraAnterior = ::umask(022);
    const auto Modo = [](const QString& Caminho) {
        struct stat Info {};
        EXPECT_EQ(::stat(QFile::encodeName(Caminho).constData(), &Info), 0)
            << Caminho.toStdString();
        // Keeps the permission and special bits, so setuid or sticky bits would also fail the
        // comparison.
        return Info.st_mode & 07777;
    };
    {
        TAmbienteTeste A;
        const QString Dia = TLog::GetPathName() + TLog::GetFileName();
        const QString Json = TLog::GetPathJSONs() + QStringLiteral("cupom.json");
        TLog::WriteJSON(QStringLiteral("cupom.json"), QStringLiteral("{}"));
        TLog::AddLog(QStringLiteral("Execução"), QStringLiteral("x"), 0);
        EXPECT_EQ(Modo(TLog::GetPathName()), 0700u);
        EXPECT_EQ(Modo(TLog::GetPathJSONs()), 0700u);
        EXPECT_EQ(Modo(Dia), 0600u);
        EXPECT_EQ(Modo(Json), 0600u);

        // Folders and files left open by an earlier version are closed at the next
        // start and at the next line written.
        for (const QString& Pasta : {TLog::GetPathName(), TLog::GetPathJSONs()})
            ASSERT_EQ(::chmod(QFile::encodeName(Pasta).constData(), 0755), 0);
        for (const QString& Arquivo : {Dia, Json})
            ASSERT_EQ(::chmod(QFile::encodeName(Arquivo).constData(), 0644), 0);
        // Start-up again restores the modes of both folders and of the day's file.
        TLog::Inicializar();
        EXPECT_EQ(Modo(TLog::GetPathName()), 0700u);
        EXPECT_EQ(Modo(TLog::GetPathJSONs()), 0700u);
        EXPECT_EQ(Modo(Dia), 0600u);
        // The JSON file's mode is restored only when it is next written.
        TLog::WriteJSON(QStringLiteral("cupom.json"), QStringLiteral("{}"));
        EXPECT_EQ(Modo(Json), 0600u);
        // Starting again keeps the earlier entry instead of truncating the day's file.
        EXPECT_TRUE(A.ConteudoLog().contains(QStringLiteral("#1, Log: x")));
    }
    ::umask(MascaraAnterior);
}

TEST(Log, SendRowsAreAddedOnceAndUpdatedWithErrorsPassedOn) {
    TAmbienteTeste A;
    const QDate Dia(2026, 12, 11);
    // The key is store and day: one row for store 3 on 11 December.
    TLog::AddEnvio(3, Dia, QStringLiteral("primeiro"));
    TLog::SetEnvio(3, Dia, "S", QStringLiteral("concluído"));
    // A second AddEnvio for the same key keeps the values SetEnvio wrote ("S", "concluído") and
    // opens no dialog.
    TLog::AddEnvio(3, Dia,
                   QStringLiteral("de novo")); // already there: nothing changes, nothing reported
    EXPECT_TRUE(A.Dialogos().Mensagens().isEmpty());

    TQuery Q(A.Banco().Cnx(), QStringLiteral("SELECT * FROM TAB_QUORVANTA_ENVIO"));
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), 1);
    EXPECT_EQ(Q.Inteiro(0, "COD_LOJA"), 3);
    EXPECT_EQ(Q.Texto(0, "DTA_ENVIO"), QStringLiteral("11/12/2026"));
    EXPECT_EQ(Q.Texto(0, "FLG_CONCLUIDO"), QStringLiteral("S"));
    EXPECT_EQ(Q.Texto(0, "DES_LOG"), QString::fromUtf8("concluído"));

    // A flag the database rejects reaches the caller as EBancoDados.
    EXPECT_THROW(TLog::SetEnvio(3, Dia, "SIM", QString()), EBancoDados);
}

TEST(Log, ErrorAndWarningListsGoToTheFileWithTheirHeaderEvent) {
    struct {
        QStringList Linhas;
        TTiposLog Tipo;
        bool Cabecalho;
        QString Arquivo; // what the list adds to the file
        int TipoRotina;  // event logged, 0 for none
        QString DesLog;
    } Casos[] = {
        {{}, tplErro, true, QString(), 0, QString()},
        {{"a", "b"}, tplErro, false, "a\r\nb\r\n \r\n", 0, QString()},
        {{"e1", "e2"},
         tplErro,
         true,
         "\r\nErro(s) ocorrido(s) durante a execução da rotina:\r\n\r\ne1\r\ne2\r\n \r\n",
         102,
         "Rotina executado com alguns erros(2), verifique o arquivo de logs."},
        {{"w1"},
         tplAviso,
         true,
         "\r\nAvisos(s) ocorrido(s) durante a execução da rotina:\r\n\r\nw1\r\n \r\n",
         202,
         "Rotina executado com alguns avisos(1), verifique o arquivo de logs."},
    };
    // Cases: an empty list writes nothing even with a header. Without a header the lines are
    // followed by a " " line. With a header an "Execução" event is logged first, with the line
    // count in its text and 102 for errors or 202 for warnings, while the current routine index
    // answers 2.
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Linhas.join(u',').toStdString());
        TAmbienteTeste A;
        TLog::SetIndiceRotinaAtual([] { return 2; });
        const QString Antes = A.ConteudoLog();
        auto Lista = std::make_unique<QStringList>(C.Linhas);
        TLog::WriteLogsFromStringList(Lista, C.Tipo, C.Cabecalho);
        // The list is consumed: the pointer is reset in every case, including the empty one.
        EXPECT_EQ(Lista, nullptr);
        // Compares only what this call appended.
        QString Escrito = A.ConteudoLog().mid(Antes.size());
        if (C.TipoRotina) {
            ASSERT_EQ(TLog::MemLogs().Count(), 1);
            EXPECT_EQ(TLog::MemLogs().Registro(0).TipoRotina, C.TipoRotina);
            EXPECT_EQ(TLog::MemLogs().Registro(0).DesRotina, QStringLiteral("Execução"));
            EXPECT_EQ(TLog::MemLogs().Registro(0).DesLog, C.DesLog);
            // The event's entry ends in \r\n and the list text begins with \r\n. Skipping past the
            // first \r\n\r\n by 2 drops the entry and keeps the list's leading \r\n.
            Escrito = Escrito.mid(Escrito.indexOf(QStringLiteral("\r\n\r\n")) + 2);
        } else {
            EXPECT_EQ(TLog::MemLogs().Count(), 0);
        }
        EXPECT_EQ(Escrito, C.Arquivo);
    }
    std::unique_ptr<QStringList> Nenhuma;
    // Runs with no environment; a null list returns at once.
    TLog::WriteLogsFromStringList(Nenhuma, tplErro, true); // no list: nothing happens
}

TEST(Log, ReconnectingToADatabaseThatIsGoneLogsOncePerCallAndRaisesNothing) {
    TAmbienteTeste A;
    TDMDados::FechaConexoes();
    // Both the program's and the test's connections are closed before the rename, so the engine
    // does not keep the file known.
    A.Banco().Cnx().Fechar(); // no attachment left that keeps the file known to the engine
    ASSERT_TRUE(QFile::rename(A.Banco().Caminho(), A.Banco().Caminho() + QStringLiteral(".fora")));
    // Each call catches the failure and logs one event, neither of which can be saved, so both
    // carry code 0 and type -1.
    EXPECT_NO_THROW(TentaReconectar());
    EXPECT_NO_THROW(TentaReconectar());
    ASSERT_EQ(TLog::MemLogs().Count(), 2);
    for (int I = 0; I < 2; ++I) {
        const TRegistroLog& R = TLog::MemLogs().Registro(I);
        EXPECT_EQ(R.DesRotina, QStringLiteral("Tentativa de conexão"));
        EXPECT_TRUE(R.DesLog.startsWith(
            QStringLiteral("Não foi possível restabeler conexão com Banco de Dados : ")));
        EXPECT_EQ(R.TipoRotina, -1);
        EXPECT_EQ(R.CodLog, 0);
    }
    ASSERT_TRUE(QFile::rename(A.Banco().Caminho() + QStringLiteral(".fora"), A.Banco().Caminho()));
    // With the file back, the reconnect succeeds, logs nothing and leaves the management
    // connection open.
    TentaReconectar();
    EXPECT_EQ(TLog::MemLogs().Count(), 2);
    EXPECT_TRUE(TDMDados::CnxGestao().Aberta());
}
