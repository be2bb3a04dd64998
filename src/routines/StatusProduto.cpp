/*
 * Builds a worker's pair of INSERT and UPDATE statements for a product's send mark, and writes
 * that mark for one accepted source row. The list builds each worker's pair on that worker's own
 * connection. Each write chooses the INSERT or the UPDATE from the row's TIPO_OPERACAO.
 */
#include "StatusProduto.h"

#include "data/Conexao.h"
#include "data/Query.h"
#include "routines/GravacaoStatus.h"

TListaQry<TQrysProduto> NovaListaQrysProduto(TSqlPorTipoBD SqlIns, TSqlPorTipoBD SqlUpd) {
    // The lambda copies both function pointers, so the list can build a worker's statements later
    // on whatever connection it is handed, with the text chosen by that connection's TipoBD().
    return TListaQry<TQrysProduto>([SqlIns, SqlUpd](TConexao& Cnx) {
        auto Q = std::make_unique<TQrysProduto>();
        Q->QryIns = std::make_unique<TQuery>(Cnx, SqlIns(Cnx.TipoBD()));
        Q->QryUpd = std::make_unique<TQuery>(Cnx, SqlUpd(Cnx.TipoBD()));
        return Q;
    });
}

void GravaStatusProduto(TListaQry<TQrysProduto>& Lista, TConexao& Cnx, const TQuery& Qry,
                        int NumThread, int Idx) {
    GravaStatusRegistro(Cnx, [&] {
        // Lista.Get runs inside the lambda given to GravaStatusRegistro, so a failure while
        // fetching or building the worker's pair goes through the same call as a failed Execute.
        TQrysProduto& Qrys = Lista.Get(NumThread, Cnx);
        TQuery& Q =
            Qry.Texto(Idx, QStringLiteral("TIPO_OPERACAO")) == u"I" ? *Qrys.QryIns : *Qrys.QryUpd;
        // The status row's COD_EMPRESA comes from the row's COD_EMPRESA_QUORVANTA column, not from
        // a column of the same name.
        Q.SetParam(QStringLiteral("COD_EMPRESA"),
                   Qry.Inteiro(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")));
        Q.SetParam(QStringLiteral("COD_PRODUTO"), Qry.Texto(Idx, QStringLiteral("COD_PRODUTO")));
        Q.Execute();
    });
}
