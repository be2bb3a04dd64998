#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <vector>

class TQuery;

// A column of a read-only grid over a query: the field, its caption and, where the grid
// shows something other than the value's text, how to show it.
struct TColunaGrid {
    QString Campo;
    QString Legenda;
    bool Visivel = true;
    std::function<QString(const QVariant&)> Texto{};
};

// The rows of a fetched query as a read-only table for a grid. The query belongs to
// someone else; Recarrega tells the grid that it was opened or closed.
class TModeloQuery : public QAbstractTableModel {
public:
    TModeloQuery(std::vector<TColunaGrid> Colunas, QObject* Pai = nullptr);

    void DefineQuery(TQuery* Query);
    TQuery* Query() const { return FQuery; }
    void Recarrega();
    const std::vector<TColunaGrid>& Colunas() const { return FColunas; }

    int rowCount(const QModelIndex& Pai = {}) const override;
    int columnCount(const QModelIndex& Pai = {}) const override;
    QVariant data(const QModelIndex& Indice, int Papel = Qt::DisplayRole) const override;
    QVariant headerData(int Secao, Qt::Orientation Orientacao,
                        int Papel = Qt::DisplayRole) const override;

private:
    std::vector<TColunaGrid> FColunas;
    TQuery* FQuery = nullptr;
};
