#include "CodigoEan.h"

#include "util/Utilidades.h"

QString ReduzEan8(const QString& CodEan) {
    // The eight characters after the five padding zeros of a 13-digit code; only
    // when padding them back gives the stored code was it an EAN-8 to begin with.
    const QString Ean8 = CodEan.mid(5, 8);
    if (PreencheTexto(Ean8, 13, QStringLiteral("0"), QLatin1Char('L')) == CodEan)
        return Ean8;
    return CodEan;
}
