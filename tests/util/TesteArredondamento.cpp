/*
 * Tests for the decimal rounding helpers: ArredondaTexto rounds a numeric text on its written
 * digits and answers an empty optional for anything that is not a number. Arredonda rounds a
 * double, and the cases expect it to round the value as it would be written at fifteen significant
 * digits. TextoDecimalDe writes a double as its shortest plain decimal text. Each test walks a
 * table of cases under SCOPED_TRACE so that a failing case names its input.
 */
#include "util/Arredondamento.h"

#include <gtest/gtest.h>

#include <limits>

// Ties go to the even neighbour only when the text is exactly halfway: "0.125" keeps the even 2
// and gives 0.12, and "0.135" goes to 0.14. "1.0051" is past the half, so it goes up to 1.01. A
// negative count of decimals rounds to tens or hundreds, so 1250 at -2 ties to 1200 and 1350 to
// 1400. Results drop trailing zeros and a negative zero, and a comma is read as the decimal point.
TEST(Arredondamento, TextoRoundsOnItsDigitsWithTiesToEven) {
    struct {
        const char* Texto;
        int Decimais;
        const char* Esperado;
    } Casos[] = {
        {"0.125", 2, "0.12"},   {"0.135", 2, "0.14"},   {"2.675", 2, "2.68"},
        {"-1.005", 2, "-1"},    {"1.0051", 2, "1.01"},  {"2.665", 2, "2.66"},
        {"9.995", 2, "10"},     {"-9.995", 2, "-10"},   {"0.5", 0, "0"},
        {"1.5", 0, "2"},        {"2.5", 0, "2"},        {"-0.004", 2, "0"},
        {"12,30", 2, "12.3"},   {"100", 2, "100"},      {"0.0005", 3, "0"},
        {"0.0015", 3, "0.002"}, {"1250", -2, "1200"},   {"1350", -2, "1400"},
        {"  7.1  ", 2, "7.1"},  {"1e3", 2, "1000"},     {"1.23456789e-2", 4, "0.0123"},
        {".5", 1, "0.5"},       {"00012.000", 2, "12"}, {"123456789012.345", 2, "123456789012.34"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Texto);
        const auto R = ArredondaTexto(QString::fromLatin1(C.Texto), C.Decimais);
        // ASSERT rather than EXPECT, because the next line dereferences the optional and must not
        // run when it is empty.
        ASSERT_TRUE(R.has_value());
        EXPECT_EQ(*R, QString::fromLatin1(C.Esperado));
    }
}

// A leftover character, a second separator, or a sign or exponent with no digits each make the
// whole text invalid.
TEST(Arredondamento, TextoThatIsNotANumberIsRefused) {
    for (const char* T : {"", "abc", "1.2.3", "1,2,3", "12a", "-", "1e", "e5", "1 2"}) {
        SCOPED_TRACE(T);
        EXPECT_FALSE(ArredondaTexto(QString::fromLatin1(T), 2).has_value());
    }
}

// The binary 2.675 lies just below the half, yet it rounds to 2.68 as written. Infinity and
// negative zero both come out as 0.
TEST(Arredondamento, DoubleRoundsThroughFifteenDigits) {
    struct {
        double Valor;
        int Decimais;
        double Esperado;
    } Casos[] = {
        {2.675, 2, 2.68}, // binary 2.67499999... still rounds as written
        {1.005 * 1000 / 1000, 2, 1.0},
        {0.1 + 0.2, 2, 0.3},
        {2 * 5.0 - 1.0, 2, 9.0},
        {3 * 1.115, 3, 3.345}, // 3.3449999999999998 in binary
        {-0.125, 2, -0.12},
        {9.995, 2, 10.0}, // the carry reaches a new digit
        {-9.995, 2, -10.0},
        {0.0000004, 6, 0.0},
        {0.0000005, 6, 0.0}, // a tie at the first kept digit goes to 0
        {0.0000015, 6, 0.000002},
        {1350.0, -2, 1400.0},
        {1250.0, -2, 1200.0},
        {1e20, 2, 1e20},
        {-0.0, 2, 0.0},
        {std::numeric_limits<double>::infinity(), 2, 0.0},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Valor);
        EXPECT_DOUBLE_EQ(Arredonda(C.Valor, C.Decimais), C.Esperado);
    }
}

// Fifteen significant digits at most and never an exponent: 1/3 stops after fifteen threes, and
// 1e20 is written out in full.
TEST(Arredondamento, TextoDecimalDeIsShortestPlainText) {
    struct {
        double Valor;
        const char* Esperado;
    } Casos[] = {
        {12.30, "12.3"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
        {-0.5, "-0.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {1e-7, "0.0000001"},
        {1e20, "100000000000000000000"},
        {123456789012.345, "123456789012.345"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Esperado);
        EXPECT_EQ(TextoDecimalDe(C.Valor), QString::fromLatin1(C.Esperado));
    }
}
