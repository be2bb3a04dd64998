#pragma once

#include "data/Query.h"
#include "engine/ListaQry.h"
#include "engine/Processo.h"
#include "engine/Progresso.h"

#include <QtGlobal>

// What every routine's Execute does once it has chosen its service base path:
// progress bar back to 0, one statement set per worker that will run, and the
// engine started with the routine's own class methods. Each worker frees its
// statements when it ends, before its connection closes.
template <typename TRotina, typename TConjunto>
void IniciaEnvio(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos,
                 TListaQry<TConjunto>& Lista) {
    TProgresso::Reinicia(NumRegistros);
    TRotina::SetListaQry(qMin(NumRegistros, NumThreads));
    TProcesso::Execute(NumThreads, NumRegistros, &Qry, &TRotina::GetRESTRequestObj,
                       &TRotina::SetArgsRESTRequestObj, &TRotina::GetJSON,
                       &TRotina::AtualizarStatus, &TRotina::Concluir, std::move(ProcApos),
                       [&Lista](int NumThread) { Lista.Libera(NumThread); });
}
