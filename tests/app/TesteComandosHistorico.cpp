// The history's command-line forms run as operators run them: the program as a process
// against its own base folder and a database with send rows and bodies.
#include "BancoTeste.h"

#include "data/Query.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// Outcome of one run: Codigo is the exit code, or -1 when the process did not exit normally; the
// two texts are standard output and standard error decoded as UTF-8.
struct TResultado {
    int Codigo = -1;
    QString Saida;
    QString Erros;
};

// Days far enough back that no gap filling of the last 60 days reaches them.
const QDate Dia1 = QDate::currentDate().addDays(-100);
const QDate Dia2 = QDate::currentDate().addDays(-99);

// Each test gets a new home and a new test database. The constructor seeds them with two stores,
// three send rows and three body rows.
class ComandosHistorico : public ::testing::Test {
protected:
    ComandosHistorico() {
        // Two stores, so the history can be filtered by --loja and the reopen command can be given
        // two stores at once.
        Banco.InsereLojas({{.CodLoja = 1,
                            .Empresa = 10,
                            .LojaQuorvanta = 3,
                            .Url = "http://127.0.0.1:9",
                            .Usuario = "u",
                            .Senha = "s"},
                           {.CodLoja = 2,
                            .Empresa = 10,
                            .LojaQuorvanta = 5,
                            .Url = "http://127.0.0.1:9",
                            .Usuario = "u",
                            .Senha = "s"}});
        // Store 1 has Dia1 concluded and Dia2 open; store 2 has Dia2 concluded. Every body row is
        // store 1's on Dia1: coupon 30 at status 0 with both bodies, coupon 31 at status 1 with a
        // NULL return body, and PDV 3 at status 0 with only a send body.
        Banco.Executa(QStringList{
            Envio(1, Dia1, "S"),
            Envio(1, Dia2, "N"),
            Envio(2, Dia2, "S"),
            QStringLiteral("INSERT INTO TAB_QUORVANTA_FECH_CUPOM (NUM_CUPOM_FISCAL, NUM_PDV, "
                           "COD_LOJA, DTA_SAIDA, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, "
                           "DES_JSON_ENVIO, DES_JSON_RETORNO) VALUES (30, 3, 1, '%1', 0, 200, "
                           "'{\"cupom\":30}', '{\"ok\":true}')")
                .arg(Dia1.toString(Qt::ISODate)),
            QStringLiteral("INSERT INTO TAB_QUORVANTA_FECH_CUPOM (NUM_CUPOM_FISCAL, NUM_PDV, "
                           "COD_LOJA, DTA_SAIDA, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, "
                           "DES_JSON_ENVIO, DES_JSON_RETORNO) VALUES (31, 3, 1, '%1', 1, 500, "
                           "'{\"cupom\":31}', NULL)")
                .arg(Dia1.toString(Qt::ISODate)),
            QStringLiteral(
                "INSERT INTO TAB_QUORVANTA_FECH_PDV (NUM_PDV, COD_LOJA, DTA_SAIDA, "
                "TIPO_STATUS_ENVIO, DES_JSON_ENVIO) VALUES (3, 1, '%1', 0, '{\"pdv\":3}')")
                .arg(Dia1.toString(Qt::ISODate)),
        });
        // Written into the folder that Executa passes as KELQUORVANTA_HOME, which is how each run
        // finds this database.
        Banco.GravaSCONF(Home.path());
        // Embedded Firebird lets one process at a time open the file.
        Banco.Cnx().Fechar();
    }

    // Envio(1, Dia1, "S") gives VALUES (1, '<Dia1 in ISO form>', 'S'). The date and the flag go in
    // one arg call, so neither is scanned again for placeholders.
    static QString Envio(int Loja, const QDate& Dia, const char* Flag) {
        return QStringLiteral("INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, "
                              "FLG_CONCLUIDO) VALUES (%1, '%2', '%3')")
            .arg(Loja)
            .arg(Dia.toString(Qt::ISODate), QLatin1String(Flag));
    }

    // Runs the program with KELQUORVANTA_HOME added to the inherited environment, gives it Entrada
    // as standard input and then closes that input so the child sees its end. The 10 s and 60 s
    // waits are EXPECT checks: a timeout is reported, but whatever output exists is still
    // returned.
    TResultado Executa(const QStringList& Argumentos, const QByteArray& Entrada = {}) {
        QProcess P;
        QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
        Ambiente.insert(QStringLiteral("KELQUORVANTA_HOME"), Home.path());
        P.setProcessEnvironment(Ambiente);
        P.start(QStringLiteral(KQ_KELQUORVANTA), Argumentos);
        EXPECT_TRUE(P.waitForStarted(10000));
        P.write(Entrada);
        P.closeWriteChannel();
        EXPECT_TRUE(P.waitForFinished(60000));
        return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
                QString::fromUtf8(P.readAllStandardOutput()),
                QString::fromUtf8(P.readAllStandardError())};
    }

    // Returns one string per row, with the fields joined by '|' in column order, e.g. {"S"} for a
    // one-column query. The connection is closed again because the next Executa must open the
    // database file itself.
    QStringList Linhas(const QString& Sql) {
        TQuery Q(Banco.Cnx(), Sql);
        Q.Open();
        QStringList R;
        for (int I = 0; I < Q.RecordCount(); ++I) {
            QStringList Campos;
            for (const QString& C : Q.Campos())
                Campos << Q.Texto(I, C);
            R << Campos.join(u'|');
        }
        Banco.Cnx().Fechar();
        return R;
    }

    // The table's data lines: after the header and its rule, before the count.
    static QStringList Tabela(const QString& Saida) {
        // SkipEmptyParts drops the piece after the final newline. The header, the rule, N rows and
        // the count line make N+3 lines, and mid(2, N) keeps only the rows: 6 lines give mid(2,
        // 3). Fewer than 3 lines give an empty list.
        QStringList L = Saida.split(u'\n', Qt::SkipEmptyParts);
        return L.size() >= 3 ? L.mid(2, L.size() - 3) : QStringList();
    }

    QTemporaryDir Home;
    TBancoTeste Banco;
};

// The cases show that --status accepts its value in capitals as well as in lower case, that a
// repeated --loja adds stores, and that --de and --ate include their own day.
TEST_F(ComandosHistorico, HistoryPrintsTheRowsOfTheFilterAsATable) {
    const QString D1 = Dia1.toString("dd/MM/yyyy"), D2 = Dia2.toString("dd/MM/yyyy");
    struct TCaso {
        QStringList Argumentos;
        QStringList Inicios; // "store | day | concluded" of each row
    };
    const TCaso Casos[] = {
        {{"--historico"}, {"1 | " + D1 + " | Sim", "1 | " + D2 + " | Não", "2 | " + D2 + " | Sim"}},
        {{"--historico", "--loja", "1", "--status", "pendente"}, {"1 | " + D2 + " | Não"}},
        {{"--historico", "--status", "ENVIADO"}, {"1 | " + D1 + " | Sim", "2 | " + D2 + " | Sim"}},
        {{"--historico", "--loja", "2", "--loja", "1", "--de", Dia2.toString(Qt::ISODate)},
         {"1 | " + D2 + " | Não", "2 | " + D2 + " | Sim"}},
        {{"--historico", "--ate", Dia1.toString(Qt::ISODate)}, {"1 | " + D1 + " | Sim"}},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Argumentos.join(' ').toStdString());
        const TResultado R = Executa(C.Argumentos);
        ASSERT_EQ(R.Codigo, 0) << R.Saida.toStdString() << R.Erros.toStdString();
        EXPECT_TRUE(R.Saida.startsWith("Loja | Data do Envio | Concluído | Logs |"))
            << R.Saida.toStdString();
        // Columns are padded to their widest text; stores of one day come in any order.
        QStringList Inicios;
        // "1 | <D1> | Sim  | ..." becomes "1 | <D1> | Sim": the padding is trimmed and the cells
        // past the third are dropped.
        for (const QString& Linha : Tabela(R.Saida)) {
            QStringList Celulas;
            for (const QString& Celula : Linha.split(" | ").mid(0, 3))
                Celulas << Celula.trimmed();
            Inicios << Celulas.join(" | ");
        }
        QStringList Esperados = C.Inicios;
        // Orders by the parsed day, then by the whole text. Two rows of one day, such as stores 1
        // and 2 on Dia2, therefore fall in one fixed order, and the sorted lists compare equal
        // whatever order the program used within a day.
        const auto PorDia = [](const QString& A, const QString& B) {
            return std::pair(QDate::fromString(A.section(" | ", 1, 1), "dd/MM/yyyy"), A) <
                   std::pair(QDate::fromString(B.section(" | ", 1, 1), "dd/MM/yyyy"), B);
        };
        std::sort(Esperados.begin(), Esperados.end(), PorDia);
        QStringList Ordenados = Inicios;
        std::sort(Ordenados.begin(), Ordenados.end(), PorDia);
        EXPECT_EQ(Ordenados, Esperados) << R.Saida.toStdString();
        // Earliest day first.
        const auto Dia = [](const QString& Inicio) {
            return QDate::fromString(Inicio.section(" | ", 1, 1), "dd/MM/yyyy");
        };
        // Checked on the unsorted list, which is the program's own order.
        for (int I = 1; I < Inicios.size(); ++I)
            EXPECT_LE(Dia(Inicios[I - 1]), Dia(Inicios[I])) << R.Saida.toStdString();
        // The last line counts the rows, e.g. "3 dia(s)." when no filter is given.
        EXPECT_TRUE(R.Saida.endsWith(QStringLiteral("%1 dia(s).\n").arg(C.Inicios.size())));
    }
}

// Each bad usage ends with code 2, unlike the 1 of a command that ran and failed. --reabrir gives
// the same reason both without --data and with two stores.
TEST_F(ComandosHistorico, InvalidOptionsAreRefusedWithTheReason) {
    struct TCaso {
        QStringList Argumentos;
        const char* Motivo;
    };
    const TCaso Casos[] = {
        {{"--historico", "--status", "talvez"}, "Valor inválido para --status"},
        {{"--historico", "--de", "2026-13-01"}, "Data inválida"},
        {{"--historico", "--loja", "x"}, "Código de loja inválido"},
        {{"--reabrir", "--loja", "1"}, "Informe uma loja"},
        {{"--reabrir", "--loja", "1", "--loja", "2", "--data", "2026-01-01"}, "Informe uma loja"},
        {{"--exportar-json", "--loja", "1", "--data", "2026-01-01"}, "--pasta"},
        {{"--exportar-json", "--loja", "1", "--data", "2026-01-01", "--pasta", "/tmp", "--tipos",
          "envio,corpo"},
         "Valor inválido para --tipos"},
        {{"--historico", "--reabrir"}, "não podem ser usadas juntas"},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Argumentos.join(' ').toStdString());
        const TResultado R = Executa(C.Argumentos);
        EXPECT_EQ(R.Codigo, 2);
        EXPECT_TRUE(R.Erros.contains(QString::fromUtf8(C.Motivo))) << R.Erros.toStdString();
    }
}

// All three runs act on store 1's Dia1. Answering s and then n cancels and keeps the flag at S.
// --sim reopens without asking, sets the flag to N and sets every body row to status 1. A second
// --sim finds the day already open.
TEST_F(ComandosHistorico, ReopeningAsksOnTheTerminalUnlessToldYes) {
    const QString Flag = QStringLiteral("SELECT FLG_CONCLUIDO FROM TAB_QUORVANTA_ENVIO WHERE "
                                        "COD_LOJA = 1 AND DTA_ENVIO = '%1'")
                             .arg(Dia1.toString(Qt::ISODate));
    const QStringList Argumentos = {"--reabrir", "--loja", "1", "--data",
                                    Dia1.toString(Qt::ISODate)};
    // The day is older than two months: two questions; "no" to the second keeps it.
    TResultado R = Executa(Argumentos, "s\nn\n");
    EXPECT_EQ(R.Codigo, 1) << R.Erros.toStdString();
    // Each "[s/N]" is one question: first the reopening, then the age of the day.
    EXPECT_EQ(R.Saida.count("[s/N]"), 2) << R.Saida.toStdString();
    EXPECT_TRUE(R.Saida.contains("Deseja realmente reabrir esse dia?"));
    EXPECT_TRUE(R.Saida.contains("a QUORVANTA não aceita vendas com mais de 2 meses."));
    EXPECT_TRUE(R.Saida.contains("Reabertura cancelada."));
    EXPECT_EQ(Linhas(Flag), QStringList{"S"});

    R = Executa(Argumentos + QStringList{"--sim"});
    EXPECT_EQ(R.Codigo, 0) << R.Saida.toStdString() << R.Erros.toStdString();
    EXPECT_TRUE(R.Saida.contains(
        QStringLiteral("O dia %1 foi reaberto com sucesso!").arg(Dia1.toString("dd/MM/yyyy"))))
        << R.Saida.toStdString();
    EXPECT_EQ(Linhas(Flag), QStringList{"N"});
    // A single distinct "1" means coupon 30 and the PDV row, seeded at 0, were changed too.
    EXPECT_EQ(Linhas("SELECT DISTINCT TIPO_STATUS_ENVIO FROM TAB_QUORVANTA_FECH_CUPOM"),
              QStringList{"1"});
    EXPECT_EQ(Linhas("SELECT DISTINCT TIPO_STATUS_ENVIO FROM TAB_QUORVANTA_FECH_PDV"),
              QStringList{"1"});

    // A day that is not concluded has nothing to reopen.
    R = Executa(Argumentos + QStringList{"--sim"});
    EXPECT_EQ(R.Codigo, 1);
    EXPECT_TRUE(R.Erros.contains("não está concluído")) << R.Erros.toStdString();
}

TEST_F(ComandosHistorico, ExportWritesTheChosenBodiesIntoTheFolder) {
    const QString Data = Dia1.toString(Qt::ISODate);
    const QString Prefixo = Dia1.toString("yyyy.MM.dd");
    struct TCaso {
        QStringList Extra;
        QStringList Arquivos;
    };
    const TCaso Casos[] = {
        // By default: both kinds of body, every kind of row, the rows not sent.
        {{},
         {"FECH_CUPOM " + Prefixo + " CUPOM 31 PDV 3 ENVIO.json",
          "FECH_CUPOM " + Prefixo + " CUPOM 31 PDV 3 RETORNO.json"}},
        {{"--enviados", "todos", "--tipos", "envio"},
         {"FECH_CUPOM " + Prefixo + " CUPOM 30 PDV 3 ENVIO.json",
          "FECH_CUPOM " + Prefixo + " CUPOM 31 PDV 3 ENVIO.json",
          "FECH_PDV " + Prefixo + " PDV 3 ENVIO.json"}},
        {{"--enviados", "sim", "--registros", "pdvs"},
         {"FECH_PDV " + Prefixo + " PDV 3 ENVIO.json",
          "FECH_PDV " + Prefixo + " PDV 3 RETORNO.json"}},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Extra.join(' ').toStdString());
        // A new folder for each case, so files from earlier cases are not counted; QDir::Name
        // keeps the listing in name order.
        QTemporaryDir Pasta;
        const TResultado R = Executa(
            QStringList{"--exportar-json", "--loja", "1", "--data", Data, "--pasta", Pasta.path()} +
            C.Extra);
        ASSERT_EQ(R.Codigo, 0) << R.Saida.toStdString() << R.Erros.toStdString();
        EXPECT_EQ(QDir(Pasta.path()).entryList(QDir::Files, QDir::Name), C.Arquivos);
        EXPECT_TRUE(R.Saida.endsWith(QStringLiteral("%1 arquivo(s) gravado(s).\nProcesso "
                                                    "concluído com sucesso!\n")
                                         .arg(C.Arquivos.size())))
            << R.Saida.toStdString();
    }
    // This run exists only to read one file back, which must hold coupon 31's send body byte for
    // byte. Its result is not checked, but the open assertion fails if nothing was written.
    QTemporaryDir Pasta;
    Executa({"--exportar-json", "--loja", "1", "--data", Data, "--pasta", Pasta.path(), "--tipos",
             "envio", "--registros", "cupons"});
    QFile F(Pasta.filePath("FECH_CUPOM " + Prefixo + " CUPOM 31 PDV 3 ENVIO.json"));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), "{\"cupom\":31}");

    // A folder that does not exist: an error naming that nothing was written.
    const TResultado R = Executa({"--exportar-json", "--loja", "1", "--data", Data, "--pasta",
                                  Pasta.filePath("nao/existe")});
    // Code 1, because the command ran, unlike the refused usages that give 2. The path lies two
    // missing levels below an existing folder.
    EXPECT_EQ(R.Codigo, 1);
    EXPECT_TRUE(R.Erros.contains("Nenhum arquivo foi gravado.")) << R.Erros.toStdString();
}

} // namespace
