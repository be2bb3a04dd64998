/*
 * Prices upload routine. The source query picks store prices of kind-0 products that were never
 * sent or changed after their last send. The engine calls SetArgsRESTRequestObj for each row to
 * build a PUT of that product's price under its service company, then GetJSON for the body.
 * AtualizarStatus then stamps the send date on the price row through a per-worker UPDATE, after a
 * successful send only. The stamp takes the row out of later runs until the price changes again.
 */
#include "Precos.h"

#include "data/Conexao.h"
#include "data/Dialeto.h"
#include "data/Query.h"
#include "rest/ObjetosRest.h"
#include "rest/RestRequest.h"
#include "routines/GravacaoStatus.h"
#include "util/JsonEscritor.h"
#include "util/Utilidades.h"

// &COD_LOJA is a macro the caller replaces with the comparison and the store. A row qualifies
// while DTA_ALTERACAO_PRECO is later than DTA_ENVIO_PRECO, or the send date is null.
const QString TPrecos::KSqlPrecos = QStringLiteral(
    "SELECT\n TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA,\n TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA,\n "
    "TAB_PRODUTO_LOJA.COD_PRODUTO,\n TAB_PRODUTO_LOJA.COD_LOJA,\n TAB_LOJA.NUM_CGC,\n "
    "TAB_PRODUTO_LOJA.VAL_VENDA\nFROM\n TAB_PRODUTO_LOJA\nINNER JOIN TAB_PRODUTO ON\n "
    "TAB_PRODUTO_LOJA.COD_PRODUTO = TAB_PRODUTO.COD_PRODUTO\nAND\n TAB_PRODUTO.TIPO_ESPECIE = 0\n"
    "INNER JOIN TAB_LOJA ON\n TAB_PRODUTO_LOJA.COD_LOJA = TAB_LOJA.COD_LOJA\n"
    "INNER JOIN TAB_PARAMETRO_LOJA ON\n TAB_LOJA.COD_LOJA = TAB_PARAMETRO_LOJA.COD_LOJA\n"
    "WHERE\n TAB_PRODUTO_LOJA.COD_LOJA &COD_LOJA\nAND\n(\n  TAB_PRODUTO_LOJA.DTA_ALTERACAO_PRECO > "
    "TAB_PRODUTO_LOJA.DTA_ENVIO_QUORVANTA\n OR\n  TAB_PRODUTO_LOJA.DTA_ENVIO_QUORVANTA IS NULL\n)");

QString TPrecos::SqlUpd(int TipoBD) {
    // The current date-time fragment comes from the dialect, so the same statement works on each
    // database kind; the key parameters match the columns AtualizarStatus sets.
    return QStringLiteral("UPDATE TAB_PRODUTO_LOJA SET  DTA_ENVIO_QUORVANTA = ") +
           TDialeto::Texto(TFragmentoSQL::DataHoraAtual, TipoBD) +
           QStringLiteral(" WHERE  COD_PRODUTO = :COD_PRODUTO AND  COD_LOJA = :COD_LOJA ");
}

TListaQry<TQuery> TPrecos::NovaListaQry() {
    // Each worker's statement is prepared on that worker's own connection, using the connection's
    // own database kind.
    return TListaQry<TQuery>(
        [](TConexao& Cnx) { return std::make_unique<TQuery>(Cnx, TPrecos::SqlUpd(Cnx.TipoBD())); });
}

void TPrecos::Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos) {
    // The base path is chosen before the engine starts, since every request of the run is built on
    // it.
    SetClientBaseProdutos();
    IniciaEnvio(NumThreads, NumRegistros, Qry, std::move(ProcApos));
}

void TPrecos::SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx) {
    Req.SetResource(QStringLiteral("minoristas/{idEmpresa}/articulos/{codigoArticulo}/precios"));
    Req.SetUrlSegment(QStringLiteral("idEmpresa"),
                      Qry.Texto(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")));
    Req.SetUrlSegment(QStringLiteral("codigoArticulo"),
                      Qry.Texto(Idx, QStringLiteral("COD_PRODUTO")));
    Req.SetMethod(TRestMetodo::rmPUT);
}

QString TPrecos::GetJSON(const TQuery& Qry, int Idx, int) {
    // The price belongs to the ERP store itself, so the store is named by its ERP
    // code, not by its code at the service.
    TJsonValor Locais = TJsonValor::Array();
    // One entry only, the row's own ERP store code, unlike the products upload, which lists the
    // company's service stores.
    Locais.Append(TJsonValor::Objeto().Add(QStringLiteral("codigoLocal"),
                                           Qry.Inteiro(Idx, QStringLiteral("COD_LOJA"))));
    TJsonValor Preco = TJsonValor::Objeto();
    // Discount and truncation are always sent as false; only the sale price varies per row.
    Preco.Add(QStringLiteral("descuento"), false)
        .Add(QStringLiteral("precioVenta"),
             TextoParaValor(Qry.Texto(Idx, QStringLiteral("VAL_VENDA")), -2))
        .Add(QStringLiteral("truncamiento"), false)
        .Add(QStringLiteral("locales"), Locais);
    return Preco.ToJSON();
}

void TPrecos::AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                              const QString&, TRestRequest&, TRestResponse&, bool EnvioSucesso) {
    // A failed send leaves the send date as it was, so the same price is selected again on the
    // next run.
    if (!EnvioSucesso)
        return;
    GravaStatusRegistro(Cnx, [&] {
        // The statement is fetched inside the callback handed to GravaStatusRegistro, on the
        // connection the engine passes in for this worker.
        TQuery& Q = ListaQry().Get(NumThread, Cnx);
        Q.SetParam(QStringLiteral("COD_LOJA"), Qry.Inteiro(Idx, QStringLiteral("COD_LOJA")));
        Q.SetParam(QStringLiteral("COD_PRODUTO"), Qry.Texto(Idx, QStringLiteral("COD_PRODUTO")));
        Q.Execute();
    });
}
