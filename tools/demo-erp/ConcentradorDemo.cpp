/*
 * Builds the till concentrator database from the finished ERP. It prepares and creates an empty
 * file, runs the concentrator schema, and reads the store's discounted promotion items from the
 * ERP. In one transaction it writes a TB_PDV_MOVOUTRA row for each item, plus three rows that
 * cannot be matched. It then sets QTD_TOTAL_PROMOCAO to NULL on those same ERP items. The item
 * query is read by index for both the inserts and the updates, so the update step relies on the
 * list read before the quantities were cleared.
 */
#include "ConcentradorDemo.h"

#include "DemoErp.h"
#include "InsercaoLote.h"
#include "data/Conexao.h"
#include "data/CriaBanco.h"
#include "data/Query.h"

namespace {

const QString KEsquema = QStringLiteral(":/demo-erp/concentrador_schema.sql");
// The store whose tills the concentrator serves.
constexpr int KLoja = 1;

// Picks only the store's non-cancelled items that carry a service promotion code, a positive
// discount and a positive promotion quantity. Ordering by NUM_REGISTRO makes MOV_ID follow the
// ERP's order. After the later update sets the quantity to NULL, COALESCE turns it into 0, so the
// same query would return none of these rows.
const QString KItensPromocao = QStringLiteral(
    "SELECT NUM_REGISTRO, NUM_PDV, NUM_CUPOM_FISCAL, DTA_SAIDA, TIM_HORA, COD_EAN, "
    "QTD_TOTAL_PROMOCAO, VAL_DESCONTO, COD_QUORVANTA FROM TAB_PRODUTO_PDV WHERE COD_LOJA = "
    ":COD_LOJA AND COALESCE(COD_QUORVANTA, 0) <> 0 AND COALESCE(VAL_DESCONTO, 0) > 0 AND "
    "COALESCE(QTD_TOTAL_PROMOCAO, 0) > 0 AND FLG_CUPOM_CANCELADO = 'N' ORDER BY NUM_REGISTRO");

// Sets only the file, user and password; both connections in this file are built through it.
TParamsConexao Params(const TOpcoesDemoErp& Opcoes, const QString& Arquivo) {
    TParamsConexao P;
    P.Database = Arquivo;
    P.Usuario = Opcoes.UsuarioBD;
    P.Senha = Opcoes.SenhaBD;
    return P;
}

// A whole promotion quantity, at least one: the concentrator counts units.
qint64 Unidades(const QString& Decimal) {
    return std::max<qint64>(1, qint64(Decimal.toDouble()));
}

} // namespace

void CriaConcentradorDemo(const TOpcoesDemoErp& Opcoes, TResumoDemoErp& Resumo) {
    Resumo.ArquivoConcentrador = TDemoErp::PreparaArquivo(Opcoes, TDemoErp::KArquivoConcentrador);
    // Must follow PreparaArquivo, which has already removed any old file of that name.
    TCriaBanco::CriaBancoVazio(Resumo.ArquivoConcentrador, Opcoes.UsuarioBD, Opcoes.SenhaBD);
    // Each connection has its own name so that the ERP and the concentrator are open at once.
    TConexao Erp(QStringLiteral("DemoErpConcentrador"), Params(Opcoes, Resumo.ArquivoBanco));
    TConexao Cnx(QStringLiteral("DemoConcentrador"), Params(Opcoes, Resumo.ArquivoConcentrador));
    for (const QString& Comando : TCriaBanco::ComandosDoScript(KEsquema))
        Cnx.Executa(Comando);

    TQuery Itens(Erp, KItensPromocao);
    Itens.SetParam(QStringLiteral("COD_LOJA"), KLoja);
    Itens.Open();
    QSqlDatabase Banco = Cnx.Banco();
    // The transaction covers only the concentrator. Registro lives inside the lambda, so its
    // prepared statement is gone before the commit, as EmTransacao requires.
    EmTransacao(Banco, [&] {
        TInsercaoLote Registro(Banco, QStringLiteral("TB_PDV_MOVOUTRA"),
                               {{"MOV_ID"},
                                {"MOV_ECF"},
                                {"MOV_COO"},
                                {"MOV_DT_MOVIMENTO"},
                                {"MOV_DTHR_REGISTRO"},
                                {"MOV_TPO_REGISTRO"},
                                {"MOV_FLAG_C"},
                                {"PRO_COD_BARRA"},
                                {"MOV_DESCONTO_ITEM", TEscala::Milesimos},
                                {"MOV_QTDE_QUORVANTA"},
                                {"PRQ_COD_QUORVANTA"},
                                {"PRQ_ID"}});
        int Id = 0;
        const auto Insere = [&](int I, int Coo, const QString& Ean, const QVariant& Flag) {
            const QDate Dia = Itens.Valor(I, QStringLiteral("DTA_SAIDA")).toDate();
            const QTime Hora = Itens.Valor(I, QStringLiteral("TIM_HORA")).toTime();
            // Converts to thousandths, rounding halves up: "1.2345" gives 1234.5 + 0.5 = 1235.0,
            // which truncates to 1235. This matches the Milesimos scaling of MOV_DESCONTO_ITEM.
            const qint64 Desconto =
                qint64(Itens.Decimal(I, QStringLiteral("VAL_DESCONTO")).toDouble() * 1000 + 0.5);
            const qint64 Promocao = Itens.Inteiro(I, QStringLiteral("COD_QUORVANTA"));
            ++Id;
            // The values follow the column order above. The record type is always 1, and PRQ_ID is
            // 7000 plus the promotion code, so code 5 gives 7005.
            Registro.Insere({Id, Itens.Inteiro(I, QStringLiteral("NUM_PDV")), Coo, Dia,
                             QDateTime(Dia, Hora), 1, Flag, Ean, Desconto,
                             Unidades(Itens.Decimal(I, QStringLiteral("QTD_TOTAL_PROMOCAO"))),
                             Promocao, 7000 + Promocao});
        };
        // One record per ERP item, with the item's own ticket and barcode and a null flag.
        for (int I = 0; I < Itens.RecordCount(); ++I)
            Insere(I, int(Itens.Inteiro(I, QStringLiteral("NUM_CUPOM_FISCAL"))),
                   Itens.Texto(I, QStringLiteral("COD_EAN")), QVariant());
        // The three extra records copy the first item, each under a new Id. They are written only
        // when at least one item was read.
        if (!Itens.Vazia()) {
            const QString Ean = Itens.Texto(0, QStringLiteral("COD_EAN"));
            Insere(0, 999999, Ean, QVariant()); // no such ticket
            Insere(0, int(Itens.Inteiro(0, QStringLiteral("NUM_CUPOM_FISCAL"))),
                   QStringLiteral("7890000099999"), QVariant()); // unknown barcode
            Insere(0, int(Itens.Inteiro(0, QStringLiteral("NUM_CUPOM_FISCAL"))), Ean,
                   QStringLiteral("*")); // cancelled
        }
        // Counts every insert, so n items give n + 3 records, and no items give 0.
        Resumo.RegistrosConcentrador = Registro.Total();
    });

    // The fault the tool repairs: the items lost their promotion quantity in the ERP.
    TQuery Apaga(Erp, QStringLiteral("UPDATE TAB_PRODUTO_PDV SET QTD_TOTAL_PROMOCAO = NULL "
                                     "WHERE NUM_REGISTRO = :NUM_REGISTRO"));
    // Runs after the concentrator's commit and is not wrapped in EmTransacao. The NUM_REGISTRO
    // values come from the list read before any quantity was cleared.
    for (int I = 0; I < Itens.RecordCount(); ++I) {
        Apaga.SetParam(QStringLiteral("NUM_REGISTRO"),
                       Itens.Inteiro(I, QStringLiteral("NUM_REGISTRO")));
        Apaga.Execute();
    }
    // Equals the number of rows the loop above updated.
    Resumo.ItensSemQuantidade = Itens.RecordCount();
}
