#pragma once

#include "EnvioBench.h"

class TQuery;

// What a plain program would do to send the products without the engine: a few
// threads, each with its own libcurl handle kept alive and its own database
// connection, posting the body of each row and recording an accepted one with the
// same status statement. It is the yardstick the engine is measured against.
class TEnvioSemMotor {
public:
    // Sends rows of Qry (open, every row fetched) split in contiguous ranges as the
    // engine splits them; returns when every thread has finished.
    static TResultadoEnvioBench Executa(const TQuery& Qry, const TOpcoesEnvioBench& Opcoes);
};
