#include "Arredondamento.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

// A ticket rounds and writes several amounts per line, so the digits are worked on as
// plain characters and only the result becomes a QString.

namespace {

// A decimal number as its digits and the count of digits before the point.
struct TDigitos {
    bool Negativo = false;
    std::string Digitos;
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
        const char16_t C = Texto[I].unicode();
        if (C >= u'0' && C <= u'9') {
            R.Digitos += char(C);
            if (!Ponto)
                ++Inteiros;
        } else if ((C == u'.' || C == u',') && !Ponto) {
            Ponto = true;
        } else {
            break;
        }
    }
    if (R.Digitos.empty())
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

// The digits of a double to 15 significant digits, correctly rounded (as printf's
// "%.14e" rounds them).
TDigitos DigitosDe(double Valor) {
    char Buf[64];
    const auto Fim = std::to_chars(Buf, Buf + sizeof Buf, Valor, std::chars_format::scientific, 14);
    const int N = int(Fim.ptr - Buf);
    Buf[N] = '\0';
    // Buf: [-]d.dddddddddddddde[+-]XX
    TDigitos D;
    D.Negativo = Buf[0] == '-';
    const char* E = Buf;
    while (*E != 'e' && E < Buf + N)
        ++E;
    for (const char* P = Buf + (D.Negativo ? 1 : 0); P < E; ++P)
        if (*P != '.')
            D.Digitos += *P;
    D.Pos = std::atoi(E + 1) + 1;
    return D;
}

std::string Formata(const TDigitos& D) {
    const int N = int(D.Digitos.size());
    std::string Inteira = D.Digitos.substr(0, size_t(qMax(0, qMin(D.Pos, N))));
    if (D.Pos > N)
        Inteira.append(size_t(D.Pos - N), '0');
    std::string Fracao = D.Pos >= 0 ? (D.Pos < N ? D.Digitos.substr(size_t(D.Pos)) : std::string())
                                    : std::string(size_t(-D.Pos), '0') + D.Digitos;
    // Leading zeros of the whole part go, all but the last; trailing zeros of the
    // fraction go.
    const size_t Primeiro = Inteira.find_first_not_of('0');
    const std::string_view Inteiros = Primeiro == std::string::npos
                                          ? std::string_view("0")
                                          : std::string_view(Inteira).substr(Primeiro);
    const size_t Ultimo = Fracao.find_last_not_of('0');
    const std::string_view Decimais = Ultimo == std::string::npos
                                          ? std::string_view()
                                          : std::string_view(Fracao).substr(0, Ultimo + 1);
    const bool Zero = Inteiros == "0" && Decimais.empty();
    std::string R;
    R.reserve(Inteiros.size() + Decimais.size() + 2);
    if (D.Negativo && !Zero)
        R += '-';
    R += Inteiros;
    if (!Decimais.empty()) {
        R += '.';
        R += Decimais;
    }
    return R;
}

bool DeveSubir(const std::string& Digitos, int K) {
    const char Primeiro = Digitos[size_t(K)];
    if (Primeiro != '5')
        return Primeiro > '5';
    for (size_t I = size_t(K) + 1; I < Digitos.size(); ++I)
        if (Digitos[I] != '0')
            return true;
    return (Digitos[size_t(K) - 1] - '0') % 2 == 1; // a tie goes to the even digit
}

std::string Arredondado(TDigitos D, int Decimais) {
    // A leading zero takes the carry of 9.995 -> 10.00; more zeros make sure the
    // last kept digit exists when everything after the point is dropped.
    D.Digitos.insert(D.Digitos.begin(), '0');
    ++D.Pos;
    if (D.Pos + Decimais < 1) {
        D.Digitos.insert(0, size_t(1 - (D.Pos + Decimais)), '0');
        D.Pos = 1 - Decimais;
    }
    const int K = D.Pos + Decimais;
    if (K < int(D.Digitos.size())) {
        const bool Subir = DeveSubir(D.Digitos, K);
        D.Digitos.resize(size_t(K));
        for (int I = K - 1; Subir && I >= 0; --I) {
            char& C = D.Digitos[size_t(I)];
            if (C == '9') {
                C = '0';
            } else {
                ++C;
                break;
            }
        }
    }
    return Formata(D);
}

} // namespace

std::optional<QString> ArredondaTexto(QStringView Texto, int Decimais) {
    const auto Lido = LeDecimal(Texto);
    if (!Lido)
        return std::nullopt;
    return QString::fromLatin1(Arredondado(*Lido, Decimais));
}

QString TextoDecimalDe(double Valor) {
    if (!std::isfinite(Valor) || Valor == 0.0)
        return QStringLiteral("0");
    return QString::fromLatin1(Formata(DigitosDe(Valor)));
}

double Arredonda(double Valor, int Decimais) {
    if (!std::isfinite(Valor) || Valor == 0.0)
        return 0;
    // The same as rounding TextoDecimalDe's text: its digits are these, less the
    // zeros that change nothing.
    const std::string Texto = Arredondado(DigitosDe(Valor), Decimais);
    double Resultado = 0;
    std::from_chars(Texto.data(), Texto.data() + Texto.size(), Resultado);
    return Resultado;
}
