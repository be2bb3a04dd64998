#pragma once

#include "engine/TiposEnvio.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A routine of a run, performed for the store at IdxLoja of its store list.
using TProcProcesso = std::function<void(int IdxLoja)>;

// The ordered routines of the run and the position in them. Main thread only.
class TListaProcessos {
public:
    static void AddProcessosProdutos();
    static void AddProcessosPromocoes();
    static void AddProcessosVendas();
    // "Inicializar" and the routines the run type includes, in run order.
    static void AddProcessos(TTipoEnvio Tipo);

    static void Primeiro(int IdxLoja);
    static void Proximo(int IdxLoja);
    // Runs the current routine; a routine that raises stops the run where it is.
    static void Atual(int IdxLoja);

    static bool TemProximo() { return FIdxProcesso + 1 < Count(); }
    static QString GetProcName();
    static TTipoEnvio GetTipo() { return FTipo; }
    static int IdxProcesso() { return FIdxProcesso; }
    static int Count() { return static_cast<int>(FProcessos.size()); }

    static void Limpa();

private:
    static void Adiciona(const QString& Nome, TProcProcesso Processo);

    static inline std::vector<TProcProcesso> FProcessos;
    static inline QStringList FNomesProcessos;
    static inline int FIdxProcesso = 0;
    static inline TTipoEnvio FTipo = TTipoEnvio::teProdutos;
};
