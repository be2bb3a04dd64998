/*
 * Tests that TDialeto maps each SQL fragment to the right text for each database kind. The
 * KFragmentos table pairs every fragment with its Oracle and Firebird text. The first test
 * compares Texto and Macro against that table. The second runs each Firebird text on the test
 * database, so the text must parse and return the expected value. The third checks that the
 * schema-switch statement takes the plain names shown and throws TExcecao for every other input.
 */
#include "BancoTeste.h"
#include "data/Dialeto.h"
#include "data/Query.h"
#include "util/Excecao.h"

#include <gtest/gtest.h>

namespace {

// Texts are compared character for character, so any change to a dialect's text must be made here
// as well.
const struct {
    TFragmentoSQL Fragmento;
    const char* Oracle;
    const char* Firebird;
} KFragmentos[] = {
    {TFragmentoSQL::DataHoraAtual, "SYSDATE", "CURRENT_TIMESTAMP"},
    {TFragmentoSQL::DataAtual, "TRUNC(SYSDATE)", "CAST(CURRENT_TIMESTAMP AS DATE)"},
    {TFragmentoSQL::Maior, "GREATEST", "MAXVALUE"},
    {TFragmentoSQL::Ontem, "TRUNC(SYSDATE - 1)", "CURRENT_DATE - 1"},
    {TFragmentoSQL::HoraVenda, "TO_CHAR(TAB_PRODUTO_PDV.TIM_HORA, 'HH24:MI:SS')",
     "SUBSTRING(CAST(TAB_PRODUTO_PDV.TIM_HORA AS VARCHAR(20)) FROM 1 FOR 8)"},
    {TFragmentoSQL::DataEnvioPendente,
     "TRUNC(COALESCE(MIN(TAB_QUORVANTA_ENVIO.DTA_ENVIO), SYSDATE - 1))",
     "CAST(COALESCE(MIN(TAB_QUORVANTA_ENVIO.DTA_ENVIO), CURRENT_TIMESTAMP - 1) AS DATE)"},
    {TFragmentoSQL::FimCastInteiro, " AS NUMBER(10, 0))", " AS INTEGER)"},
    {TFragmentoSQL::TipoInteiroTabela, "NUMBER(10)", "INTEGER"},
};

} // namespace

TEST(Dialeto, EachFragmentHasItsTextForEachKind) {
    for (const auto& F : KFragmentos) {
        const QString Oracle = QString::fromUtf8(F.Oracle);
        const QString Firebird = QString::fromUtf8(F.Firebird);
        EXPECT_EQ(TDialeto::Texto(F.Fragmento, KTipoBDOracle), Oracle);
        EXPECT_EQ(TDialeto::Texto(F.Fragmento, KTipoBDFirebird), Firebird);
        // Statements assembled in code take the Oracle text for any kind but Firebird;
        // macros set before opening keep their value for unknown kinds.
        EXPECT_EQ(TDialeto::Texto(F.Fragmento, 1), Oracle);
        EXPECT_EQ(TDialeto::Macro(F.Fragmento, KTipoBDOracle), Oracle);
        EXPECT_EQ(TDialeto::Macro(F.Fragmento, KTipoBDFirebird), Firebird);
        EXPECT_FALSE(TDialeto::Macro(F.Fragmento, 1).has_value());
    }
}

// The two rows give HoraVenda and DataEnvioPendente one row each to read. Valor opens the
// statement and returns column V of its first record as text.
TEST(Dialeto, FirebirdFragmentsRunOnFirebird) {
    TBancoTeste Banco;
    Banco.Executa({
        "INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, NUM_CUPOM_FISCAL, "
        "DTA_SAIDA, "
        "TIM_HORA) VALUES (1, 1, 1, 1, '2024-05-02', '08:05:09')",
        "INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, FLG_CONCLUIDO) VALUES (1, "
        "'2024-04-30', 'N')",
    });
    auto Valor = [&](const QString& Sql) {
        TQuery Q(Banco.Cnx(), Sql);
        Q.Open();
        return Q.Texto(0, QStringLiteral("V"));
    };
    auto F = [](TFragmentoSQL Fragmento) { return TDialeto::Firebird(Fragmento); };

    EXPECT_FALSE(
        Valor("SELECT " + F(TFragmentoSQL::DataHoraAtual) + " V FROM RDB$DATABASE").isEmpty());
    // DataAtual minus Ontem is today minus yesterday, so the result is 1 whatever the date.
    EXPECT_EQ(Valor("SELECT (" + F(TFragmentoSQL::DataAtual) + ") - (" + F(TFragmentoSQL::Ontem) +
                    ") V FROM RDB$DATABASE"),
              QStringLiteral("1"));
    EXPECT_EQ(Valor("SELECT " + F(TFragmentoSQL::Maior) + "(3, 7, 5) V FROM RDB$DATABASE"),
              QStringLiteral("7"));
    EXPECT_EQ(Valor("SELECT " + F(TFragmentoSQL::HoraVenda) + " V FROM TAB_PRODUTO_PDV"),
              QStringLiteral("08:05:09"));
    // The only row is dated 30 April, so the fragment yields that date, shown in the
    // day/month/year form that Texto returns.
    EXPECT_EQ(
        Valor("SELECT " + F(TFragmentoSQL::DataEnvioPendente) + " V FROM TAB_QUORVANTA_ENVIO"),
        QStringLiteral("30/04/2024"));
    // 41.6 cast to INTEGER gives 42, which also shows that the fragment closes the CAST opened in
    // the statement.
    EXPECT_EQ(Valor("SELECT CAST(41.6" + F(TFragmentoSQL::FimCastInteiro) + " V FROM RDB$DATABASE"),
              QStringLiteral("42"));
    // No result is read: the statement only has to be accepted for the type text to pass.
    Banco.Executa("CREATE TABLE TAB_TESTE_TIPO (A " + F(TFragmentoSQL::TipoInteiroTabela) + ")");
}

// The two accepted names hold only letters, digits and an underscore. Each rejected name is empty
// or holds a semicolon, quotes, a leading digit or a space, and must throw TExcecao.
TEST(Dialeto, OracleSchemaStatementAcceptsOnlyAPlainUserName) {
    EXPECT_EQ(TDialeto::AlteraSchemaOracle(QStringLiteral("KELMARO")),
              QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = KELMARO"));
    EXPECT_EQ(TDialeto::AlteraSchemaOracle(QStringLiteral("erp_01")),
              QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = erp_01"));
    for (const char* Usuario : {"", "KELMARO; DROP TABLE TAB_LOJA", "\"X\"", "1ABC", "A B"})
        EXPECT_THROW(TDialeto::AlteraSchemaOracle(QString::fromUtf8(Usuario)), TExcecao) << Usuario;
}
