/*
 * Formats numbers and dates with the process's current regional separators.
 */
#include "ConfigRegional.h"

#include "Arredondamento.h"

QString TConfigRegional::FloatToStr(double Valor) {
    QString Texto = TextoDecimalDe(Valor);
    // 1234.5 gives "1234.5", which becomes "1234,5" under the default comma.
    if (DecimalSeparator() != QLatin1Char('.'))
        Texto.replace(QLatin1Char('.'), DecimalSeparator());
    return Texto;
}

QString TConfigRegional::DateToStr(const QDate& Data) {
    const QString Sep(DateSeparator());
    return Data.toString(QStringLiteral("dd") + Sep + QStringLiteral("MM") + Sep +
                         QStringLiteral("yyyy"));
}
