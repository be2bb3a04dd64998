/*
 * Products upload routine. The source query yields one row per kind-0 product and service company,
 * taken from the company's head store, for products never sent or changed since. The engine calls
 * SetArgsRESTRequestObj for each row to build a POST to the company's articles, then GetJSON to
 * build a body listing the company's service stores. AtualizarStatus hands accepted rows to
 * GravaStatusProduto with the worker's insert/update statement pair built from SqlIns and SqlUpd.
 */
#include "Produtos.h"

#include "data/Conexao.h"
#include "data/Dialeto.h"
#include "data/ListaLojas.h"
#include "data/Query.h"
#include "rest/ObjetosRest.h"
#include "rest/RestRequest.h"
#include "routines/StatusProduto.h"
#include "util/JsonEscritor.h"
#include "util/Utilidades.h"

// TAB_EMPRESA keeps, per service company, the lowest service store code, so each company is sent
// once from one store. The join to TAB_PRODUTO has only the kind condition, so every kind-0
// product pairs with that store. The LEFT JOIN leaves VAL_VENDA null when the store has no price
// row. TIPO_OPERACAO is 'I' while the company has no status row for the product and 'U' once it
// has. IPV 'S' maps to unit "P", and anything else maps to "U".
const QString TProdutos::KSqlProdutos = QStringLiteral(
    "SELECT\n TAB_EMPRESA.COD_EMPRESA_QUORVANTA,\n TAB_EMPRESA.COD_LOJA_QUORVANTA,\n "
    "TAB_PRODUTO.COD_PRODUTO,\n "
    "TAB_PRODUTO_LOJA.COD_LOJA,\n TAB_LOJA.NUM_CGC,\n TAB_PRODUTO.DES_PRODUTO,\n CASE WHEN "
    "TAB_PRODUTO.IPV = 'S' "
    "THEN 'P' ELSE 'U' END AS DES_UNIDADE_VENDA,\n TAB_PRODUTO.COD_BARRA_PRINCIPAL,\n "
    "TAB_PRODUTO_LOJA.VAL_VENDA,\n "
    "CASE WHEN TAB_QUORVANTA_PRODUTO.COD_PRODUTO IS NULL THEN 'I' ELSE 'U' END "
    "TIPO_OPERACAO\nFROM\n(\nSELECT\n "
    "TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA,\n MIN(TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA) "
    "COD_LOJA_QUORVANTA\nFROM\n "
    "TAB_PARAMETRO_LOJA\nWHERE\n TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA IS NOT NULL\nGROUP BY\n "
    "TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA\n) TAB_EMPRESA\nINNER JOIN TAB_PARAMETRO_LOJA ON\n "
    "TAB_EMPRESA.COD_EMPRESA_QUORVANTA = TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA\nAND\n "
    "TAB_EMPRESA.COD_LOJA_QUORVANTA = TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA\nINNER JOIN TAB_LOJA "
    "ON\n "
    "TAB_PARAMETRO_LOJA.COD_LOJA = TAB_LOJA.COD_LOJA \nINNER JOIN TAB_PRODUTO ON\n "
    "TAB_PRODUTO.TIPO_ESPECIE = 0\n"
    "LEFT JOIN TAB_PRODUTO_LOJA ON\n TAB_LOJA.COD_LOJA = TAB_PRODUTO_LOJA.COD_LOJA\nAND\n "
    "TAB_PRODUTO.COD_PRODUTO = "
    "TAB_PRODUTO_LOJA.COD_PRODUTO\nLEFT JOIN TAB_QUORVANTA_PRODUTO ON\n TAB_PRODUTO.COD_PRODUTO = "
    "TAB_QUORVANTA_PRODUTO.COD_PRODUTO\nAND\n TAB_EMPRESA.COD_EMPRESA_QUORVANTA = "
    "TAB_QUORVANTA_PRODUTO.COD_EMPRESA\n"
    "WHERE\n TAB_PARAMETRO_LOJA.COD_LOJA &COD_LOJA\nAND\n(\n  TAB_PRODUTO.DTA_ALTERACAO > "
    "TAB_QUORVANTA_PRODUTO.DTA_ENVIO_PRODUTO\n OR\n  TAB_QUORVANTA_PRODUTO.DTA_ENVIO_PRODUTO IS "
    "NULL\n)");

QString TProdutos::SqlIns(int TipoBD) {
    // Used when the company has no status row for the product yet; the send date is the database's
    // current date-time for its kind.
    return QStringLiteral(
               "INSERT INTO TAB_QUORVANTA_PRODUTO(COD_EMPRESA, COD_PRODUTO, DTA_ENVIO_PRODUTO) "
               "VALUES(:COD_EMPRESA, :COD_PRODUTO, ") +
           TDialeto::Texto(TFragmentoSQL::DataHoraAtual, TipoBD) + QStringLiteral(") ");
}

QString TProdutos::SqlUpd(int TipoBD) {
    // Used once the status row exists; it moves its send date forward, which drops the product
    // from later runs until DTA_ALTERACAO passes it again.
    return QStringLiteral("UPDATE TAB_QUORVANTA_PRODUTO SET  DTA_ENVIO_PRODUTO = ") +
           TDialeto::Texto(TFragmentoSQL::DataHoraAtual, TipoBD) +
           QStringLiteral(" WHERE  COD_EMPRESA = :COD_EMPRESA AND  COD_PRODUTO = :COD_PRODUTO ");
}

TListaQry<TQrysProduto> TProdutos::NovaListaQry() {
    // Both statement texts are handed on as builders, so each worker's pair is made with the kind
    // of the connection it runs on.
    return NovaListaQrysProduto(&TProdutos::SqlIns, &TProdutos::SqlUpd);
}

void TProdutos::Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos) {
    SetClientBaseProdutos();
    IniciaEnvio(NumThreads, NumRegistros, Qry, std::move(ProcApos));
}

void TProdutos::SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx) {
    Req.SetResource(QStringLiteral("minoristas/{idEmpresa}/articulos"));
    Req.SetUrlSegment(QStringLiteral("idEmpresa"),
                      Qry.Texto(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")));
    Req.SetMethod(TRestMetodo::rmPOST);
}

QString TProdutos::GetJSON(const TQuery& Qry, int Idx, int) {
    TJsonValor Locais = TJsonValor::Array();
    // When the registry has no list for the company, the "locales" array is sent empty. A store
    // code that is not a number becomes 0 through toLongLong.
    if (const QStringList* Lojas =
            TListaLojas::Get(int(Qry.Inteiro(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")))))
        for (const QString& Loja : *Lojas)
            Locais.Append(
                TJsonValor::Objeto().Add(QStringLiteral("codigoLocal"), Loja.toLongLong()));
    TJsonValor Produto = TJsonValor::Objeto();
    // The description text is passed through NormalizaTexto before it goes out; the other members
    // are sent as the query returns them, apart from the price.
    Produto.Add(QStringLiteral("codigoArticulo"), Qry.Texto(Idx, QStringLiteral("COD_PRODUTO")))
        .Add(QStringLiteral("descipcion"),
             NormalizaTexto(Qry.Texto(Idx, QStringLiteral("DES_PRODUTO"))))
        .Add(QStringLiteral("tipoPeso"), Qry.Texto(Idx, QStringLiteral("DES_UNIDADE_VENDA")))
        .Add(QStringLiteral("codigoGTIN"), Qry.Texto(Idx, QStringLiteral("COD_BARRA_PRINCIPAL")))
        .Add(QStringLiteral("precioVenta"),
             TextoParaValor(Qry.Texto(Idx, QStringLiteral("VAL_VENDA")), -2))
        .Add(QStringLiteral("locales"), Locais);
    return Produto.ToJSON();
}

void TProdutos::AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                                const QString&, TRestRequest&, TRestResponse&, bool EnvioSucesso) {
    // Only an accepted product gets its status written, so a failed one is selected again on the
    // next run.
    if (EnvioSucesso)
        GravaStatusProduto(ListaQry(), Cnx, Qry, NumThread, Idx);
}
