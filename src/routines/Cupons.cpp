/*
 * Uploads sales tickets. The source query groups the TAB_PRODUTO_PDV lines of one sales day into
 * tickets by store, till and ticket number, and skips cancelled and zero-quantity lines. It also
 * skips tickets whose status is 0, and tags each ticket 'I' or 'U' by whether a status row exists.
 * For each ticket, GetJSON reopens the worker's items and payments queries with the ticket's keys
 * and assembles the document with the DocumentoCupom helpers. AtualizarStatus then records the
 * outcome in TAB_QUORVANTA_FECH_CUPOM. FQryCuponsBeforeOpen must run before the source opens, so
 * that TIM_HORA is set.
 */
#include "Cupons.h"

#include "data/Conexao.h"
#include "data/Dialeto.h"
#include "data/Query.h"
#include "rest/RestRequest.h"
#include "routines/DocumentoCupom.h"
#include "routines/VendaComum.h"
#include "util/JsonEscritor.h"
#include "util/Utilidades.h"

// VAL_DESCONTO nets surcharges out of the discounts, while VAL_DESCONTO_CUPOM keeps the gross
// discount. MIN(&TIM_HORA) takes the ticket's earliest item time. COALESCE(..., -1) <> 0 lets
// through both tickets that were never sent and those with a nonzero status. The NUM_PDV macro
// sits right after that condition, so it can append a further one.
const QString TCupons::KSqlCupons = QStringLiteral(
    "SELECT TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, "
    "TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA, TAB_PRODUTO_PDV.COD_LOJA, TAB_LOJA.NUM_CGC, "
    "TAB_PRODUTO_PDV.NUM_CUPOM_FISCAL, TAB_PRODUTO_PDV.NUM_PDV, "
    "TAB_PRODUTO_PDV.DTA_SAIDA, TAB_PDV.NUM_SERIE_FABR, "
    "SUM(TAB_PRODUTO_PDV.VAL_TOTAL_PRODUTO) AS VAL_TOTAL, "
    "SUM(TAB_PRODUTO_PDV.VAL_DESCONTO - TAB_PRODUTO_PDV.VAL_ACRESCIMO) AS VAL_DESCONTO, "
    "SUM(TAB_PRODUTO_PDV.VAL_DESCONTO) AS VAL_DESCONTO_CUPOM, "
    "SUM(TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO) AS QTD_TOTAL, CASE WHEN "
    "TAB_QUORVANTA_FECH_CUPOM.TIPO_STATUS_ENVIO IS NULL THEN 'I' ELSE 'U' END "
    "TIPO_OPERACAO, MIN(&TIM_HORA) TIM_HORA FROM TAB_PRODUTO_PDV INNER JOIN TAB_LOJA ON "
    "TAB_PRODUTO_PDV.COD_LOJA = TAB_LOJA.COD_LOJA INNER JOIN TAB_PARAMETRO_LOJA ON "
    "TAB_LOJA.COD_LOJA = TAB_PARAMETRO_LOJA.COD_LOJA INNER JOIN TAB_PDV ON "
    "TAB_PRODUTO_PDV.COD_LOJA = TAB_PDV.COD_LOJA AND TAB_PRODUTO_PDV.NUM_PDV = "
    "TAB_PDV.COD_PDVINT LEFT JOIN TAB_QUORVANTA_FECH_CUPOM ON TAB_PRODUTO_PDV.COD_LOJA = "
    "TAB_QUORVANTA_FECH_CUPOM.COD_LOJA AND TAB_PRODUTO_PDV.NUM_CUPOM_FISCAL = "
    "TAB_QUORVANTA_FECH_CUPOM.NUM_CUPOM_FISCAL AND TAB_PRODUTO_PDV.NUM_PDV = "
    "TAB_QUORVANTA_FECH_CUPOM.NUM_PDV AND TAB_PRODUTO_PDV.DTA_SAIDA = "
    "TAB_QUORVANTA_FECH_CUPOM.DTA_SAIDA WHERE TAB_PRODUTO_PDV.DTA_SAIDA = :DTA_SAIDA AND "
    "TAB_PRODUTO_PDV.COD_LOJA &COD_LOJA AND TAB_PRODUTO_PDV.TIPO_SAIDA IN (0,1,2,3) AND "
    "TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO <> 0.00 AND TAB_PRODUTO_PDV.FLG_CUPOM_CANCELADO = "
    "'N' AND COALESCE(TAB_QUORVANTA_FECH_CUPOM.TIPO_STATUS_ENVIO, -1) <> 0 &NUM_PDV GROUP "
    "BY TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA, "
    "TAB_PRODUTO_PDV.COD_LOJA, TAB_LOJA.NUM_CGC, TAB_PRODUTO_PDV.NUM_CUPOM_FISCAL, "
    "TAB_PRODUTO_PDV.NUM_PDV, TAB_PRODUTO_PDV.DTA_SAIDA, TAB_PDV.NUM_SERIE_FABR, CASE "
    "WHEN TAB_QUORVANTA_FECH_CUPOM.TIPO_STATUS_ENVIO IS NULL THEN 'I' ELSE 'U' END");

// Every item row carries COD_TIPO 4. The line filters repeat those of the source query, so the
// items are the lines that were summed into the ticket. The promotion quantity and code read 0
// when NULL.
const QString TCupons::KSqlCupomItens = QStringLiteral(
    "SELECT  4 COD_TIPO,  TAB_PRODUTO_PDV.COD_PRODUTO,  TAB_PRODUTO_PDV.COD_EAN,  "
    "TAB_PRODUTO.DES_PRODUTO,  TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO,  "
    "TAB_PRODUTO_PDV.VAL_PRECO_VENDA,  TAB_PRODUTO_PDV.VAL_VENDA_PDV,  "
    "TAB_PRODUTO_PDV.VAL_TOTAL_PRODUTO,  TAB_PRODUTO_PDV.VAL_DESCONTO,  "
    "TAB_PRODUTO_PDV.VAL_DESCONTO_QUORVANTA,  TAB_PRODUTO_PDV.VAL_ACRESCIMO,  "
    "COALESCE(TAB_PRODUTO_PDV.QTD_TOTAL_PROMOCAO, 0) QTD_TOTAL_PROMOCAO,  "
    "COALESCE(TAB_PRODUTO_PDV.COD_QUORVANTA, 0) COD_QUORVANTA FROM  TAB_PRODUTO_PDV INNER "
    "JOIN TAB_PRODUTO ON  TAB_PRODUTO_PDV.COD_PRODUTO = TAB_PRODUTO.COD_PRODUTO WHERE  "
    "TAB_PRODUTO_PDV.NUM_CUPOM_FISCAL = :NUM_CUPOM_FISCAL AND  TAB_PRODUTO_PDV.NUM_PDV = "
    ":NUM_PDV AND  TAB_PRODUTO_PDV.COD_LOJA = :COD_LOJA AND  TAB_PRODUTO_PDV.DTA_SAIDA = "
    ":DTA_SAIDA AND  TAB_PRODUTO_PDV.TIPO_SAIDA IN (0,1,2,3) AND  "
    "TAB_PRODUTO_PDV.QTD_TOTAL_PRODUTO <> 0.00 AND  TAB_PRODUTO_PDV.FLG_CUPOM_CANCELADO = "
    "'N' ");

// The tab after "WHEN 1 THEN" is part of the ERP's text.
const QString TCupons::KSqlCupomPagtos = QStringLiteral(
    "SELECT CASE TAB_ENTIDADE.NUM_TIPO   WHEN 0 THEN 9   WHEN 1 THEN \t  CASE WHEN "
    "TAB_ENTIDADE.FLG_DEBITO = 'S' THEN 13 ELSE 10 END   WHEN 2 THEN 11   WHEN 4 THEN 12  "
    " WHEN 5 THEN 12   WHEN 3 THEN 12   WHEN 7 THEN 12   ELSE 9 END AS COD_TIPO, "
    "TAB_ENTIDADE.DES_ENTIDADE, TAB_CUPOM_FINALIZADORA.VAL_LIQUIDO FROM "
    "TAB_CUPOM_FINALIZADORA INNER JOIN ( SELECT COD_LOJA, MIN(COD_ENTIDADE) COD_ENTIDADE, "
    "CAST(TAB_ENTIDADE_LOJA.DES_TECLA AS INTEGER) COD_FINALIZADORA FROM  "
    "TAB_ENTIDADE_LOJA WHERE  LPAD(COALESCE(TAB_ENTIDADE_LOJA.DES_TECLA, '0'), 2, '00') "
    "<> '00' GROUP BY   COD_LOJA, CAST(TAB_ENTIDADE_LOJA.DES_TECLA AS INTEGER) ) "
    "TAB_ENTIDADE_CODIGO ON TAB_CUPOM_FINALIZADORA.COD_FINALIZADORA = "
    "TAB_ENTIDADE_CODIGO.COD_FINALIZADORA AND TAB_CUPOM_FINALIZADORA.COD_LOJA = "
    "TAB_ENTIDADE_CODIGO.COD_LOJA INNER JOIN TAB_ENTIDADE_LOJA ON "
    "TAB_ENTIDADE_CODIGO.COD_ENTIDADE = TAB_ENTIDADE_LOJA.COD_ENTIDADE AND "
    "TAB_ENTIDADE_CODIGO.COD_LOJA = TAB_ENTIDADE_LOJA.COD_LOJA INNER JOIN TAB_ENTIDADE ON "
    "TAB_ENTIDADE_LOJA.COD_ENTIDADE = TAB_ENTIDADE.COD_ENTIDADE WHERE "
    "TAB_CUPOM_FINALIZADORA.NUM_CUPOM_FISCAL = :NUM_CUPOM_FISCAL AND "
    "TAB_CUPOM_FINALIZADORA.NUM_PDV = :NUM_PDV AND TAB_CUPOM_FINALIZADORA.COD_LOJA = "
    ":COD_LOJA AND TAB_CUPOM_FINALIZADORA.DTA_VENDA = :DTA_SAIDA ");

// The statement is written with SYSDATE and goes through ComDataHoraAtual for TipoBD. On insert,
// DTA_ENVIO and DTA_CADASTRO both take the current time.
QString TCupons::SqlIns(int TipoBD) {
    return ComDataHoraAtual(
        QStringLiteral(
            "INSERT INTO TAB_QUORVANTA_FECH_CUPOM  (NUM_CUPOM_FISCAL, NUM_PDV, COD_LOJA, "
            "DTA_SAIDA, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DES_JSON_ERRO, DES_JSON_ENVIO, "
            "DES_JSON_RETORNO, DTA_ENVIO, DTA_CADASTRO) VALUES  (:NUM_CUPOM_FISCAL, :NUM_PDV, "
            ":COD_LOJA, :DTA_SAIDA, :TIPO_STATUS_ENVIO, :TIPO_HTTP_STATUS, :DES_JSON_ERRO, "
            ":DES_JSON_ENVIO, :DES_JSON_RETORNO, SYSDATE, SYSDATE) "),
        TipoBD);
}

// The update refreshes DTA_ENVIO only, so DTA_CADASTRO keeps the time of the first attempt. The
// four keys are the same ones the insert writes.
QString TCupons::SqlUpd(int TipoBD) {
    return ComDataHoraAtual(
        QStringLiteral(
            "UPDATE TAB_QUORVANTA_FECH_CUPOM SET  TIPO_STATUS_ENVIO = :TIPO_STATUS_ENVIO, "
            "TIPO_HTTP_STATUS = :TIPO_HTTP_STATUS, DES_JSON_ERRO = :DES_JSON_ERRO, DES_JSON_ENVIO "
            "= :DES_JSON_ENVIO, DES_JSON_RETORNO = :DES_JSON_RETORNO, DTA_ENVIO = SYSDATE WHERE  "
            "NUM_CUPOM_FISCAL = :NUM_CUPOM_FISCAL AND  NUM_PDV = :NUM_PDV AND  COD_LOJA = "
            ":COD_LOJA AND  DTA_SAIDA = :DTA_SAIDA "),
        TipoBD);
}

// The factory receives a worker's connection and builds all four statements on it, using that
// connection's database kind for the status statements.
TListaQry<TQrysCupom> TCupons::NovaListaQry() {
    return TListaQry<TQrysCupom>([](TConexao& Cnx) {
        auto Q = std::make_unique<TQrysCupom>();
        Q->QryCupomItens = std::make_unique<TQuery>(Cnx, KSqlCupomItens);
        Q->QryCupomPagtos = std::make_unique<TQuery>(Cnx, KSqlCupomPagtos);
        Q->Status.QryIns = std::make_unique<TQuery>(Cnx, SqlIns(Cnx.TipoBD()));
        Q->Status.QryUpd = std::make_unique<TQuery>(Cnx, SqlUpd(Cnx.TipoBD()));
        return Q;
    });
}

// TIM_HORA first defaults to the Firebird form when nothing set it. It is then replaced whenever
// TDialeto has a form for the connection's kind, so the Firebird form stays only when Macro
// returns nothing.
void TCupons::FQryCuponsBeforeOpen(TQuery& Qry) {
    if (Qry.Macro(QStringLiteral("TIM_HORA")).isEmpty())
        Qry.SetMacro(QStringLiteral("TIM_HORA"), TDialeto::Firebird(TFragmentoSQL::HoraVenda));
    if (const auto Hora = TDialeto::Macro(TFragmentoSQL::HoraVenda, Qry.Conexao().TipoBD()))
        Qry.SetMacro(QStringLiteral("TIM_HORA"), *Hora);
}

void TCupons::Execute(int NumThreads, int NumRegistros, const TQuery& Qry, TProc ProcApos) {
    SetClientBaseProdutos();
    IniciaEnvio(NumThreads, NumRegistros, Qry, std::move(ProcApos));
}

// DefineRecursoCaixa builds the till resource for the row, with "movimientos" as its segment.
void TCupons::SetArgsRESTRequestObj(TRestRequest& Req, const TQuery& Qry, int Idx) {
    DefineRecursoCaixa(Req, Qry, Idx, QStringLiteral("movimientos"));
}

QString TCupons::GetJSON(const TQuery& Qry, int Idx, int NumThread) {
    // The worker's statements are fetched for its thread and connection and are reused ticket
    // after ticket. That is why each one is closed and rebound before it is opened again.
    TQrysCupom& Qrys = ListaQry().Get(NumThread, TProcesso::ConexaoThread(NumThread));
    // Binds the four ticket keys from the source row. DTA_SAIDA goes through DiaDeVenda, the same
    // date the status statements receive in AtualizarStatus.
    const auto DefineCupom = [&](TQuery& Q) {
        Q.Close();
        Q.SetParam(QStringLiteral("NUM_CUPOM_FISCAL"),
                   Qry.Inteiro(Idx, QStringLiteral("NUM_CUPOM_FISCAL")));
        Q.SetParam(QStringLiteral("NUM_PDV"), Qry.Inteiro(Idx, QStringLiteral("NUM_PDV")));
        Q.SetParam(QStringLiteral("COD_LOJA"), Qry.Inteiro(Idx, QStringLiteral("COD_LOJA")));
        Q.SetParam(QStringLiteral("DTA_SAIDA"), DiaDeVenda(Qry, Idx));
        Q.Open();
    };

    TQuery& Itens = *Qrys.QryCupomItens;
    DefineCupom(Itens);
    TJsonValor Detalhes = TJsonValor::Array();
    // Each item row becomes one or two "detalles" entries. AdicionaDetalhesItem splits it when
    // only part of the quantity fell under a promotion.
    for (int I = 0; I < Itens.RecordCount(); ++I) {
        TItemCupom Item;
        Item.CodTipo = Itens.Inteiro(I, QStringLiteral("COD_TIPO"));
        Item.CodProduto = Itens.Texto(I, QStringLiteral("COD_PRODUTO"));
        Item.CodEan = Itens.Texto(I, QStringLiteral("COD_EAN"));
        Item.DesProduto = Itens.Texto(I, QStringLiteral("DES_PRODUTO"));
        Item.Quantidade = ValorDecimal(Itens, I, QStringLiteral("QTD_TOTAL_PRODUTO"));
        Item.VendaPdv = ValorDecimal(Itens, I, QStringLiteral("VAL_VENDA_PDV"));
        Item.Total = ValorDecimal(Itens, I, QStringLiteral("VAL_TOTAL_PRODUTO"));
        Item.Desconto = ValorDecimal(Itens, I, QStringLiteral("VAL_DESCONTO"));
        Item.DescontoQuorvanta = ValorDecimal(Itens, I, QStringLiteral("VAL_DESCONTO_QUORVANTA"));
        Item.Acrescimo = ValorDecimal(Itens, I, QStringLiteral("VAL_ACRESCIMO"));
        Item.QtdPromocao = ValorDecimal(Itens, I, QStringLiteral("QTD_TOTAL_PROMOCAO"));
        Item.CodQuorvanta = Itens.Inteiro(I, QStringLiteral("COD_QUORVANTA"));
        AdicionaDetalhesItem(Item, Detalhes);
    }

    TQuery& Pagtos = *Qrys.QryCupomPagtos;
    DefineCupom(Pagtos);
    QList<TPagamentoCupom> Pagamentos;
    // Payments keep the query's order. PagosCupom cuts them against the total in that order, so a
    // later payment is the one shortened or dropped.
    for (int I = 0; I < Pagtos.RecordCount(); ++I)
        Pagamentos.append({Pagtos.Inteiro(I, QStringLiteral("COD_TIPO")),
                           Pagtos.Texto(I, QStringLiteral("DES_ENTIDADE")),
                           ValorDecimal(Pagtos, I, QStringLiteral("VAL_LIQUIDO"))});

    // The total is read once because it fills "total" and also caps the payments.
    const double Total = ValorCabecalho(Qry, Idx, QStringLiteral("VAL_TOTAL"));
    const QString Cupom = Qry.Texto(Idx, QStringLiteral("NUM_CUPOM_FISCAL"));
    TJsonValor Doc = TJsonValor::Objeto();
    // cantidadItems counts "detalles" entries, so an item split by a promotion counts twice. The
    // ticket number goes out both as text and as an integer.
    Doc.Add(QStringLiteral("cnpjLocal"), Qry.Texto(Idx, QStringLiteral("NUM_CGC")))
        .Add(QStringLiteral("fechaOperacion"),
             FechaOperacion(DiaDeVenda(Qry, Idx), Qry.Texto(Idx, QStringLiteral("TIM_HORA"))))
        .Add(QStringLiteral("cantidadItems"), Detalhes.Count())
        .Add(QStringLiteral("numeroSerieEcf"), Qry.Texto(Idx, QStringLiteral("NUM_SERIE_FABR")))
        .Add(QStringLiteral("total"), Total)
        .Add(QStringLiteral("descuentoTotal"),
             ValorCabecalho(Qry, Idx, QStringLiteral("VAL_DESCONTO")))
        .Add(QStringLiteral("numeroCuponFiscal"), Cupom)
        .Add(QStringLiteral("numeroOperacionFiscal"),
             Qry.Inteiro(Idx, QStringLiteral("NUM_CUPOM_FISCAL")))
        .Add(QStringLiteral("detalles"), Detalhes)
        .Add(QStringLiteral("pagos"), PagosCupom(Total, Pagamentos));
    return Doc.ToJSON();
}

// The keys bound here match the insert values and the update's WHERE clause. KCodigoJaExiste is
// handed to GravaStatusVenda together with the response.
void TCupons::AtualizarStatus(TConexao& Cnx, const TQuery& Qry, int NumThread, int Idx,
                              const QString& RequestStr, TRestRequest&, TRestResponse& Response,
                              bool EnvioSucesso) {
    GravaStatusVenda(
        ListaQry().Get(NumThread, Cnx).Status, Qry, Idx,
        [&](TQuery& Q) {
            // The three integer keys are bound in a loop; the date is bound apart because it comes
            // from DiaDeVenda rather than Inteiro.
            for (const char* Campo : {"NUM_CUPOM_FISCAL", "NUM_PDV", "COD_LOJA"})
                Q.SetParam(QString::fromLatin1(Campo),
                           Qry.Inteiro(Idx, QString::fromLatin1(Campo)));
            Q.SetParam(QStringLiteral("DTA_SAIDA"), DiaDeVenda(Qry, Idx));
        },
        RequestStr, Response, EnvioSucesso, KCodigoJaExiste);
}
