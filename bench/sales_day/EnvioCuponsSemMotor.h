#pragma once

#include "EnvioBench.h"

class TQuery;

// What a plain program would do to send a day's tickets without the engine and the
// routine: per ticket the two reads the routine makes (its lines and its payments, the
// statements prepared once per connection), a body of the same fields written straight
// from the rows, one POST and one status row with the same statement. It is the
// yardstick the tickets routine is measured against.
class TEnvioCuponsSemMotor {
public:
    // Sends the tickets of Qry (the routine's source query, open) split in contiguous
    // ranges as the engine splits them; returns when every thread has finished.
    static TResultadoEnvioBench Executa(const TQuery& Qry, const TOpcoesEnvioBench& Opcoes);
};
