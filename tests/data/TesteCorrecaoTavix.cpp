// The correction tool's eight processes on two real embedded Firebird databases, the
// ERP and the till concentrator, and the texts of the statements that only Oracle runs.
#include "BancoTeste.h"
#include "CorrecaoTeste.h"
#include "DialogosTeste.h"
#include "data/ArquivoSCONF.h"
#include "data/CorrecaoTavix.h"
#include "data/DMDados.h"
#include "data/Dialeto.h"
#include "data/Query.h"
#include "util/Excecao.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace CorrecaoTeste;

namespace {

struct TLinhaLog {
    QString Texto;
    bool ComHora;
};

// Fixture that builds an ERP database and a concentrator database, fills them with InsereErp and
// InsereConcentrador, and wires a TCorrecaoTavix whose log callback appends to Log. gtest
// constructs a new fixture for each test, so every test starts from the same rows.
class CorrecaoTavix : public ::testing::Test {
protected:
    // Members are initialised in declaration order (Erp, Concentrador, Dialogos, Log, Correcao).
    // Both databases therefore exist before the inserts run and before NovaCorrecao captures them;
    // only Concentrador takes the concentrator schema.
    CorrecaoTavix() : Concentrador(TBancoTeste::EsquemaConcentrador()) {
        InsereErp(Erp);
        InsereConcentrador(Concentrador);
        // The concentrator's parameters are passed as a function that the tool calls when a
        // process needs them. A test can swap in a function that throws to reach the load's error
        // path, as Process3LogsItsErrorAndEndsThere does.
        Correcao = NovaCorrecao([this] { return Concentrador.Params(); });
    }

    std::unique_ptr<TCorrecaoTavix>
    NovaCorrecao(std::function<TParamsConexao()> ParamsConcentrador) {
        // The tool works on the ERP's own connection and takes "SYSDBA" as the user. The Oracle
        // text test shows the user becomes the quoted owner in the trigger query.
        return std::make_unique<TCorrecaoTavix>(Erp.Cnx(), std::move(ParamsConcentrador),
                                                QStringLiteral("SYSDBA"),
                                                [this](const QString& Texto, bool ComHora) {
                                                    // The callback only records each line. The
                                                    // lost-connection test uses a callback of the same
                                                    // shape that also acts on one chosen line.
                                                    Log.push_back({Texto, ComHora});
                                                });
    }

    // Defaults to store 1 and an empty filter. The return value names the grid the tool wants
    // shown, which the tests compare against TGradeCorrecao.
    TGradeCorrecao Executa(int Processo, int CodLoja = 1, const TFiltroCorrecao& Filtro = {}) {
        return Correcao->Executa(Processo, CodLoja, Filtro);
    }

    // The first column of every row of a statement on a database, as text.
    static QStringList Coluna(TBancoTeste& B, const QString& Sql) {
        TQuery Q(B.Cnx(), Sql);
        Q.Open();
        QStringList R;
        for (int I = 0; I < Q.RecordCount(); ++I)
            R << Q.Texto(I, Q.Campos().first());
        return R;
    }
    // Same as above, but for a query the tool has already opened, with the column picked by name.
    static QStringList Coluna(const TQuery& Q, const QString& Campo) {
        QStringList R;
        for (int I = 0; I < Q.RecordCount(); ++I)
            R << Q.Texto(I, Campo);
        return R;
    }
    QStringList Textos() const {
        QStringList R;
        for (const TLinhaLog& L : Log)
            R << L.Texto;
        return R;
    }
    // Promotion quantity of every item by its number.
    QStringList Quantidades() {
        // A NULL quantity prints as -1, so an untouched item ("1=-1") differs from one holding
        // zero ("2=0"). ORDER BY 1 sorts the joined text, which matches numeric order only while
        // the item numbers stay single digits (1 to 7 here).
        return Coluna(Erp, QStringLiteral("SELECT NUM_REGISTRO || '=' || CAST(COALESCE("
                                          "QTD_TOTAL_PROMOCAO, -1) AS INTEGER) FROM "
                                          "TAB_PRODUTO_PDV ORDER BY 1"));
    }
    // An empty result after process 5 means every trigger it disabled was switched back on.
    QStringList TriggersInativas() {
        return Coluna(Erp, QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE "
                                          "RDB$RELATION_NAME = 'TAB_PRODUTO_PDV' AND "
                                          "RDB$TRIGGER_INACTIVE = 1"));
    }
    // Two update triggers (one marks the rows that get a promotion quantity) and an
    // insert trigger.
    void CriaTriggers() {
        // TRG_PDV_ANTES stamps VAL_ACRESCIMO with 9 only when an update gives a positive quantity
        // that differs from the old one, and with 0 otherwise. Marcados therefore shows which rows
        // were updated while the trigger was active. TRG_PDV_ANTES and TRG_PDV_DEPOIS fire on
        // update, which gives the "2 trigger(s)" question checked later; TRG_PDV_INCLUI fires only
        // on insert.
        Erp.Executa(QStringList{
            QStringLiteral("CREATE TRIGGER TRG_PDV_ANTES FOR TAB_PRODUTO_PDV ACTIVE BEFORE UPDATE "
                           "POSITION 0 AS BEGIN IF (COALESCE(NEW.QTD_TOTAL_PROMOCAO, 0) > 0 AND "
                           "NEW.QTD_TOTAL_PROMOCAO IS DISTINCT FROM OLD.QTD_TOTAL_PROMOCAO) THEN "
                           "NEW.VAL_ACRESCIMO = 9; ELSE NEW.VAL_ACRESCIMO = 0; END"),
            QStringLiteral("CREATE TRIGGER TRG_PDV_DEPOIS FOR TAB_PRODUTO_PDV ACTIVE AFTER INSERT "
                           "OR UPDATE POSITION 0 AS BEGIN END"),
            QStringLiteral("CREATE TRIGGER TRG_PDV_INCLUI FOR TAB_PRODUTO_PDV ACTIVE BEFORE INSERT "
                           "POSITION 0 AS BEGIN END"),
        });
    }
    // Items the marking trigger last stamped with 9, in number order.
    QStringList Marcados() {
        return Coluna(Erp, QStringLiteral("SELECT NUM_REGISTRO FROM TAB_PRODUTO_PDV WHERE "
                                          "VAL_ACRESCIMO = 9 ORDER BY 1"));
    }

    TBancoTeste Erp;
    TBancoTeste Concentrador;
    // Tests queue answers with Responde or RespondeEmOrdem and read back the questions asked from
    // Perguntas.
    TDialogosTeste Dialogos;
    std::vector<TLinhaLog> Log;
    // Replaced by tests that need a different concentrator function.
    std::unique_ptr<TCorrecaoTavix> Correcao;
};

// The line process 5 logs when TAB_PRODUTO_PDV has no active update trigger.
const QString KSemTriggers =
    QStringLiteral("Nenhuma trigger(UPDATE) ativa encontrada na TAB_PRODUTO_PDV.");

} // namespace

TEST_F(CorrecaoTavix, Process1ListsTheStoresAffectedDaysSince2017WithinTheDates) {
    struct TCaso {
        const char* Nome;
        TFiltroCorrecao Filtro;
        QStringList Dias;
    };
    // Filter fields read as start, end, ignore start and ignore end. In "from D2" the end is
    // ignored, so its D1 has no effect; in "up to D1" the D3 start is ignored.
    const TCaso Casos[] = {
        {"both ignored: every day since 2017", {D1, D3, true, true}, {"01/12/2026", "03/12/2026"}},
        {"from D2", {D2, D1, false, true}, {"03/12/2026"}},
        {"up to D1", {D3, D1, true, false}, {"01/12/2026"}},
        {"between D1 and D1", {D1, D1, false, false}, {"01/12/2026"}},
        {"between D2 and D3", {D2, D3, false, false}, {"03/12/2026"}},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        EXPECT_EQ(Executa(1, 1, C.Filtro), TGradeCorrecao::Gestao);
        // The query must stay open after Executa returns, because the test reads it through
        // QryGestao.
        ASSERT_NE(Correcao->QryGestao(), nullptr);
        EXPECT_EQ(Coluna(*Correcao->QryGestao(), QStringLiteral("DTA_SAIDA")), C.Dias);
    }
    // Unfiltered run: the first row's totals are 2 items, 1 ticket and a discount printed with
    // three decimals ("1.500").
    Executa(1);
    const TQuery& Q = *Correcao->QryGestao();
    EXPECT_EQ(Q.Texto(0, QStringLiteral("TOTAL_ITEMS")), "2");
    EXPECT_EQ(Q.Texto(0, QStringLiteral("TOTAL_CUPONS")), "1");
    EXPECT_EQ(Q.Texto(0, QStringLiteral("VAL_DESCONTO_TOTAL")), "1.500");
    EXPECT_EQ(Textos().first(), "Executando query para exibição na grade...");
    // The first log line is the one that carries a timestamp.
    EXPECT_TRUE(Log.front().ComHora);
}

TEST_F(CorrecaoTavix, Process2ListsTheConcentratorsDiscountedPromotionItems) {
    // Process 2 queries the concentrator directly and asks for the Tavix grid rather than the
    // management one.
    EXPECT_EQ(Executa(2), TGradeCorrecao::Tavix);
    ASSERT_NE(Correcao->QryTavix(), nullptr);
    const TQuery& Q = *Correcao->QryTavix();
    EXPECT_EQ(Coluna(Q, QStringLiteral("COD_PROG")),
              QStringList({"9001", "9002", "9003", "9004", "9008"}));
    // The column order is fixed. Process 3 loads the same columns into the auxiliary table with
    // COD_LOJA added in front.
    EXPECT_EQ(Q.Campos(), QStringList({"NUM_PDV", "NUM_CUPOM_FISCAL", "DTA_SAIDA", "COD_EAN",
                                       "MOV_DTHR_REGISTRO", "TIM_HORA", "QTD_TOTAL_PROMOCAO",
                                       "COD_QUORVANTA", "COD_PROG"}));
    // The second row's time keeps its seconds, so TIM_HORA is not rounded to the minute.
    EXPECT_EQ(Q.Texto(1, QStringLiteral("TIM_HORA")), "10:00:09");

    // The same "from D2" filter as process 1 keeps only two items.
    Executa(2, 1, {D2, D1, false, true});
    EXPECT_EQ(Coluna(*Correcao->QryTavix(), QStringLiteral("COD_PROG")),
              QStringList({"9003", "9004"}));
}

TEST_F(CorrecaoTavix, Process3CreatesTheAuxiliaryTableWithFirebirdTypesAndLoadsTheRecords) {
    // Two rounds check that a second load replaces the existing auxiliary table instead of failing
    // on it, and that it writes the same four log lines.
    for (int Vez = 0; Vez < 2; ++Vez) {
        SCOPED_TRACE(Vez == 0 ? "first load" : "again: the table is replaced");
        // Cleared so each round compares only its own lines.
        Log.clear();
        EXPECT_EQ(Executa(3), TGradeCorrecao::Gestao);
        const TQuery& Q = *Correcao->QryGestao();
        ASSERT_TRUE(Q.Ativa());
        EXPECT_EQ(Coluna(Q, QStringLiteral("COD_PROG")),
                  QStringList({"9001", "9002", "9003", "9004", "9008"}));
        // Every loaded row gets the store passed to Executa, here 1.
        EXPECT_EQ(Coluna(Q, QStringLiteral("COD_LOJA")), QStringList(5, QStringLiteral("1")));
        EXPECT_EQ(Textos(),
                  QStringList({"Criando tabela no ERP para carga de informações do CONCENTRADOR, "
                               "nome do objeto: TAB_PRODUTO_PDV_AUX.",
                               "Carregando informações do CONCENTRADOR em memória.",
                               "Carga concluída: 5 registro(s) do CONCENTRADOR no "
                               "ERP(TAB_PRODUTO_PDV_AUX).",
                               "Executando query com dados que foram enviados ao "
                               "ERP(TAB_PRODUTO_PDV_AUX) para exibição na grade..."}));
    }
    // The dates bound the load as they bound process 2.
    Executa(3, 1, {D2, D1, false, true});
    EXPECT_EQ(Coluna(*Correcao->QryGestao(), QStringLiteral("COD_PROG")),
              QStringList({"9003", "9004"}));
    // Field types: 8 INTEGER, 12 DATE, 14 CHAR, 35 TIMESTAMP, 13 TIME.
    EXPECT_EQ(Coluna(Erp, QStringLiteral(
                              "SELECT TRIM(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_TYPE || ' ' "
                              "|| COALESCE(F.RDB$CHARACTER_LENGTH, 0) FROM RDB$RELATION_FIELDS RF "
                              "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE "
                              "RF.RDB$RELATION_NAME = 'TAB_PRODUTO_PDV_AUX' ORDER BY "
                              "RF.RDB$FIELD_POSITION")),
              QStringList({"COD_LOJA 8 0", "NUM_PDV 8 0", "NUM_CUPOM_FISCAL 8 0", "DTA_SAIDA 12 0",
                           "COD_EAN 14 13", "MOV_DTHR_REGISTRO 35 0", "TIM_HORA 13 0",
                           "QTD_TOTAL_PROMOCAO 8 0", "COD_QUORVANTA 8 0", "COD_PROG 8 0"}));
}

TEST_F(CorrecaoTavix, Process3LoadsInBatchesAndTellsEveryThousandRecords) {
    Concentrador.Executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 2600) DO BEGIN "
        "INSERT INTO TB_PDV_MOVOUTRA (MOV_ID, MOV_ECF, MOV_COO, MOV_DT_MOVIMENTO, "
        "MOV_DTHR_REGISTRO, MOV_TPO_REGISTRO, PRO_COD_BARRA, MOV_DESCONTO_ITEM, "
        "MOV_QTDE_QUORVANTA, PRQ_COD_QUORVANTA, PRQ_ID) VALUES (:I, 3, :I, '2026-12-07', "
        "'2026-12-07 08:00:00', 1, '7891000000022', 1, 1, 502, :I); I = I + 1; END END"));
    Executa(3);
    const QStringList L = Textos();
    EXPECT_TRUE(L.contains("1000 registro(s) do CONCENTRADOR carregados no "
                           "ERP(TAB_PRODUTO_PDV_AUX)."));
    EXPECT_TRUE(L.contains("2000 registro(s) do CONCENTRADOR carregados no "
                           "ERP(TAB_PRODUTO_PDV_AUX)."));
    EXPECT_TRUE(L.contains("Carga concluída: 2505 registro(s) do CONCENTRADOR no "
                           "ERP(TAB_PRODUTO_PDV_AUX)."));
    // Every loaded row reaches the grid, so batching neither drops nor repeats records.
    EXPECT_EQ(Correcao->QryGestao()->RecordCount(), 2505);
}

TEST_F(CorrecaoTavix, Process3LogsItsErrorAndEndsThere) {
    // The parameter function throws before any connection to the concentrator is made.
    Correcao = NovaCorrecao([]() -> TParamsConexao {
        throw TExcecao(QStringLiteral("O banco de dados do CONCENTRADOR não está configurado."));
    });
    // Process 3 catches its own error and logs it instead of letting it escape.
    EXPECT_NO_THROW(Executa(3));
    ASSERT_GE(Log.size(), 3u);
    // The last three lines are a blank separator, the heading and the exception's message, all
    // without a timestamp.
    const std::vector<TLinhaLog> Fim(Log.end() - 3, Log.end());
    EXPECT_EQ(Fim[0].Texto, "");
    EXPECT_EQ(Fim[1].Texto, "Erro ao executar o processo de carga de informações:");
    EXPECT_EQ(Fim[2].Texto, "O banco de dados do CONCENTRADOR não está configurado.");
    EXPECT_FALSE(Fim[0].ComHora || Fim[1].ComHora || Fim[2].ComHora);
    // After the failure the grid's query is left closed.
    EXPECT_FALSE(Correcao->QryGestao()->Ativa());
}

TEST_F(CorrecaoTavix, Process4ShowsFoundItemsBeforeTheOnesNotFound) {
    // Process 4 reads the auxiliary table, so it must be loaded first.
    Executa(3);
    EXPECT_EQ(Executa(4), TGradeCorrecao::Gestao);
    const TQuery& Q = *Correcao->QryGestao();
    // The store bounds the auxiliary table's rows only: record 1 also meets store 2's
    // item 7, which repeats its till, ticket, day and time. Process 5 does not (below).
    EXPECT_EQ(Coluna(Q, QStringLiteral("Encontrado na TAB_PRODUTO_PDV?")),
              QStringList({"Sim", "Sim", "Sim", "Sim", "Não"}));
    QStringList Registros = Coluna(Q, QStringLiteral("NUM_REGISTRO(TAB_PRODUTO_PDV)"));
    // Sorted because only the found-before-not-found order is checked. The empty string is the
    // number of the unmatched row.
    Registros.sort();
    EXPECT_EQ(Registros, QStringList({"", "1", "2", "3", "7"}));
}

TEST_F(CorrecaoTavix, Process5WritesTheQuantitiesOfTheMatchedItemsAndRestoresTheTriggers) {
    struct TCaso {
        const char* Nome;
        QList<bool> Respostas;
        QStringList Quantidades;
        QStringList Marcados; // items the update trigger saw
        QString Linha;        // a line the log must hold
    };
    // Antes is the state after the reset UPDATE: item 2 at 0, item 5 at 2, the rest NULL. In
    // Corrigidas process 5 has written 3, 2 and 4 into items 1 to 3 and left the others alone.
    const QStringList Antes{"1=-1", "2=0", "3=-1", "4=-1", "5=2", "6=-1", "7=-1"};
    const QStringList Corrigidas{"1=3", "2=2", "3=4", "4=-1", "5=2", "6=-1", "7=-1"};
    // "yes, disable them" turns the triggers off during the writes, so nothing is marked. "yes,
    // keep them" leaves them on, so items 1 to 3 are marked, since each gets a new positive
    // quantity. "no" writes nothing.
    const TCaso Casos[] = {
        {"yes, disable them",
         {true, true},
         Corrigidas,
         {},
         "Triggers(UPDATE) ativadas na "
         "TAB_PRODUTO_PDV com sucesso."},
        {"yes, keep them",
         {true, false},
         Corrigidas,
         {"1", "2", "3"},
         "As triggers permanecerão ativas."},
        {"no", {false}, Antes, {}, "Processo cancelado pelo usuário."},
    };
    CriaTriggers();
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // The CASE has no ELSE, so every other item becomes NULL. This restores Antes before each
        // case.
        Erp.Executa(QStringLiteral("UPDATE TAB_PRODUTO_PDV SET QTD_TOTAL_PROMOCAO = CASE "
                                   "NUM_REGISTRO WHEN 2 THEN 0 WHEN 5 THEN 2 END"));
        // Reloaded every case because process 5 takes its quantities from the auxiliary table.
        Executa(3);
        Log.clear();
        Dialogos.RespondeEmOrdem(C.Respostas);
        // Whatever the answers, process 5 asks for the grid to stay as it is.
        EXPECT_EQ(Executa(5), TGradeCorrecao::Inalterada);
        EXPECT_EQ(Quantidades(), C.Quantidades);
        EXPECT_EQ(Marcados(), C.Marcados);
        // In all three cases no trigger is left inactive afterwards.
        EXPECT_EQ(TriggersInativas(), QStringList());
        EXPECT_TRUE(Textos().contains(C.Linha)) << Textos().join('\n').toStdString();
    }
    // Only the first case's two questions are checked: the confirmation, then the trigger
    // question. Its count of 2 leaves out the insert trigger.
    EXPECT_EQ(Dialogos.Perguntas().mid(0, 2),
              QStringList({TCorrecaoTavix::KTextoConfirmacao,
                           "Existe(m) 2 trigger(s) de UPDATE na TAB_PRODUTO_PDV.\r\nDeseja "
                           "desativar ela(s)?"}));
}

// With no triggers on the table only the confirmation is asked, and the log goes straight from the
// search to the load.
TEST_F(CorrecaoTavix, Process5ShowsTheCorrectedItemsAndAsksOnceWithoutTriggers) {
    Executa(3);
    Log.clear();
    Dialogos.Responde(true);
    Executa(5);
    EXPECT_EQ(Dialogos.Perguntas(), QStringList{TCorrecaoTavix::KTextoConfirmacao});
    EXPECT_EQ(
        Textos(),
        QStringList({"Confirmação de execução do processo de correções das informações na "
                     "TAB_PRODUTO_PDV.",
                     "Verificando se existem triggers(UPDATE) ativas na TAB_PRODUTO_PDV.",
                     KSemTriggers, "Carregando informações do ERP(TAB_PRODUTO_PDV_AUX) em memória",
                     "Salvando informações no ERP(TAB_PRODUTO_PDV).",
                     "Abrindo query com registros que foram alterados no "
                     "ERP(TAB_PRODUTO_PDV)."}));
    // The grid lists the rows the writes changed, items 1 to 3.
    QStringList Registros = Coluna(*Correcao->QryGestao(), QStringLiteral("NUM_REGISTRO"));
    Registros.sort();
    EXPECT_EQ(Registros, QStringList({"1", "2", "3"}));
}

TEST_F(CorrecaoTavix, Process5ReenablesTheTriggersWhenAnUpdateFailsMidway) {
    // The CHECK makes item 3's write of 4 fail after the triggers were disabled. The exception
    // escapes Executa, but only after the triggers have been re-enabled.
    CriaTriggers();
    // Item 3 takes 4: more than the table now allows.
    Erp.Executa(QStringLiteral("ALTER TABLE TAB_PRODUTO_PDV ADD CONSTRAINT CK_QTD_PROMOCAO "
                               "CHECK (QTD_TOTAL_PROMOCAO IS NULL OR QTD_TOTAL_PROMOCAO < 4)"));
    Executa(3);
    Log.clear();
    Dialogos.Responde(true);
    EXPECT_THROW(Executa(5), std::exception);
    EXPECT_EQ(TriggersInativas(), QStringList());
    const QStringList L = Textos();
    const auto Desativadas = L.indexOf("Triggers(UPDATE) desativadas na TAB_PRODUTO_PDV com "
                                       "sucesso.");
    const auto Ativando = L.indexOf("Ativando triggers(UPDATE) ativas na TAB_PRODUTO_PDV.");
    EXPECT_GE(Desativadas, 0) << L.join('\n').toStdString();
    // The re-enable step is logged after the disable step, not instead of it.
    EXPECT_GT(Ativando, Desativadas);
    EXPECT_TRUE(L.contains("Triggers(UPDATE) ativadas na TAB_PRODUTO_PDV com sucesso."));
    // Item 3 keeps its NULL, so the failed write left no quantity behind.
    EXPECT_EQ(Quantidades()[2], "3=-1");
}

TEST_F(CorrecaoTavix, Process6MarksExactlyTheCorrectedDaysPendingAndProcess7ListsThem) {
    Executa(3);
    // Process 6 marks the corrected days as pending for store 1 and lists them.
    EXPECT_EQ(Executa(6), TGradeCorrecao::Gestao);
    QStringList Dias = Coluna(*Correcao->QryGestao(), QStringLiteral("DTA_SAIDA"));
    Dias.sort();
    EXPECT_EQ(Dias, QStringList({"01/12/2026", "03/12/2026"}));
    // Store 1's two corrected days get FLG_CONCLUIDO 'N'. Its other day and store 2's row keep
    // 'S', so only the corrected days change.
    EXPECT_EQ(
        Coluna(Erp, QStringLiteral("SELECT COD_LOJA || ' ' || CAST(DTA_ENVIO AS DATE) || ' "
                                   "' || FLG_CONCLUIDO FROM TAB_QUORVANTA_ENVIO ORDER BY "
                                   "COD_LOJA, DTA_ENVIO")),
        QStringList({"1 2026-12-01 N", "1 2026-12-03 N", "1 2026-12-05 S", "2 2026-12-01 S"}));
    EXPECT_EQ(Textos().last(), "Registros dos dias pendentes na grade");

    // Process 7 lists exactly the days process 6 marked.
    EXPECT_EQ(Executa(7), TGradeCorrecao::Gestao);
    QStringList Reenviar = Coluna(*Correcao->QryGestao(), QStringLiteral("DTA_SAIDA"));
    Reenviar.sort();
    EXPECT_EQ(Reenviar, Dias);
}

TEST_F(CorrecaoTavix, Process8DropsTheTableAndLogsTheDatabasesErrorWhenItIsMissing) {
    Executa(3);
    Log.clear();
    EXPECT_EQ(Executa(8), TGradeCorrecao::Gestao);
    // Dropping the table also leaves the grid's query closed.
    EXPECT_FALSE(Correcao->QryGestao()->Ativa());
    EXPECT_EQ(Textos(), QStringList{"Eliminando tabela no ERP(TAB_PRODUTO_PDV_AUX)."});
    EXPECT_EQ(Coluna(Erp, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                         "RDB$RELATION_NAME = 'TAB_PRODUTO_PDV_AUX'")),
              QStringList{"0"});

    Log.clear();
    // The second drop finds no table. The error is logged and not thrown.
    EXPECT_NO_THROW(Executa(8));
    QString Erro;
    try {
        // Runs the same drop directly to get the database's own message, which must match the
        // logged one.
        Erp.Executa(TCorrecaoTavix::KSqlDropAux);
    } catch (const std::exception& E) {
        Erro = MensagemDe(E);
    }
    ASSERT_FALSE(Erro.isEmpty());
    // Four lines: the drop announcement, then the blank line, the heading and the message.
    ASSERT_EQ(Log.size(), 4u);
    EXPECT_EQ(Log[1].Texto, "");
    EXPECT_EQ(Log[2].Texto, "Erro ao executar o processo de eliminar a TAB_PRODUTO_PDV_AUX:");
    EXPECT_EQ(Log[3].Texto, Erro);
    EXPECT_FALSE(Log[1].ComHora || Log[2].ComHora || Log[3].ComHora);
}

TEST(CorrecaoTavixSql, OracleTextsQuoteTheUserAndTakeOraclesTypes) {
    // These texts are only built and compared, with no database involved. The user is upper-cased
    // and its apostrophe doubled inside the literal.
    EXPECT_EQ(TCorrecaoTavix::SqlTriggersAtivas(KTipoBDOracle, QStringLiteral("kel'maro")),
              "SELECT TRIGGER_NAME DES_NOME FROM ALL_TRIGGERS WHERE OWNER = 'KEL''MARO' AND "
              "TABLE_NAME = 'TAB_PRODUTO_PDV' AND TRIGGERING_EVENT = 'UPDATE' AND STATUS = "
              "'ENABLED'");
    EXPECT_EQ(TCorrecaoTavix::SqlCriaTabelaAux(KTipoBDOracle),
              "CREATE TABLE TAB_PRODUTO_PDV_AUX (\n"
              "    COD_LOJA            NUMBER(10),\n"
              "    NUM_PDV             NUMBER(10),\n"
              "    NUM_CUPOM_FISCAL    NUMBER(10),\n"
              "    DTA_SAIDA           DATE,\n"
              "    COD_EAN             VARCHAR2(13),\n"
              "    MOV_DTHR_REGISTRO   DATE,\n"
              "    TIM_HORA            DATE,\n"
              "    QTD_TOTAL_PROMOCAO  NUMBER(10),\n"
              "    COD_QUORVANTA       NUMBER(10),\n"
              "    COD_PROG            NUMBER(10)\n"
              ")");
    struct TCaso {
        int TipoBD;
        const char* Nome;
        bool Ativa;
        const char* Sql;
    };
    // Oracle switches a trigger with DISABLE/ENABLE and Firebird with INACTIVE/ACTIVE. A Firebird
    // name with "$" stays bare; one with a space and lower case is put in double quotes.
    const TCaso Casos[] = {
        {KTipoBDOracle, "TRG_PDV", false, "ALTER TRIGGER TRG_PDV DISABLE"},
        {KTipoBDOracle, "TRG_PDV", true, "ALTER TRIGGER TRG_PDV ENABLE"},
        {KTipoBDFirebird, "TRG_PDV", false, "ALTER TRIGGER TRG_PDV INACTIVE"},
        {KTipoBDFirebird, "TRG_PDV$1", true, "ALTER TRIGGER TRG_PDV$1 ACTIVE"},
        {KTipoBDFirebird, "trg pdv", true, "ALTER TRIGGER \"trg pdv\" ACTIVE"},
    };
    for (const TCaso& C : Casos)
        EXPECT_EQ(TCorrecaoTavix::SqlAlteraTrigger(C.TipoBD, QString::fromUtf8(C.Nome), C.Ativa),
                  C.Sql);
}

TEST(CorrecaoTavixConfig, TheConcentratorsSettingsComeFromTheSecondSetOfTheFile) {
    QTemporaryDir Pasta;
    const QString Arquivo = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    // Every file written here holds CAMPO_03 and CAMPO_05. V.insert then overrides them with, or
    // adds, the case's own values before the file is read back.
    const auto Le = [&](const QMap<QString, QString>& Valores) {
        QMap<QString, QString> V{{"CAMPO_03", "0"}, {"CAMPO_05", "/erp/ERP.FDB"}};
        V.insert(Valores);
        TArquivoSCONF::Gravar(Arquivo, V);
        return TDMDados::LeConfiguracao(Arquivo);
    };
    // CAMPO_44 is the server, CAMPO_45 the path, CAMPO_47 the user and CAMPO_48 the password.
    TConfigBD C = Le({{"CAMPO_44", "LocalHost"},
                      {"CAMPO_45", "/tavix/TAVIX.FDB"},
                      {"CAMPO_47", "TAVIX"},
                      {"CAMPO_48", "segredo"}});
    EXPECT_EQ(C.NomeBDConcentrador, "LocalHost:/tavix/TAVIX.FDB");
    EXPECT_EQ(C.UsuarioConcentrador, "TAVIX");
    EXPECT_EQ(C.SenhaConcentrador, "segredo");
    // With server "srv02" the name is the path alone, whereas with "LocalHost" it was server:path.
    // With no fields at all the name is empty.
    C = Le({{"CAMPO_44", "srv02"}, {"CAMPO_45", "/tavix/TAVIX.FDB"}});
    EXPECT_EQ(C.NomeBDConcentrador, "/tavix/TAVIX.FDB");
    C = Le({});
    EXPECT_EQ(C.NomeBDConcentrador, "");
}

TEST_F(CorrecaoTavix, Process5ReenablesTheTriggersOnANewAttachmentWhenItsConnectionWasLost) {
    CriaTriggers();
    Executa(3);
    // The tool on a connection of its own, which another attachment shuts down right
    // after the triggers were disabled, as a server restart or a DBA would.
    TConexao Ferramenta(QStringLiteral("FerramentaCorrecao"), Erp.Params());
    qint64 Anexo = 0;
    {
        TQuery Id(Ferramenta, QStringLiteral("SELECT CURRENT_CONNECTION ID FROM RDB$DATABASE"));
        Id.Open();
        // CURRENT_CONNECTION is the attachment id that the callback deletes from MON$ATTACHMENTS,
        // which in Firebird ends that attachment.
        Anexo = Id.Inteiro(0, QStringLiteral("ID"));
    }
    TCorrecaoTavix Correcao(
        Ferramenta, [this] { return Concentrador.Params(); }, QStringLiteral("SYSDBA"),
        [&](const QString& Texto, bool ComHora) {
            Log.push_back({Texto, ComHora});
            // Fires right after the disable line, so the connection is lost between disabling the
            // triggers and writing the quantities.
            if (Texto.startsWith(QLatin1String("Triggers(UPDATE) desativadas")))
                Erp.Executa(
                    QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1")
                        .arg(Anexo));
        });
    Dialogos.Responde(true);
    // The write fails on the dead connection. The triggers are still found active afterwards, and
    // item 1 keeps its NULL.
    EXPECT_THROW(Correcao.Executa(5, 1, {}), std::exception);
    EXPECT_EQ(TriggersInativas(), QStringList()) << Textos().join('\n').toStdString();
    EXPECT_TRUE(Textos().contains("Triggers(UPDATE) ativadas na TAB_PRODUTO_PDV com sucesso."));
    EXPECT_EQ(Quantidades()[0], "1=-1");
}
