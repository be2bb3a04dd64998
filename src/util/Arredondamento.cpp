#include "Arredondamento.h"

#include <cmath>
#include <cstdio>

namespace {

// A decimal number as its digits and the count of digits before the point.
struct TDigitos {
    bool Negativo = false;
    QString Digitos;
    int Pos = 0;
};

std::optional<TDigitos> LeDecimal(QStringView Texto) {
    Texto = Texto.trimmed();
    TDigitos R;
    qsizetype I = 0;
    if (I < Texto.size() && (Texto[I] == u'-' || Texto[I] == u'+')) {
        R.Negativo = Texto[I] == u'-';
        ++I;
    }
    int Inteiros = 0;
    bool Ponto = false;
    for (; I < Texto.size(); ++I) {
        const QChar C = Texto[I];
        if (C.isDigit() && C.unicode() < 128) {
            R.Digitos += C;
            if (!Ponto)
                ++Inteiros;
        } else if ((C == u'.' || C == u',') && !Ponto) {
            Ponto = true;
        } else {
            break;
        }
    }
    if (R.Digitos.isEmpty())
        return std::nullopt;
    int Expoente = 0;
    if (I < Texto.size() && (Texto[I] == u'e' || Texto[I] == u'E')) {
        bool Ok = false;
        Expoente = Texto.mid(I + 1).toInt(&Ok);
        if (!Ok || Expoente > 1000 || Expoente < -1000)
            return std::nullopt;
        I = Texto.size();
    }
    if (I != Texto.size())
        return std::nullopt;
    R.Pos = Inteiros + Expoente;
    return R;
}

QString Formata(const TDigitos& D) {
    QString Inteira = D.Digitos.left(qMax(0, D.Pos));
    if (D.Pos > D.Digitos.size())
        Inteira += QString(D.Pos - D.Digitos.size(), u'0');
    QString Fracao = D.Pos >= 0 ? D.Digitos.mid(D.Pos) : QString(-D.Pos, u'0') + D.Digitos;
    while (Inteira.size() > 1 && Inteira.front() == u'0')
        Inteira.remove(0, 1);
    if (Inteira.isEmpty())
        Inteira = QStringLiteral("0");
    while (!Fracao.isEmpty() && Fracao.back() == u'0')
        Fracao.chop(1);
    const bool Zero = Inteira == u"0" && Fracao.isEmpty();
    QString R = (D.Negativo && !Zero) ? QStringLiteral("-") : QString();
    R += Inteira;
    if (!Fracao.isEmpty())
        R += u'.' + Fracao;
    return R;
}

bool DeveSubir(const QString& Digitos, int K) {
    const char16_t Primeiro = Digitos[K].unicode();
    if (Primeiro != u'5')
        return Primeiro > u'5';
    for (int I = K + 1; I < Digitos.size(); ++I)
        if (Digitos[I] != u'0')
            return true;
    return (Digitos[K - 1].unicode() - u'0') % 2 == 1; // a tie goes to the even digit
}

} // namespace

std::optional<QString> ArredondaTexto(QStringView Texto, int Decimais) {
    auto Lido = LeDecimal(Texto);
    if (!Lido)
        return std::nullopt;
    TDigitos D = *Lido;
    // A leading zero takes the carry of 9.995 -> 10.00; more zeros make sure the
    // last kept digit exists when everything after the point is dropped.
    D.Digitos.prepend(u'0');
    ++D.Pos;
    while (D.Pos + Decimais < 1) {
        D.Digitos.prepend(u'0');
        ++D.Pos;
    }
    const int K = D.Pos + Decimais;
    if (K < D.Digitos.size()) {
        const bool Subir = DeveSubir(D.Digitos, K);
        D.Digitos.truncate(K);
        for (int I = K - 1; Subir && I >= 0; --I) {
            if (D.Digitos[I] == u'9') {
                D.Digitos[I] = u'0';
            } else {
                D.Digitos[I] = QChar(D.Digitos[I].unicode() + 1);
                break;
            }
        }
    }
    return Formata(D);
}

QString TextoDecimalDe(double Valor) {
    if (!std::isfinite(Valor) || Valor == 0.0)
        return QStringLiteral("0");
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%.14e", Valor);
    // Buf: [-]d.dddddddddddddde[+-]XX
    const QString Texto = QString::fromLatin1(Buf);
    TDigitos D;
    D.Negativo = Texto.startsWith(u'-');
    const qsizetype Inicio = D.Negativo ? 1 : 0;
    const qsizetype E = Texto.indexOf(u'e');
    for (qsizetype I = Inicio; I < E; ++I)
        if (Texto[I] != u'.')
            D.Digitos += Texto[I];
    D.Pos = Texto.mid(E + 1).toInt() + 1;
    return Formata(D);
}

double Arredonda(double Valor, int Decimais) {
    return ArredondaTexto(TextoDecimalDe(Valor), Decimais).value_or(QStringLiteral("0")).toDouble();
}
