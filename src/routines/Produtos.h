#pragma once

#include "routines/RotinaEnvio.h"
#include "routines/StatusProduto.h"

#include <QString>

// Products upload: every product of kind 0 that the company never had accepted or
// changed since, sent once per service company from its head store, with the
// company's service stores; an accepted product gets its send date in
// TAB_QUORVANTA_PRODUTO.
class TProdutos : public TRotinaEnvio<TProdutos, TQrysProduto> {
public:
    static void Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos);
    static TListaQry<TQrysProduto> NovaListaQry();

    static void SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx);
    static QString GetJSON(const TQuery& Qry, int Idx, int NumThread);
    static void AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                const QString& RequestStr, TRestRequest& Request,
                                TRestResponse& Response, bool EnvioSucesso);

    // Source query FQryProdutos; macro COD_LOJA takes " = " and the head store.
    static const QString KSqlProdutos;
    // Status statements for the given database kind.
    static QString SqlIns(int TipoBD);
    static QString SqlUpd(int TipoBD);
};
