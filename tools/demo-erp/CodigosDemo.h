#pragma once

#include <QString>

#include <initializer_list>

// Deterministic numbers and codes of the demo ERP: the same keys always give the same
// value, whatever else the demo holds, so that changing one size leaves the rest alone.

// A well-mixed 64-bit number of the keys.
quint64 Mistura(std::initializer_list<quint64> Chaves);

// A sequence of numbers drawn from a seed, for the choices of one ticket.
class TSorteio {
public:
    explicit TSorteio(quint64 Semente) : FEstado(Semente) {}
    quint64 Proximo();
    // A whole number from Min to Max, both included.
    int Entre(int Min, int Max);

private:
    quint64 FEstado;
};

// Digits followed by their GTIN check digit (EAN-8 from 7 digits, EAN-13 from 12).
QString ComDigitoGtin(const QString& Digitos);
// A store's tax number (14 digits, check digits included) from the company's root of
// 8 digits and the branch number.
QString Cnpj(const QString& Raiz, int Filial);
