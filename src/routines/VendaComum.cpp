/*
 * Holds stateless helpers shared by the sales routines. One rewrites an Oracle status statement
 * for another database's current-timestamp fragment. One sets the till-level REST resource, its
 * URL segments and POST. The others read the sales day and numeric columns from row Idx of a
 * source query.
 */
#include "VendaComum.h"

#include "data/Dialeto.h"
#include "data/Query.h"
#include "rest/RestRequest.h"
#include "util/Excecao.h"
#include "util/Utilidades.h"

QString ComDataHoraAtual(const QString& SqlOracle, int TipoBD) {
    // The text is copied, and QString::replace changes every occurrence of SYSDATE, including one
    // inside a longer word or a string literal.
    return QString(SqlOracle).replace(QStringLiteral("SYSDATE"),
                                      TDialeto::Texto(TFragmentoSQL::DataHoraAtual, TipoBD));
}

void DefineRecursoCaixa(TRestRequest& Req, const TQuery& Qry, int Idx, const QString& Recurso) {
    Req.SetResource(QStringLiteral("/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/") +
                    Recurso);
    Req.SetUrlSegment(QStringLiteral("idEmpresa"),
                      Qry.Texto(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")));
    Req.SetUrlSegment(QStringLiteral("idLocal"),
                      Qry.Texto(Idx, QStringLiteral("COD_LOJA_QUORVANTA")));
    Req.SetUrlSegment(QStringLiteral("idCaja"), Qry.Texto(Idx, QStringLiteral("NUM_PDV")));
    Req.SetMethod(TRestMetodo::rmPOST);
}

QDate DiaDeVenda(const TQuery& Qry, int Idx) {
    return Qry.Valor(Idx, QStringLiteral("DTA_SAIDA")).toDate();
}

double ValorDecimal(const TQuery& Qry, int Idx, const QString& Campo) {
    // Trimming first means text made only of blanks counts as empty and gives 0 instead of
    // raising.
    QString Texto = Qry.Texto(Idx, Campo).trimmed();
    if (Texto.isEmpty())
        return 0;
    // A comma becomes a point, so "12,50" reads as 12.5; text with both separators, such as
    // "1.234,5", becomes "1.234.5" and fails the conversion below.
    Texto.replace(u',', u'.');
    bool Ok = false;
    const double Valor = Texto.toDouble(&Ok);
    if (!Ok)
        throw EConversao(
            QStringLiteral("'%1' não é um valor numérico válido (%2)").arg(Texto, Campo));
    return Valor;
}

double ValorCabecalho(const TQuery& Qry, int Idx, const QString& Campo) {
    // Unlike ValorDecimal, nothing here raises: any text is passed to TextoParaValor with -2.
    return TextoParaValor(Qry.Texto(Idx, Campo), -2);
}
