/*
 * Imports one promotion from the service into the ERP's promotion tables for one store. It finds
 * the header by service id and store, then creates it if it is accepted and missing, or updates or
 * cancels it if it exists. It then syncs the promotion's articles and barcodes, removes those no
 * longer listed and collects warnings in Avisos. TQrysPromocao::Cria prepares one set of
 * statements per connection, adapted to its database kind by ComDialeto, and ImportaPromocao runs
 * them in order: header, new code read back, code counter raised, then items.
 */
#include "ImportaPromocao.h"

#include "data/Conexao.h"
#include "data/Dialeto.h"
#include "data/Query.h"
#include "data/TextoSQL.h"
#include "engine/Processo.h"
#include "util/Excecao.h"
#include "util/Relogio.h"
#include "util/Utilidades.h"

#include <QDate>
#include <QDateTime>

#include <optional>

// The import's statements in their Oracle form (the dialect's fragments are put in
// for the connection's database kind when a worker's set is made).
namespace {

// Runs before and after an insertion: the second lookup reads back the code the insertion
// assigned.
const char* const KSqlPesqProgramacao =
    "SELECT COD_PROG FROM TAB_PROGRAMACAO WHERE COD_QUORVANTA = :COD_QUORVANTA AND "
    "COD_LOJA = :COD_LOJA";
// Maps a barcode to its article in the store. Only the first row is read.
const char* const KSqlPesqProduto =
    "SELECT  TAB_PRODUTO_LOJA.COD_PRODUTO,  TAB_PRODUTO_LOJA.COD_LOJA,  "
    "TAB_PRODUTO_LOJA.VAL_VENDA FROM  TAB_PRODUTO_LOJA INNER JOIN TAB_CODIGO_BARRA ON  "
    "TAB_PRODUTO_LOJA.COD_PRODUTO = TAB_CODIGO_BARRA.COD_PRODUTO WHERE  "
    "TAB_CODIGO_BARRA.COD_EAN = :COD_EAN AND  TAB_PRODUTO_LOJA.COD_LOJA = :COD_LOJA";
// Lists the promotions holding the article that have not ended by today. SincronizaItens fills
// &ORDENACAO so the promotion being imported comes first.
const char* const KSqlPesqProdutoProg =
    "SELECT  TAB_PROGRAMACAO.COD_PROG,  TAB_PRODUTO_PROG.COD_PRODUTO,  "
    "TAB_PROGRAMACAO.DTA_INICIAL,  TAB_PROGRAMACAO.DTA_FINAL,  "
    "TAB_PROGRAMACAO.HOR_INICIO,  TAB_PROGRAMACAO.HOR_FINAL FROM  TAB_PROGRAMACAO INNER "
    "JOIN TAB_PRODUTO_PROG ON  TAB_PROGRAMACAO.COD_PROG = TAB_PRODUTO_PROG.COD_PROG WHERE "
    " TAB_PRODUTO_PROG.COD_PRODUTO = :COD_PRODUTO AND  TAB_PRODUTO_PROG.COD_LOJA = "
    ":COD_LOJA AND  TRUNC(SYSDATE) <= TAB_PROGRAMACAO.DTA_FINAL  &ORDENACAO ";
// Used with KSqlDelItemBrinde to take an article out of another active promotion when the
// service's promotion has priority.
const char* const KSqlDelItem =
    "DELETE FROM TAB_PRODUTO_PROG WHERE COD_PROG = :COD_PROG AND COD_PRODUTO = "
    ":COD_PRODUTO AND COD_LOJA = :COD_LOJA";
const char* const KSqlDelItemBrinde =
    "DELETE FROM TAB_PRODUTO_PROG_BRINDES WHERE COD_PROG = :COD_PROG AND COD_PRODUTO = "
    ":COD_PRODUTO AND COD_LOJA = :COD_LOJA";
// The &COD_PRODUTO macro gets the placed article codes as a text list, and every other article of
// the promotion is removed.
const char* const KSqlDelItensSobra =
    "DELETE FROM TAB_PRODUTO_PROG WHERE COD_PROG = :COD_PROG AND COD_PRODUTO NOT IN "
    "(&COD_PRODUTO) AND COD_LOJA = :COD_LOJA";
const char* const KSqlDelItensBrindesSobra =
    "DELETE FROM TAB_PRODUTO_PROG_BRINDES WHERE COD_PROG = :COD_PROG AND COD_PRODUTO NOT "
    "IN (&COD_PRODUTO) AND COD_LOJA = :COD_LOJA";
// &COD_PRODUTO_EAN is an OR of article-and-barcode pairs, so NOT removes each barcode row whose
// pair was not placed in this run.
const char* const KSqlDelItensSobraEAN =
    "DELETE FROM TAB_PROGRAMACAO_EAN WHERE COD_PROG = :COD_PROG AND COD_LOJA = :COD_LOJA "
    "AND NOT (&COD_PRODUTO_EAN)";
const char* const KSqlDelItensBrindesSobraEAN =
    "DELETE FROM TAB_PROGRAMACAO_BRINDES_EAN WHERE COD_PROG = :COD_PROG AND COD_LOJA = "
    ":COD_LOJA AND NOT (&COD_PRODUTO_EAN)";
const char* const KSqlUpdProgramacao =
    "UPDATE TAB_PROGRAMACAO SET DES_PROGRAMACAO = :DES_PROGRAMACAO, DTA_FINAL = "
    ":DTA_FINAL, HOR_FINAL = :HOR_FINAL, FLG_QUORVANTA_ACEITA = :FLG_QUORVANTA_ACEITA "
    "WHERE COD_PROG = :COD_PROG";
// GREATEST only ever raises the counter, so a lower value from a concurrent caller leaves it as it
// is.
const char* const KSqlUpdProxCodigoProg =
    "UPDATE  TAB_PROXIMO_CODIGO SET  PROXIMO_VALOR = GREATEST(PROXIMO_VALOR, "
    ":PROXIMO_VALOR) WHERE  CAMPO = 'COD_PROG'";
// The new code is the larger of the stored counter and the highest existing code plus one. With a
// counter of 120 and a highest code of 130, the new promotion gets 131.
const char* const KSqlInsProgramacao =
    "INSERT INTO  TAB_PROGRAMACAO (COD_PROG, DES_PROGRAMACAO, DTA_INICIAL, DTA_FINAL, "
    "FLG_INICIO, HOR_INICIO, HOR_FINAL, TIPO_PROGRAMACAO, QTD_BRINDES, TIPO_PRECO_DIF, "
    "VAL_PRECO_DIF, TIPO_APLIC_PRECO_DIF, QTD_PRECO_DIF, COD_QUORVANTA, COD_LOJA, "
    "QTD_LIMITE, FLG_QUORVANTA_ACEITA) VALUES ( (SELECT MAX(COD_PROG) COD_PROG FROM ( "
    "SELECT PROXIMO_VALOR COD_PROG FROM TAB_PROXIMO_CODIGO WHERE CAMPO = 'COD_PROG' UNION "
    "SELECT MAX(COD_PROG) + 1 COD_PROG FROM TAB_PROGRAMACAO ) T) , :DES_PROGRAMACAO, "
    ":DTA_INICIAL, :DTA_FINAL, :FLG_INICIO, :HOR_INICIO, :HOR_FINAL, :TIPO_PROGRAMACAO, "
    ":QTD_BRINDES, :TIPO_PRECO_DIF, :VAL_PRECO_DIF, :TIPO_APLIC_PRECO_DIF, "
    ":QTD_PRECO_DIF, :COD_QUORVANTA, :COD_LOJA, :QTD_LIMITE, 'S')";
// Marks every article of the promotion with FLG_CARGA_PDV 'N'.
const char* const KSqlUpdFlgCargaItens =
    "UPDATE TAB_PRODUTO_PROG  SET  FLG_CARGA_PDV = 'N' WHERE  COD_PROG = :COD_PROG";
// Articles are placed with VAL_PROG 0.
const char* const KSqlInsProgItens =
    "INSERT INTO  TAB_PRODUTO_PROG (COD_PROG, COD_PRODUTO, COD_LOJA, VAL_PROG) VALUES "
    "(:COD_PROG, :COD_PRODUTO, :COD_LOJA, :VAL_PROG)";
const char* const KSqlInsProgBrindes =
    "INSERT INTO  TAB_PRODUTO_PROG_BRINDES (COD_PROG, COD_PRODUTO, COD_LOJA) VALUES "
    "(:COD_PROG, :COD_PRODUTO, :COD_LOJA)";
const char* const KSqlInsProgEAN =
    "INSERT INTO  TAB_PROGRAMACAO_EAN (COD_PROG, COD_PRODUTO, COD_LOJA, COD_EAN) VALUES "
    "(:COD_PROG, :COD_PRODUTO, :COD_LOJA, :COD_EAN)";
const char* const KSqlInsProgBrindeEAN =
    "INSERT INTO  TAB_PROGRAMACAO_BRINDES_EAN (COD_PROG, COD_PRODUTO, COD_LOJA, COD_EAN) "
    "VALUES (:COD_PROG, :COD_PRODUTO, :COD_LOJA, :COD_EAN)";

// Whether an article already belongs to the promotion, whatever its dates.
const char* const KSqlPesqItemProg =
    "SELECT COD_PRODUTO FROM TAB_PRODUTO_PROG WHERE COD_PROG = :COD_PROG AND COD_PRODUTO = "
    ":COD_PRODUTO AND COD_LOJA = :COD_LOJA";

} // namespace

namespace {

// Swaps each occurrence of the two Oracle fragments for the dialect's text. Statements without
// them are used unchanged.
QString ComDialeto(const char* SqlOracle, int TipoBD) {
    return QString::fromLatin1(SqlOracle)
        .replace(QStringLiteral("TRUNC(SYSDATE)"),
                 TDialeto::Texto(TFragmentoSQL::DataAtual, TipoBD))
        .replace(QStringLiteral("GREATEST"), TDialeto::Texto(TFragmentoSQL::Maior, TipoBD));
}

// Carries what the warnings name: the promotion data, its ERP code and the method label. Dados is
// a reference, so a TMetodo must not outlive the data it was built from.
struct TMetodo {
    const TDadosPromocao& Dados;
    qint64 CodProg;
    QString Metodo; // "INSERÇÃO" or "ATUALIZAÇÃO"

    // The lines every warning starts with.
    QString Cabeca() const {
        // Lists the worker, the item's position, the method and both promotion codes, each ending
        // with TProcesso::Crlf.
        const QString& L = TProcesso::Crlf;
        return QStringLiteral("Log ocorrido ao executar o processo: ") + L +
               QStringLiteral("THREAD = ") + QString::number(Dados.NumThread) + L +
               QStringLiteral("ITEM = ") + QString::number(Dados.Posicao) + L +
               QStringLiteral("MÉTODO = ") + Metodo + QStringLiteral(" DA PROGRAMAÇÃO") + L +
               QStringLiteral("Programação(Quorvanta) = ") + QString::number(Dados.Id) + L +
               QStringLiteral("Programação = ") + QString::number(CodProg) + L;
    }
};

// Whether the other promotion runs at this moment: strictly after its start and
// strictly before its end, each the day plus its hour.
bool ProgramacaoAtiva(const TQuery& Q) {
    // Builds a moment as the day at midnight plus the whole hour. HOR_FINAL 23 on the end day
    // gives 23:00. Only row 0 is read, which is the first promotion the ordered look-up returned.
    const auto Momento = [&Q](const char* Data, const char* Hora) {
        return QDateTime(Q.Valor(0, QString::fromLatin1(Data)).toDate(), QTime(0, 0))
            .addSecs(Q.Inteiro(0, QString::fromLatin1(Hora)) * 3600);
    };
    const QDateTime Agora = TRelogio::Agora();
    return Momento("DTA_INICIAL", "HOR_INICIO") < Agora &&
           Agora < Momento("DTA_FINAL", "HOR_FINAL");
}

bool ItemNaProgramacao(TQuery& Pesq, qint64 CodProg, const QString& Produto, int CodLoja) {
    // Closing first makes the next Open run the query with the new parameters.
    Pesq.Close();
    Pesq.SetParam(QStringLiteral("COD_PROG"), CodProg);
    Pesq.SetParam(QStringLiteral("COD_PRODUTO"), Produto);
    Pesq.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
    Pesq.Open();
    return !Pesq.Vazia();
}

// Only database errors are swallowed. Any other exception still reaches the caller.
void ExecutaIgnorandoErro(TQuery& Q) {
    try {
        Q.Execute();
    } catch (const EBancoDados&) {
        // The barcode row is already there (or refused): the article stays as it is.
    }
}

void SincronizaItens(TQrysPromocao& Q, const TMetodo& M, QStringList& Avisos) {
    const TDadosPromocao& D = M.Dados;
    // With no benefit in the data, each placed article and barcode also goes into the gift tables.
    const bool Brindes = D.Beneficio.isNull() || D.Beneficio.isUndefined();
    const QString& L = TProcesso::Crlf;
    QStringList Produtos;
    QStringList Condicoes;

    // Writes the barcode row, and the gift barcode row too for gift promotions. The null entry
    // stands for no gift table and is skipped. A failed insertion leaves the existing row in
    // place.
    const auto GravaEans = [&](const QString& Produto, const QString& Ean) {
        for (TQuery* Ins :
             {Q.QryInsProgEAN.get(), Brindes ? Q.QryInsProgBrindeEAN.get() : nullptr}) {
            if (!Ins)
                continue;
            Ins->SetParam(QStringLiteral("COD_PROG"), M.CodProg);
            Ins->SetParam(QStringLiteral("COD_PRODUTO"), Produto);
            Ins->SetParam(QStringLiteral("COD_LOJA"), D.CodLoja);
            Ins->SetParam(QStringLiteral("COD_EAN"), Ean);
            ExecutaIgnorandoErro(*Ins);
        }
    };
    // Service data go into the removal statements as quoted literals only.
    const auto Registra = [&](const QString& Produto, const QString& Ean) {
        // Produtos feeds the NOT IN removal and Condicoes the barcode removal. Only registered
        // articles survive the removals at the end.
        Produtos << Produto;
        Condicoes << QStringLiteral("( COD_PRODUTO = ") + LiteralSQL(Produto) +
                         QStringLiteral(" AND COD_EAN = ") + LiteralSQL(Ean) + QStringLiteral(" )");
        GravaEans(Produto, Ean);
    };

    for (const QJsonValue Artigo : D.Articulos) {
        // The received barcode is kept for the warnings, where control characters are escaped. Its
        // EAN form is used for the look-ups and the rows.
        const QString Recebido = CodigoBarrasRecebido(Artigo);
        const QString Ean = EanDoCodigo(Recebido);

        TQuery& Pesq = *Q.QryPesqProduto;
        Pesq.Close();
        Pesq.SetParam(QStringLiteral("COD_EAN"), Ean);
        Pesq.SetParam(QStringLiteral("COD_LOJA"), D.CodLoja);
        Pesq.Open();
        // An unknown barcode only adds a warning. Its article is not registered, so a row it had
        // before is removed by the leftover removals when any other article is placed.
        if (Pesq.Vazia()) {
            Avisos << M.Cabeca() + QStringLiteral("Loja = ") + QString::number(D.CodLoja) + L +
                          QStringLiteral("Código de barras = ") + EscapaControles(Recebido) + L +
                          QStringLiteral("Aviso = Código de barras não encontrado, o produto não "
                                         "foi adicionado a oferta.") +
                          L + TProcesso::Hifens;
            continue;
        }
        const QString Produto = Pesq.Texto(0, QStringLiteral("COD_PRODUTO"));
        const qint64 Loja = Pesq.Inteiro(0, QStringLiteral("COD_LOJA"));

        TQuery& Outras = *Q.QryPesqProdutoProg;
        Outras.Close();
        Outras.SetParam(QStringLiteral("COD_PRODUTO"), Produto);
        Outras.SetParam(QStringLiteral("COD_LOJA"), Loja);
        // Putting this promotion first means that, whenever the article already belongs to it, the
        // first row is this promotion. For example, with code 131 the order is CASE WHEN COD_PROG
        // = 131 THEN 0 ELSE 1 END.
        Outras.SetMacro(QStringLiteral("ORDENACAO"),
                        QStringLiteral(" ORDER BY CASE WHEN TAB_PROGRAMACAO.COD_PROG = ") +
                            QString::number(M.CodProg) + QStringLiteral(" THEN 0 ELSE 1 END ASC "));
        Outras.Open();
        if (!Outras.Vazia()) {
            const qint64 Outra = Outras.Inteiro(0, QStringLiteral("COD_PROG"));
            // Already in this promotion: it is only registered, with no new article row.
            if (Outra == M.CodProg) {
                Registra(Produto, Ean);
                continue;
            }
            // Another promotion running now is handled by TipoOrdemPromocao. With 0 the article is
            // skipped with a warning. With 1 it is taken out of the other promotion and then
            // placed. With any other value it is placed with no removal or warning. If the other
            // promotion is not running at this moment, the article is also placed.
            if (ProgramacaoAtiva(Outras)) {
                const QString Aviso = M.Cabeca() + QStringLiteral("Produto = ") + Produto + L +
                                      QStringLiteral("Loja = ") + QString::number(D.CodLoja) + L +
                                      QStringLiteral("Código de barras = ") +
                                      EscapaControles(Recebido) + L;
                if (D.TipoOrdemPromocao == 0) {
                    Avisos << Aviso + QStringLiteral("Prioridade da promoção = Vigente no ERP") +
                                  L +
                                  QStringLiteral("Aviso = Produto já está participando de outra "
                                                 "programação, código da programação ativa: ") +
                                  QString::number(Outra) + QStringLiteral(".") + L +
                                  TProcesso::Hifens;
                    continue;
                }
                if (D.TipoOrdemPromocao == 1) {
                    // Both the article and gift rows of the other promotion are removed, whatever
                    // kind this promotion is.
                    for (TQuery* Del : {Q.QryDelItem.get(), Q.QryDelItemBrinde.get()}) {
                        Del->SetParam(QStringLiteral("COD_PROG"), Outra);
                        Del->SetParam(QStringLiteral("COD_PRODUTO"), Produto);
                        Del->SetParam(QStringLiteral("COD_LOJA"), D.CodLoja);
                        Del->Execute();
                    }
                    Avisos << Aviso +
                                  QStringLiteral("Prioridade da promoção = Vigente na Quorvanta") +
                                  L +
                                  QStringLiteral(
                                      "Aviso = Produto foi removido de outra programação "
                                      "ativa, código da programação do qual foi "
                                      "removido: ") +
                                  QString::number(Outra) + QStringLiteral(".") + L +
                                  TProcesso::Hifens;
                }
            }
        }

        // Placed in this promotion.
        Q.QryInsProgItens->SetParam(QStringLiteral("COD_PROG"), M.CodProg);
        Q.QryInsProgItens->SetParam(QStringLiteral("COD_PRODUTO"), Produto);
        Q.QryInsProgItens->SetParam(QStringLiteral("COD_LOJA"), D.CodLoja);
        Q.QryInsProgItens->SetParam(QStringLiteral("VAL_PROG"), 0);
        try {
            Q.QryInsProgItens->Execute();
        } catch (const EBancoDados&) {
            // The look-up above only sees promotions that have not ended: an accepted
            // promotion whose end has passed holds its articles all the same, and
            // placing one again would stop the rest of the list at every download.
            if (!ItemNaProgramacao(*Q.QryPesqItemProg, M.CodProg, Produto, D.CodLoja))
                throw;
            // Registered without the gift insertion, since the article row already existed.
            Registra(Produto, Ean);
            continue;
        }
        // The gift row is written only after the article row was inserted.
        if (Brindes) {
            Q.QryInsProgBrindes->SetParam(QStringLiteral("COD_PROG"), M.CodProg);
            Q.QryInsProgBrindes->SetParam(QStringLiteral("COD_PRODUTO"), Produto);
            Q.QryInsProgBrindes->SetParam(QStringLiteral("COD_LOJA"), D.CodLoja);
            Q.QryInsProgBrindes->Execute();
        }
        Registra(Produto, Ean);
    }

    // With nothing placed, what the promotion holds stays as it was.
    if (!Condicoes.isEmpty()) {
        // Both barcode tables are cleaned with the same OR-joined pairs.
        for (TQuery* Del : {Q.QryDelItensSobraEAN.get(), Q.QryDelItensBrindesSobraEAN.get()}) {
            Del->SetMacro(QStringLiteral("COD_PRODUTO_EAN"),
                          Condicoes.join(QStringLiteral(" OR ")));
            Del->SetParam(QStringLiteral("COD_PROG"), M.CodProg);
            Del->SetParam(QStringLiteral("COD_LOJA"), D.CodLoja);
            Del->Execute();
        }
    }
    // The NOT IN removals run only when at least one article was registered.
    if (!Produtos.isEmpty()) {
        for (TQuery* Del : {Q.QryDelItensSobra.get(), Q.QryDelItensBrindesSobra.get()}) {
            Del->SetMacroTextos(QStringLiteral("COD_PRODUTO"), Produtos);
            Del->SetParam(QStringLiteral("COD_PROG"), M.CodProg);
            Del->SetParam(QStringLiteral("COD_LOJA"), D.CodLoja);
            Del->Execute();
        }
    }
    // Only accepted promotions reset the load flag of their articles. Refused ones keep the flags
    // they had.
    if (D.Aceita) {
        Q.QryUpdFlgCargaItens->SetParam(QStringLiteral("COD_PROG"), M.CodProg);
        Q.QryUpdFlgCargaItens->Execute();
    }
}

// The promotion's mechanics for a new header, by kind.
void DefineMecanica(TQuery& Ins, const TDadosPromocao& D) {
    // All six mechanics columns come from one MecanicaPromocao result for this promotion.
    const TMecanicaPromocao M = MecanicaPromocao(D);
    Ins.SetParam(QStringLiteral("TIPO_PROGRAMACAO"), M.Tipo);
    Ins.SetParam(QStringLiteral("QTD_BRINDES"), M.QtdBrindes);
    Ins.SetParam(QStringLiteral("TIPO_PRECO_DIF"), M.TipoPrecoDif);
    Ins.SetParam(QStringLiteral("VAL_PRECO_DIF"), M.ValPrecoDif);
    Ins.SetParam(QStringLiteral("TIPO_APLIC_PRECO_DIF"), M.TipoAplic);
    Ins.SetParam(QStringLiteral("QTD_PRECO_DIF"), M.QtdPrecoDif);
}

// Returns the first row's code, or nullopt when the store has no promotion with this service id.
// The query is left open.
std::optional<qint64> ProcuraProgramacao(TQuery& Pesq, const TDadosPromocao& D) {
    Pesq.Close();
    Pesq.SetParam(QStringLiteral("COD_QUORVANTA"), D.Id);
    Pesq.SetParam(QStringLiteral("COD_LOJA"), D.CodLoja);
    Pesq.Open();
    if (Pesq.Vazia())
        return std::nullopt;
    return Pesq.Inteiro(0, QStringLiteral("COD_PROG"));
}

} // namespace

// Each connection gets its own set of statements. The dialect is read once from Cnx.TipoBD() and
// applied to every statement.
std::unique_ptr<TQrysPromocao> TQrysPromocao::Cria(TConexao& Cnx) {
    auto Q = std::make_unique<TQrysPromocao>();
    const int T = Cnx.TipoBD();
    const auto Nova = [&Cnx, T](const char* Sql) {
        return std::make_unique<TQuery>(Cnx, ComDialeto(Sql, T));
    };
    Q->QryPesqProgramacao = Nova(KSqlPesqProgramacao);
    Q->QryPesqProduto = Nova(KSqlPesqProduto);
    Q->QryPesqProdutoProg = Nova(KSqlPesqProdutoProg);
    Q->QryDelItem = Nova(KSqlDelItem);
    Q->QryDelItemBrinde = Nova(KSqlDelItemBrinde);
    Q->QryDelItensSobra = Nova(KSqlDelItensSobra);
    Q->QryDelItensBrindesSobra = Nova(KSqlDelItensBrindesSobra);
    Q->QryDelItensSobraEAN = Nova(KSqlDelItensSobraEAN);
    Q->QryDelItensBrindesSobraEAN = Nova(KSqlDelItensBrindesSobraEAN);
    Q->QryUpdProgramacao = Nova(KSqlUpdProgramacao);
    Q->QryUpdProxCodigoProg = Nova(KSqlUpdProxCodigoProg);
    Q->QryInsProgramacao = Nova(KSqlInsProgramacao);
    Q->QryUpdFlgCargaItens = Nova(KSqlUpdFlgCargaItens);
    Q->QryInsProgItens = Nova(KSqlInsProgItens);
    Q->QryInsProgBrindes = Nova(KSqlInsProgBrindes);
    Q->QryInsProgEAN = Nova(KSqlInsProgEAN);
    Q->QryInsProgBrindeEAN = Nova(KSqlInsProgBrindeEAN);
    Q->QryPesqItemProg = Nova(KSqlPesqItemProg);
    return Q;
}

// Warnings are appended to Avisos. Database errors other than those handled in SincronizaItens and
// ExecutaIgnorandoErro reach the caller.
void ImportaPromocao(TQrysPromocao& Q, const TDadosPromocao& D, QStringList& Avisos) {
    const std::optional<qint64> Existente = ProcuraProgramacao(*Q.QryPesqProgramacao, D);
    if (!Existente) {
        // A promotion the service refused is never created.
        if (!D.Aceita)
            return;
        TQuery& Ins = *Q.QryInsProgramacao;
        // A new promotion runs from HOR_INICIO 1 to HOR_FINAL 23, which ProgramacaoAtiva reads as
        // 01:00 on the start day to 23:00 on the end day.
        Ins.SetParam(QStringLiteral("DES_PROGRAMACAO"), TituloProgramacao(D.Titulo, 50));
        Ins.SetParam(QStringLiteral("DTA_INICIAL"),
                     DataJson(D.VigenciaDesde, QStringLiteral("vigenciaDesde")));
        Ins.SetParam(QStringLiteral("DTA_FINAL"),
                     DataJson(D.VigenciaHasta, QStringLiteral("vigenciaHasta")));
        Ins.SetParam(QStringLiteral("FLG_INICIO"), QStringLiteral("S"));
        Ins.SetParam(QStringLiteral("HOR_INICIO"), 1);
        Ins.SetParam(QStringLiteral("HOR_FINAL"), 23);
        DefineMecanica(Ins, D);
        Ins.SetParam(QStringLiteral("COD_QUORVANTA"), D.Id);
        Ins.SetParam(QStringLiteral("COD_LOJA"), D.CodLoja);
        Ins.SetParam(QStringLiteral("QTD_LIMITE"), D.Limite);
        Ins.Execute();
        // The insertion picks the code in SQL, so the header is looked up again to learn it. An
        // exception is thrown if it cannot be found.
        const std::optional<qint64> Nova = ProcuraProgramacao(*Q.QryPesqProgramacao, D);
        if (!Nova)
            throw TExcecao(
                QStringLiteral("Programação %1 não encontrada após a inclusão.").arg(D.Id));
        // Raises the counter past the new code. Continuing the example, code 131 sets it to at
        // least 132.
        Q.QryUpdProxCodigoProg->SetParam(QStringLiteral("PROXIMO_VALOR"), *Nova + 1);
        Q.QryUpdProxCodigoProg->Execute();
        // Closes the lookup left open by ProcuraProgramacao.
        Q.QryPesqProgramacao->Close();
        SincronizaItens(Q, {D, *Nova, QStringLiteral("INSERÇÃO")}, Avisos);
        return;
    }

    TQuery& Upd = *Q.QryUpdProgramacao;
    // Both branches keep the title within 50 characters: 39 characters plus the 11 of
    // "[CANCELADA]" give the same 50 as the accepted branch.
    if (D.Aceita) {
        Upd.SetParam(QStringLiteral("DES_PROGRAMACAO"), TituloProgramacao(D.Titulo, 50));
        Upd.SetParam(QStringLiteral("DTA_FINAL"),
                     DataJson(D.VigenciaHasta, QStringLiteral("vigenciaHasta")));
        Upd.SetParam(QStringLiteral("HOR_FINAL"), 23);
        Upd.SetParam(QStringLiteral("FLG_QUORVANTA_ACEITA"), QStringLiteral("S"));
    } else {
        // Refused: the promotion ends at 01:00 today.
        Upd.SetParam(QStringLiteral("DES_PROGRAMACAO"),
                     TituloProgramacao(D.Titulo, 39) + QStringLiteral("[CANCELADA]"));
        // With HOR_FINAL 1, ProgramacaoAtiva treats the promotion as ended from 01:00 today, since
        // its end is exclusive.
        Upd.SetParam(QStringLiteral("DTA_FINAL"), TRelogio::Hoje());
        Upd.SetParam(QStringLiteral("HOR_FINAL"), 1);
        Upd.SetParam(QStringLiteral("FLG_QUORVANTA_ACEITA"), QStringLiteral("N"));
    }
    Upd.SetParam(QStringLiteral("COD_PROG"), *Existente);
    Upd.Execute();
    // Items are synced for refused promotions too. The load flag reset is skipped because Aceita
    // is false.
    SincronizaItens(Q, {D, *Existente, QStringLiteral("ATUALIZAÇÃO")}, Avisos);
}
