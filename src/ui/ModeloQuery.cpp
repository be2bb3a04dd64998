/*
 * Shows a query's rows in query order through a fixed list of grid columns. Each column reads one
 * field and can format its value with its own Texto function. The query is only pointed to.
 * DefineQuery and Recarrega both reset the model, so views re-read the row count after the query
 * is swapped, opened or closed.
 */
#include "ModeloQuery.h"

#include "data/Query.h"

TModeloQuery::TModeloQuery(std::vector<TColunaGrid> Colunas, QObject* Pai)
    : QAbstractTableModel(Pai), FColunas(std::move(Colunas)) {}

void TModeloQuery::DefineQuery(TQuery* Query) {
    beginResetModel();
    FQuery = Query;
    endResetModel();
}

void TModeloQuery::Recarrega() {
    beginResetModel();
    endResetModel();
}

int TModeloQuery::rowCount(const QModelIndex& Pai) const {
    // No rows while there is no query or it is closed.
    if (Pai.isValid() || !FQuery || !FQuery->Ativa())
        return 0;
    return FQuery->RecordCount();
}

int TModeloQuery::columnCount(const QModelIndex& Pai) const {
    return Pai.isValid() ? 0 : int(FColunas.size());
}

QVariant TModeloQuery::data(const QModelIndex& Indice, int Papel) const {
    // The row check goes through rowCount, so a closed query gives no data.
    if (Papel != Qt::DisplayRole || !Indice.isValid() || Indice.row() >= rowCount())
        return {};
    const TColunaGrid& C = FColunas[size_t(Indice.column())];
    if (C.Texto)
        return C.Texto(FQuery->Valor(Indice.row(), C.Campo));
    return FQuery->Texto(Indice.row(), C.Campo);
}

QVariant TModeloQuery::headerData(int Secao, Qt::Orientation Orientacao, int Papel) const {
    if (Papel != Qt::DisplayRole || Orientacao != Qt::Horizontal || Secao < 0 ||
        Secao >= int(FColunas.size()))
        return QAbstractTableModel::headerData(Secao, Orientacao, Papel);
    return FColunas[size_t(Secao)].Legenda;
}
