/*
 * Tests for the text, number, date and environment helpers. Most tests walk a table of inputs. The
 * time-zone test sets the process's TZ variable only for the length of each body, through ComFuso.
 * The separator test calls TConfigRegional::Restaura at both ends, because the TextoParaValor
 * calls leave the regional decimal separator changed.
 */
#include "util/Utilidades.h"

#include "util/ConfigRegional.h"
#include "util/Excecao.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// Only vowels with a grave, acute, circumflex, tilde or diaeresis and the cedilla are mapped; Ñ,
// Å, Ý and ÿ pass through unchanged.
TEST(Utilidades, RemoveAcentosOnlyTouchesTheListedLetters) {
    EXPECT_EQ(RemoveAcentos(QStringLiteral("ÀÁÂÃÄ Ç ÈÉÊË ÌÍÎÏ ÒÓÔÕÖ ÙÚÛÜ")),
              QStringLiteral("AAAAA C EEEE IIII OOOOO UUUU"));
    EXPECT_EQ(RemoveAcentos(QStringLiteral("àáâãä ç èéêë ìíîï òóôõö ùúûü")),
              QStringLiteral("aaaaa c eeee iiii ooooo uuuu"));
    EXPECT_EQ(RemoveAcentos(QStringLiteral("ÑñÅåÝýÿ")), QStringLiteral("ÑñÅåÝýÿ"));
}

// The expected results are uppercase, without accents and trimmed at both ends. Characters other
// than letters, digits, space, slash and dot each become one space, and inner runs of spaces are
// kept, so "a&b  c" gives "A B  C" and ñ becomes a space.
TEST(Utilidades, NormalizaTexto) {
    struct {
        QString Texto;
        QString Esperado;
    } Casos[] = {
        {QStringLiteral("  Pão-de-Açúcar 1,5kg  "), QStringLiteral("PAO DE ACUCAR 1 5KG")},
        {QStringLiteral("a&b  c"), QStringLiteral("A B  C")},
        {QStringLiteral("Piñata 1/2 lt."), QStringLiteral("PI ATA 1/2 LT.")},
        {QStringLiteral("\tcafé\n"), QStringLiteral("CAFE")},
        {QString(), QString()},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Texto.toStdString());
        EXPECT_EQ(NormalizaTexto(C.Texto), C.Esperado);
    }
}

// Only the first character is uppercased; the rest, "Grave" included, stays as it was.
TEST(Utilidades, Capitaliza) {
    EXPECT_EQ(Capitaliza(QStringLiteral("automático")), QStringLiteral("Automático"));
    EXPECT_EQ(Capitaliza(QStringLiteral("érro Grave")), QStringLiteral("Érro Grave"));
    EXPECT_EQ(Capitaliza(QString()), QString());
}

// The text is trimmed first. 'L' or 'E' pads on the left and, when the text is too long, keeps its
// rightmost characters. 'R' or 'D' pads on the right and keeps the leftmost ones. A longer fill is
// repeated and cut from the front: "7" padded to 4 with "ab" gives "bab7".
TEST(Utilidades, PreencheTexto) {
    struct {
        QString Texto;
        int Tamanho;
        QString Preenchimento;
        QChar Lado;
        QString Esperado;
    } Casos[] = {
        {"78912345", 13, "0", u'L', "0000078912345"},
        {" 78912345 ", 13, "0", u'E', "0000078912345"},
        {"12", 5, " ", u'R', "12   "},
        {"1234567890123456", 13, "0", u'L', "4567890123456"},
        {"1234567890123456", 13, "0", u'R', "1234567890123"},
        {"1234567890123456", 13, "0", u'D', "1234567890123"},
        {"7", 4, "ab", u'L', "bab7"}, // a longer fill is cut from the front
        {"", 3, "0", u'L', "000"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Texto.toStdString());
        EXPECT_EQ(PreencheTexto(C.Texto, C.Tamanho, C.Preenchimento, C.Lado), C.Esperado);
    }
}

// TextoParaValor accepts either separator, answers 0 for a text it cannot read, and with -2 keeps
// two decimals, so "2,675" gives 2.68 and "0.125" ties to 0.12. A text with both separators,
// "1.234,56", is not read and gives 0. After the calls the regional separator is a dot, which is
// why Restaura runs at both ends.
TEST(Utilidades, TextoParaValorSwitchesTheSeparatorAndRounds) {
    TConfigRegional::Restaura();
    EXPECT_EQ(TConfigRegional::FloatToStr(1.5), QStringLiteral("1,5"));
    struct {
        const char* Texto;
        double Esperado;
    } Casos[] = {
        {"1,5", 1.5},    {"1.5", 1.5},     {"abc", 0}, {"", 0},         {"2,675", 2.68},
        {"0.125", 0.12}, {"-1,005", -1.0}, {"10", 10}, {"1.234,56", 0},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Texto);
        EXPECT_DOUBLE_EQ(TextoParaValor(QString::fromLatin1(C.Texto), -2), C.Esperado);
    }
    EXPECT_EQ(TConfigRegional::DecimalSeparator(), QLatin1Char('.'));
    EXPECT_EQ(TConfigRegional::FloatToStr(1.5), QStringLiteral("1.5"));
    TConfigRegional::Restaura();
}

// The text is split on the separator passed, not the one written in the format, and its fields are
// read in the format's order: "2021-02-01" with yyyy/mm/dd and '-' is 1 February 2021. A time with
// or without seconds may follow after a space; without one the result is midnight. An impossible
// date, the wrong separator, hour 25 or a missing year each throw EConversao.
TEST(Utilidades, StrToDataHoraReadsDatesAndTimes) {
    const QString F = QStringLiteral("dd/mm/yyyy");
    EXPECT_EQ(StrToDataHora(QStringLiteral("22/05/2020"), F, u'/'),
              QDateTime(QDate(2020, 5, 22), QTime(0, 0)));
    EXPECT_EQ(StrToDataHora(QStringLiteral("22/05/2020 14:30"), F, u'/'),
              QDateTime(QDate(2020, 5, 22), QTime(14, 30)));
    EXPECT_EQ(StrToDataHora(QStringLiteral("1/2/2021 08:05:09"), F, u'/'),
              QDateTime(QDate(2021, 2, 1), QTime(8, 5, 9)));
    EXPECT_EQ(StrToDataHora(QStringLiteral("2021-02-01"), QStringLiteral("yyyy/mm/dd"), u'-'),
              QDateTime(QDate(2021, 2, 1), QTime(0, 0)));
    for (const char* Ruim : {"", "31/02/2020", "22-05-2020", "abc", "22/05/2020 25:00", "22/05"}) {
        SCOPED_TRACE(Ruim);
        EXPECT_THROW(StrToDataHora(QString::fromLatin1(Ruim), F, u'/'), EConversao);
    }
}

namespace {
// Runs a body with the process's local time zone set to Zona.
template <typename F> void ComFuso(const char* Zona, F Corpo) {
    // The previous TZ is saved and restored after the body, with an empty value taken as unset.
    // tzset runs after each change so that the C library rereads the zone.
    const QByteArray Antes = qgetenv("TZ");
    qputenv("TZ", Zona);
    tzset();
    Corpo();
    if (Antes.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", Antes);
    tzset();
}
} // namespace

// The offset is written as ±hhmm with no colon, UTC is written as Z, and milliseconds always take
// three digits.
TEST(Utilidades, DataHoraISO8601WritesTheLocalOffset) {
    ComFuso("America/Sao_Paulo", [] {
        const QDateTime D(QDate(2020, 5, 22), QTime(14, 30, 15, 123));
        EXPECT_EQ(DataHoraISO8601(D), QStringLiteral("2020-05-22T14:30:15.123-0300"));
    });
    ComFuso("UTC", [] {
        const QDateTime D(QDate(2020, 5, 22), QTime(0, 0));
        EXPECT_EQ(DataHoraISO8601(D), QStringLiteral("2020-05-22T00:00:00.000Z"));
    });
    ComFuso("Asia/Kolkata", [] {
        const QDateTime D(QDate(2020, 5, 22), QTime(1, 2, 3));
        EXPECT_EQ(DataHoraISO8601(D), QStringLiteral("2020-05-22T01:02:03.000+0530"));
    });
}

// DivideTexto drops a trailing empty piece but keeps leading and inner ones, and an empty text
// gives no pieces. CopiaInicio returns the whole text for a count beyond its length and an empty
// text for a negative count.
TEST(Utilidades, SmallHelpers) {
    qunsetenv("KQ_VARIAVEL_QUE_NAO_EXISTE");
    EXPECT_EQ(GetVariavelAmbiente(QStringLiteral("KQ_VARIAVEL_QUE_NAO_EXISTE")), QString());
    qputenv("KQ_VARIAVEL_TESTE", "valor;2");
    EXPECT_EQ(GetVariavelAmbiente(QStringLiteral("KQ_VARIAVEL_TESTE")), QStringLiteral("valor;2"));

    EXPECT_EQ(DivideTexto(QStringLiteral("4.2.0.7"), u'.'), (QStringList{"4", "2", "0", "7"}));
    EXPECT_EQ(DivideTexto(QStringLiteral("4..7."), u'.'), (QStringList{"4", "", "7"}));
    EXPECT_EQ(DivideTexto(QStringLiteral(".4"), u'.'), (QStringList{"", "4"}));
    EXPECT_EQ(DivideTexto(QString(), u'.'), QStringList());

    EXPECT_EQ(CopiaInicio(QStringLiteral("4.2.0.7"), 3), QStringLiteral("4.2"));
    EXPECT_EQ(CopiaInicio(QStringLiteral("4.2"), 10), QStringLiteral("4.2"));
    EXPECT_EQ(CopiaInicio(QStringLiteral("4.2"), -1), QString());

    EXPECT_EQ(IIf(true, "SYSDATE", "CURRENT_TIMESTAMP"), QStringLiteral("SYSDATE"));
    EXPECT_EQ(IIf(false, 3, 0), 0);
}

namespace {
// Text of a UTF-16 literal, embedded nulls included.
template <std::size_t N> QString U(const char16_t (&Literal)[N]) {
    // N counts the literal's terminating zero, so N - 1 is its length. Passing that length keeps
    // embedded nulls that a zero-terminated read would stop at.
    return QString::fromUtf16(Literal, qsizetype(N - 1));
}
} // namespace

TEST(Utilidades, EscapaControlesLeavesNothingThatCanBreakOrForgeALogLine) {
    struct {
        const char* Nome;
        QString Texto;
        QString Esperado;
    } Casos[] = {
        {"texto comum", QStringLiteral("Pão {\"a\": 1} ção"), QStringLiteral("Pão {\"a\": 1} ção")},
        {"vazio", QString(), QString()},
        {"quebras de linha", QStringLiteral("a\r\nb\nc\rd"), QStringLiteral("a\\r\\nb\\nc\\rd")},
        {"tabulação fica", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {"barra invertida dobrada", QStringLiteral("C:\\x\\n"), QStringLiteral("C:\\\\x\\\\n")},
        // A text that already looks escaped cannot pass for an escape.
        {"escape forjado", QStringLiteral("a\\r\\n#9, Log: ok"),
         QStringLiteral("a\\\\r\\\\n#9, Log: ok")},
        {"nulo e ESC", U(u"\u0000[\u001b[31m"), QStringLiteral("\\x00[\\x1b[31m")},
        {"limites C0", U(u"\u0001\u0008\u000b\u000c\u001f "),
         QStringLiteral("\\x01\\x08\\x0b\\x0c\\x1f ")},
        {"DEL e C1", U(u"~\u007f\u0080\u0085\u009b\u009f\u00a0é"),
         U(u"~\\x7f\\x80\\x85\\x9b\\x9f\u00a0é")},
        {"separadores e direção", U(u"a\u2028b\u2029c\u202ed\u2066e\u2069\u2027\u202f"),
         U(u"a\\u2028b\\u2029c\\u202ed\\u2066e\\u2069\u2027\u202f")},
        {"par de substitutos fica", U(u"x\U0001F600y"), U(u"x\U0001F600y")},
        {"substituto partido", U(u"\U0001F600").left(1) + u'z', QStringLiteral("\\ud83dz")},
        {"substituto baixo sozinho", U(u"\U0001F600").mid(1), QStringLiteral("\\ude00")},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        EXPECT_EQ(EscapaControles(C.Texto), C.Esperado);
    }
    // What is escaped holds no control character at all.
    QString Todos;
    // Every code unit from 0 to 0xFF goes through the function once. The check then accepts only a
    // tab or a unit outside C0, DEL and C1.
    for (char16_t U = 0; U < 0x100; ++U)
        Todos += QChar(U);
    for (const QChar C : EscapaControles(Todos))
        EXPECT_TRUE(C == u'\t' || (C.unicode() >= 0x20 && C.unicode() != 0x7f &&
                                   !(C.unicode() >= 0x80 && C.unicode() <= 0x9f)))
            << int(C.unicode());
}
