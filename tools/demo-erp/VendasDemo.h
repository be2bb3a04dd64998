#pragma once

#include "CatalogoDemo.h"
#include "CupomDemo.h"
#include "InsercaoLote.h"
#include "LojasDemo.h"
#include "OpcoesDemoErp.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

// Writes tickets as the till records them: one TAB_PRODUTO_PDV row per line (numbered
// from 1 in insertion order) and one TAB_CUPOM_FINALIZADORA row per payment, inside the
// caller's transaction.
class TGravadorCupons {
public:
    explicit TGravadorCupons(QSqlDatabase& Banco);
    void Insere(int CodLoja, int Pdv, int Numero, const QDate& Dia, const TCupomDemo& Cupom);
    int Itens() const { return FItem.Total(); }
    int Pagamentos() const { return FPagamento.Total(); }

private:
    TInsercaoLote FItem;
    TInsercaoLote FPagamento;
    int FNumRegistro = 0;
};

// The sales history of the active stores over the NumDias days before Referencia:
// tickets with items and payments (TAB_PRODUTO_PDV, TAB_CUPOM_FINALIZADORA), the
// fiscal summary of every till and day (TAB_MR), the note of the day without sales
// (TAB_LOG_VENDA) and a pending send row for each store's first day
// (TAB_QUORVANTA_ENVIO), from which the agent fills the days after it. Also sets the
// summary's last complete day.
void InsereVendas(QSqlDatabase& Banco, const TOpcoesDemoErp& Opcoes, const QList<TLojaDemo>& Lojas,
                  const QList<TProdutoDemo>& Produtos, const QDate& Referencia,
                  TResumoDemoErp& Resumo);

// The days of store 1 that the consistency check treats apart: the day whose fiscal
// summary is still missing (one day before Referencia), the day whose summary disagrees
// with the till sales (two days before), the day without sales (three days before) and
// the day whose totals differ by less than 50 and so agree once rounded to the hundred
// (four days before); a day outside the sales days is left out (store 0, invalid date).
void DiasEspeciais(int NumDias, const QDate& Referencia, TResumoDemoErp& Resumo);
