/*
 * Builds one parameterised INSERT from a column list and runs it once per row. Scaled columns are
 * wrapped in a database-side multiplication. EmTransacao opens a transaction around a step,
 * commits when the step ends and rolls back when it raises.
 */
#include "InsercaoLote.h"

#include "util/Excecao.h"

#include <QSqlError>
#include <QStringList>

namespace {

// A Milesimos value bound as 1250 is stored as 1250 × 0.001 = 1.250.
QString Marcador(TEscala Escala) {
    switch (Escala) {
    case TEscala::Centesimos:
        return QStringLiteral("CAST(? AS BIGINT) * 0.01");
    case TEscala::Milesimos:
        return QStringLiteral("CAST(? AS BIGINT) * 0.001");
    case TEscala::Nenhuma:
        break;
    }
    return QStringLiteral("?");
}

} // namespace

TInsercaoLote::TInsercaoLote(const QSqlDatabase& Banco, const QString& Tabela,
                             std::initializer_list<TColunaLote> Colunas)
    : FComando(Banco), FTabela(Tabela) {
    QStringList Nomes;
    QStringList Marcadores;
    for (const TColunaLote& Coluna : Colunas) {
        Nomes << QString::fromLatin1(Coluna.Nome);
        Marcadores << Marcador(Coluna.Escala);
    }
    const QString Sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(Tabela, Nomes.join(QLatin1String(", ")), Marcadores.join(QLatin1String(", ")));
    if (!FComando.prepare(Sql))
        throw EBancoDados(QStringLiteral("%1: %2").arg(Tabela, FComando.lastError().text()));
}

void TInsercaoLote::Insere(const QVariantList& Valores) {
    // Binds by position, so Valores must follow the order of the constructor's Colunas.
    for (int I = 0; I < Valores.size(); ++I)
        FComando.bindValue(I, Valores.at(I));
    if (!FComando.exec())
        throw EBancoDados(QStringLiteral("%1: %2").arg(FTabela, FComando.lastError().text()));
    // Counts only inserts that succeeded.
    ++FTotal;
}

void EmTransacao(QSqlDatabase& Banco, const std::function<void()>& Passo) {
    if (!Banco.transaction())
        throw EBancoDados(Banco.lastError().text());
    try {
        Passo();
    } catch (...) {
        // The rollback's result is not checked; the step's own exception is rethrown.
        Banco.rollback();
        throw;
    }
    if (!Banco.commit())
        throw EBancoDados(Banco.lastError().text());
}
