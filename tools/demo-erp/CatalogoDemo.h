#pragma once

#include "LojasDemo.h"
#include "OpcoesDemoErp.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A product of the demo catalogue.
struct TProdutoDemo {
    QString Codigo;
    QString Descricao;
    bool PorPeso = false;       // IPV 'S'
    int TipoEspecie = 0;        // only kind 0 is sent and sold
    QStringList Barras;         // the first is the main barcode; EAN-8 stored padded to 13
    int PrecoCentavos = 0;      // base price
    bool SemPrecoLoja1 = false; // no price row at store 1, the head store of company 10
};

// The first products carry the barcodes of the service's sample promotions; codes of
// the products that the demo's sales put under those promotions.
inline const QString KProdBiscoito = QStringLiteral("1"); // promotion 502
inline const QString KProdCafe = QStringLiteral("2");     // promotion 503
inline const QString KProdCola = QStringLiteral("4");     // promotion 501
inline const QString KProdGuarana = QStringLiteral("5");  // promotion 501, EAN-8
constexpr int KPromoLevaPaga = 501;
constexpr int KPromoDesconto = 502;
constexpr int KPromoPrecoFixo = 503;
constexpr int KPrecoFixoCafeCentavos = 1290;

// The first NumProdutos products: seven fixed ones, then generated ones where every
// eleventh is of kind 1 and every twenty-ninth of kind 2, every tenth sold by weight,
// every seventh with an EAN-8 main barcode, every fifth with a second barcode, every
// nineteenth without barcodes and every twenty-third without a price at store 1.
QList<TProdutoDemo> CatalogoDemo(int NumProdutos);

// Price of a product in a store, in cents; -1 when the store has no price row.
int PrecoCentavos(const TProdutoDemo& Produto, const TLojaDemo& Loja);

// TAB_PRODUTO, TAB_CODIGO_BARRA, TAB_PRODUTO_LOJA; fills the catalogue counts.
void InsereCatalogo(QSqlDatabase& Banco, const QList<TProdutoDemo>& Produtos,
                    const QList<TLojaDemo>& Lojas, const QDate& Referencia, TResumoDemoErp& Resumo);
