/*
 * Repeatable hashing and draws for the demo data, plus check digits for GTIN barcodes and CNPJ
 * numbers. Mistura folds a list of keys into one value, and TSorteio advances its state with the
 * same mixing function each draw.
 */
#include "CodigosDemo.h"

namespace {

quint64 Embaralha(quint64 X) {
    X += 0x9E3779B97F4A7C15ull;
    X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9ull;
    X = (X ^ (X >> 27)) * 0x94D049BB133111EBull;
    return X ^ (X >> 31);
}

int Digito(QChar C) {
    return C.digitValue();
}

} // namespace

// Each key is mixed on its own before being folded into the running value, so the same key list
// always gives the same hash.
quint64 Mistura(std::initializer_list<quint64> Chaves) {
    quint64 Valor = 0x243F6A8885A308D3ull;
    for (const quint64 Chave : Chaves)
        Valor = Embaralha(Valor ^ Embaralha(Chave));
    return Valor;
}

quint64 TSorteio::Proximo() {
    FEstado = Embaralha(FEstado);
    return FEstado;
}

// The remainder of the next draw by the size of the range gives a value from Min to Max inclusive.
int TSorteio::Entre(int Min, int Max) {
    return Min + int(Proximo() % quint64(Max - Min + 1));
}

// Example: for "123", 3×3 + 2×1 + 1×3 = 14, and (10 − 4) % 10 = 6 gives "1236".
QString ComDigitoGtin(const QString& Digitos) {
    // Weights 3 and 1 alternate from the rightmost digit leftwards.
    int Soma = 0;
    for (int I = 0; I < Digitos.size(); ++I)
        Soma += Digito(Digitos.at(Digitos.size() - 1 - I)) * (I % 2 == 0 ? 3 : 1);
    return Digitos + QString::number((10 - Soma % 10) % 10);
}

// Each of the two passes appends a digit computed over all the digits so far, the first included
// in the second. A remainder below 2 gives 0.
QString Cnpj(const QString& Raiz, int Filial) {
    QString Numero = Raiz + QStringLiteral("%1").arg(Filial, 4, 10, QLatin1Char('0'));
    for (int Passo = 0; Passo < 2; ++Passo) {
        // Weights run 2..9 from the right and start over.
        int Soma = 0;
        for (int I = 0; I < Numero.size(); ++I)
            Soma += Digito(Numero.at(Numero.size() - 1 - I)) * (2 + I % 8);
        const int Resto = Soma % 11;
        Numero += QString::number(Resto < 2 ? 0 : 11 - Resto);
    }
    return Numero;
}
