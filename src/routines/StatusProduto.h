#pragma once

#include "engine/ListaQry.h"

#include <QString>

#include <memory>

class TConexao;
class TQuery;

// A worker's statements on TAB_QUORVANTA_PRODUTO, where the products and barcodes
// routines each keep their own send moment on the company's row of a product; the
// sales routines use the same pair on their status tables (StatusVenda.h).
struct TQrysProduto {
    std::unique_ptr<TQuery> QryIns; // the company has no row for the product yet
    std::unique_ptr<TQuery> QryUpd; // it has one
};

using TSqlPorTipoBD = QString (*)(int TipoBD);

// Per-worker statement list whose statements take their text, for the worker's
// database kind, from SqlIns and SqlUpd.
TListaQry<TQrysProduto> NovaListaQrysProduto(TSqlPorTipoBD SqlIns, TSqlPorTipoBD SqlUpd);

// Records that row Idx of Qry was accepted: TIPO_OPERACAO "I" inserts the company's
// row, anything else updates it. A write that fails is swallowed (the product is
// simply selected again at the next run, or already has its row from another
// record of the same run), unless the connection itself is gone: that raises.
void GravaStatusProduto(TListaQry<TQrysProduto>& Lista, TConexao& Cnx, const TQuery& Qry,
                        int NumThread, int Idx);
