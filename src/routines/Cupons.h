#pragma once

#include "routines/RotinaEnvio.h"
#include "routines/StatusVenda.h"

#include <QString>

class TQuery;

// A worker's statements for tickets: the ticket's items and payments, and its
// status row in TAB_QUORVANTA_FECH_CUPOM.
struct TQrysCupom {
    std::unique_ptr<TQuery> QryCupomItens;
    std::unique_ptr<TQuery> QryCupomPagtos;
    TQrysStatusVenda Status;
};

// Sales tickets upload: every ticket of the store's sales day not yet accepted by
// the service, one POST per ticket with its items and payments; the outcome of each
// attempt goes to TAB_QUORVANTA_FECH_CUPOM.
class TCupons : public TRotinaEnvio<TCupons, TQrysCupom> {
public:
    static void Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos);
    static TListaQry<TQrysCupom> NovaListaQry();

    static void SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx);
    static QString GetJSON(const TQuery& Qry, int Idx, int NumThread);
    static void AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                const QString& RequestStr, TRestRequest& Request,
                                TRestResponse& Response, bool EnvioSucesso);

    // Before the source opens: the ticket time's form for the database kind.
    static void FQryCuponsBeforeOpen(TQuery& Qry);

    // Source query FQryCupons: parameter DTA_SAIDA, macros COD_LOJA, NUM_PDV (tills
    // left out) and TIM_HORA (set by FQryCuponsBeforeOpen).
    static const QString KSqlCupons;
    static const QString KSqlCupomItens;
    static const QString KSqlCupomPagtos;
    static QString SqlIns(int TipoBD);
    static QString SqlUpd(int TipoBD);
    static inline const QString KCodigoJaExiste = QStringLiteral("MOVIMIENTO_YA_EXISTE");
};
