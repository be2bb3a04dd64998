#pragma once

#include "CatalogoDemo.h"
#include "LojasDemo.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The promotions of the demo: the ERP's own (running now, so that the agent has to settle
// an article both want) and the service's lists, given to the simulator as its fixture.
//
// Every active store of company 10 (those whose sales use the service's promotions) is
// offered in its accepted list KPromoLevaPaga on cola, guaraná (its EAN-8 as the service
// writes it) and a barcode the ERP does not know (KEanDesconhecidoDemo), without a
// benefit block, so that its articles are also gifts; KPromoDesconto on biscuits and
// KPromoPrecoFixo on coffee, each with a benefit block; and KPromoNaoSuportada, of a kind
// the agent does not import. Its refused list holds KPromoRecusada on rice, which store 1
// still holds as accepted.
//
// The ERP holds its own coffee offer, running from before until after the reference
// date, at store 1 (KProgCafeLoja1, the service's promotion has priority there: coffee
// moves) and at store 2 (KProgCafeLoja2, the ERP's has priority: coffee stays), and
// KPromoRecusada at store 1 as KProgRecusada; the promotion code counter is above them.
// A promotion or an article whose product the catalogue lacks is left out.
constexpr int KPromoNaoSuportada = 504;
constexpr int KPromoRecusada = 509;
constexpr int KProgCafeLoja1 = 1;
constexpr int KProgCafeLoja2 = 2;
constexpr int KProgRecusada = 3;
inline const QString KProdArroz = QStringLiteral("3"); // KPromoRecusada
// Per-ticket limits of the service; KPromoDesconto has none of its own (the service's
// default, 1).
constexpr int KLimiteLevaPaga = 2;
constexpr int KLimitePrecoFixo = 5;

// A well-formed EAN-13 that no demo product carries.
QString EanDesconhecidoDemo();

// TAB_PROGRAMACAO, TAB_PRODUTO_PROG, TAB_PROGRAMACAO_EAN and the 'COD_PROG' counter of
// TAB_PROXIMO_CODIGO.
void InserePromocoesErp(QSqlDatabase& Banco, const QList<TProdutoDemo>& Produtos,
                        const QList<TLojaDemo>& Lojas, const QDate& Referencia);

// The simulator's promotions fixture (quorvanta-sim --promocoes): valid from the first
// sales day (PrimeiroDia) until one to three months after the reference date.
QJsonObject PromocoesServicoDemo(const QList<TProdutoDemo>& Produtos, const QList<TLojaDemo>& Lojas,
                                 const QDate& PrimeiroDia, const QDate& Referencia);
