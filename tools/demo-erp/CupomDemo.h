#pragma once

#include "CatalogoDemo.h"
#include "CodigosDemo.h"
#include "LojasDemo.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// A sales line as the till records it. Quantities and amounts in thousandths; the
// price of the shelf in cents.
struct TItemDemo {
    const TProdutoDemo* Produto = nullptr;
    QString Ean;
    qint64 Quantidade = 0;
    qint64 PrecoCentavos = 0;
    qint64 Desconto = 0;          // negative outside promotions: a surcharge
    qint64 DescontoQuorvanta = 0; // part of the discount given by the service's promotion
    qint64 Acrescimo = 0;
    qint64 QtdPromocao = 0; // quantity under the promotion; may be less than Quantidade
    int CodQuorvanta = 0;   // 0: no promotion

    qint64 Unitario() const { return PrecoCentavos * 10; }
    // Quantity times unit price, to the thousandth (halves away from zero).
    qint64 Bruto() const { return (Quantidade * Unitario() + 500) / 1000; }
    qint64 Total() const { return Bruto() - Desconto + Acrescimo; }
};

struct TPagamentoDemo {
    int Entidade = 0;
    qint64 Centavos = 0;
};

struct TCupomDemo {
    QTime Hora;
    bool Cancelado = false;
    QList<TItemDemo> Itens;
    QList<TPagamentoDemo> Pagamentos; // none for a cancelled ticket

    qint64 Total() const; // thousandths
    // The total in cents, halves to the even cent as the agent rounds it.
    qint64 TotalCentavos() const;
};

// Composes the tickets of one store: the same store, day and position always give the
// same ticket. In the stores of service company 10 every fourth ticket, from the
// second on, holds a line under one of the service's promotions (buy 3 pay 2, whole
// or partial; a discount with a manual part on top; a fixed price; a partial quantity
// with a surcharge); every tenth ticket, from the seventh on, is cancelled. Besides
// that line a ticket holds from MinItens to MaxItens ordinary lines.
class TMontadorCupons {
public:
    TMontadorCupons(const TLojaDemo& Loja, const QList<TProdutoDemo>& Produtos, int MinItens = 1,
                    int MaxItens = 4);
    // Ticket Seq (0-based) of NumCupons of the day.
    TCupomDemo Monta(const QDate& Dia, int Seq, int NumCupons) const;

private:
    bool ItemPromocao(int Cenario, TItemDemo& Item) const;
    TItemDemo ItemComum(TSorteio& Sorteio) const;
    QList<TPagamentoDemo> Pagamentos(TSorteio& Sorteio, qint64 TotalCentavos, int Seq) const;
    const TProdutoDemo* Produto(const QString& Codigo) const;

    TLojaDemo FLoja;
    const QList<TProdutoDemo>& FProdutos;
    QList<const TProdutoDemo*> FVendaveis;
    int FMinItens;
    int FMaxItens;
};
