#pragma once

#include "data/Query.h"
#include "engine/ListaQry.h"
#include "engine/Processo.h"
#include "engine/Progresso.h"
#include "rest/ObjetosRest.h"

#include <QtGlobal>

// What every routine class has in common, so that a routine states only its own
// facts: its SQL texts, the request's arguments, the body and the status write.
// TRotina is the routine class itself (it derives from TRotinaEnvio<TRotina, ...>)
// and provides:
//   static TListaQry<TConjunto> NovaListaQry();  its per-worker statements
//   SetArgsRESTRequestObj, GetJSON, AtualizarStatus  (the engine's callbacks)
// and, in its Execute, chooses the service base path and calls IniciaEnvio.
template <typename TRotina, typename TConjunto> class TRotinaEnvio : public TProcesso {
public:
    static TRestRequest* GetRESTRequestObj(int NumThread) { return ::GetRESTRequestObj(NumThread); }
    static void Concluir() {}
    static void SetListaQry(int NumThreads) { ListaQry().SetListaQry(NumThreads); }
    static int NumListaQry() { return ListaQry().Count(); }

protected:
    // The class-level statement list of the routine.
    static TListaQry<TConjunto>& ListaQry() {
        static TListaQry<TConjunto> Lista = TRotina::NovaListaQry();
        return Lista;
    }

    // Progress bar back to 0, one statement set per worker that will run, and the
    // engine started with the routine's class methods. Each worker frees its
    // statements when it ends, before its connection closes.
    static void IniciaEnvio(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos) {
        TProgresso::Reinicia(NumRegistros);
        TRotina::SetListaQry(qMin(NumRegistros, NumThreads));
        TProcesso::Execute(NumThreads, NumRegistros, &Qry, &TRotina::GetRESTRequestObj,
                           &TRotina::SetArgsRESTRequestObj, &TRotina::GetJSON,
                           &TRotina::AtualizarStatus, &TRotina::Concluir, std::move(ProcApos),
                           [](int NumThread) { ListaQry().Libera(NumThread); });
    }
};
