#pragma once

#include "routines/RotinaEnvio.h"
#include "routines/StatusProduto.h"

#include <QString>

// Barcodes upload: every barcode of a product of kind 0 whose barcodes the company
// never had accepted or that changed since, sent once per service company from its
// head store; one accepted barcode marks the product's barcodes as sent for the
// company in TAB_QUORVANTA_PRODUTO.
class TCodigoBarras : public TRotinaEnvio<TCodigoBarras, TQrysProduto> {
public:
    static void Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos);
    static TListaQry<TQrysProduto> NovaListaQry();

    static void SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx);
    static QString GetJSON(const TQuery& Qry, int Idx, int NumThread);
    static void AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                const QString& RequestStr, TRestRequest& Request,
                                TRestResponse& Response, bool EnvioSucesso);

    // Source query FQryCodigoBarras; macro COD_LOJA takes " = " and the head store.
    static const QString KSqlCodigoBarras;
    // Status statements for the given database kind.
    static QString SqlIns(int TipoBD);
    static QString SqlUpd(int TipoBD);
};
