#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <initializer_list>

// How a value reaches its column. Amounts and quantities travel as whole numbers of
// hundredths or thousandths and are scaled by the database itself, so that no binary
// floating-point value ever stands between the demo's arithmetic and the stored digits.
enum class TEscala { Nenhuma, Centesimos, Milesimos };

struct TColunaLote {
    const char* Nome;
    TEscala Escala = TEscala::Nenhuma;
};

// One INSERT prepared once and run for every row, inside the caller's transaction.
class TInsercaoLote {
public:
    TInsercaoLote(const QSqlDatabase& Banco, const QString& Tabela,
                  std::initializer_list<TColunaLote> Colunas);
    // Values in column order; a null QVariant stores NULL. Raises EBancoDados.
    void Insere(const QVariantList& Valores);
    int Total() const { return FTotal; }

private:
    QSqlQuery FComando;
    QString FTabela;
    int FTotal = 0;
};

// Runs Passo in one transaction of Banco: committed when it ends, rolled back when it
// raises. Statements prepared inside Passo must be gone when it returns.
void EmTransacao(QSqlDatabase& Banco, const std::function<void()>& Passo);
