/*
 * Sends, for the store's sales day, one JSON record per till, article, barcode and service
 * promotion with the value, quantity and discount sold under that promotion, and writes each
 * send's outcome to TAB_QUORVANTA_FECH_PROM. The TRotinaEnvio engine runs KSqlFechamentosPromocao,
 * then for each row calls SetArgsRESTRequestObj and GetJSON to build the request and
 * AtualizarStatus to record the result. AtualizarStatus uses the per-worker statements that
 * NovaListaQry builds from SqlIns and SqlUpd. The status row's key columns are the same six
 * columns the source query joins on, so a recorded row is matched again at the next run.
 */
#include "FechamentosPromocao.h"

#include "data/Conexao.h"
#include "data/Query.h"
#include "rest/RestRequest.h"
#include "routines/VendaComum.h"
#include "routines/CodigoEan.h"
#include "util/JsonEscritor.h"
#include "util/Utilidades.h"

// Sums each promotion group's sold value. When only part of the quantity sold under the promotion,
// the value is promotion quantity times unit price, minus the discount, plus the surcharge
// prorated to that quantity. For example, with 4 units sold, 2 of them under the promotion, a
// price of 10, a discount of 3 and a surcharge of 2, the value is 20 - 3 + (2 / 4 * 2) = 18.
// Otherwise the whole product total is used. A group whose stored status is 0 is left out. A group
// with no status row counts as -1, so it is picked and gets TIPO_OPERACAO 'I'.
const QString TFechamentosPromocao::KSqlFechamentosPromocao = QStringLiteral(
    "SELECT TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, "
    "TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA, TAB_PRODUTO_PDV.COD_LOJA, "
    "TAB_PRODUTO_PDV.NUM_PDV, TAB_LOJA.NUM_CGC, TAB_PRODUTO_PDV.DTA_SAIDA, "
    "TAB_PRODUTO_PDV.COD_PRODUTO, TAB_PRODUTO_PDV.COD_EAN, TAB_PRODUTO_PDV.COD_QUORVANTA, "
    "SUM( CASE WHEN COALESCE(TAB_PRODUTO_PDV.QTD_TOTAL_PROMOCAO, 0) < "
    "TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO THEN (TAB_PRODUTO_PDV.QTD_TOTAL_PROMOCAO * "
    "TAB_PRODUTO_PDV.VAL_VENDA_PDV) - TAB_PRODUTO_PDV.VAL_DESCONTO + "
    "((TAB_PRODUTO_PDV.VAL_ACRESCIMO / TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO) * "
    "COALESCE(TAB_PRODUTO_PDV.QTD_TOTAL_PROMOCAO, 0)) ELSE "
    "TAB_PRODUTO_PDV.VAL_TOTAL_PRODUTO END ) AS VAL_TOTAL, "
    "SUM(COALESCE(TAB_PRODUTO_PDV.QTD_TOTAL_PROMOCAO, 0)) AS QTD_TOTAL, "
    "SUM(TAB_PRODUTO_PDV.VAL_DESCONTO) AS VAL_DESCONTO, CASE WHEN "
    "TAB_QUORVANTA_FECH_PROM.TIPO_STATUS_ENVIO IS NULL THEN 'I' ELSE 'U' END "
    "TIPO_OPERACAO FROM TAB_PRODUTO_PDV INNER JOIN TAB_LOJA ON TAB_PRODUTO_PDV.COD_LOJA = "
    "TAB_LOJA.COD_LOJA INNER JOIN TAB_PARAMETRO_LOJA ON TAB_LOJA.COD_LOJA = "
    "TAB_PARAMETRO_LOJA.COD_LOJA LEFT JOIN TAB_QUORVANTA_FECH_PROM ON "
    "TAB_PRODUTO_PDV.COD_LOJA = TAB_QUORVANTA_FECH_PROM.COD_LOJA AND "
    "TAB_PRODUTO_PDV.NUM_PDV = TAB_QUORVANTA_FECH_PROM.NUM_PDV AND "
    "TAB_PRODUTO_PDV.COD_PRODUTO = TAB_QUORVANTA_FECH_PROM.COD_PRODUTO AND "
    "TAB_PRODUTO_PDV.COD_EAN = TAB_QUORVANTA_FECH_PROM.COD_EAN AND "
    "TAB_PRODUTO_PDV.DTA_SAIDA = TAB_QUORVANTA_FECH_PROM.DTA_SAIDA AND "
    "TAB_PRODUTO_PDV.COD_QUORVANTA = TAB_QUORVANTA_FECH_PROM.COD_QUORVANTA WHERE "
    "TAB_PRODUTO_PDV.DTA_SAIDA = :DTA_SAIDA AND TAB_PRODUTO_PDV.COD_LOJA &COD_LOJA AND "
    "TAB_PRODUTO_PDV.TIPO_SAIDA IN (0,1,2,3) AND TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO <> "
    "0.00 AND TAB_PRODUTO_PDV.FLG_CUPOM_CANCELADO = 'N' AND "
    "COALESCE(TAB_PRODUTO_PDV.COD_QUORVANTA, 0) <> 0 AND "
    "COALESCE(TAB_PRODUTO_PDV.QTD_TOTAL_PROMOCAO, 0) <> 0 AND "
    "COALESCE(TAB_QUORVANTA_FECH_PROM.TIPO_STATUS_ENVIO, -1) <> 0 GROUP BY "
    "TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA, "
    "TAB_PRODUTO_PDV.COD_LOJA, TAB_PRODUTO_PDV.NUM_PDV, TAB_LOJA.NUM_CGC, "
    "TAB_PRODUTO_PDV.DTA_SAIDA, TAB_PRODUTO_PDV.COD_PRODUTO, TAB_PRODUTO_PDV.COD_EAN, "
    "TAB_PRODUTO_PDV.COD_QUORVANTA, CASE WHEN TAB_QUORVANTA_FECH_PROM.TIPO_STATUS_ENVIO "
    "IS NULL THEN 'I' ELSE 'U' END");

// Inserts the status row for a group sent for the first time. The statement text and TipoBD are
// handed to ComDataHoraAtual before use.
QString TFechamentosPromocao::SqlIns(int TipoBD) {
    return ComDataHoraAtual(
        QStringLiteral(
            "INSERT INTO TAB_QUORVANTA_FECH_PROM  (COD_LOJA, NUM_PDV, COD_PRODUTO, COD_EAN, "
            "DTA_SAIDA, COD_QUORVANTA, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DES_JSON_ERRO, "
            "DES_JSON_ENVIO, DES_JSON_RETORNO, DTA_ENVIO, DTA_CADASTRO) VALUES  (:COD_LOJA, "
            ":NUM_PDV, :COD_PRODUTO, :COD_EAN, :DTA_SAIDA, :COD_QUORVANTA, :TIPO_STATUS_ENVIO, "
            ":TIPO_HTTP_STATUS, :DES_JSON_ERRO, :DES_JSON_ENVIO, :DES_JSON_RETORNO, SYSDATE, "
            "SYSDATE) "),
        TipoBD);
}

// Updates the status row in place. Its WHERE clause uses the same six key parameters that
// AtualizarStatus binds.
QString TFechamentosPromocao::SqlUpd(int TipoBD) {
    return ComDataHoraAtual(
        QStringLiteral(
            "UPDATE TAB_QUORVANTA_FECH_PROM SET  TIPO_STATUS_ENVIO = :TIPO_STATUS_ENVIO, "
            "TIPO_HTTP_STATUS = :TIPO_HTTP_STATUS, DES_JSON_ERRO = :DES_JSON_ERRO, DES_JSON_ENVIO "
            "= :DES_JSON_ENVIO, DES_JSON_RETORNO = :DES_JSON_RETORNO, DTA_ENVIO = SYSDATE WHERE  "
            "COD_LOJA = :COD_LOJA AND  NUM_PDV = :NUM_PDV AND  COD_PRODUTO = :COD_PRODUTO AND  "
            "COD_EAN = :COD_EAN AND  DTA_SAIDA = :DTA_SAIDA AND  COD_QUORVANTA = :COD_QUORVANTA "),
        TipoBD);
}

// Builds each worker's status statements from SqlIns and SqlUpd. AtualizarStatus later fetches
// them with ListaQry().Get.
TListaQry<TQrysStatusVenda> TFechamentosPromocao::NovaListaQry() {
    return NovaListaQrysProduto(&TFechamentosPromocao::SqlIns, &TFechamentosPromocao::SqlUpd);
}

void TFechamentosPromocao::Execute(int NumThreads, int NumRegistros, const TQuery& Qry,
                                   TProc ProcApos) {
    // The products client base is set before IniciaEnvio starts sending the query's rows.
    SetClientBaseProdutos();
    IniciaEnvio(NumThreads, NumRegistros, Qry, std::move(ProcApos));
}

void TFechamentosPromocao::SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx) {
    // Each row's request goes to the till resource named "cierresPromociones".
    DefineRecursoCaixa(Req, Qry, Idx, QStringLiteral("cierresPromociones"));
}

void TFechamentosPromocao::AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                           const QString& RequestStr, TRestRequest&,
                                           TRestResponse& Response, bool EnvioSucesso) {
    // The lambda binds only the key columns. GravaStatusVenda receives the request text, the
    // response, the success flag and this routine's already-exists code.
    GravaStatusVenda(
        ListaQry().Get(NumThread, Cnx), Qry, Idx,
        [&](TQuery& Q) {
            for (const char* Campo : {"COD_LOJA", "NUM_PDV"})
                Q.SetParam(QString::fromLatin1(Campo),
                           Qry.Inteiro(Idx, QString::fromLatin1(Campo)));
            // The barcode is bound exactly as the source query read it, not shortened as in
            // GetJSON, so the key matches the query's join on COD_EAN.
            for (const char* Campo : {"COD_PRODUTO", "COD_EAN"})
                Q.SetParam(QString::fromLatin1(Campo), Qry.Texto(Idx, QString::fromLatin1(Campo)));
            // DTA_SAIDA is bound from DiaDeVenda, the same value GetJSON sends as fechaVentas.
            Q.SetParam(QStringLiteral("DTA_SAIDA"), DiaDeVenda(Qry, Idx));
            Q.SetParam(QStringLiteral("COD_QUORVANTA"),
                       Qry.Inteiro(Idx, QStringLiteral("COD_QUORVANTA")));
        },
        RequestStr, Response, EnvioSucesso, KCodigoJaExiste);
}

// Builds one record from row Idx. The worker number is not used. The barcode passes through
// ReduzEan8, and the quantity is read as text before conversion by TextoParaValor.
QString TFechamentosPromocao::GetJSON(const TQuery& Qry, int Idx, int) {
    TJsonValor Doc = TJsonValor::Objeto();
    Doc.Add(QStringLiteral("importe"), ValorCabecalho(Qry, Idx, QStringLiteral("VAL_TOTAL")))
        .Add(QStringLiteral("cantidad"),
             TextoParaValor(Qry.Texto(Idx, QStringLiteral("QTD_TOTAL")), -3))
        .Add(QStringLiteral("cnpjLocal"), Qry.Texto(Idx, QStringLiteral("NUM_CGC")))
        .Add(QStringLiteral("descuento"), ValorCabecalho(Qry, Idx, QStringLiteral("VAL_DESCONTO")))
        .Add(QStringLiteral("codigoGTIN"), ReduzEan8(Qry.Texto(Idx, QStringLiteral("COD_EAN"))))
        .Add(QStringLiteral("codigoLinea"), 4)
        .Add(QStringLiteral("fechaVentas"),
             DiaDeVenda(Qry, Idx).toString(QStringLiteral("yyyy-MM-dd")))
        .Add(QStringLiteral("codigoArticulo"), Qry.Texto(Idx, QStringLiteral("COD_PRODUTO")))
        .Add(QStringLiteral("codigoPromocion"), Qry.Inteiro(Idx, QStringLiteral("COD_QUORVANTA")));
    return Doc.ToJSON();
}
