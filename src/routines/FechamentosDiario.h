#pragma once

#include "routines/RotinaEnvio.h"
#include "routines/StatusVenda.h"

#include <QString>

// Daily closing upload: for the store's sales day, one POST per till with its gross
// sales and net discounts; the outcome goes to TAB_QUORVANTA_FECH_PDV.
class TFechamentosDiario : public TRotinaEnvio<TFechamentosDiario, TQrysStatusVenda> {
public:
    static void Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos);
    static TListaQry<TQrysStatusVenda> NovaListaQry();

    static void SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx);
    static QString GetJSON(const TQuery& Qry, int Idx, int NumThread);
    static void AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                const QString& RequestStr, TRestRequest& Request,
                                TRestResponse& Response, bool EnvioSucesso);

    // Source query FQryFechamentosDiario: parameter DTA_SAIDA, macro COD_LOJA.
    static const QString KSqlFechamentosDiario;
    static QString SqlIns(int TipoBD);
    static QString SqlUpd(int TipoBD);
    static inline const QString KCodigoJaExiste = QStringLiteral("CIERRE_DIARIO_YA_EXISTE");
};
