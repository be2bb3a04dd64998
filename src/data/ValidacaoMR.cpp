/*
 * Checks whether one store's sales for one day were fully sent. The reconciliation query sets the
 * day's summary total beside the total of its till items. When a summary row exists, the two are
 * compared to the hundred, and a mismatch yields a warning showing both totals with three
 * decimals. With no summary row, the sales log is read instead. A logged reason gives one status;
 * no reason gives the pending status. Success is set false on every path except a matching total,
 * where it stays at the result's default.
 */
#include "DMDados.h"

#include "util/Arredondamento.h"
#include "util/ConfigRegional.h"

namespace {

// Decimal text read from the database ("" for NULL) shown with three decimals and the
// process's decimal separator.
QString TresDecimais(const QString& Decimal) {
    // An empty text (NULL) counts as zero, as does a value the rounding cannot read. Example: a
    // rounded "12.5" gets "." at index 2 and two zeros, giving "12.500"; "7" gains a "." and three
    // zeros.
    QString Texto = ArredondaTexto(Decimal.isEmpty() ? QStringLiteral("0") : Decimal, 3)
                        .value_or(QStringLiteral("0"));
    qsizetype Ponto = Texto.indexOf(u'.');
    if (Ponto < 0) {
        Ponto = Texto.size();
        Texto += u'.';
    }
    Texto += QString(3 - (Texto.size() - Ponto - 1), u'0');
    // Only the "." is swapped for the process's separator, so the digits themselves are not
    // reformatted.
    Texto[Ponto] = TConfigRegional::DecimalSeparator();
    return Texto;
}

// The totals are compared to the nearest hundred only, ties to the even hundred: a
// day is held back for a real gap in the sales, not for the small differences
// between the summary and the till items.
QString Centenas(const QString& Decimal) {
    // Rounding to -2 places keeps hundreds. Example: 1234.56 and 1249.99 both become 1200 and
    // agree, while 1249 and 1251 become 1200 and 1300 and raise the warning.
    return ArredondaTexto(Decimal.isEmpty() ? QStringLiteral("0") : Decimal, -2)
        .value_or(QStringLiteral("0"));
}

QString Loja(int CodLoja) {
    return QStringLiteral("Loja: ") + QString::number(CodLoja) + QStringLiteral(". ");
}

} // namespace

// Each amount is rounded to three places before it is summed. The LEFT JOIN keeps a summary row
// that has no till items, and its VAL_TOT_PDV then reads as NULL, which Centenas treats as 0.
// :DTA_ENVIO and :COD_LOJA each appear twice, and each use is bound by name.
const QString TDMDados::KSqlConferenciaMR = QStringLiteral(
    "SELECT\n"
    "TAB_MR.COD_LOJA,\n"
    "TOT_PDV.VAL_TOT_PDV,\n"
    "TAB_MR.VAL_TOT_MR,\n"
    "CASE WHEN TOT_PDV.VAL_TOT_PDV = TAB_MR.VAL_TOT_MR THEN 1 ELSE 0 END FLG_CONFERE\n"
    "FROM\n"
    "( SELECT\n"
    "  TAB_MR.COD_LOJA,\n"
    "  TAB_MR.DTA_LANCAMENTO DTA,\n"
    "  ROUND(SUM(ROUND(TAB_MR.VAL_VENDA_BRUTA, 3) - ROUND(TAB_MR.VAL_DESCONTOS, 3) - "
    "ROUND(TAB_MR.VAL_CANCELAMTO, 3)), 3) VAL_TOT_MR\n"
    "FROM\n"
    "  TAB_MR\n"
    "GROUP BY\n"
    "  TAB_MR.COD_LOJA,\n"
    "  TAB_MR.DTA_LANCAMENTO ) TAB_MR\n"
    "LEFT JOIN (\n"
    "SELECT\n"
    "  TAB_PRODUTO_PDV.COD_LOJA,\n"
    "  TAB_PRODUTO_PDV.DTA_SAIDA DTA,\n"
    "  ROUND(SUM(ROUND(TAB_PRODUTO_PDV.VAL_TOTAL_PRODUTO, 3)), 3) VAL_TOT_PDV\n"
    "FROM\n"
    "  TAB_PRODUTO_PDV\n"
    "WHERE       \n"
    "  TAB_PRODUTO_PDV.DTA_SAIDA = :DTA_ENVIO\n"
    "AND\n"
    "  TAB_PRODUTO_PDV.COD_LOJA = :COD_LOJA\n"
    "AND\n"
    "  TAB_PRODUTO_PDV.TIPO_SAIDA IN (0,1,2,3)\n"
    "AND\n"
    "  TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO > 0.00\n"
    "AND\n"
    "  TAB_PRODUTO_PDV.FLG_CUPOM_CANCELADO = 'N'\n"
    "GROUP BY\n"
    "  TAB_PRODUTO_PDV.COD_LOJA,\n"
    "  TAB_PRODUTO_PDV.DTA_SAIDA\n"
    ") TOT_PDV ON\n"
    "TAB_MR.DTA = TOT_PDV.DTA\n"
    "AND\n"
    "TAB_MR.COD_LOJA = TOT_PDV.COD_LOJA\n"
    "WHERE\n"
    "TAB_MR.DTA = :DTA_ENVIO\n"
    "AND\n"
    "TAB_MR.COD_LOJA = :COD_LOJA");

// Only the first row's observation is used, however many log rows match.
const QString TDMDados::KSqlLogVenda = QStringLiteral("SELECT\n"
                                                      " TAB_LOG_VENDA.DES_OBSERVACAO\n"
                                                      "FROM\n"
                                                      " TAB_LOG_VENDA\n"
                                                      "WHERE\n"
                                                      " TAB_LOG_VENDA.COD_LOJA = :COD_LOJA\n"
                                                      "AND\n"
                                                      " TAB_LOG_VENDA.DTA_VENDA = :DTA_ENVIO");

TFuncRetValidacaoMR TDMDados::ValidacaoMR(int CodLoja, const QDate& Dta) {
    TFuncRetValidacaoMR Ret;
    // This text goes into the messages only; the parameters receive the QDate itself.
    const QString Data = Dta.toString(QStringLiteral("dd/MM/yyyy"));

    TQuery& Conferencia = FQryConferenciaMR();
    // The query is shared and Open does nothing while it is already open, so without Close the
    // previous store's rows would be read again.
    Conferencia.Close();
    Conferencia.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
    Conferencia.SetParam(QStringLiteral("DTA_ENVIO"), Dta);
    Conferencia.Open();
    // Empty means there is no summary row for this store and day.
    if (!Conferencia.Vazia()) {
        // Decimal gives "" for NULL, which both helpers read as 0.
        const QString TotalMR = Conferencia.Decimal(0, QStringLiteral("VAL_TOT_MR"));
        const QString TotalPdv = Conferencia.Decimal(0, QStringLiteral("VAL_TOT_PDV"));
        if (Centenas(TotalMR) != Centenas(TotalPdv)) {
            Ret.Aviso = Loja(CodLoja) + QStringLiteral("Valores totais das vendas do dia(") + Data +
                        QStringLiteral(") não batem com o MR(Total PDV: ") +
                        TresDecimais(TotalPdv) + QStringLiteral(", Total MR: ") +
                        TresDecimais(TotalMR) + QStringLiteral(" ). ");
            Ret.TipoStatus = -104;
            Ret.Sucesso = false;
        } else {
            Ret.TipoStatus = 0;
        }
    } else {
        TQuery& LogVenda = FQryLogVenda();
        LogVenda.Close();
        LogVenda.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
        LogVenda.SetParam(QStringLiteral("DTA_ENVIO"), Dta);
        LogVenda.Open();
        if (!LogVenda.Vazia()) {
            Ret.Aviso = Loja(CodLoja) + QStringLiteral("Não existem vendas no dia(") + Data +
                        QStringLiteral("), motivo: ") +
                        LogVenda.Texto(0, QStringLiteral("DES_OBSERVACAO")) + QStringLiteral(". ");
            Ret.TipoStatus = -105;
        } else {
            Ret.Aviso = Loja(CodLoja) + QStringLiteral("Envio de vendas do dia(") + Data +
                        QStringLiteral(") pendente, ainda existem vendas a serem totalizadas. ");
            Ret.TipoStatus = -103;
        }
        Ret.Sucesso = false;
        LogVenda.Close();
    }
    // Both queries are closed before returning, so the next call starts from a closed query.
    Conferencia.Close();
    return Ret;
}
