#pragma once

#include "routines/ImportaPromocao.h"
#include "routines/RotinaEnvio.h"

#include <QString>

// Promotions download: for the store, the service's rejected promotions and then its
// accepted ones, each with its per-ticket limit, written into the ERP's promotion
// tables (created, refreshed or cancelled, with their articles).
class TPromocoes : public TRotinaEnvio<TPromocoes, TQrysPromocao> {
public:
    static void Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos);
    static TListaQry<TQrysPromocao> NovaListaQry();

    static void SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx);
    // The list request of one store's promotions in Estado ("rechazada", "aceptada"),
    // on the promotions base address; the check-up asks it too.
    static void DefineLista(TRestRequest& Req, const QString& Empresa, const QString& Loja,
                            const QString& Estado);
    static QString GetJSON(const TQuery& Qry, int Idx, int NumThread);
    static void AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                const QString& RequestStr, TRestRequest& Request,
                                TRestResponse& Response, bool EnvioSucesso);

    // Attempts of a promotion's detail request that get no answer before the list
    // is given up.
    static constexpr int TentativasDetalhe = 4;

    // Source query FQryPromocoes: for the store (macro COD_LOJA) a row for the
    // rejected list, then one for the accepted list.
    static const QString KSqlPromocoes;
};
