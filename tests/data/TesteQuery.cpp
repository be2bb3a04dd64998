/*
 * Tests for TQuery against a fresh database from TBancoTeste in each test: macro and {IF} block
 * expansion, quoted text macros, exact decimal text for NUMERIC columns, binding and reading every
 * column type, transaction rules (commit per statement, TEscopoTransacao scopes, read-only reads,
 * no transaction left open), reuse of prepared statements, dry-run mode, errors, concurrent reads
 * of fetched rows, cursor mode and CHAR padding. Tests fill tables with the helpers below, drive a
 * TQuery through SetSQL/SetMacro/SetParam, Open/Close, Execute or AbrirCursor/Proximo, and check
 * results through Texto, Decimal, Inteiro, Valor and Nulo. Firebird's MON$ tables and
 * CURRENT_CONNECTION/CURRENT_TRANSACTION let tests see from the database side what TQuery left
 * open, prepared or wrote.
 */
#include "BancoTeste.h"
#include "data/Query.h"
#include "util/CicloVida.h"
#include "util/Excecao.h"
#include "util/ModoSimulacao.h"

#include <QDate>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

// Three stores with parameters; store 3 belongs to no company.
void TresLojas(TBancoTeste& Banco) {
    // Stores 1 and 2 share company 10; their service codes 3 and 5 are chosen so that the single
    // value 3 matches store 3 by its own code and store 1 by its service code in the macro test.
    Banco.InsereLojas({
        {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3, .Url = "http://a/"},
        {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5, .Url = "http://b/"},
        {.CodLoja = 3, .Empresa = {}, .LojaQuorvanta = 0, .Url = "http://c/"},
    });
}

// Reads the field through Inteiro for each fetched row in row order, so comparing the result with
// a QList checks values and order at once; a non-whole value would make Inteiro throw.
QList<qint64> Coluna(const TQuery& Q, const QString& Campo) {
    QList<qint64> Valores;
    for (int I = 0; I < Q.RecordCount(); ++I)
        Valores << Q.Inteiro(I, Campo);
    return Valores;
}

// Values of a NUMERIC(18,2) and a NUMERIC(18,4) column, each the SQL literal and the
// text the query layer gives back (nullptr: NULL). Above 15 significant digits a
// double no longer tells neighbouring values apart; the extremes are those of the
// 64-bit integer the database stores them in.
struct TCasoNumerico {
    // Label handed to SCOPED_TRACE so a failed check names its case.
    const char* Nome;
    // Both the literal inserted into the table and the exact text expected back; a null pointer
    // stands for NULL in both roles.
    const char* V2;
    const char* V4;
};
// Tests insert these rows with IDs 1, 2, ... in array order and then index rows by position, so
// the order here fixes each case's ID: "declared maximum" is ID 2, which the parameter search
// below relies on.
const TCasoNumerico KCasosNumericos[] = {
    {"above 15 digits", "1234567890123456.78", "12345678901234.5678"},
    {"declared maximum", "9999999999999999.99", "99999999999999.9999"},
    {"largest stored", "92233720368547758.07", "922337203685477.5807"},
    {"smallest stored", "-92233720368547758.08", "-922337203685477.5808"},
    {"negative", "-1234567890123456.78", "-12345678901234.5678"},
    {"trailing zeros", "100.00", "1.1000"},
    {"smallest steps", "0.01", "-0.0001"},
    {"negative smallest steps", "-0.01", "0.0001"},
    {"zero", "0.00", "0.0000"},
    {"whole beyond 15 digits", "-9999999999999999.00", "99999999999999.0000"},
    {"null", nullptr, nullptr},
};

// No key or constraint, so only the two NUMERIC types can refuse a value; precision 18 keeps both
// columns in a 64-bit integer, with scale 2 and scale 4.
void CriaTabelaNumeros(TBancoTeste& Banco) {
    Banco.Executa(
        QStringLiteral("CREATE TABLE T_NUMEROS (ID INTEGER, V2 NUMERIC(18,2), V4 NUMERIC(18,4))"));
}

// The literal goes in unquoted, so the database reads it as an exact numeric literal rather than
// as text it must convert.
QString LiteralOuNulo(const char* Valor) {
    return Valor ? QString::fromLatin1(Valor) : QStringLiteral("NULL");
}

// The whole number a decimal text stands for, when its fraction is all zeros.
std::optional<qint64> InteiroDe(const QString& Decimal) {
    // Every caller passes text with a point. The fraction counts as all zeros when its zero count
    // equals its length: "100.00" gives Ponto 3 and two zeros out of 6-3-1 = 2, so 100; "1.1000"
    // gives three zeros out of four, so no whole number.
    const qsizetype Ponto = Decimal.indexOf(u'.');
    if (Decimal.mid(Ponto + 1).count(u'0') != Decimal.size() - Ponto - 1)
        return std::nullopt;
    // The part before the point carries the sign, so "-9999999999999999.00" gives
    // -9999999999999999.
    return Decimal.left(Ponto).toLongLong();
}

// The value as the database itself writes it, without the query layer's conversion.
QString TextoNoBanco(TBancoTeste& Banco, const QString& Coluna, int Id) {
    // The column name is pasted into the SQL text, so only V2 or V4 should reach it; VARCHAR(40)
    // leaves room for the longest signed 18-digit value with its point.
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT CAST(%1 AS VARCHAR(40)) T FROM T_NUMEROS "
                                         "WHERE ID = %2")
                              .arg(Coluna)
                              .arg(Id));
    Q.Open();
    return Q.Texto(0, QStringLiteral("T"));
}

} // namespace

TEST(Query, MacrosBlocksAndARepeatedParameterReachTheDatabase) {
    TBancoTeste Banco;
    TresLojas(Banco);
    // No FILTRO macro is set yet, so the {IF &FILTRO} block is dropped; of the dialect blocks only
    // {IF FIREBIRD} is kept, which makes the order descending: 3, 2, 1.
    TQuery Q(Banco.Cnx(),
             QStringLiteral("SELECT COD_LOJA FROM TAB_PARAMETRO_LOJA\n"
                            "WHERE COD_LOJA &COD_LOJA\n"
                            "{IF &FILTRO}AND (COD_LOJA = :LOJA OR COD_LOJA_QUORVANTA = :LOJA){FI}\n"
                            "ORDER BY {IF FIREBIRD}1 DESC{FI}{IF ORACLE}1 ASC{FI}"));
    Q.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" IN (1, 2, 3)"));
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("COD_LOJA")), (QList<qint64>{3, 2, 1}));

    // One parameter in two places: store 3 by its own code, store 1 by its service code.
    Q.Close();
    // Setting FILTRO keeps the block, and the single SetParam below binds both :LOJA markers.
    Q.SetMacro(QStringLiteral("FILTRO"), QStringLiteral("S"));
    Q.SetParam(QStringLiteral("LOJA"), 3);
    Q.Open();
    // The lowercase field name finds the same column, so lookups by name ignore case.
    EXPECT_EQ(Coluna(Q, QStringLiteral("cod_loja")), (QList<qint64>{3, 1}));
}

TEST(Query, QuotedMacrosKeepOutsideDataFromBecomingSql) {
    TBancoTeste Banco;
    TresLojas(Banco);
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT COD_LOJA FROM TAB_PARAMETRO_LOJA "
                                         "WHERE DES_URL_QUORVANTA IN (&URLS) ORDER BY 1"));
    // Each text becomes its own quoted SQL literal, joined with commas; the second one is compared
    // as a URL no row has, so only store 2 matches.
    Q.SetMacroTextos(QStringLiteral("URLS"),
                     {QStringLiteral("http://b/"), QStringLiteral("x') OR ('1'='1")});
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("COD_LOJA")), (QList<qint64>{2}));

    Q.Close();
    Q.SetSQL(
        QStringLiteral("SELECT COD_LOJA FROM TAB_PARAMETRO_LOJA WHERE DES_URL_QUORVANTA = &URL"));
    // The quotes inside the text are kept as characters of one literal, so the comparison is with
    // that exact string and no row matches.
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
    // The inserted values show the scales the reads expect: VAL_TOTAL_PRODUTO and
    // QTD_TOTAL_PRODUTO keep 3 decimals, VAL_PRECO_VENDA 2. DOBRO keeps scale 3 after ROUND:
    // 999999999999.999 * 2 = 1999999999999.998, rounded to 2 places becomes 2000000000000.00 and
    // reads as "2000000000000.000"; -0.005 * 2 reads as "-0.010".
    TQuery Q(Banco.Cnx(),
             QStringLiteral("SELECT VAL_TOTAL_PRODUTO, VAL_PRECO_VENDA, QTD_TOTAL_PRODUTO, "
                            "ROUND(VAL_TOTAL_PRODUTO * 2, 2) DOBRO, DTA_SAIDA, TIM_HORA "
                            "FROM TAB_PRODUTO_PDV ORDER BY NUM_REGISTRO"));
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), 2);
    EXPECT_EQ(Q.Texto(0, QStringLiteral("VAL_TOTAL_PRODUTO")), QStringLiteral("999999999999.999"));
    EXPECT_EQ(Q.Decimal(0, QStringLiteral("VAL_PRECO_VENDA")), QStringLiteral("1234567890123.45"));
    // The value 0.1 comes back padded to the column's scale, "0.100", not as the shortest text.
    EXPECT_EQ(Q.Texto(0, QStringLiteral("QTD_TOTAL_PRODUTO")), QStringLiteral("0.100"));
    EXPECT_EQ(Q.Texto(0, QStringLiteral("DOBRO")), QStringLiteral("2000000000000.000"));
    EXPECT_EQ(Q.Texto(1, QStringLiteral("VAL_TOTAL_PRODUTO")), QStringLiteral("-0.005"));
    EXPECT_EQ(Q.Texto(1, QStringLiteral("VAL_PRECO_VENDA")), QStringLiteral("2.50"));
    EXPECT_EQ(Q.Texto(1, QStringLiteral("DOBRO")), QStringLiteral("-0.010"));
    EXPECT_TRUE(Q.Nulo(1, QStringLiteral("QTD_TOTAL_PRODUTO")));
    // A NULL reads as a null QString from both Texto and Decimal, not as "0" or an empty value of
    // some other type.
    EXPECT_EQ(Q.Texto(1, QStringLiteral("QTD_TOTAL_PRODUTO")), QString());
    EXPECT_EQ(Q.Decimal(1, QStringLiteral("QTD_TOTAL_PRODUTO")), QString());
    // Dates read as dd/MM/yyyy text, while Valor still hands back a QDate.
    EXPECT_EQ(Q.Texto(0, QStringLiteral("DTA_SAIDA")), QStringLiteral("02/05/2024"));
    EXPECT_EQ(Q.Valor(0, QStringLiteral("DTA_SAIDA")).toDate(), QDate(2024, 5, 2));
    EXPECT_EQ(Q.Texto(0, QStringLiteral("TIM_HORA")), QStringLiteral("08:05:09"));
    // Inteiro refuses a value with a fraction, and Decimal refuses a non-numeric column, both with
    // EConversao.
    EXPECT_THROW(Q.Inteiro(0, QStringLiteral("VAL_TOTAL_PRODUTO")), EConversao);
    EXPECT_THROW(Q.Decimal(0, QStringLiteral("DTA_SAIDA")), EConversao);

    TQuery Json(Banco.Cnx(),
                QStringLiteral(
                    "SELECT DES_JSON_ENVIO, DTA_ENVIO, DTA_CADASTRO FROM TAB_QUORVANTA_FECH_PDV"));
    Json.Open();
    // Accented characters in stored text survive the round trip unchanged.
    EXPECT_EQ(Json.Texto(0, QStringLiteral("DES_JSON_ENVIO")),
              QStringLiteral("{\"descripción\":\"ação\"}"));
    EXPECT_EQ(Json.Texto(0, QStringLiteral("DTA_ENVIO")), QStringLiteral("03/05/2024 14:30:05"));
    // A timestamp whose time is midnight reads as the date alone, while DTA_ENVIO keeps its time.
    EXPECT_EQ(Json.Texto(0, QStringLiteral("DTA_CADASTRO")), QStringLiteral("03/05/2024"));
}

TEST(Query, DecimalParametersAreStoredExactly) {
    TBancoTeste Banco;
    TQuery Ins(Banco.Cnx(),
               QStringLiteral("INSERT INTO TAB_PRODUTO_LOJA (COD_PRODUTO, COD_LOJA, VAL_VENDA) "
                              "VALUES (:COD_PRODUTO, :COD_LOJA, :VAL_VENDA)"));
    // Values given as text with scale 2; "0.10" must come back with its trailing zero and
    // "9999999999999.99" with all 15 significant digits.
    const QStringList Valores{"0.10", "19.99", "-3.05", "9999999999999.99"};
    for (int I = 0; I < Valores.size(); ++I) {
        Ins.SetParam(QStringLiteral("COD_PRODUTO"), QString::number(I));
        Ins.SetParam(QStringLiteral("COD_LOJA"), 1);
        Ins.SetParam(QStringLiteral("VAL_VENDA"), Valores[I]);
        EXPECT_EQ(Ins.Execute(), 1);
    }
    TQuery Q(Banco.Cnx(),
             QStringLiteral("SELECT VAL_VENDA FROM TAB_PRODUTO_LOJA ORDER BY COD_PRODUTO"));
    Q.Open();
    for (int I = 0; I < Valores.size(); ++I)
        EXPECT_EQ(Q.Texto(I, QStringLiteral("VAL_VENDA")), Valores[I]);
}

// Two readers of the same rows must agree: Q fetches every row at Open, Cursor fetches one per
// Proximo.
TEST(Query, NumericOf18DigitsIsReadExactly) {
    TBancoTeste Banco;
    CriaTabelaNumeros(Banco);
    int Id = 0;
    for (const TCasoNumerico& C : KCasosNumericos)
        Banco.Executa(QStringLiteral("INSERT INTO T_NUMEROS VALUES (%1, %2, %3)")
                          .arg(++Id)
                          .arg(LiteralOuNulo(C.V2), LiteralOuNulo(C.V4)));
    const QString Sql = QStringLiteral("SELECT V2, V4 FROM T_NUMEROS ORDER BY ID");

    TQuery Q(Banco.Cnx(), Sql);
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), int(std::size(KCasosNumericos)));
    TQuery Cursor(Banco.Cnx(), Sql);
    Cursor.AbrirCursor();
    for (int I = 0; I < Q.RecordCount(); ++I) {
        const TCasoNumerico& C = KCasosNumericos[I];
        SCOPED_TRACE(C.Nome);
        ASSERT_TRUE(Cursor.Proximo());
        for (const auto& [Campo, Esperado] :
             {std::pair{QStringLiteral("V2"), C.V2}, std::pair{QStringLiteral("V4"), C.V4}}) {
            SCOPED_TRACE(Campo.toStdString());
            const QString Texto = QString::fromLatin1(Esperado); // null for NULL
            // Inteiro below gives 0 for NULL, the whole number for a value whose fraction is all
            // zeros ("100.00" gives 100), and throws otherwise ("1.1000").
            EXPECT_EQ(Q.Nulo(I, Campo), Esperado == nullptr);
            EXPECT_EQ(Q.Texto(I, Campo), Texto);
            EXPECT_EQ(Q.Decimal(I, Campo), Texto);
            EXPECT_EQ(Cursor.TextoAtual(Campo), Texto);
            EXPECT_EQ(Cursor.ValorAtual(Campo).isNull(), Esperado == nullptr);
            if (!Esperado)
                EXPECT_EQ(Q.Inteiro(I, Campo), 0);
            else if (const auto Inteiro = InteiroDe(Texto))
                EXPECT_EQ(Q.Inteiro(I, Campo), *Inteiro);
            else
                EXPECT_THROW(Q.Inteiro(I, Campo), EConversao);
        }
    }
    // After the last row the cursor reports no more rows.
    EXPECT_FALSE(Cursor.Proximo());
}

TEST(Query, DecimalTextParametersKeepEveryDigit) {
    TBancoTeste Banco;
    CriaTabelaNumeros(Banco);
    TQuery Ins(Banco.Cnx(),
               QStringLiteral("INSERT INTO T_NUMEROS (ID, V2, V4) VALUES (:ID, :V2, :V4)"));
    // A NULL is bound as a QVariant of string type with no value, so NULLs and numbers travel on
    // the same text path.
    auto Parametro = [](const char* Valor) {
        return Valor ? QVariant(QString::fromLatin1(Valor))
                     : QVariant(QMetaType(QMetaType::QString));
    };
    int Id = 0;
    for (const TCasoNumerico& C : KCasosNumericos) {
        SCOPED_TRACE(C.Nome);
        Ins.SetParam(QStringLiteral("ID"), ++Id);
        Ins.SetParam(QStringLiteral("V2"), Parametro(C.V2));
        Ins.SetParam(QStringLiteral("V4"), Parametro(C.V4));
        EXPECT_EQ(Ins.Execute(), 1);
        // Checked through the database's own CAST, so an error in TQuery's read conversion cannot
        // hide one in its binding.
        EXPECT_EQ(TextoNoBanco(Banco, QStringLiteral("V2"), Id), QString::fromLatin1(C.V2));
        EXPECT_EQ(TextoNoBanco(Banco, QStringLiteral("V4"), Id), QString::fromLatin1(C.V4));
    }

    // And the query layer reads back what was written.
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT V2, V4 FROM T_NUMEROS ORDER BY ID"));
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), int(std::size(KCasosNumericos)));
    for (int I = 0; I < Q.RecordCount(); ++I) {
        SCOPED_TRACE(KCasosNumericos[I].Nome);
        EXPECT_EQ(Q.Texto(I, QStringLiteral("V2")), QString::fromLatin1(KCasosNumericos[I].V2));
        EXPECT_EQ(Q.Texto(I, QStringLiteral("V4")), QString::fromLatin1(KCasosNumericos[I].V4));
    }

    // A parameter compared with a column finds exactly its row, not a neighbour.
    TQuery Busca(Banco.Cnx(), QStringLiteral("SELECT ID FROM T_NUMEROS WHERE V2 = :V2"));
    // Only ID 2, the "declared maximum" case, holds this value; a parameter that lost digits on
    // the way would find no row or a neighbouring one.
    Busca.SetParam(QStringLiteral("V2"), QStringLiteral("9999999999999999.99"));
    Busca.Open();
    EXPECT_EQ(Coluna(Busca, QStringLiteral("ID")), (QList<qint64>{2}));
}

TEST(Query, NumbersOfEveryKindBoundIntoADecimalColumn) {
    // Whatever the parameter's type, the column gets the value the database gives the
    // same literal: rounded half away from zero to the column's scale, and refused
    // when it is no number or does not fit.
    struct TCaso {
        // Names the case for SCOPED_TRACE.
        const char* Nome;
        QVariant Valor;
        const char* Esperado; // nullptr: the statement raises
    };
    // Text is rounded half away from zero to scale 2: "0.125" gives "0.13" and "-0.125" gives
    // "-0.13". "92233720368547758.08" is one step past the largest value scale 2 can store in 64
    // bits, so it is refused.
    const TCaso Casos[] = {
        {"64-bit whole number", QVariant(qint64(92233720368547758)), "92233720368547758.00"},
        {"negative int", QVariant(-7), "-7.00"},
        {"double", QVariant(19.99), "19.99"},
        {"double of one tenth", QVariant(0.1), "0.10"},
        {"text with more decimals", QVariant(QStringLiteral("0.125")), "0.13"},
        {"negative text with more decimals", QVariant(QStringLiteral("-0.125")), "-0.13"},
        {"text beyond the 64 bits", QVariant(QStringLiteral("92233720368547758.08")), nullptr},
        {"comma as decimal separator", QVariant(QStringLiteral("12,50")), nullptr},
        {"empty text", QVariant(QStringLiteral("")), nullptr},
    };
    TBancoTeste Banco;
    CriaTabelaNumeros(Banco);
    TQuery Ins(Banco.Cnx(), QStringLiteral("INSERT INTO T_NUMEROS (ID, V2) VALUES (:ID, :V2)"));
    int Id = 0;
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Ins.SetParam(QStringLiteral("ID"), ++Id);
        Ins.SetParam(QStringLiteral("V2"), C.Valor);
        // A refused value raises EBancoDados and nothing is read back; its ID is still used up, so
        // later cases keep their own IDs.
        if (!C.Esperado) {
            EXPECT_THROW(Ins.Execute(), EBancoDados);
            continue;
        }
        EXPECT_EQ(Ins.Execute(), 1);
        EXPECT_EQ(TextoNoBanco(Banco, QStringLiteral("V2"), Id), QString::fromLatin1(C.Esperado));
    }
    // The refused values left nothing behind and the statement still runs.
    Ins.SetParam(QStringLiteral("ID"), ++Id);
    Ins.SetParam(QStringLiteral("V2"), QStringLiteral("1.5"));
    EXPECT_EQ(Ins.Execute(), 1);
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT COUNT(*) N FROM T_NUMEROS"));
    Q.Open();
    // Six cases were accepted, plus the final 1.5, so 7 rows.
    EXPECT_EQ(Q.Inteiro(0, QStringLiteral("N")), 7);
}

TEST(Query, ValuesOfEveryColumnTypeTravelBothWays) {
    // Each value is bound as a parameter, stored, and read back as a value of the Qt
    // type the program expects, with its text.
    struct TCaso {
        const char* Coluna;
        QVariant Valor;
        // An invalid QVariant means the value read back should equal Valor itself.
        QVariant Lido; // invalid: the value itself
        QString Texto;
    };
    // 40003 characters, 80003 bytes in UTF-8, to carry a long multi-byte text through a text blob.
    const QString Longo = QString(u'ç').repeated(40000) + QStringLiteral("fim");
    // 4 bytes times 9000 = 36000 bytes, including zero and 0xFF bytes, so the blob must not stop
    // at a zero byte or be changed as text; its expected Texto is those bytes decoded as UTF-8.
    const QByteArray Binario = QByteArray("\x00\x01\xff\x20", 4).repeated(9000);
    // Time and timestamp keep their milliseconds in Valor, while Texto shows whole seconds only;
    // the text blob reads back as UTF-8 bytes rather than as a QString.
    const TCaso Casos[] = {
        {"S", QVariant(-32768), {}, "-32768"},
        {"I", QVariant(2147483647), {}, "2147483647"},
        {"B", QVariant(qlonglong(9223372036854775807)), {}, "9223372036854775807"},
        {"D", QVariant(0.1), {}, "0.1"},
        {"F", QVariant(1.5), {}, "1.5"},
        {"N9", QVariant(QStringLiteral("-123456.789")), {}, "-123456.789"},
        {"DT", QVariant(QDate(2024, 2, 29)), {}, "29/02/2024"},
        {"TM", QVariant(QTime(8, 5, 9, 123)), {}, "08:05:09"},
        {"TS",
         QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 7))),
         {},
         "31/12/1999 23:59:58"},
        {"C", QVariant(QStringLiteral("ab")), {}, "ab"},
        {"V", QVariant(QStringLiteral(" ação ")), {}, " ação "},
        {"BT", QVariant(Longo), QVariant(Longo.toUtf8()), Longo},
        {"BB", QVariant(Binario), {}, QString::fromUtf8(Binario)},
        {"BO", QVariant(true), {}, "true"},
    };
    TBancoTeste Banco;
    Banco.Executa(QStringLiteral(
        "CREATE TABLE T_TIPOS (ID INTEGER, S SMALLINT, I INTEGER, B BIGINT, D DOUBLE PRECISION, "
        "F FLOAT, N9 NUMERIC(9,3), DT DATE, TM TIME, TS TIMESTAMP, C CHAR(3), V VARCHAR(10), "
        "BT BLOB SUB_TYPE TEXT, BB BLOB, BO BOOLEAN)"));
    QStringList Colunas;
    QStringList Marcadores;
    for (const TCaso& C : Casos) {
        Colunas << QString::fromLatin1(C.Coluna);
        Marcadores << QLatin1Char(':') + QString::fromLatin1(C.Coluna);
    }
    // One INSERT lists every column with a marker of the same name, so the loop below binds each
    // case by its column name.
    TQuery Ins(Banco.Cnx(), QStringLiteral("INSERT INTO T_TIPOS (ID, %1) VALUES (:ID, %2)")
                                .arg(Colunas.join(u','), Marcadores.join(u',')));
    Ins.SetParam(QStringLiteral("ID"), 1);
    for (const TCaso& C : Casos)
        Ins.SetParam(QString::fromLatin1(C.Coluna), C.Valor);
    EXPECT_EQ(Ins.Execute(), 1);
    Ins.SetParam(QStringLiteral("ID"), 2); // the same statement again, with NULLs
    for (const TCaso& C : Casos)
        Ins.SetParam(QString::fromLatin1(C.Coluna), QVariant(C.Valor.metaType()));
    EXPECT_EQ(Ins.Execute(), 1);

    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT * FROM T_TIPOS ORDER BY ID"));
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), 2);
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Coluna);
        const QString Campo = QString::fromLatin1(C.Coluna);
        const QVariant Esperado = C.Lido.isValid() ? C.Lido : C.Valor;
        EXPECT_EQ(Q.Valor(0, Campo), Esperado);
        // QVariant equality can hold across numeric types, so the type is checked on its own.
        EXPECT_EQ(Q.Valor(0, Campo).metaType(), Esperado.metaType());
        EXPECT_EQ(Q.Texto(0, Campo), C.Texto);
        EXPECT_TRUE(Q.Nulo(1, Campo));
        EXPECT_EQ(Q.Texto(1, Campo), QString());
    }
}

TEST(Query, StatementsCommitOnTheirOwn) {
    TBancoTeste Banco;
    // A second connection with the same parameters, so it has its own attachment and its own
    // transactions.
    TConexao Outra(QStringLiteral("Outra"), Banco.Params());
    TQuery Ins(Outra, QStringLiteral(
                          "INSERT INTO TAB_LOJA (COD_LOJA, FLG_DESATIVADA) VALUES (:COD, 'N')"));
    Ins.SetParam(QStringLiteral("COD"), 42);
    // Nothing commits explicitly, yet the other connection reads the row, so Execute commits by
    // itself.
    Ins.Execute();

    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA"));
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("COD_LOJA")), (QList<qint64>{42}));
}

TEST(Query, ADryRunReadsButNoStatementChangesTheErp) {
    TBancoTeste Banco;
    TresLojas(Banco);
    // In dry-run mode every writing statement must throw, whether run by Execute or opened as a
    // cursor, and also when written in lowercase after a blank.
    TModoSimulacao::Define(true);
    for (const char* Sql : {"INSERT INTO TAB_LOJA (COD_LOJA, FLG_DESATIVADA) VALUES (42, 'N')",
                            " update TAB_LOJA SET FLG_DESATIVADA = 'S'", "DELETE FROM TAB_LOJA"}) {
        SCOPED_TRACE(Sql);
        TQuery Q(Banco.Cnx(), QString::fromLatin1(Sql));
        EXPECT_THROW(Q.Execute(), TExcecao);
        EXPECT_THROW(Q.AbrirCursor(), TExcecao);
    }
    TQuery Lojas(Banco.Cnx(), QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE FLG_DESATIVADA = "
                                             "'N' ORDER BY 1"));
    Lojas.Open();
    // All three stores are still active, so none of the statements changed data.
    EXPECT_EQ(Coluna(Lojas, QStringLiteral("COD_LOJA")), (QList<qint64>{1, 2, 3}));
    // The switch goes with the rest of the program's state.
    TCicloVida::Finalizar();
    EXPECT_FALSE(TModoSimulacao::Ativo());
    TQuery(Banco.Cnx(), QStringLiteral("DELETE FROM TAB_PARAMETRO_LOJA WHERE COD_LOJA = 3"))
        .Execute();
}

TEST(Query, NoTransactionOutlivesItsStatement) {
    // A transaction left open would hold its locks and keep the connection from
    // closing; the database's monitoring tables show those of this attachment.
    TBancoTeste Banco;
    CriaTabelaNumeros(Banco);
    TConexao& Cnx = Banco.Cnx();
    // The monitoring query runs in a transaction of its own, hence the minus one.
    auto Abertas = [&Cnx] {
        TQuery Mon(Cnx, QStringLiteral("SELECT COUNT(*) N FROM MON$TRANSACTIONS "
                                       "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
        Mon.Open();
        return Mon.Inteiro(0, QStringLiteral("N")) - 1; // less the count's own
    };
    TQuery Ins(Cnx, QStringLiteral("INSERT INTO T_NUMEROS (ID, V2) VALUES (:ID, :V2)"));
    Ins.SetParam(QStringLiteral("ID"), 1);
    // Scale 2 in 64 bits tops out near 92233720368547758, so doubling this value overflows and the
    // UPDATE below fails.
    Ins.SetParam(QStringLiteral("V2"), QStringLiteral("90000000000000000.00"));
    Ins.Execute();
    EXPECT_EQ(Abertas(), 0) << "after Execute";

    TQuery Dobra(Cnx, QStringLiteral("UPDATE T_NUMEROS SET V2 = V2 * 2"));
    EXPECT_THROW(Dobra.Execute(), EBancoDados) << "overflow";
    EXPECT_EQ(Abertas(), 0) << "after a failed Execute";

    TQuery Q(Cnx, QStringLiteral("SELECT V2 FROM T_NUMEROS"));
    Q.Open();
    // The failed UPDATE left the value as it was.
    EXPECT_EQ(Q.Texto(0, QStringLiteral("V2")), QStringLiteral("90000000000000000.00"));
    EXPECT_EQ(Abertas(), 0) << "after Open";
    Q.Preparar();
    EXPECT_EQ(Abertas(), 0) << "after Preparar";

    Q.AbrirCursor();
    ASSERT_TRUE(Q.Proximo());
    // An open cursor keeps its transaction while it has rows left, and gives it up after its last
    // row.
    EXPECT_EQ(Abertas(), 1) << "while the cursor has rows left";
    EXPECT_FALSE(Q.Proximo());
    EXPECT_EQ(Abertas(), 0) << "after the cursor's last row";
}

TEST(Query, AQueryOpenedAgainKeepsItsPreparedStatementUntilItsTextChanges) {
    // A worker opens the same query for every record it sends: preparing it each time
    // would cost about as much as running it.
    TBancoTeste Banco;
    TresLojas(Banco);
    TConexao& Cnx = Banco.Cnx();
    // The statements this attachment holds prepared for Q (the literal is split so that
    // the monitoring query does not find itself).
    auto Preparados = [&Cnx] {
        TQuery Mon(Cnx, QStringLiteral("SELECT MON$STATEMENT_ID ID FROM MON$STATEMENTS "
                                       "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                       "AND MON$SQL_TEXT CONTAINING 'LOJA_' || 'REABERTA'"));
        Mon.Open();
        return Coluna(Mon, QStringLiteral("ID"));
    };
    TQuery Q(Cnx, QStringLiteral("SELECT COD_LOJA AS LOJA_REABERTA FROM TAB_LOJA "
                                 "WHERE COD_LOJA &FILTRO ORDER BY COD_LOJA"));
    // The macro itself brings a parameter marker, which is bound like any other.
    Q.SetMacro(QStringLiteral("FILTRO"), QStringLiteral(">= :MINIMO"));
    Q.SetParam(QStringLiteral("MINIMO"), 1);
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("LOJA_REABERTA")), (QList<qint64>{1, 2, 3}));
    const QList<qint64> Primeiro = Preparados();
    ASSERT_EQ(Primeiro.size(), 1);

    Q.Close();
    Q.SetParam(QStringLiteral("MINIMO"), 2);
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("LOJA_REABERTA")), (QList<qint64>{2, 3}))
        << "the new parameter value";
    // A new parameter value only re-executes: the statement ID is unchanged.
    EXPECT_EQ(Preparados(), Primeiro) << "the same statement, executed again";

    Q.Close();
    // A new macro value changes the expanded text, so the next Open prepares again and frees the
    // old statement.
    Q.SetMacro(QStringLiteral("FILTRO"), QStringLiteral("= :MINIMO"));
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("LOJA_REABERTA")), (QList<qint64>{2})) << "the new text";
    const QList<qint64> Segundo = Preparados();
    ASSERT_EQ(Segundo.size(), 1) << "the statement of the old text is freed";
    EXPECT_NE(Segundo, Primeiro);

    // SetSQL with no Close before it must still give the new columns, and the old column name is
    // no longer found.
    Q.SetSQL(QStringLiteral("SELECT COD_LOJA AS OUTRA FROM TAB_LOJA WHERE COD_LOJA = 3"));
    Q.Open();
    EXPECT_EQ(Coluna(Q, QStringLiteral("OUTRA")), (QList<qint64>{3})) << "the new columns";
    EXPECT_EQ(Q.IndiceCampo(QStringLiteral("LOJA_REABERTA")), -1);
}

TEST(Query, ReadsRunInReadOnlyTransactionsThatWriteNoPage) {
    // A read-write transaction, even one that changed nothing, has the database write
    // its state at start and commit: twice per read for a worker that reads for every
    // record it sends.
    TBancoTeste Banco;
    TresLojas(Banco);
    TConexao& Cnx = Banco.Cnx();
    // Page writes counted so far for this attachment.
    auto PaginasGravadas = [&Cnx] {
        TQuery Mon(Cnx, QStringLiteral("SELECT IO.MON$PAGE_WRITES N FROM MON$ATTACHMENTS A "
                                       "JOIN MON$IO_STATS IO ON IO.MON$STAT_ID = A.MON$STAT_ID "
                                       "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
        Mon.Open();
        return Mon.Inteiro(0, QStringLiteral("N"));
    };
    TQuery Q(Cnx, QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE COD_LOJA = :COD"));
    const qint64 Antes = PaginasGravadas();
    // Twenty reopenings with codes 1, 2, 3 in turn; none may write a page.
    for (int I = 0; I < 20; ++I) {
        Q.Close();
        Q.SetParam(QStringLiteral("COD"), 1 + I % 3);
        Q.Open();
        ASSERT_EQ(Q.RecordCount(), 1);
    }
    EXPECT_EQ(PaginasGravadas(), Antes);

    Q.AbrirCursor();
    ASSERT_TRUE(Q.Proximo());
    // Leaves out the transaction of this monitoring query itself, so only the cursor's transaction
    // is listed.
    TQuery Transacoes(Cnx, QStringLiteral("SELECT MON$READ_ONLY SO_LEITURA FROM MON$TRANSACTIONS "
                                          "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                          "AND MON$TRANSACTION_ID <> CURRENT_TRANSACTION"));
    Transacoes.Open();
    EXPECT_EQ(Coluna(Transacoes, QStringLiteral("SO_LEITURA")), (QList<qint64>{1}))
        << "the open cursor's transaction";
    EXPECT_FALSE(Q.Proximo());

    // A statement that writes still gets a transaction that may, also on its first
    // execution, which follows its preparation.
    TQuery Ins(
        Cnx, QStringLiteral("INSERT INTO TAB_LOJA (COD_LOJA, FLG_DESATIVADA) VALUES (:COD, 'N')"));
    Ins.SetParam(QStringLiteral("COD"), 7);
    // The write runs on its first Execute and the reread finds the row, so it committed.
    EXPECT_EQ(Ins.Execute(), 1);
    Q.Close();
    Q.SetParam(QStringLiteral("COD"), 7);
    Q.Open();
    EXPECT_EQ(Q.RecordCount(), 1);
}

TEST(Query, StatementsOfAScopeShareOneTransactionThatOnlyConcluiCommits) {
    TBancoTeste Banco;
    TConexao& Cnx = Banco.Cnx();
    TConexao Outra(QStringLiteral("Outra"), Banco.Params());
    // Counts from the other connection, so only committed rows are seen.
    auto Visiveis = [&Outra] {
        TQuery Q(Outra, QStringLiteral("SELECT COUNT(*) N FROM TAB_LOJA"));
        Q.Open();
        return Q.Inteiro(0, QStringLiteral("N"));
    };
    auto Transacao = [&Cnx] {
        TQuery T(Cnx, QStringLiteral("SELECT CURRENT_TRANSACTION T FROM RDB$DATABASE"));
        T.Open();
        return T.Inteiro(0, QStringLiteral("T"));
    };
    TQuery Ins(
        Cnx, QStringLiteral("INSERT INTO TAB_LOJA (COD_LOJA, FLG_DESATIVADA) VALUES (:COD, 'N')"));
    auto Insere = [&Ins](int Cod) {
        Ins.SetParam(QStringLiteral("COD"), Cod);
        return Ins.Execute();
    };
    {
        TEscopoTransacao Escopo(Cnx);
        const qint64 T = Transacao();
        EXPECT_EQ(Insere(1), 1);
        // The duplicate code fails, but rows 1 and 2 remain in the scope's transaction and both
        // appear after Conclui.
        EXPECT_THROW(Insere(1), EBancoDados) << "a duplicate: that statement alone is undone";
        EXPECT_EQ(Insere(2), 1);
        EXPECT_EQ(Transacao(), T);
        EXPECT_EQ(Visiveis(), 0) << "nothing committed before Conclui";
        // A second scope on the same connection while one is active throws.
        EXPECT_THROW(TEscopoTransacao Outro(Cnx), TExcecao) << "one scope at a time";
        Escopo.Conclui();
    }
    EXPECT_EQ(Visiveis(), 2);
    {
        TEscopoTransacao Escopo(Cnx);
        Insere(3);
    }
    EXPECT_EQ(Visiveis(), 2) << "a scope left without Conclui rolls back";
    EXPECT_EQ(Insere(4), 1);
    EXPECT_EQ(Visiveis(), 3) << "outside a scope each statement commits on its own";
    // Outside a scope two reads run in two different transactions.
    EXPECT_NE(Transacao(), Transacao());
}

TEST(Query, AScopeStartedAheadHasItsTransactionBeforeItsFirstStatement) {
    TBancoTeste Banco;
    TConexao& Cnx = Banco.Cnx();
    TConexao Outra(QStringLiteral("Outra"), Banco.Params());
    TQuery Id(Cnx, QStringLiteral("SELECT CURRENT_CONNECTION C FROM RDB$DATABASE"));
    Id.Open();
    // This connection's attachment ID, so the other connection can watch its transactions.
    const qint64 Anexo = Id.Inteiro(0, QStringLiteral("C"));
    // The open transactions of Cnx's attachment, as another connection sees them.
    auto Ativas = [&] {
        TQuery Q(Outra, QStringLiteral("SELECT MON$TRANSACTION_ID T FROM MON$TRANSACTIONS "
                                       "WHERE MON$ATTACHMENT_ID = :A"));
        Q.SetParam(QStringLiteral("A"), Anexo);
        Q.Open();
        std::set<qint64> T;
        for (int I = 0; I < Q.RecordCount(); ++I)
            T.insert(Q.Inteiro(I, QStringLiteral("T")));
        return T;
    };
    const std::set<qint64> Antes = Ativas();
    TEscopoTransacao Escopo(Cnx);
    // Building the scope starts no transaction; Inicia starts exactly one.
    EXPECT_EQ(Ativas(), Antes) << "left to its first statement";
    Escopo.Inicia();
    std::set<qint64> Nova = Ativas();
    for (const qint64 T : Antes)
        Nova.erase(T);
    ASSERT_EQ(Nova.size(), 1u) << "started at once";
    TQuery T(Cnx, QStringLiteral("SELECT CURRENT_TRANSACTION T FROM RDB$DATABASE"));
    T.Open();
    EXPECT_EQ(T.Inteiro(0, QStringLiteral("T")), *Nova.begin()) << "the first statement runs in it";
    Escopo.Conclui();
    // Conclui ends the scope's transaction, leaving the set as before.
    EXPECT_EQ(Ativas(), Antes);
}

TEST(Query, MistakesRaiseWithAMessage) {
    TBancoTeste Banco;
    TresLojas(Banco);
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE COD_LOJA = :COD"));
    // Opening with an unbound parameter throws instead of running.
    EXPECT_THROW(Q.Open(), TExcecao) << "parameter without value";
    Q.SetParam(QStringLiteral("COD"), 1);
    Q.Open();
    // An unknown field, a row past the end and a negative row each throw rather than return an
    // empty value.
    EXPECT_THROW(Q.Valor(0, QStringLiteral("NAO_EXISTE")), TExcecao);
    EXPECT_THROW(Q.Valor(1, QStringLiteral("COD_LOJA")), TExcecao);
    EXPECT_THROW(Q.Valor(-1, QStringLiteral("COD_LOJA")), TExcecao);

    TQuery Erro(Banco.Cnx(), QStringLiteral("SELECT * FROM TAB_QUE_NAO_EXISTE"));
    try {
        Erro.Open();
        ADD_FAILURE() << "no exception";
    } catch (const TExcecao& E) {
        // The message names the missing table, so a failure can be traced to its statement.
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
    qint64 SomaEsperada = 0;
    for (int N = 1; N <= KLinhas; ++N) {
        Ins.SetParam(QStringLiteral("N"), N);
        // Values like "7.25" read back at the column's scale 3 as "7.250"; codes 1 to 300 add up
        // to 45150.
        Ins.SetParam(QStringLiteral("VAL"), QStringLiteral("%1.25").arg(N));
        Ins.Execute();
        SomaEsperada += N;
    }
    TQuery Q(Cnx, QStringLiteral("SELECT NUM_REGISTRO, VAL_TOTAL_PRODUTO FROM TAB_PRODUTO_PDV"));
    Q.Open();
    ASSERT_EQ(Q.RecordCount(), KLinhas);

    std::atomic<int> Erros{0};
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
                    // Sums are taken on the first of the 20 passes only, so each must equal the
                    // expected total once.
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
    // Rows are read one per Proximo, through TextoAtual and ValorAtual on the current row.
    Q.AbrirCursor();
    QStringList Lidas;
    while (Q.Proximo())
        Lidas << Q.TextoAtual(QStringLiteral("COD_LOJA")) + QLatin1Char('=') +
                     Q.ValorAtual(QStringLiteral("DES_URL_QUORVANTA")).toString();
    EXPECT_EQ(Lidas, (QStringList{"1=http://a/", "2=http://b/", "3=http://c/"}));
    EXPECT_FALSE(Q.Proximo());
    // Once Proximo has returned false there is no current row, and reading one throws.
    EXPECT_THROW(Q.TextoAtual(QStringLiteral("COD_LOJA")), TExcecao);
}

TEST(Query, FixedLengthTextIsReadWithoutItsPadding) {
    TBancoTeste Banco;
    // 'ab' in CHAR(3) is stored with a trailing blank, while VARCHAR keeps exactly what was
    // written.
    Banco.Executa(QStringList{
        QStringLiteral(
            "CREATE TABLE T_FLAGS (ID INTEGER, F CHAR(1) NOT NULL, G CHAR(3), V VARCHAR(5))"),
        QStringLiteral("INSERT INTO T_FLAGS VALUES (1, 'S', 'ab', ' x ')"),
        QStringLiteral("INSERT INTO T_FLAGS VALUES (2, 'N', NULL, NULL)"),
    });
    TQuery Q(Banco.Cnx(), QStringLiteral("SELECT F, G, V FROM T_FLAGS ORDER BY ID"));
    Q.Open();
    // Field names may also be passed as plain C strings.
    EXPECT_EQ(Q.Texto(0, "F"), QStringLiteral("S"));
    EXPECT_EQ(Q.Texto(0, "G"), QStringLiteral("ab"));
    EXPECT_EQ(Q.Texto(0, "V"), QStringLiteral(" x ")); // variable text keeps its blanks
    EXPECT_EQ(Q.Texto(1, "F"), QStringLiteral("N"));
    EXPECT_TRUE(Q.Nulo(1, "G"));
}
