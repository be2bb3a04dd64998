#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

class TQuery;

// A read-only grid's view of the rows an open query fetched, in the query's order or
// sorted by one of its columns. The query stays the caller's; SetQuery(nullptr) before
// it goes.
class TModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloConsulta(QObject* Pai = nullptr);

    // The query to show; nothing while it is nullptr or closed. Keeps the sort order.
    void SetQuery(const TQuery* Query);
    const TQuery* Query() const { return FQuery; }
    // Whether a query is shown and open.
    bool Aberta() const;

    // The sort order as a field name, followed by ":D" when descending; empty: the
    // query's own order.
    QString Ordenacao() const { return FOrdenacao; }
    void SetOrdenacao(const QString& Ordenacao);

    // Column name of a grid column and the value of a grid row (in the current order).
    QString Campo(int Coluna) const;
    QVariant Valor(int Linha, const QString& Campo) const;

    int rowCount(const QModelIndex& Pai = {}) const override;
    int columnCount(const QModelIndex& Pai = {}) const override;
    QVariant data(const QModelIndex& Indice, int Papel = Qt::DisplayRole) const override;
    QVariant headerData(int Secao, Qt::Orientation Orientacao,
                        int Papel = Qt::DisplayRole) const override;

private:
    void Ordena();

    const TQuery* FQuery = nullptr;
    QString FOrdenacao;
    std::vector<int> FLinhas; // query row of each grid row
};
