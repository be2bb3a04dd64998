#pragma once

#include <QString>

// The routines of a run, in run order. The integers are the event codes under which
// each routine's results are logged, so they never change.
enum class TIndiceRotina : int {
    irInicializar = 0,
    irProdutos = 1,
    irPrecos = 2,
    irCodigoBarras = 3,
    irPromocoes = 4,
    irCupons = 5,
    irFechamentosDiario = 6,
    irFechamentosPromocao = 7,
};

// What a run sends: the catalogue; the catalogue and the promotions; all of that and
// one day's sales. Each includes the one before it.
enum class TTipoEnvio : int { teProdutos = 0, tePromocoes = 1, teVendas = 2 };

inline int Codigo(TIndiceRotina Indice) {
    return static_cast<int>(Indice);
}
inline int Codigo(TTipoEnvio Tipo) {
    return static_cast<int>(Tipo);
}

// "Sincronização de Produtos", "Sincronização de Promoções", "Vendas".
QString TextoTipoEnvio(TTipoEnvio Tipo);
