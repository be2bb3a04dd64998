#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

// A JSON value built in code and written as the service expects it: compact, pure
// ASCII, object members in insertion order, numbers in their shortest form with
// up to 15 significant digits.
class TJsonValor {
public:
    TJsonValor() = default; // null
    TJsonValor(bool Valor) : FValor(Valor) {}
    TJsonValor(int Valor) : FValor(static_cast<qint64>(Valor)) {}
    TJsonValor(qint64 Valor) : FValor(Valor) {}
    TJsonValor(double Valor) : FValor(Valor) {}
    TJsonValor(const QString& Valor) : FValor(Valor) {}
    TJsonValor(const char* Valor) : FValor(QString::fromUtf8(Valor)) {}

    static TJsonValor Objeto();
    static TJsonValor Array();
    // A number given as decimal text (e.g. a rounded amount); written normalised.
    static TJsonValor Numero(const QString& TextoDecimal);

    // Objects: appends a member (keys are not checked for repeats).
    TJsonValor& Add(const QString& Chave, TJsonValor Valor);
    // Arrays: appends an element.
    TJsonValor& Append(TJsonValor Valor);
    int Count() const;

    QString ToJSON() const;
    void Escreve(QString& Saida) const;

private:
    struct TNumeroTexto {
        QString Texto;
    };
    using TMembros = std::vector<std::pair<QString, TJsonValor>>;
    using TElementos = std::vector<TJsonValor>;
    std::variant<std::monostate, bool, qint64, double, QString, TNumeroTexto,
                 std::shared_ptr<TElementos>, std::shared_ptr<TMembros>>
        FValor;
};

// The string escape of the writer: \" \\ \/ \b \t \n \f \r, and \uXXXX (upper-case
// hex) for every other UTF-16 unit below 32 or above 127.
void EscreveTextoJson(const QString& Texto, QString& Saida);
