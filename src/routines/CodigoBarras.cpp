/*
 * Feeds the generic send routine with barcodes. The source query takes, for each service company,
 * its lowest service store code. It then lists every barcode of kind-0 products that changed since
 * the company's last barcode send or were never sent. Each row becomes a POST carrying the GTIN
 * and the product code. On success, DTA_ENVIO_EAN in TAB_QUORVANTA_PRODUTO is stamped through the
 * status statements from NovaListaQry. Execute sets the base client before IniciaEnvio starts the
 * send.
 */
#include "CodigoBarras.h"

#include "data/Dialeto.h"
#include "data/Query.h"
#include "rest/ObjetosRest.h"
#include "rest/RestRequest.h"
#include "routines/CodigoEan.h"
#include "routines/StatusProduto.h"
#include "util/JsonEscritor.h"

// TIPO_OPERACAO is 'I' when the company has no TAB_QUORVANTA_PRODUTO row yet, otherwise 'U'. Macro
// COD_LOJA follows the column name directly, so it must supply the comparison operator as well as
// the store.
const QString TCodigoBarras::KSqlCodigoBarras = QStringLiteral(
    "SELECT\n TAB_EMPRESA.COD_EMPRESA_QUORVANTA,\n TAB_EMPRESA.COD_LOJA_QUORVANTA,\n "
    "TAB_CODIGO_BARRA.COD_PRODUTO,\n TAB_CODIGO_BARRA.COD_EAN,\n CASE WHEN "
    "TAB_QUORVANTA_PRODUTO.COD_PRODUTO IS NULL THEN 'I' ELSE 'U' END TIPO_OPERACAO\nFROM\n(\n"
    "SELECT\n TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA,\n "
    "MIN(TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA) "
    "COD_LOJA_QUORVANTA\nFROM\n TAB_PARAMETRO_LOJA\nWHERE\n "
    "TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA "
    "IS NOT NULL\nGROUP BY\n TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA\n) TAB_EMPRESA\n"
    "INNER JOIN TAB_PARAMETRO_LOJA ON\n TAB_EMPRESA.COD_EMPRESA_QUORVANTA = "
    "TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA\nAND\n TAB_EMPRESA.COD_LOJA_QUORVANTA = "
    "TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA\nINNER JOIN TAB_LOJA ON\n TAB_PARAMETRO_LOJA.COD_LOJA = "
    "TAB_LOJA.COD_LOJA\nINNER JOIN TAB_PRODUTO ON\n TAB_PRODUTO.TIPO_ESPECIE = 0\n"
    "LEFT JOIN TAB_PRODUTO_LOJA ON\n TAB_LOJA.COD_LOJA = TAB_PRODUTO_LOJA.COD_LOJA\nAND\n "
    "TAB_PRODUTO.COD_PRODUTO = TAB_PRODUTO_LOJA.COD_PRODUTO\nINNER JOIN TAB_CODIGO_BARRA ON\n "
    "TAB_PRODUTO.COD_PRODUTO = TAB_CODIGO_BARRA.COD_PRODUTO\nLEFT JOIN TAB_QUORVANTA_PRODUTO ON\n "
    "TAB_PRODUTO.COD_PRODUTO = TAB_QUORVANTA_PRODUTO.COD_PRODUTO\nAND\n "
    "TAB_EMPRESA.COD_EMPRESA_QUORVANTA = TAB_QUORVANTA_PRODUTO.COD_EMPRESA\nWHERE\n "
    "TAB_PARAMETRO_LOJA.COD_LOJA &COD_LOJA\nAND\n(\n  TAB_PRODUTO.DTA_ALTERACAO > "
    "TAB_QUORVANTA_PRODUTO.DTA_ENVIO_EAN\n OR\n  TAB_QUORVANTA_PRODUTO.DTA_ENVIO_EAN IS NULL\n)");

// Only the current-timestamp expression varies by database kind; TDialeto gives it for TipoBD.
QString TCodigoBarras::SqlIns(int TipoBD) {
    return QStringLiteral(
               "INSERT INTO TAB_QUORVANTA_PRODUTO(COD_EMPRESA, COD_PRODUTO, DTA_ENVIO_EAN) "
               "VALUES(:COD_EMPRESA, :COD_PRODUTO, ") +
           TDialeto::Texto(TFragmentoSQL::DataHoraAtual, TipoBD) + QStringLiteral(") ");
}

QString TCodigoBarras::SqlUpd(int TipoBD) {
    return QStringLiteral("UPDATE TAB_QUORVANTA_PRODUTO SET  DTA_ENVIO_EAN = ") +
           TDialeto::Texto(TFragmentoSQL::DataHoraAtual, TipoBD) +
           QStringLiteral(" WHERE  COD_EMPRESA = :COD_EMPRESA AND  COD_PRODUTO = :COD_PRODUTO ");
}

// SqlIns and SqlUpd are passed as builders, so each statement is formed for the database kind it
// runs on.
TListaQry<TQrysProduto> TCodigoBarras::NovaListaQry() {
    return NovaListaQrysProduto(&TCodigoBarras::SqlIns, &TCodigoBarras::SqlUpd);
}

void TCodigoBarras::Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos) {
    SetClientBaseProdutos();
    IniciaEnvio(NumThreads, NumRegistros, Qry, std::move(ProcApos));
}

void TCodigoBarras::SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx) {
    // The braces mark placeholders that the two SetUrlSegment calls fill from the current row.
    Req.SetResource(QStringLiteral("minoristas/{idEmpresa}/articulos/{codigoArticulo}/barras"));
    Req.SetUrlSegment(QStringLiteral("idEmpresa"),
                      Qry.Texto(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")));
    Req.SetUrlSegment(QStringLiteral("codigoArticulo"),
                      Qry.Texto(Idx, QStringLiteral("COD_PRODUTO")));
    Req.SetMethod(TRestMetodo::rmPOST);
}

// ReduzEan8 sends a zero-padded EAN-8 as its 8 digits ("0000078912345" becomes "78912345"); every
// other code goes as stored. The thread number is not needed because no further query is read.
QString TCodigoBarras::GetJSON(const TQuery& Qry, int Idx, int) {
    TJsonValor Barra = TJsonValor::Objeto();
    Barra.Add(QStringLiteral("codigoGtin"), ReduzEan8(Qry.Texto(Idx, QStringLiteral("COD_EAN"))))
        .Add(QStringLiteral("codigoArticulo"), Qry.Texto(Idx, QStringLiteral("COD_PRODUTO")));
    return Barra.ToJSON();
}

void TCodigoBarras::AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                    const QString&, TRestRequest&, TRestResponse&,
                                    bool EnvioSucesso) {
    // Every barcode of a product carries the same operation, so after the first
    // accepted one an "I" meets the row it inserted; that failure changes nothing.
    if (EnvioSucesso)
        GravaStatusProduto(ListaQry(), Cnx, Qry, NumThread, Idx);
}
