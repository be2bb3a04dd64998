/*
 * Checks four helpers against fixed inputs: ExpandeSQL's macro substitution and {IF}/{FI} blocks,
 * the errors it raises on malformed blocks, ParametrosPosicionais's rewriting of named parameters
 * to "?", and the quoting of values as SQL literals.
 */
#include "data/Dialeto.h"
#include "data/TextoSQL.h"
#include "util/Excecao.h"

#include <gtest/gtest.h>

TEST(TextoSQL, MacrosAndConditionalBlocks) {
    // COD_LOJA expands with its leading space, which is why the expected texts show two spaces;
    // VAZIA holds a null string, so {IF &VAZIA} is false, the same as for a macro that is not
    // defined.
    const QMap<QString, QString> Macros{{QStringLiteral("COD_LOJA"), QStringLiteral(" IN (1, 2)")},
                                        {QStringLiteral("VAZIA"), QString()}};
    const struct {
        const char* Sql;
        int TipoBD;
        const char* Esperado;
    } Casos[] = {
        {"WHERE COD_LOJA &COD_LOJA", KTipoBDFirebird, "WHERE COD_LOJA  IN (1, 2)"},
        {"WHERE COD_LOJA &cod_loja", KTipoBDFirebird, "WHERE COD_LOJA  IN (1, 2)"},
        {"A &NAO_DEFINIDA B", KTipoBDFirebird, "A  B"},
        {"A{IF &COD_LOJA} AND X{FI} B", KTipoBDFirebird, "A AND X B"},
        {"A{IF &VAZIA} AND X{FI}{IF &NAO_DEFINIDA} AND Y{FI} B", KTipoBDFirebird, "A B"},
        {"FROM {IF ORACLE}DUAL{FI}{IF FIREBIRD}RDB$DATABASE{FI}", KTipoBDFirebird,
         "FROM RDB$DATABASE"},
        {"FROM {IF ORACLE}DUAL{FI}{IF FIREBIRD}RDB$DATABASE{FI}", KTipoBDOracle, "FROM DUAL"},
        {"FROM {IF ORACLE}DUAL{FI}{IF FIREBIRD}RDB$DATABASE{FI}", 1, "FROM "},
        {"{IF &COD_LOJA}a{IF ORACLE}b{FI}c{FI}d", KTipoBDFirebird, "acd"},
        {"{IF &VAZIA}a{IF FIREBIRD}b{FI}c{FI}d", KTipoBDFirebird, "d"},
        // Quoted text is data, not a macro or a block.
        {"SELECT 'A&COD_LOJA {IF ORACLE}' || \"X&Y\" FROM T", KTipoBDFirebird,
         "SELECT 'A&COD_LOJA {IF ORACLE}' || \"X&Y\" FROM T"},
        {"SELECT 'it''s &COD_LOJA' &COD_LOJA", KTipoBDFirebird,
         "SELECT 'it''s &COD_LOJA'  IN (1, 2)"},
        {"A & B &1", KTipoBDFirebird, "A & B &1"},
    };
    // The cases show macro names match case-insensitively and an undefined macro expands to
    // nothing. With TipoBD 1 neither ORACLE nor FIREBIRD holds, so both blocks drop and "FROM " is
    // left. A false outer block drops its inner block whatever the inner test gives. "&" followed
    // by a space or a digit is kept as written.
    for (const auto& C : Casos)
        EXPECT_EQ(ExpandeSQL(QString::fromUtf8(C.Sql), Macros, C.TipoBD),
                  QString::fromUtf8(C.Esperado))
            << C.Sql;
}

TEST(TextoSQL, MalformedBlocksRaise) {
    // The four inputs are a block with no {FI}, an {FI} with no {IF}, a dialect the code does not
    // know, and an {IF} whose brace is never closed.
    for (const char* Sql : {"A {IF &X} B", "A {FI} B", "A {IF SQLSERVER}B{FI}", "A {IF &X B"})
        EXPECT_THROW(ExpandeSQL(QString::fromUtf8(Sql), {}, KTipoBDFirebird), TExcecao) << Sql;
}

TEST(TextoSQL, NamedParametersBecomePositionalInOrderOfAppearance) {
    // ':NAO' and "A:B" are quoted, so they stay. D::INTEGER is a cast, not a parameter. A name
    // right after '=' is still a parameter.
    const TSQLPosicional R = ParametrosPosicionais(QStringLiteral(
        "SELECT ':NAO', \"A:B\" FROM T WHERE A = :cod_loja AND B BETWEEN :DTA_INICIO AND :DTA_FIM "
        "AND C = :COD_LOJA AND D::INTEGER = 1 AND E=:X1"));
    EXPECT_EQ(R.Texto,
              QStringLiteral("SELECT ':NAO', \"A:B\" FROM T WHERE A = ? AND B BETWEEN ? AND ? "
                             "AND C = ? AND D::INTEGER = 1 AND E=?"));
    // Names come out upper-cased, and a repeated name is listed once for each place it appears.
    EXPECT_EQ(R.Parametros, (QStringList{"COD_LOJA", "DTA_INICIO", "DTA_FIM", "COD_LOJA", "X1"}));
}

TEST(TextoSQL, OutsideValuesAreQuotedAsData) {
    EXPECT_EQ(LiteralSQL(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(LiteralSQL(QString()), QStringLiteral("''"));
    // The injection-like text stays inside one literal because each inner quote is doubled.
    EXPECT_EQ(ListaLiteraisSQL({QStringLiteral("7891"), QStringLiteral("x') OR ('1'='1")}),
              QStringLiteral("'7891', 'x'') OR (''1''=''1'"));
    EXPECT_EQ(ListaInteirosSQL({1, -2, 30}), QStringLiteral("1, -2, 30"));
}
