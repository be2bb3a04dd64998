#pragma once

#include <QDate>
#include <QString>

class TQuery;
class TRestRequest;

// What the three sales routines read and write alike.

// A status statement given in its Oracle form, with the current-timestamp fragment
// of the database kind.
QString ComDataHoraAtual(const QString& SqlOracle, int TipoBD);

// POST on "/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/" + Recurso,
// the segments from the row's COD_EMPRESA_QUORVANTA, COD_LOJA_QUORVANTA and NUM_PDV.
void DefineRecursoCaixa(TRestRequest& Req, const TQuery& Qry, int Idx, const QString& Recurso);

// The sales day of row Idx (DTA_SAIDA).
QDate DiaDeVenda(const TQuery& Qry, int Idx);

// A numeric column as a number: "," or "." as separator, NULL as 0. Raises
// EConversao on a value that is not a number.
double ValorDecimal(const TQuery& Qry, int Idx, const QString& Campo);

// A header amount: read accepting "," or ".", 0 when unreadable, rounded to 2
// decimals with ties to even.
double ValorCabecalho(const TQuery& Qry, int Idx, const QString& Campo);
