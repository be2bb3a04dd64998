#pragma once

#include "routines/RotinaEnvio.h"

#include <QString>

// Prices upload: every sale price of a store that was never accepted or changed since
// its last acceptance, one request per product and store; an accepted price gets
// its send date on the store's price row.
class TPrecos : public TRotinaEnvio<TPrecos, TQuery> {
public:
    static void Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos);
    static TListaQry<TQuery> NovaListaQry();

    static void SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx);
    static QString GetJSON(const TQuery& Qry, int Idx, int NumThread);
    static void AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                const QString& RequestStr, TRestRequest& Request,
                                TRestResponse& Response, bool EnvioSucesso);

    // Source query FQryPrecos; macro COD_LOJA takes " = " and the store.
    static const QString KSqlPrecos;
    // Status statement for the given database kind.
    static QString SqlUpd(int TipoBD);
};
