#include "StatusVenda.h"

#include "data/Conexao.h"
#include "data/Query.h"
#include "rest/RestResponse.h"
#include "util/Utilidades.h"

#include <QJsonDocument>
#include <QJsonObject>

int StatusEnvioVenda(bool EnvioSucesso, const TRestResponse& Response,
                     const QString& CodigoJaExiste) {
    if (EnvioSucesso)
        return 0;
    if (Response.MediaType() != u"application/json")
        return 1;
    const QJsonDocument Doc = QJsonDocument::fromJson(Response.Content().toUtf8());
    if (!Doc.isObject())
        return 1;
    const QJsonValue Codigo = Doc.object().value(QStringLiteral("appErrorCode"));
    return Codigo.isString() && Codigo.toString() == CodigoJaExiste ? 0 : 1;
}

void GravaStatusVenda(TQrysStatusVenda& Qrys, const TQuery& Qry, int Idx,
                      const std::function<void(TQuery& Q)>& DefineChave, const QString& RequestStr,
                      const TRestResponse& Response, bool EnvioSucesso,
                      const QString& CodigoJaExiste) {
    TQuery& Q =
        Qry.Texto(Idx, QStringLiteral("TIPO_OPERACAO")) == u"I" ? *Qrys.QryIns : *Qrys.QryUpd;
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
