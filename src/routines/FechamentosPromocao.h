#pragma once

#include "routines/RotinaEnvio.h"
#include "routines/StatusVenda.h"

#include <QString>

// Promotion closing upload: for the store's sales day, one POST per till, article,
// barcode and service promotion with what was sold under it; the outcome goes to
// TAB_QUORVANTA_FECH_PROM, keyed by the barcode as the ERP stores it.
class TFechamentosPromocao : public TRotinaEnvio<TFechamentosPromocao, TQrysStatusVenda> {
public:
    static void Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos);
    static TListaQry<TQrysStatusVenda> NovaListaQry();

    static void SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx);
    static QString GetJSON(const TQuery& Qry, int Idx, int NumThread);
    static void AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                const QString& RequestStr, TRestRequest& Request,
                                TRestResponse& Response, bool EnvioSucesso);

    // Source query FQryFechamentosPromocao: parameter DTA_SAIDA, macro COD_LOJA.
    static const QString KSqlFechamentosPromocao;
    static QString SqlIns(int TipoBD);
    static QString SqlUpd(int TipoBD);
    static inline const QString KCodigoJaExiste = QStringLiteral("CIERRE_PROMOCION_YA_EXISTE");
};
