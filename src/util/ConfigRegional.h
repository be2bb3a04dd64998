#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <atomic>

// Process-wide regional settings: what the platform's format settings are to the
// rest of the program. Brazilian defaults; TextoParaValor switches the decimal
// separator to "." for the rest of the process, and the JSON bodies rely on that.
class TConfigRegional {
public:
    static QString ShortDateFormat() { return QStringLiteral("dd/mm/yyyy"); }
    static QString LongTimeFormat() { return QStringLiteral("hh:nn:ss"); }
    static QChar DateSeparator() { return QLatin1Char('/'); }
    // A date as text in the short date format ("31/12/2026").
    static QString DateToStr(const QDate& Data);
    static QChar TimeSeparator() { return QLatin1Char(':'); }

    static QChar DecimalSeparator() { return QChar(FDecimalSeparator.load()); }
    static void SetDecimalSeparator(QChar Separador) {
        FDecimalSeparator.store(Separador.unicode());
    }

    // Number as text with up to 15 significant digits and the current separator.
    static QString FloatToStr(double Valor);

    // Back to the defaults; tests call it between cases.
    static void Restaura() { FDecimalSeparator.store(u','); }

private:
    static inline std::atomic<char16_t> FDecimalSeparator{u','};
};
