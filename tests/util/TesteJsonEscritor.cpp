/*
 * Tests for TJsonValor, which builds a JSON value in memory and writes it compactly with ToJSON.
 * Strings come out as pure ASCII with escapes, numbers in their shortest form, and objects keep
 * their members in insertion order. Misuse, such as adding a member to a non-object, raises. The
 * table-driven tests trace each expected text.
 */
#include "util/JsonEscritor.h"

#include "util/Excecao.h"

#include <gtest/gtest.h>

TEST(JsonEscritor, StringEscapesKeepTheBodyPureAscii) {
    struct {
        QString Texto;
        const char* Esperado;
    } Casos[] = {
        {QStringLiteral("a/b"), R"("a\/b")"},
        {QStringLiteral("aspas \" e \\"), R"("aspas \" e \\")"},
        {QStringLiteral("\b\t\n\f\r"), R"("\b\t\n\f\r")"},
        {QString(QChar(1)) + QChar(31), R"("\u0001\u001F")"},
        {QStringLiteral("Pão"), R"("P\u00E3o")"},
        {QStringLiteral("ação é"), R"("a\u00E7\u00E3o \u00E9")"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), R"("\uD83D\uDE00")"}, // outside the BMP: two units
        {QString(QChar(127)), "\"\x7F\""},
        {QString(QChar(128)), R"("\u0080")"},
        {QString(), R"("")"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Esperado);
        EXPECT_EQ(TJsonValor(C.Texto).ToJSON(), QString::fromLatin1(C.Esperado));
    }
}

// Doubles are cut to fifteen significant digits, so 1234567890.123456 becomes 1234567890.12346. A
// qint64 keeps all its digits, even past what a double holds exactly. Numero reads a text with a
// dot or a comma and writes it in canonical form, so "-0,00" becomes 0.
TEST(JsonEscritor, NumbersInShortestForm) {
    struct {
        TJsonValor Valor;
        const char* Esperado;
    } Casos[] = {
        {12.30, "12.3"},
        {100.0, "100"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
        {-0.5, "-0.5"},
        {123456789.012345, "123456789.012345"}, // 15 significant digits
        {1234567890.123456, "1234567890.12346"},
        {qint64(9007199254740993), "9007199254740993"},
        {TJsonValor::Numero(QStringLiteral("2.50")), "2.5"},
        {TJsonValor::Numero(QStringLiteral("-0,00")), "0"},
        {true, "true"},
        {false, "false"},
        {TJsonValor(), "null"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Esperado);
        EXPECT_EQ(C.Valor.ToJSON(), QString::fromLatin1(C.Esperado));
    }
}

// Add and Append return the value they were called on, so calls chain. Count gives the number of
// members or items.
TEST(JsonEscritor, CompactDocumentKeepsMemberOrder) {
    TJsonValor Detalhe = TJsonValor::Objeto();
    Detalhe.Add("codigoTipoDetalle", 4).Add("cantidad", 2.0).Add("importe", 9.0);
    TJsonValor Detalhes = TJsonValor::Array();
    Detalhes.Append(Detalhe).Append(TJsonValor::Objeto());
    TJsonValor Doc = TJsonValor::Objeto();
    Doc.Add("zeta", "z").Add("alfa", 1).Add("detalles", Detalhes).Add("vazio", TJsonValor::Array());
    EXPECT_EQ(Doc.ToJSON(),
              QStringLiteral(R"({"zeta":"z","alfa":1,"detalles":[{"codigoTipoDetalle":4,)"
                             R"("cantidad":2,"importe":9},{}],"vazio":[]})"));
    EXPECT_EQ(Doc.Count(), 4);
    EXPECT_EQ(Detalhes.Count(), 2);
}

TEST(JsonEscritor, KeysAreEscapedAndMisuseIsRefused) {
    TJsonValor Doc = TJsonValor::Objeto();
    Doc.Add(QStringLiteral("a/ç"), 1);
    EXPECT_EQ(Doc.ToJSON(), QStringLiteral(R"({"a\/\u00E7":1})"));
    TJsonValor Texto("x");
    // Add on a string and Append on an object throw TExcecao; a text that is not a number throws
    // EConversao.
    EXPECT_THROW(Texto.Add("k", 1), TExcecao);
    EXPECT_THROW(Doc.Append(1), TExcecao);
    EXPECT_THROW(TJsonValor::Numero(QStringLiteral("doze")), EConversao);
}
