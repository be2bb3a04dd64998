/*
 * Presents an open query's fetched rows as a read-only table whose rows can be sorted by one
 * column. FLinhas maps each grid row to a query row. SetQuery and SetOrdenacao both rebuild that
 * map inside a model reset, so attached views drop indexes that point into the old order. The row
 * count, data and Valor all read through the map, while columns come straight from the query's
 * field list.
 */
#include "ModeloConsulta.h"

#include "data/Query.h"

#include <algorithm>
#include <numeric>

namespace {

// Numeric columns come as exact decimal text: they are compared as numbers, so that
// "10.00" follows "9.00"; NULL comes first.
int Compara(const QVariant& A, const QVariant& B) {
    // NULL sorts first. A null and B not gives 0 - 1 = -1; B null and A not gives 1; both null
    // give 0.
    if (A.isNull() || B.isNull())
        return int(B.isNull()) - int(A.isNull());
    if (A.typeId() == QMetaType::QString && B.typeId() == QMetaType::QString) {
        bool OkA = false, OkB = false;
        const double NA = A.toString().toDouble(&OkA);
        const double NB = B.toString().toDouble(&OkB);
        // When either text does not parse as a number, the plain case-sensitive QString comparison
        // decides instead.
        if (OkA && OkB)
            return NA < NB ? -1 : (NA > NB ? 1 : 0);
        return A.toString().compare(B.toString());
    }
    // Values of other types go through QVariant::compare. An unordered result counts as equal, so
    // stable_sort keeps those rows in query order.
    const QPartialOrdering Ordem = QVariant::compare(A, B);
    if (Ordem == QPartialOrdering::Less)
        return -1;
    if (Ordem == QPartialOrdering::Greater)
        return 1;
    return 0;
}

} // namespace

TModeloConsulta::TModeloConsulta(QObject* Pai) : QAbstractTableModel(Pai) {}

bool TModeloConsulta::Aberta() const {
    return FQuery && FQuery->Ativa();
}

void TModeloConsulta::SetQuery(const TQuery* Query) {
    beginResetModel();
    FQuery = Query;
    // Ordena runs between the reset calls, so views never read the new query through the old
    // mapping.
    Ordena();
    endResetModel();
}

void TModeloConsulta::SetOrdenacao(const QString& Ordenacao) {
    beginResetModel();
    FOrdenacao = Ordenacao;
    Ordena();
    endResetModel();
}

void TModeloConsulta::Ordena() {
    // Cleared first, so a null or closed query gives zero rows.
    FLinhas.clear();
    if (!Aberta())
        return;
    FLinhas.resize(size_t(FQuery->RecordCount()));
    // Identity map: grid row i is query row i. It stays as is when no order is set or the field is
    // unknown.
    std::iota(FLinhas.begin(), FLinhas.end(), 0);
    if (FOrdenacao.isEmpty())
        return;
    // For example, "Valor:D" gives Desc true and Nome "Valor".
    const bool Desc = FOrdenacao.endsWith(QLatin1String(":D"));
    const QString Nome = Desc ? FOrdenacao.chopped(2) : FOrdenacao;
    if (FQuery->IndiceCampo(Nome) < 0)
        return;
    // The descending case flips the comparison instead of reversing the result, so rows with equal
    // keys keep query order both ways.
    std::stable_sort(FLinhas.begin(), FLinhas.end(), [&](int A, int B) {
        const int C = Compara(FQuery->Valor(A, Nome), FQuery->Valor(B, Nome));
        return Desc ? C > 0 : C < 0;
    });
}

QString TModeloConsulta::Campo(int Coluna) const {
    if (!Aberta())
        return {};
    return FQuery->Campos().value(Coluna);
}

QVariant TModeloConsulta::Valor(int Linha, const QString& Campo) const {
    // Linha is a grid row; at() throws std::out_of_range outside the map.
    return FQuery->Valor(FLinhas.at(size_t(Linha)), Campo);
}

int TModeloConsulta::rowCount(const QModelIndex& Pai) const {
    return Pai.isValid() ? 0 : int(FLinhas.size());
}

int TModeloConsulta::columnCount(const QModelIndex& Pai) const {
    return Pai.isValid() || !Aberta() ? 0 : int(FQuery->Campos().size());
}

QVariant TModeloConsulta::data(const QModelIndex& Indice, int Papel) const {
    if (Papel != Qt::DisplayRole || !Indice.isValid() || !Aberta())
        return {};
    return FQuery->Texto(FLinhas.at(size_t(Indice.row())), Campo(Indice.column()));
}

QVariant TModeloConsulta::headerData(int Secao, Qt::Orientation Orientacao, int Papel) const {
    if (Papel != Qt::DisplayRole)
        return {};
    if (Orientacao == Qt::Horizontal)
        return Campo(Secao);
    // Vertical headers number rows from 1, so section 0 shows 1.
    return Secao + 1;
}
