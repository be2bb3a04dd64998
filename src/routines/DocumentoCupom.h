#pragma once

#include "util/JsonEscritor.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

// The parts of a ticket document that are worked out, apart from the database, so
// that each rule can be checked on its own.

// "fechaOperacion": the sales day plus the ticket's earliest item time "hh:mm:ss",
// in the given time zone (local time in the program), with milliseconds and the
// zone's offset at that moment ("2020-05-22T14:03:09.000-0300", "Z" at zero).
// Raises EConversao when the time is not of that form.
QString FechaOperacion(const QDate& Dia, const QString& Hora,
                       const QTimeZone& Fuso = QTimeZone::systemTimeZone());

// A sales line of the ticket as the items query returns it; NULL amounts are 0.
struct TItemCupom {
    qint64 CodTipo = 4;
    QString CodProduto;
    QString CodEan;
    QString DesProduto;
    double Quantidade = 0;        // QTD_TOTAL_PRODUTO
    double VendaPdv = 0;          // VAL_VENDA_PDV, the unit price at the till
    double Total = 0;             // VAL_TOTAL_PRODUTO
    double Desconto = 0;          // VAL_DESCONTO; negative outside promotions: a surcharge
    double DescontoQuorvanta = 0; // VAL_DESCONTO_QUORVANTA, the promotion's part of it
    double Acrescimo = 0;         // VAL_ACRESCIMO
    double QtdPromocao = 0;       // QTD_TOTAL_PROMOCAO
    qint64 CodQuorvanta = 0;      // the service's promotion, 0 for none
};

// The "detalles" entries of one sales line, appended to Detalhes: the line itself,
// or, when only part of its quantity fell under the promotion, the promotion part
// followed by the rest.
void AdicionaDetalhesItem(const TItemCupom& Item, TJsonValor& Detalhes);

// A payment of the ticket as the payments query returns it.
struct TPagamentoCupom {
    qint64 CodTipo = 9;
    QString DesEntidade;
    double ValLiquido = 0;
};

// The "pagos" array for a ticket of TotalCupom (already rounded to cents): payments
// cut to what the total still lacks, change left out, and what no payment covers
// declared as kind 9.
TJsonValor PagosCupom(double TotalCupom, const QList<TPagamentoCupom>& Pagamentos);
