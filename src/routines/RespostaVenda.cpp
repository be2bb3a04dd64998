/*
 * Decides a sales document's send status from the attempt's outcome and answer alone: success
 * gives 0, and a failure gives 0 only when a JSON error code equals CodigoJaExiste.
 */
#include "RespostaVenda.h"

#include "rest/RestResponse.h"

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
