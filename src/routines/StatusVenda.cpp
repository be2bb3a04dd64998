/*
 * Writes one sales object's status row after a send attempt. It picks the INSERT or the UPDATE by
 * TIPO_OPERACAO and lets the caller set the key columns. It then records the HTTP status, the
 * derived send status, the error text and both JSON bodies. Nothing here catches, so an Execute
 * failure reaches the caller.
 */
#include "StatusVenda.h"

#include "data/Conexao.h"
#include "data/Query.h"
#include "rest/RestResponse.h"
#include "util/Utilidades.h"

void GravaStatusVenda(TQrysStatusVenda& Qrys, const TQuery& Qry, int Idx,
                      const std::function<void(TQuery& Q)>& DefineChave, const QString& RequestStr,
                      const TRestResponse& Response, bool EnvioSucesso,
                      const QString& CodigoJaExiste) {
    TQuery& Q =
        Qry.Texto(Idx, QStringLiteral("TIPO_OPERACAO")) == u"I" ? *Qrys.QryIns : *Qrys.QryUpd;
    // DefineChave runs on the chosen statement before the shared parameters, so each sales table
    // binds its own key columns to the same pair.
    DefineChave(Q);
    Q.SetParam(QStringLiteral("TIPO_HTTP_STATUS"), Response.StatusCode());
    Q.SetParam(QStringLiteral("TIPO_STATUS_ENVIO"),
               StatusEnvioVenda(EnvioSucesso, Response, CodigoJaExiste));
    // Also when the service already had the object: its answer is what was seen.
    Q.SetParam(QStringLiteral("DES_JSON_ERRO"),
               EnvioSucesso ? QStringLiteral("")
                            : CopiaInicio(Response.Content(), KTamanhoJsonErro));
    Q.SetParam(QStringLiteral("DES_JSON_RETORNO"), Response.Content());
    Q.SetParam(QStringLiteral("DES_JSON_ENVIO"), RequestStr);
    Q.Execute();
}
