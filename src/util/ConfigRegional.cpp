#include "ConfigRegional.h"

#include "Arredondamento.h"

QString TConfigRegional::FloatToStr(double Valor) {
    QString Texto = TextoDecimalDe(Valor);
    if (DecimalSeparator() != QLatin1Char('.'))
        Texto.replace(QLatin1Char('.'), DecimalSeparator());
    return Texto;
}
