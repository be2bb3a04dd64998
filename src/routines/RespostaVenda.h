#pragma once

#include <QString>

class TRestResponse;

// The send status of an attempt at a sales document: 0 when the service accepted the
// object or answered, as a JSON object of media type exactly "application/json", that
// it already holds it (its "appErrorCode" is CodigoJaExiste); 1, to be sent again,
// otherwise. Reads the answer alone, so that any body the service may send can be
// checked against it apart from the database.
int StatusEnvioVenda(bool EnvioSucesso, const TRestResponse& Response,
                     const QString& CodigoJaExiste);
