/*
 * Uploads daily till closes. The source query sums one sales day of TAB_PRODUTO_PDV per store and
 * till, with the same line filters as the tickets, and skips tills whose status in
 * TAB_QUORVANTA_FECH_PDV is 0. Each row becomes a POST to the till's "cierresDiarios" resource.
 * The document's totals come from the row, and its other counters are fixed at zero.
 * AtualizarStatus records each outcome keyed by till, store and day, and Execute sets the base
 * client before starting the send.
 */
#include "FechamentosDiario.h"

#include "data/Conexao.h"
#include "data/Query.h"
#include "rest/RestRequest.h"
#include "routines/VendaComum.h"
#include "util/JsonEscritor.h"

// VAL_TOTAL adds discounts back and takes surcharges off: a line of 9.00 with a 1.00 discount
// counts as 10.00. VAL_DESCONTO nets surcharges out of the discounts. There is no NUM_PDV macro
// here, so every till of the store is selected.
const QString TFechamentosDiario::KSqlFechamentosDiario = QStringLiteral(
    "SELECT TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, "
    "TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA, TAB_PRODUTO_PDV.COD_LOJA, TAB_LOJA.NUM_CGC, "
    "TAB_PRODUTO_PDV.NUM_PDV, TAB_PRODUTO_PDV.DTA_SAIDA, TAB_PDV.NUM_SERIE_FABR, "
    "SUM(TAB_PRODUTO_PDV.VAL_TOTAL_PRODUTO + TAB_PRODUTO_PDV.VAL_DESCONTO - "
    "TAB_PRODUTO_PDV.VAL_ACRESCIMO) AS VAL_TOTAL, SUM(TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO) "
    "AS QTD_TOTAL, SUM(TAB_PRODUTO_PDV.VAL_DESCONTO - TAB_PRODUTO_PDV.VAL_ACRESCIMO) AS "
    "VAL_DESCONTO, CASE WHEN TAB_QUORVANTA_FECH_PDV.TIPO_STATUS_ENVIO IS NULL THEN 'I' "
    "ELSE 'U' END TIPO_OPERACAO FROM TAB_PRODUTO_PDV INNER JOIN TAB_LOJA ON "
    "TAB_PRODUTO_PDV.COD_LOJA = TAB_LOJA.COD_LOJA INNER JOIN TAB_PARAMETRO_LOJA ON "
    "TAB_LOJA.COD_LOJA = TAB_PARAMETRO_LOJA.COD_LOJA INNER JOIN TAB_PDV ON "
    "TAB_PRODUTO_PDV.COD_LOJA = TAB_PDV.COD_LOJA AND TAB_PRODUTO_PDV.NUM_PDV = "
    "TAB_PDV.COD_PDVINT LEFT JOIN TAB_QUORVANTA_FECH_PDV ON TAB_PRODUTO_PDV.COD_LOJA = "
    "TAB_QUORVANTA_FECH_PDV.COD_LOJA AND TAB_PRODUTO_PDV.NUM_PDV = "
    "TAB_QUORVANTA_FECH_PDV.NUM_PDV AND TAB_PRODUTO_PDV.DTA_SAIDA = "
    "TAB_QUORVANTA_FECH_PDV.DTA_SAIDA WHERE TAB_PRODUTO_PDV.DTA_SAIDA = :DTA_SAIDA AND "
    "TAB_PRODUTO_PDV.COD_LOJA &COD_LOJA AND TAB_PRODUTO_PDV.TIPO_SAIDA IN (0,1,2,3) AND "
    "TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO <> 0.00 AND TAB_PRODUTO_PDV.FLG_CUPOM_CANCELADO = "
    "'N' AND COALESCE(TAB_QUORVANTA_FECH_PDV.TIPO_STATUS_ENVIO, -1) <> 0 GROUP BY "
    "TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA, "
    "TAB_PRODUTO_PDV.COD_LOJA, TAB_LOJA.NUM_CGC, TAB_PRODUTO_PDV.NUM_PDV, "
    "TAB_PRODUTO_PDV.DTA_SAIDA, TAB_PDV.NUM_SERIE_FABR, CASE WHEN "
    "TAB_QUORVANTA_FECH_PDV.TIPO_STATUS_ENVIO IS NULL THEN 'I' ELSE 'U' END");

// Same shape as the ticket status insert, minus NUM_CUPOM_FISCAL; a row is keyed by till, store
// and day. The statement goes through ComDataHoraAtual with TipoBD like the others.
QString TFechamentosDiario::SqlIns(int TipoBD) {
    return ComDataHoraAtual(
        QStringLiteral(
            "INSERT INTO TAB_QUORVANTA_FECH_PDV  (NUM_PDV, COD_LOJA, DTA_SAIDA, "
            "TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DES_JSON_ERRO, DES_JSON_ENVIO, "
            "DES_JSON_RETORNO, DTA_ENVIO, DTA_CADASTRO) VALUES  (:NUM_PDV, :COD_LOJA, :DTA_SAIDA, "
            ":TIPO_STATUS_ENVIO, :TIPO_HTTP_STATUS, :DES_JSON_ERRO, :DES_JSON_ENVIO, "
            ":DES_JSON_RETORNO, SYSDATE, SYSDATE) "),
        TipoBD);
}

// Only DTA_ENVIO is refreshed, so DTA_CADASTRO keeps the time of the first attempt.
QString TFechamentosDiario::SqlUpd(int TipoBD) {
    return ComDataHoraAtual(
        QStringLiteral(
            "UPDATE TAB_QUORVANTA_FECH_PDV SET  TIPO_STATUS_ENVIO = :TIPO_STATUS_ENVIO, "
            "TIPO_HTTP_STATUS = :TIPO_HTTP_STATUS, DES_JSON_ERRO = :DES_JSON_ERRO, DES_JSON_ENVIO "
            "= :DES_JSON_ENVIO, DES_JSON_RETORNO = :DES_JSON_RETORNO, DTA_ENVIO = SYSDATE WHERE  "
            "NUM_PDV = :NUM_PDV AND  COD_LOJA = :COD_LOJA AND  DTA_SAIDA = :DTA_SAIDA "),
        TipoBD);
}

// Only the status statements are built, because GetJSON reads nothing but the source row.
TListaQry<TQrysStatusVenda> TFechamentosDiario::NovaListaQry() {
    return NovaListaQrysProduto(&TFechamentosDiario::SqlIns, &TFechamentosDiario::SqlUpd);
}

void TFechamentosDiario::Execute(int NumThreads, int NumRegistros, const TQuery& Qry,
                                 TProc ProcApos) {
    SetClientBaseProdutos();
    IniciaEnvio(NumThreads, NumRegistros, Qry, std::move(ProcApos));
}

void TFechamentosDiario::SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx) {
    DefineRecursoCaixa(Req, Qry, Idx, QStringLiteral("cierresDiarios"));
}

// GravaStatusVenda receives the whole per-thread entry here, whereas the tickets routine passes
// its Status member.
void TFechamentosDiario::AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                         const QString& RequestStr, TRestRequest&,
                                         TRestResponse& Response, bool EnvioSucesso) {
    GravaStatusVenda(
        ListaQry().Get(NumThread, Cnx), Qry, Idx,
        [&](TQuery& Q) {
            // The two integer keys are bound in a loop; the day comes from DiaDeVenda, the same
            // date GetJSON sends.
            for (const char* Campo : {"NUM_PDV", "COD_LOJA"})
                Q.SetParam(QString::fromLatin1(Campo),
                           Qry.Inteiro(Idx, QString::fromLatin1(Campo)));
            Q.SetParam(QStringLiteral("DTA_SAIDA"), DiaDeVenda(Qry, Idx));
        },
        RequestStr, Response, EnvioSucesso, KCodigoJaExiste);
}

QString TFechamentosDiario::GetJSON(const TQuery& Qry, int Idx, int) {
    // The day feeds both fechaVentas and contadorReducciones. For contadorReducciones, its
    // yyyyMMdd text is read as an eight-digit number.
    const QDate Dia = DiaDeVenda(Qry, Idx);
    const QString LojaQuorvanta = Qry.Texto(Idx, QStringLiteral("COD_LOJA_QUORVANTA"));
    const QString Pdv = Qry.Texto(Idx, QStringLiteral("NUM_PDV"));
    TJsonValor Doc = TJsonValor::Objeto();
    // serieECF joins the service store code and the till as text, so store "12" and till "3" give
    // "123". codigoLocal and codigoCaja send the same values as integers.
    Doc.Add(QStringLiteral("gtFinal"), 0)
        .Add(QStringLiteral("recargos"), 0)
        .Add(QStringLiteral("serieECF"), LojaQuorvanta + Pdv)
        .Add(QStringLiteral("cnpjLocal"), Qry.Texto(Idx, QStringLiteral("NUM_CGC")))
        .Add(QStringLiteral("codigoCaja"), Qry.Inteiro(Idx, QStringLiteral("NUM_PDV")))
        .Add(QStringLiteral("descuentos"), ValorCabecalho(Qry, Idx, QStringLiteral("VAL_DESCONTO")))
        .Add(QStringLiteral("codigoLocal"), Qry.Inteiro(Idx, QStringLiteral("COD_LOJA_QUORVANTA")))
        .Add(QStringLiteral("fechaVentas"), Dia.toString(QStringLiteral("yyyy-MM-dd")))
        .Add(QStringLiteral("totalExento"), 0)
        .Add(QStringLiteral("cancelaciones"), 0)
        .Add(QStringLiteral("codigoEmpresa"),
             Qry.Inteiro(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")))
        .Add(QStringLiteral("totalNoTributado"), 0)
        .Add(QStringLiteral("totalSustitucion"), 0)
        .Add(QStringLiteral("ventaBrutaDiaria"),
             ValorCabecalho(Qry, Idx, QStringLiteral("VAL_TOTAL")))
        .Add(QStringLiteral("contadorReducciones"),
             Dia.toString(QStringLiteral("yyyyMMdd")).toLongLong())
        .Add(QStringLiteral("numeroCuponFiscalFinal"), 0)
        .Add(QStringLiteral("registrosAliquotaVenta"), TJsonValor::Array())
        .Add(QStringLiteral("numeroCuponFiscalInicial"), 0)
        .Add(QStringLiteral("contadorReinicioOperaciones"), 0);
    // The thread number is unused because the document needs no query beyond the source row.
    return Doc.ToJSON();
}
