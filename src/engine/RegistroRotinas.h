#pragma once

#include "engine/Processo.h"

#include <QString>

#include <functional>
#include <map>

// The routine classes as the run driver reaches them: by routine index (1 Produtos,
// 2 Precos, 3 CodigoBarras, 4 Promocoes, 5 Cupons, 6 FechamentosDiario,
// 7 FechamentosPromocao), the text of the source query the step opens and the
// class's Execute. The routine classes sit above the driver, so they register
// themselves at start-up (RegistraRotinas); a routine without an entry is reported
// by its step as not available and the run moves on.
using TExecuteRotina = std::function<void(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos)>;

struct TRotina {
    QString SqlFonte;
    TExecuteRotina Execute;
    // Run before the step opens the source query (e.g. a macro by database kind).
    std::function<void(TQuery& Qry)> AntesDeAbrir = nullptr;
};

class TRegistroRotinas {
public:
    static void Registra(int Indice, TRotina Rotina) { Mapa()[Indice] = std::move(Rotina); }
    static const TRotina* Get(int Indice) {
        const auto It = Mapa().find(Indice);
        return It == Mapa().end() ? nullptr : &It->second;
    }
    static void Limpa() { Mapa().clear(); }

private:
    static std::map<int, TRotina>& Mapa() {
        static std::map<int, TRotina> M;
        return M;
    }
};
