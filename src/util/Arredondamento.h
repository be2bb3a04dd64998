#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Amounts are rounded on their decimal digits, ties going to the even digit.
// Values that come from the database arrive as exact decimal text; rounding the
// text (not a binary double) makes 2.675 round to 2.68 as its digits say.

// Normalised decimal text of Texto ("," or "." as separator, optional sign and
// exponent) rounded to Decimais places (negative: tens, hundreds...). Empty
// optional when the text is not a number.
std::optional<QString> ArredondaTexto(QStringView Texto, int Decimais);

// A double rounded the same way, through its 15 significant digits, which drops
// the binary noise of arithmetic on amounts (0.1 + 0.2 is 0.3 here).
double Arredonda(double Valor, int Decimais);

// Plain decimal text (no exponent, "." separator, no trailing zeros) of Valor with
// at most 15 significant digits. Not finite values give "0".
QString TextoDecimalDe(double Valor);
