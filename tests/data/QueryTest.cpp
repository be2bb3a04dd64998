/*
 * Tests of TQuery, each against a fresh TBancoTeste database. Macros written as &NAME are spliced
 * into the SQL. {IF ...}{FI} blocks are kept or dropped before the statement runs, and one :NAME
 * parameter can be bound in several places. Values come back as exact decimal text, day-first date
 * text or a QVariant, and wrong reads raise TExcecao or EConversao. Rows that Open fetches are
 * read by index and can be shared by threads; AbrirCursor with Proximo instead steps through one
 * current row.
 */
#include "BancoTeste.h"
#include "data/Query.h"
#include "util/Excecao.h"

#include <QDate>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Three stores with parameters; store 3 belongs to no company.
void TresLojas(TBancoTeste& Banco) {
    // Store 1's LojaQuorvanta is 3, the same number as store 3's own code, and the filtered query
    // below relies on that. Store 2's is 5, which matches no store code. Store 3 has an empty
    // Empresa.
    Banco.InsereLojas({
        {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3, .Url = "http://a/"},
        {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5, .Url = "http://b/"},
        {.CodLoja = 3, .Empresa = {}, .LojaQuorvanta = 0, .Url = "http://c/"},
    });
}

// Reads Campo as an integer from row 0 to RecordCount - 1, so the list follows the query's ORDER
// BY and is empty when nothing was fetched.
QList<qint64> Coluna(const TQuery& Q, const QString& Campo) {
    QList<qint64> Valores;
    for (int I = 0; I < Q.RecordCount(); ++I)
        Valores << Q.Inteiro(I, Campo);
    return Valores;
}

} // namespace

TEST(Query, MacrosBlocksAndARepeatedParameterReachTheDatabase) {
    TBancoTeste Banco;
    TresLojas(Banco);
    // With no FILTRO macro set, the {IF &FILTRO} block is dropped, so the first Open returns all
    // three stores. The expected order 3, 2, 1 shows that on this database the {IF FIREBIRD} block
    // is kept and the {IF ORACLE} one is dropped.
    TQuery Q(Banco.Cnx(),
             QStringLiteral("SELECT COD_LOJA FROM TAB_PARAMETRO_LOJA\n"
                            "WHERE COD_LOJA &COD_LOJA\n"
                            "{IF &FILTRO}AND (COD_LOJA = :LOJA OR COD_LOJA_QUORVANTA = :LOJA){FI}\n"
                            "ORDER BY {IF FIREBIRD}1 DESC{FI}{IF ORACLE}1 ASC{FI}"));
    // The macro text replaces &COD_LOJA as written, leading blank included, which gives WHERE
    // COD_LOJA IN (1, 2, 3).
    Q.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" IN (1, 2, 3)"));
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("COD_LOJA")), (QList<qint64>{3, 2, 1}));

    // One parameter in two places: store 3 by its own code, store 1 by its service code.
    Q.Close();
    Q.SetMacro(QStringLiteral("FILTRO"), QStringLiteral("S"));
    // Store 2, whose LojaQuorvanta is 5, matches neither place, and the descending ORDER BY still
    // holds, so the result is {3, 1}.
    Q.SetParam(QStringLiteral("LOJA"), 3);
    Q.Open();
    // The lower-case field name still finds COD_LOJA, so field lookup ignores case.
    EXPECT_EQ(Coluna(Q, QStringLiteral("cod_loja")), (QList<qint64>{3, 1}));
}

TEST(Query, QuotedMacrosKeepOutsideDataFromBecomingSql) {
    TBancoTeste Banco;
    TresLojas(Banco);
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT COD_LOJA FROM TAB_PARAMETRO_LOJA "
                                         "WHERE DES_URL_QUORVANTA IN (&URLS) ORDER BY 1"));
    // SetMacroTextos turns each text into a quoted SQL literal and joins them for IN (...).
    // Spliced raw, the second text would add an OR that holds for every row and bring back all
    // three stores. Quoted, it is one literal that matches no URL, so only store 2 comes back.
    Q.SetMacroTextos(QStringLiteral("URLS"),
                     {QStringLiteral("http://b/"), QStringLiteral("x') OR ('1'='1")});
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("COD_LOJA")), (QList<qint64>{2}));

    Q.Close();
    Q.SetSQL(
        QStringLiteral("SELECT COD_LOJA FROM TAB_PARAMETRO_LOJA WHERE DES_URL_QUORVANTA = &URL"));
    // SetMacroTexto quotes a single value, and the quote characters inside it stay part of the
    // literal. The comparison therefore matches no stored URL, and the result is empty instead of
    // every row.
    Q.SetMacroTexto(QStringLiteral("URL"), QStringLiteral("' OR ''='"));
    Q.Open();
    EXPECT_TRUE(Q.Vazia());
}

TEST(Query, NumbersComeAsExactDecimalTextAndOtherTypesAsText) {
    TBancoTeste Banco;
    Banco.Executa({
        "INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, NUM_CUPOM_FISCAL, "
        "DTA_SAIDA, TIM_HORA, "
        "VAL_TOTAL_PRODUTO, VAL_PRECO_VENDA, QTD_TOTAL_PRODUTO) "
        "VALUES (1, 1, 1, 10, '2024-05-02', '08:05:09', 999999999999.999, 1234567890123.45, 0.1)",
        "INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, NUM_CUPOM_FISCAL, "
        "DTA_SAIDA, "
        "VAL_TOTAL_PRODUTO, VAL_PRECO_VENDA, QTD_TOTAL_PRODUTO) "
        "VALUES (2, 1, 1, 10, '2024-05-02', -0.005, 2.5, NULL)",
        "INSERT INTO TAB_QUORVANTA_FECH_PDV (NUM_PDV, COD_LOJA, DTA_SAIDA, DES_JSON_ENVIO, "
        "DTA_ENVIO, "
        "DTA_CADASTRO) VALUES (1, 1, '2024-05-02', '{\"descripción\":\"ação\"}', "
        "'2024-05-03 14:30:05', '2024-05-03 00:00:00')",
    });
    TQuery Q(Banco.Cnx(),
             QStringLiteral("SELECT VAL_TOTAL_PRODUTO, VAL_PRECO_VENDA, QTD_TOTAL_PRODUTO, "
                            "ROUND(VAL_TOTAL_PRODUTO * 2, 2) DOBRO, DTA_SAIDA, TIM_HORA "
                            "FROM TAB_PRODUTO_PDV ORDER BY NUM_REGISTRO"));
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), 2);
    // Texto builds the text digit for digit from the stored decimal value, at the column's scale,
    // and Decimal gives the same text.
    EXPECT_EQ(Q.Texto(0, QStringLiteral("VAL_TOTAL_PRODUTO")), QStringLiteral("999999999999.999"));
    EXPECT_EQ(Q.Decimal(0, QStringLiteral("VAL_PRECO_VENDA")), QStringLiteral("1234567890123.45"));
    // 0.1 inserted into this three-place column reads back as 0.100, because the scale pads
    // trailing zeros.
    EXPECT_EQ(Q.Texto(0, QStringLiteral("QTD_TOTAL_PRODUTO")), QStringLiteral("0.100"));
    // DOBRO keeps three places even though ROUND asks for two. 999999999999.999 * 2 =
    // 1999999999999.998, which rounds to 2000000000000.00 and is shown as 2000000000000.000.
    EXPECT_EQ(Q.Texto(0, QStringLiteral("DOBRO")), QStringLiteral("2000000000000.000"));
    EXPECT_EQ(Q.Texto(1, QStringLiteral("VAL_TOTAL_PRODUTO")), QStringLiteral("-0.005"));
    EXPECT_EQ(Q.Texto(1, QStringLiteral("VAL_PRECO_VENDA")), QStringLiteral("2.50"));
    // -0.005 * 2 = -0.010; rounding to two places gives -0.01, shown with three places as -0.010.
    EXPECT_EQ(Q.Texto(1, QStringLiteral("DOBRO")), QStringLiteral("-0.010"));
    // Nulo reports a NULL value, and both Texto and Decimal return a null QString for it rather
    // than raising.
    EXPECT_TRUE(Q.Nulo(1, QStringLiteral("QTD_TOTAL_PRODUTO")));
    EXPECT_EQ(Q.Texto(1, QStringLiteral("QTD_TOTAL_PRODUTO")), QString());
    EXPECT_EQ(Q.Decimal(1, QStringLiteral("QTD_TOTAL_PRODUTO")), QString());
    // Texto shows dates as day/month/year and times as hours:minutes:seconds, while Valor gives a
    // value that converts to a QDate.
    EXPECT_EQ(Q.Texto(0, QStringLiteral("DTA_SAIDA")), QStringLiteral("02/05/2024"));
    EXPECT_EQ(Q.Valor(0, QStringLiteral("DTA_SAIDA")).toDate(), QDate(2024, 5, 2));
    EXPECT_EQ(Q.Texto(0, QStringLiteral("TIM_HORA")), QStringLiteral("08:05:09"));
    // Inteiro refuses a decimal column instead of truncating it, and Decimal refuses a date; both
    // raise EConversao.
    EXPECT_THROW(Q.Inteiro(0, QStringLiteral("VAL_TOTAL_PRODUTO")), EConversao);
    EXPECT_THROW(Q.Decimal(0, QStringLiteral("DTA_SAIDA")), EConversao);

    TQuery Json(Banco.Cnx(),
                QStringLiteral(
                    "SELECT DES_JSON_ENVIO, DTA_ENVIO, DTA_CADASTRO FROM TAB_QUORVANTA_FECH_PDV"));
    Json.Open();
    // Accented characters inside the JSON text come back unchanged.
    EXPECT_EQ(Json.Texto(0, QStringLiteral("DES_JSON_ENVIO")),
              QStringLiteral("{\"descripción\":\"ação\"}"));
    // A timestamp with a time of day is shown with that time, while one at midnight (DTA_CADASTRO)
    // is shown as the date alone.
    EXPECT_EQ(Json.Texto(0, QStringLiteral("DTA_ENVIO")), QStringLiteral("03/05/2024 14:30:05"));
    EXPECT_EQ(Json.Texto(0, QStringLiteral("DTA_CADASTRO")), QStringLiteral("03/05/2024"));
}

TEST(Query, DecimalParametersAreStoredExactly) {
    TBancoTeste Banco;
    TQuery Ins(Banco.Cnx(),
               QStringLiteral("INSERT INTO TAB_PRODUTO_LOJA (COD_PRODUTO, COD_LOJA, VAL_VENDA) "
                              "VALUES (:COD_PRODUTO, :COD_LOJA, :VAL_VENDA)"));
    // The decimals are bound as text, and each comes back exactly as written, including the
    // trailing zero of 0.10 and the thirteen integer digits of the last one.
    const QStringList Valores{"0.10", "19.99", "-3.05", "9999999999999.99"};
    for (int I = 0; I < Valores.size(); ++I) {
        // The codes 0 to 3 sort the same whether compared as text or as numbers, so ORDER BY
        // COD_PRODUTO returns the rows in Valores order.
        Ins.SetParam(QStringLiteral("COD_PRODUTO"), QString::number(I));
        Ins.SetParam(QStringLiteral("COD_LOJA"), 1);
        Ins.SetParam(QStringLiteral("VAL_VENDA"), Valores[I]);
        // Execute returns the number of affected rows, one per INSERT. The same TQuery is reused
        // with new parameter values on each pass.
        EXPECT_EQ(Ins.Execute(), 1);
    }
    TQuery Q(Banco.Cnx(),
             QStringLiteral("SELECT VAL_VENDA FROM TAB_PRODUTO_LOJA ORDER BY COD_PRODUTO"));
    Q.Open();
    for (int I = 0; I < Valores.size(); ++I)
        EXPECT_EQ(Q.Texto(I, QStringLiteral("VAL_VENDA")), Valores[I]);
}

TEST(Query, StatementsCommitOnTheirOwn) {
    TBancoTeste Banco;
    // A second connection opens the same database under its own name, and the insert runs there
    // with no commit call. The main connection then sees the row, which shows that Execute commits
    // by itself.
    TConexao Outra(QStringLiteral("Outra"), Banco.Params());
    TQuery Ins(Outra, QStringLiteral(
                          "INSERT INTO TAB_LOJA (COD_LOJA, FLG_DESATIVADA) VALUES (:COD, 'N')"));
    Ins.SetParam(QStringLiteral("COD"), 42);
    Ins.Execute();

    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA"));
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("COD_LOJA")), (QList<qint64>{42}));
}

TEST(Query, MistakesRaiseWithAMessage) {
    TBancoTeste Banco;
    TresLojas(Banco);
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE COD_LOJA = :COD"));
    EXPECT_THROW(Q.Open(), TExcecao) << "parameter without value";
    Q.SetParam(QStringLiteral("COD"), 1);
    Q.Open();
    // After an Open that returns one row, an unknown field, row 1 (one past the end) and row -1
    // all raise instead of returning an empty value.
    EXPECT_THROW(Q.Valor(0, QStringLiteral("NAO_EXISTE")), TExcecao);
    EXPECT_THROW(Q.Valor(1, QStringLiteral("COD_LOJA")), TExcecao);
    EXPECT_THROW(Q.Valor(-1, QStringLiteral("COD_LOJA")), TExcecao);

    TQuery Erro(Banco.Cnx(), QStringLiteral("SELECT * FROM TAB_QUE_NAO_EXISTE"));
    try {
        Erro.Open();
        ADD_FAILURE() << "no exception";
    } catch (const TExcecao& E) {
        // The message from the database is carried in Mensagem, which names the table that was not
        // found.
        EXPECT_TRUE(E.Mensagem().contains(QStringLiteral("TAB_QUE_NAO_EXISTE"))) << E.what();
    }
    // A failed Open leaves the query inactive.
    EXPECT_FALSE(Erro.Ativa());
}

TEST(Query, FiveThreadsReadTheSameFetchedRowsAtOnce) {
    TBancoTeste Banco;
    constexpr int KLinhas = 300;
    TConexao& Cnx = Banco.Cnx();
    TQuery Ins(Cnx, QStringLiteral("INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, "
                                   "NUM_CUPOM_FISCAL, DTA_SAIDA, VAL_TOTAL_PRODUTO) "
                                   "VALUES (:N, 1, 1, :N, '2024-05-02', :VAL)"));
    // The rows hold N and N.25 for N = 1 to 300, so the expected total is 300 * 301 / 2 = 45150.
    // Each value reads back as N.250 at the column's three-place scale.
    qint64 SomaEsperada = 0;
    for (int N = 1; N <= KLinhas; ++N) {
        Ins.SetParam(QStringLiteral("N"), N);
        Ins.SetParam(QStringLiteral("VAL"), QStringLiteral("%1.25").arg(N));
        Ins.Execute();
        SomaEsperada += N;
    }
    TQuery Q(Cnx, QStringLiteral("SELECT NUM_REGISTRO, VAL_TOTAL_PRODUTO FROM TAB_PRODUTO_PDV"));
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), KLinhas);

    std::atomic<int> Erros{0};
    // Each thread adds only into its own Somas slot, and only on pass 0, and Erros is atomic, so Q
    // is the only thing the threads share. Q is only read after Open has fetched every row. The
    // sum does not depend on row order, so the query needs no ORDER BY.
    std::vector<qint64> Somas(5, 0);
    std::vector<std::thread> Threads;
    for (int T = 0; T < 5; ++T)
        Threads.emplace_back([&, T] {
            for (int Volta = 0; Volta < 20; ++Volta)
                for (int Idx = 0; Idx < Q.RecordCount(); ++Idx) {
                    const qint64 N = Q.Inteiro(Idx, QStringLiteral("NUM_REGISTRO"));
                    if (Q.Texto(Idx, QStringLiteral("VAL_TOTAL_PRODUTO")) !=
                        QStringLiteral("%1.250").arg(N))
                        ++Erros;
                    if (Volta == 0)
                        Somas[size_t(T)] += N;
                }
        });
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Erros.load(), 0);
    for (qint64 Soma : Somas)
        EXPECT_EQ(Soma, SomaEsperada);
}

TEST(Query, CursorModeReadsOneRowAtATime) {
    TBancoTeste Banco;
    TresLojas(Banco);
    TQuery Q(
        Banco.Cnx(),
        QStringLiteral("SELECT COD_LOJA, DES_URL_QUORVANTA FROM TAB_PARAMETRO_LOJA ORDER BY 1"));
    // AbrirCursor starts before the first row. Each Proximo moves one row on and returns false
    // after the last, and TextoAtual and ValorAtual read the row the cursor stands on.
    Q.AbrirCursor();
    QStringList Lidas;
    while (Q.Proximo())
        Lidas << Q.TextoAtual(QStringLiteral("COD_LOJA")) + QLatin1Char('=') +
                     Q.ValorAtual(QStringLiteral("DES_URL_QUORVANTA")).toString();
    EXPECT_EQ(Lidas, (QStringList{"1=http://a/", "2=http://b/", "3=http://c/"}));
    // Proximo keeps returning false past the end, and reading the current row there raises.
    EXPECT_FALSE(Q.Proximo());
    EXPECT_THROW(Q.TextoAtual(QStringLiteral("COD_LOJA")), TExcecao);
}

TEST(Query, FixedLengthTextIsReadWithoutItsPadding) {
    TBancoTeste Banco;
    Banco.Executa(QStringList{
        QStringLiteral("CREATE TABLE T_FLAGS (ID INTEGER, F CHAR(1) NOT NULL, G CHAR(3), V VARCHAR(5))"),
        QStringLiteral("INSERT INTO T_FLAGS VALUES (1, 'S', 'ab', ' x ')"),
        QStringLiteral("INSERT INTO T_FLAGS VALUES (2, 'N', NULL, NULL)"),
    });
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT F, G, V FROM T_FLAGS ORDER BY ID"));
    Q.Open();
    EXPECT_EQ(Q.Texto(0, "F"), QStringLiteral("S"));
    // CHAR values lose their trailing padding: 'ab' is stored in CHAR(3) as three characters and
    // read back as ab. A NULL CHAR is still reported by Nulo.
    EXPECT_EQ(Q.Texto(0, "G"), QStringLiteral("ab"));
    EXPECT_EQ(Q.Texto(0, "V"), QStringLiteral(" x ")); // variable text keeps its blanks
    EXPECT_EQ(Q.Texto(1, "F"), QStringLiteral("N"));
    EXPECT_TRUE(Q.Nulo(1, "G"));
}
