#pragma once

#include "engine/Processo.h"
#include "engine/TiposEnvio.h"
#include "util/CicloVida.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

// What sets one routine step apart from another: everything the run driver needs to
// know of a routine, so that the driver itself tests no routine by its number.
struct TPassoRotina {
    TIndiceRotina Indice;
    const char* Nome;             // name in the routine list ("Produtos")
    TTipoEnvio TipoMinimo;        // the first run type that includes it
    void (*Executa)(int IdxLoja); // the driver's step (TExecProcesso::Produtos...)
    bool LojasEmpresa;            // walks the companies' head stores instead of the run's stores
    int Threads;
    const char* Status;    // status line, followed by the store and " ..."
    const char* Rotina;    // routine text of the log entry
    const char* TextoLog;  // log text, followed by the store and ")"
    bool DiaDeVenda;       // works on the run's day: sale date in the log, DTA_SAIDA, concluded day
    bool SemPdvsExcluidos; // nothing is sent for a store some tills were left out of
    // Before the source query opens, for the store: the till-exclusion macro and the
    // day marked open; nullptr when nothing.
    void (*AntesDeAbrir)(TQuery& Qry, int CodLoja);
    // After the step's sending, for the store, before its result is logged; nullptr
    // when nothing.
    void (*AposConcluir)(int CodLoja);
};

// The routine classes as the run driver reaches them: by routine, the text of the
// source query the step opens and the class's Execute. The routine classes sit above
// the driver, so they register themselves at start-up (RegistraRotinas); a routine
// without an entry is reported by its step as not available and the run moves on.
using TExecuteRotina =
    std::function<void(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos)>;

struct TRotina {
    QString SqlFonte;
    TExecuteRotina Execute;
    // Run before the step opens the source query (e.g. a macro by database kind).
    std::function<void(TQuery& Qry)> AntesDeAbrir = nullptr;
};

class TRegistroRotinas {
public:
    // The steps of every routine but "Inicializar", in run order.
    static const std::vector<TPassoRotina>& Passos();
    // The step of a routine; raises for "Inicializar" or an index out of range.
    static const TPassoRotina& Passo(TIndiceRotina Indice);
    // Whether a run of this type works on a sales day (one of its steps does).
    static bool TrabalhaDiaDeVenda(TTipoEnvio Tipo);

    static void Registra(TIndiceRotina Indice, TRotina Rotina) {
        TCicloVida::AoFinalizar(QStringLiteral("TRegistroRotinas"), &TRegistroRotinas::Limpa);
        Mapa()[Indice] = std::move(Rotina);
    }
    static const TRotina* Get(TIndiceRotina Indice) {
        const auto It = Mapa().find(Indice);
        return It == Mapa().end() ? nullptr : &It->second;
    }
    static void Limpa() { Mapa().clear(); }

private:
    static std::map<TIndiceRotina, TRotina>& Mapa() {
        static std::map<TIndiceRotina, TRotina> M;
        return M;
    }
};
