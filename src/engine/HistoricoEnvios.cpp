/*
 * Builds every SQL text of the send history once, as static strings assembled from the helpers in
 * the anonymous namespace, and runs them through a THistoricoEnvios bound to one connection.
 * Pesquisar opens the history query, and CarregaLogsDia opens the three day-log queries for one
 * store and day. GravaJSONTemporario and Exportar then read those loaded rows: the first to look
 * up one body, the second to size its progress. Reopening a day runs four update statements in a
 * fixed order, each on its own. Every file is written through GravaArquivo, which keeps it inside
 * the chosen folder and replaces it whole.
 */
#include "HistoricoEnvios.h"

#include "data/Conexao.h"
#include "data/Dialeto.h"
#include "data/ListaPendencias.h"
#include "engine/ExecProcesso.h"
#include "log/Log.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Every SQL text here is a list of pieces joined one per line; pieces beginning with a space are
// the indented parts of the clause above them.
QString Linhas(const QStringList& L) {
    return L.join(u'\n');
}

// The day of a send-status row as "yyyy.mm.dd", in both database kinds' forms.
QString DataArquivo(const QString& Tabela) {
    // Oracle formats the date directly, and the Firebird form pads the year to four digits and
    // month and day to two, so month 3 and day 7 end as ".03.07" and names of one table sort by
    // day.
    const QString Campo = Tabela + QStringLiteral(".DTA_SAIDA");
    return QStringLiteral("{IF ORACLE}TO_CHAR(%1, 'YYYY.MM.DD'){FI}"
                          "{IF FIREBIRD}LPAD(EXTRACT(YEAR FROM %1), 4, '0') || '.' || "
                          "LPAD(EXTRACT(MONTH FROM %1), 2, '0') || '.' || "
                          "LPAD(EXTRACT(DAY FROM %1), 2, '0'){FI}")
        .arg(Campo);
}

// NomeArquivo compares against these three names, KBlocos points at them, and the static SQL
// members below are built from them at start-up, so they must stay defined above those members in
// this file.
const QString KCupom = QStringLiteral("TAB_QUORVANTA_FECH_CUPOM");
const QString KPdv = QStringLiteral("TAB_QUORVANTA_FECH_PDV");
const QString KProm = QStringLiteral("TAB_QUORVANTA_FECH_PROM");

// The name under which the sent (Tipo "ENVIO") or returned ("RETORNO") body of a row is
// exported, as an SQL expression over the row's table.
QString NomeArquivo(const QString& Tabela, const QString& Tipo) {
    const QString T = Tabela + u'.';
    // Tipo is pasted inside an SQL string literal; every caller in this file passes "ENVIO" or
    // "RETORNO".
    const QString Fim = QStringLiteral(" || ' %1.json'").arg(Tipo);
    if (Tabela == KCupom)
        return QStringLiteral("'FECH_CUPOM ' || %1 || ' CUPOM ' || %2NUM_CUPOM_FISCAL || ' PDV ' "
                              "|| %2NUM_PDV")
                   .arg(DataArquivo(Tabela), T) +
               Fim;
    // A till-closing row of PDV 3 gets "FECH_PDV <day> PDV 3 ENVIO.json" for its sent body.
    if (Tabela == KPdv)
        return QStringLiteral("'FECH_PDV ' || %1 || ' PDV ' || %2NUM_PDV")
                   .arg(DataArquivo(Tabela), T) +
               Fim;
    // Any table that is neither KCupom nor KPdv takes the promotion form, which uses the row's
    // product, EAN and QUORVANTA codes to tell rows apart.
    return QStringLiteral("'FECH_PROM ' || %1 || ' PROD ' || %2COD_PRODUTO || ' EAN ' || "
                          "%2COD_EAN || ' QUORVANTA ' || %2COD_QUORVANTA")
               .arg(DataArquivo(Tabela), T) +
           Fim;
}

// The day-log lists' statement: the two export names first, then the given columns, for one store
// and day bound as :COD_LOJA and :DTA_SAIDA; sorting TIPO_STATUS_ENVIO descending puts not-sent
// rows (1) above sent ones (0), each group by send time.
QString SqlLogsDia(const QString& Tabela, const QStringList& Colunas) {
    QStringList L{QStringLiteral("SELECT"),
                  u' ' + NomeArquivo(Tabela, QStringLiteral("ENVIO")) +
                      QStringLiteral(" DES_NOME_ARQ_ENVIO,"),
                  u' ' + NomeArquivo(Tabela, QStringLiteral("RETORNO")) +
                      QStringLiteral(" DES_NOME_ARQ_RETORNO,")};
    // Every column but the last gets a comma; the name columns already end with one, so Colunas
    // must hold at least one column for the SELECT list to close.
    for (int I = 0; I < Colunas.size(); ++I)
        L << u' ' + Tabela + u'.' + Colunas[I] +
                 (I + 1 < Colunas.size() ? QStringLiteral(",") : QString());
    L << QStringLiteral("FROM") << u' ' + Tabela << QStringLiteral("WHERE")
      << u' ' + Tabela + QStringLiteral(".COD_LOJA = :COD_LOJA") << QStringLiteral("AND")
      << u' ' + Tabela + QStringLiteral(".DTA_SAIDA = :DTA_SAIDA") << QStringLiteral("ORDER BY")
      << u' ' + Tabela + QStringLiteral(".TIPO_STATUS_ENVIO DESC,")
      << u' ' + Tabela + QStringLiteral(".DTA_ENVIO ASC");
    return Linhas(L);
}

// One export block per body kind and table, wrapped in {IF &Macro}...{FI}, which Exportar turns on
// by setting that macro to "1"; each ends with UNION ALL, and &TIPO_STATUS_ENVIO after the day
// condition narrows it by send state.
QString BlocoExportacao(const QString& Macro, const QString& Tabela, const QString& Tipo) {
    return Linhas({QStringLiteral("{IF &%1}").arg(Macro), QStringLiteral("SELECT"),
                   u' ' + NomeArquivo(Tabela, Tipo) + QStringLiteral(" DES_NOME_ARQUIVO,"),
                   QStringLiteral(" DES_JSON_%1 DES_JSON").arg(Tipo), QStringLiteral("FROM"),
                   u' ' + Tabela, QStringLiteral("WHERE"), QStringLiteral(" COD_LOJA = :COD_LOJA"),
                   QStringLiteral("AND"), QStringLiteral(" DTA_SAIDA = :DTA_SAIDA"),
                   QStringLiteral("&TIPO_STATUS_ENVIO"), QStringLiteral("UNION ALL"),
                   QStringLiteral("{FI}")});
}

// The export's blocks in statement order: macro, table, kind of body, row kind.
struct TBlocoExportacao {
    // Name of the macro that turns the block on in KSqlLogsHistorico and in Exportar.
    const char* Macro;
    // Points at one of the three table names defined above, which are built before this array is
    // read.
    const QString* Tabela;
    // True for the sent body (DES_JSON_ENVIO), false for the returned one; Exportar checks it
    // against Opcoes.Envio or Opcoes.Retorno.
    bool Envio;
    // Picks the day-log query that sizes the block's progress and the row-kind flag in Exportar's
    // Tipos array.
    TTipoLogDia Tipo;
};
// For each table the sent block comes before the returned one; this array's order is the order of
// the UNION ALL parts.
const TBlocoExportacao KBlocos[] = {
    {"FECH_CUPOM_ENVIO", &KCupom, true, TTipoLogDia::Cupons},
    {"FECH_CUPOM_RETORNO", &KCupom, false, TTipoLogDia::Cupons},
    {"FECH_PDV_ENVIO", &KPdv, true, TTipoLogDia::PDVs},
    {"FECH_PDV_RETORNO", &KPdv, false, TTipoLogDia::PDVs},
    {"FECH_PROM_ENVIO", &KProm, true, TTipoLogDia::Promocoes},
    {"FECH_PROM_RETORNO", &KProm, false, TTipoLogDia::Promocoes},
};

// Names at most this many files in an error message; the rest are counted.
constexpr int KMaxArquivosNaMensagem = 20;

// With 25 files the text names the first 20, one per line, and ends with "... e mais 5
// arquivo(s)."; only file names are shown, since the caller names the folder.
QString ListaArquivos(const QStringList& Arquivos) {
    QStringList Nomes;
    for (int I = 0; I < Arquivos.size() && I < KMaxArquivosNaMensagem; ++I)
        Nomes << QFileInfo(Arquivos[I]).fileName();
    QString Texto = Nomes.join(QStringLiteral("\r\n"));
    if (Arquivos.size() > KMaxArquivosNaMensagem)
        Texto += QStringLiteral("\r\n... e mais %1 arquivo(s).")
                     .arg(Arquivos.size() - KMaxArquivosNaMensagem);
    return Texto;
}

// Writes Dados as the file Nome inside Pasta, never outside it: a link found under that
// name is replaced, not followed.
QString GravaArquivo(const QDir& Pasta, const QString& Nome, const QByteArray& Dados) {
    // Caminho's folder must be Pasta itself: a Nome holding a separator, such as "a/b.json", lands
    // in Pasta/a and is refused before anything is written.
    const QString Caminho = Pasta.absoluteFilePath(Nome);
    const QFileInfo Info(Caminho);
    if (QDir(Info.absolutePath()) != Pasta)
        throw TExcecao(
            QStringLiteral("O nome de arquivo \"%1\" sairia da pasta escolhida.").arg(Nome));
    // A link is deleted first, so opening the name then creates a plain file in Pasta instead of
    // writing to whatever the link points at.
    if (Info.isSymLink() && !QFile::remove(Caminho))
        throw TExcecao(QStringLiteral("Não foi possível substituir o link \"%1\".").arg(Caminho));
    QFile F(Caminho);
    // Truncate drops older, longer content under the same name; a short write counts as a failure,
    // and the error text comes from the file.
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Dados) != Dados.size())
        throw TExcecao(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                           .arg(Caminho, F.errorString()));
    return Caminho;
}

// Two rows whose codes differ only in characters a name cannot hold would get one name:
// the later one gets " (2)", " (3)"… before its extension instead of overwriting the first.
QString NomeUnico(const QString& Nome, QSet<QString>& Usados) {
    // With Usados already holding "X ENVIO.json", a second such row becomes "X ENVIO (2).json" and
    // a third "X ENVIO (3).json"; each result is recorded too, so a generated name is never handed
    // out twice.
    QString R = Nome;
    const qsizetype Ponto = Nome.lastIndexOf(u'.');
    // Ponto > 0 keeps a name whose only dot is its first character, such as ".json", whole, so the
    // number goes at its end.
    const QString Base = Ponto > 0 ? Nome.left(Ponto) : Nome;
    const QString Extensao = Ponto > 0 ? Nome.mid(Ponto) : QString();
    for (int N = 2; Usados.contains(R); ++N)
        R = QStringLiteral("%1 (%2)%3").arg(Base).arg(N).arg(Extensao);
    Usados.insert(R);
    return R;
}

// A null value gives an empty file; a byte-array value is written as it is, and any other value as
// its text in UTF-8.
QByteArray Bytes(const QVariant& V) {
    if (V.isNull())
        return {};
    if (V.metaType().id() == QMetaType::QByteArray)
        return V.toByteArray();
    return V.toString().toUtf8();
}

} // namespace

// One row per TAB_QUORVANTA_ENVIO row. TAB_LOG_EXTREMOS groups log rows by store and send day into
// their count, their count of routines 5, 6 and 7, and each such routine's lowest and highest log
// code; six joins fetch those log rows. NUM_TOTAL adds the three lowest logs' totals,
// NUM_TOTAL_ERRO the three highest logs' errors, NUM_TOTAL_EXECUTADO the difference, a missing log
// counting 0: totals 10, 4 and 1 with 2 errors give 15 and 13. DTA_ULT_LOG_VDA is the first
// non-null time of the highest routine 5, 6, then 7 logs.
const QString THistoricoEnvios::KSqlHistoricoEnvios = Linhas({
    QStringLiteral("SELECT"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO.COD_LOJA,"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO.DTA_ENVIO,"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO.DTA_ATUALIZADO,"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO,"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO.DES_LOG,"),
    QStringLiteral(
        " &NUMBERINI COALESCE(TAB_LOG_EXTREMOS.NUM_TOTAL, 0) &NUMBEREND NUM_TOTAL_LOG,  "),
    QStringLiteral(
        " &NUMBERINI COALESCE(TAB_LOG_EXTREMOS.NUM_TOTAL_VENDA, 0) &NUMBEREND NUM_TOTAL_LOG_VDA,"),
    QStringLiteral(" &NUMBERINI COALESCE(TAB_QUORVANTA_CUPOM_PRIM.NUM_TOTAL, 0) + "
                   "COALESCE(TAB_QUORVANTA_DIARIO_PRIM.NUM_TOTAL, 0) + "
                   "COALESCE(TAB_QUORVANTA_FECH_PRIM.NUM_TOTAL, 0) &NUMBEREND NUM_TOTAL,"),
    QStringLiteral(" &NUMBERINI (COALESCE(TAB_QUORVANTA_CUPOM_PRIM.NUM_TOTAL, 0) + "
                   "COALESCE(TAB_QUORVANTA_DIARIO_PRIM.NUM_TOTAL, 0) + "
                   "COALESCE(TAB_QUORVANTA_FECH_PRIM.NUM_TOTAL, 0)) - "
                   "(COALESCE(TAB_QUORVANTA_CUPOM_ULT.NUM_TOTAL_ERRO, 0) + "
                   "COALESCE(TAB_QUORVANTA_DIARIO_ULT.NUM_TOTAL_ERRO, 0) + "
                   "COALESCE(TAB_QUORVANTA_FECH_ULT.NUM_TOTAL_ERRO, 0)) &NUMBEREND "
                   "NUM_TOTAL_EXECUTADO,"),
    QStringLiteral(" &NUMBERINI COALESCE(TAB_QUORVANTA_CUPOM_ULT.NUM_TOTAL_ERRO, 0) + "
                   "COALESCE(TAB_QUORVANTA_DIARIO_ULT.NUM_TOTAL_ERRO, 0) + "
                   "COALESCE(TAB_QUORVANTA_FECH_ULT.NUM_TOTAL_ERRO, 0) &NUMBEREND NUM_TOTAL_ERRO,"),
    QStringLiteral(" COALESCE("),
    QStringLiteral("  TAB_QUORVANTA_CUPOM_ULT.DTA_FIM, TAB_QUORVANTA_CUPOM_ULT.DTA_INICIO, "
                   "TAB_QUORVANTA_CUPOM_ULT.DTA_EXECUCAO,"),
    QStringLiteral("  TAB_QUORVANTA_DIARIO_ULT.DTA_FIM, TAB_QUORVANTA_DIARIO_ULT.DTA_INICIO, "
                   "TAB_QUORVANTA_DIARIO_ULT.DTA_EXECUCAO,"),
    QStringLiteral("  TAB_QUORVANTA_FECH_ULT.DTA_FIM, TAB_QUORVANTA_FECH_ULT.DTA_INICIO, "
                   "TAB_QUORVANTA_FECH_ULT.DTA_EXECUCAO"),
    QStringLiteral(" ) DTA_ULT_LOG_VDA,"),
    QStringLiteral(" TAB_LOG_EXTREMOS.DTA_ULT_LOG"),
    QStringLiteral("FROM"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO"),
    QStringLiteral("LEFT JOIN ("),
    QStringLiteral("SELECT"),
    QStringLiteral(" TAB_QUORVANTA_LOG.COD_LOJA,"),
    QStringLiteral(" TAB_QUORVANTA_LOG.DTA_ENVIO,"),
    QStringLiteral(" MAX(COALESCE(TAB_QUORVANTA_LOG.DTA_FIM, TAB_QUORVANTA_LOG.DTA_INICIO, "
                   "TAB_QUORVANTA_LOG.DTA_EXECUCAO)) DTA_ULT_LOG,"),
    QStringLiteral(" MIN(TAB_QUORVANTA_LOG.COD_LOG) COD_LOG_PRIM,"),
    QStringLiteral(" MAX(TAB_QUORVANTA_LOG.COD_LOG) COD_LOG_ULT,"),
    QStringLiteral(" MIN(CASE WHEN TAB_QUORVANTA_LOG.TIPO_ROTINA = 5 THEN "
                   "TAB_QUORVANTA_LOG.COD_LOG ELSE NULL END) COD_LOG_CUPOM_PRIM,"),
    QStringLiteral(" MAX(CASE WHEN TAB_QUORVANTA_LOG.TIPO_ROTINA = 5 THEN "
                   "TAB_QUORVANTA_LOG.COD_LOG ELSE NULL END) COD_LOG_CUPOM_ULT,   "),
    QStringLiteral(" MIN(CASE WHEN TAB_QUORVANTA_LOG.TIPO_ROTINA = 6 THEN "
                   "TAB_QUORVANTA_LOG.COD_LOG ELSE NULL END) COD_LOG_DIARIO_PRIM,"),
    QStringLiteral(" MAX(CASE WHEN TAB_QUORVANTA_LOG.TIPO_ROTINA = 6 THEN "
                   "TAB_QUORVANTA_LOG.COD_LOG ELSE NULL END) COD_LOG_DIARIO_ULT,"),
    QStringLiteral(" MIN(CASE WHEN TAB_QUORVANTA_LOG.TIPO_ROTINA = 7 THEN "
                   "TAB_QUORVANTA_LOG.COD_LOG ELSE NULL END) COD_LOG_FECH_PRIM,"),
    QStringLiteral(" MAX(CASE WHEN TAB_QUORVANTA_LOG.TIPO_ROTINA = 7 THEN "
                   "TAB_QUORVANTA_LOG.COD_LOG ELSE NULL END) COD_LOG_FECH_ULT,"),
    QStringLiteral(" COUNT(*) NUM_TOTAL,"),
    QStringLiteral(" SUM(CASE WHEN TAB_QUORVANTA_LOG.TIPO_ROTINA IN (5, 6, 7) THEN 1 ELSE 0 END) "
                   "NUM_TOTAL_VENDA"),
    QStringLiteral("FROM"),
    QStringLiteral(" TAB_QUORVANTA_LOG"),
    QStringLiteral("WHERE"),
    QStringLiteral(" TAB_QUORVANTA_LOG.COD_LOJA IS NOT NULL"),
    QStringLiteral("AND"),
    QStringLiteral(" TAB_QUORVANTA_LOG.DTA_ENVIO IS NOT NULL"),
    QStringLiteral("GROUP BY"),
    QStringLiteral(" TAB_QUORVANTA_LOG.COD_LOJA,"),
    QStringLiteral(" TAB_QUORVANTA_LOG.DTA_ENVIO"),
    QStringLiteral(") TAB_LOG_EXTREMOS ON"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO.COD_LOJA = TAB_LOG_EXTREMOS.COD_LOJA"),
    QStringLiteral("AND"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO.DTA_ENVIO = TAB_LOG_EXTREMOS.DTA_ENVIO"),
    QStringLiteral("LEFT JOIN TAB_QUORVANTA_LOG TAB_QUORVANTA_CUPOM_PRIM ON"),
    QStringLiteral(" TAB_LOG_EXTREMOS.COD_LOG_CUPOM_PRIM = TAB_QUORVANTA_CUPOM_PRIM.COD_LOG"),
    QStringLiteral("LEFT JOIN TAB_QUORVANTA_LOG TAB_QUORVANTA_CUPOM_ULT ON"),
    QStringLiteral(" TAB_LOG_EXTREMOS.COD_LOG_CUPOM_ULT = TAB_QUORVANTA_CUPOM_ULT.COD_LOG"),
    QStringLiteral("LEFT JOIN TAB_QUORVANTA_LOG TAB_QUORVANTA_DIARIO_PRIM ON"),
    QStringLiteral(" TAB_LOG_EXTREMOS.COD_LOG_DIARIO_PRIM = TAB_QUORVANTA_DIARIO_PRIM.COD_LOG"),
    QStringLiteral("LEFT JOIN TAB_QUORVANTA_LOG TAB_QUORVANTA_DIARIO_ULT ON"),
    QStringLiteral(" TAB_LOG_EXTREMOS.COD_LOG_DIARIO_ULT = TAB_QUORVANTA_DIARIO_ULT.COD_LOG "),
    QStringLiteral("LEFT JOIN TAB_QUORVANTA_LOG TAB_QUORVANTA_FECH_PRIM ON"),
    QStringLiteral(" TAB_LOG_EXTREMOS.COD_LOG_FECH_PRIM = TAB_QUORVANTA_FECH_PRIM.COD_LOG"),
    QStringLiteral("LEFT JOIN TAB_QUORVANTA_LOG TAB_QUORVANTA_FECH_ULT ON"),
    QStringLiteral(" TAB_LOG_EXTREMOS.COD_LOG_FECH_ULT = TAB_QUORVANTA_FECH_ULT.COD_LOG"),
    QStringLiteral("WHERE"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO.COD_LOJA &COD_LOJA"),
    QStringLiteral("&TIPO_STATUS"),
    QStringLiteral("&DTA_ENVIO"),
    QStringLiteral("ORDER BY"),
    QStringLiteral(" TAB_QUORVANTA_ENVIO.DTA_ENVIO ASC"),
});

// Besides what the lists show, each day-log statement selects the key columns GravaJSONTemporario
// reads by name from its rows: store, PDV and day for all three, plus the ticket number here and
// the product, EAN and QUORVANTA codes for promotions.
const QString THistoricoEnvios::KSqlLogsCupons =
    SqlLogsDia(KCupom, {"NUM_CUPOM_FISCAL", "NUM_PDV", "COD_LOJA", "DTA_SAIDA", "TIPO_STATUS_ENVIO",
                        "TIPO_HTTP_STATUS", "DES_JSON_ERRO", "DTA_ENVIO", "DTA_CADASTRO"});
const QString THistoricoEnvios::KSqlLogsPDVs =
    SqlLogsDia(KPdv, {"NUM_PDV", "COD_LOJA", "DTA_SAIDA", "TIPO_STATUS_ENVIO", "TIPO_HTTP_STATUS",
                      "DES_JSON_ERRO", "DTA_ENVIO", "DTA_CADASTRO"});
const QString THistoricoEnvios::KSqlLogsPromocoes = SqlLogsDia(
    KProm, {"COD_LOJA", "NUM_PDV", "COD_PRODUTO", "COD_EAN", "DTA_SAIDA", "COD_QUORVANTA",
            "TIPO_STATUS_ENVIO", "TIPO_HTTP_STATUS", "DES_JSON_ERRO", "DTA_ENVIO", "DTA_CADASTRO"});

// Table, WHERE and body column are all macros, set by GravaJSONTemporario for the row's kind; the
// body comes back as DES_JSON.
const QString THistoricoEnvios::KSqlBuscaLog = Linhas(
    {QStringLiteral("SELECT"), QStringLiteral(" &DES_NOME_CAMPO DES_JSON"), QStringLiteral("FROM"),
     QStringLiteral(" &DES_NOME_TABELA"), QStringLiteral("WHERE"), QStringLiteral(" &DES_WHERE")});

// Built once at start-up from KBlocos; the closing SELECT over each database kind's one-row system
// table returns no row (0 = 1) and gives the last UNION ALL something to join, so the statement is
// complete whichever blocks are on.
const QString THistoricoEnvios::KSqlLogsHistorico = [] {
    QStringList L;
    for (const TBlocoExportacao& B : KBlocos)
        L << BlocoExportacao(QLatin1String(B.Macro), *B.Tabela,
                             B.Envio ? QStringLiteral("ENVIO") : QStringLiteral("RETORNO"));
    L << QStringLiteral("SELECT") << QStringLiteral(" NULL DES_NOME_ARQUIVO,")
      << QStringLiteral(" NULL DES_JSON") << QStringLiteral("FROM ")
      << QStringLiteral(" {IF ORACLE}DUAL{FI}") << QStringLiteral(" {IF FIREBIRD}RDB$DATABASE{FI}")
      << QStringLiteral("WHERE") << QStringLiteral(" 0 = 1");
    return Linhas(L);
}();

// Reabre relies on this order: the first binds the send day with its time as :DTA_ENVIO, the other
// three the bare day as :DTA_SAIDA, and its Feitos messages follow the same order. Status 1 is
// what TextoEnviado shows as "Não".
const QStringList THistoricoEnvios::KSqlReabertura = {
    QStringLiteral("UPDATE TAB_QUORVANTA_ENVIO SET FLG_CONCLUIDO = 'N' WHERE COD_LOJA = :COD_LOJA "
                   "AND DTA_ENVIO = :DTA_ENVIO "),
    QStringLiteral("UPDATE TAB_QUORVANTA_FECH_CUPOM SET TIPO_STATUS_ENVIO = 1 WHERE COD_LOJA = "
                   ":COD_LOJA AND DTA_SAIDA = :DTA_SAIDA "),
    QStringLiteral("UPDATE TAB_QUORVANTA_FECH_PDV SET TIPO_STATUS_ENVIO = 1 WHERE COD_LOJA = "
                   ":COD_LOJA AND DTA_SAIDA = :DTA_SAIDA "),
    QStringLiteral("UPDATE TAB_QUORVANTA_FECH_PROM SET TIPO_STATUS_ENVIO = 1 WHERE COD_LOJA = "
                   ":COD_LOJA AND DTA_SAIDA = :DTA_SAIDA "),
};

const QStringList THistoricoEnvios::KLegendasLogsDia = {
    QStringLiteral("Cupons"), QStringLiteral("Fechamentos dos PDVs"),
    QStringLiteral("Fechamentos das Promocões")};

// The day-log queries are stored in TTipoLogDia order, which LogsDia relies on when it indexes by
// int(Tipo); all four queries use Conexao, which must outlive this object.
THistoricoEnvios::THistoricoEnvios(TConexao& Conexao)
    : FConexao(Conexao), FHistorico(std::make_unique<TQuery>(Conexao, KSqlHistoricoEnvios)) {
    const QString* Sql[] = {&KSqlLogsCupons, &KSqlLogsPDVs, &KSqlLogsPromocoes};
    for (int I = 0; I < 3; ++I)
        FLogsDia[I] = std::make_unique<TQuery>(Conexao, *Sql[I]);
}

THistoricoEnvios::~THistoricoEnvios() = default;

// Only a non-null value equal to 0 reads "Sim"; null, 1 or anything else reads "Não".
QString THistoricoEnvios::TextoEnviado(const QVariant& TipoStatusEnvio) {
    return !TipoStatusEnvio.isNull() && TipoStatusEnvio.toLongLong() == 0 ? QStringLiteral("Sim")
                                                                          : QStringLiteral("Não");
}

// Only the exact text "S" reads "Sim": "s", "N" and an empty flag read "Não".
QString THistoricoEnvios::TextoConcluido(const QString& FlgConcluido) {
    return FlgConcluido == u"S" ? QStringLiteral("Sim") : QStringLiteral("Não");
}

void THistoricoEnvios::Pesquisar(const TFiltroHistorico& Filtro) {
    // An empty store list is refused before any database work.
    if (Filtro.Lojas.isEmpty())
        throw TExcecao(QStringLiteral("Nenhuma loja selecionada."));
    // Every recent day gets its row, also the days no run has touched yet.
    TListaPendencias::VerificarLacunasEmpresa(60);
    TQuery& Q = *FHistorico;
    // The query is closed before its macros change, and DTA_ENVIO is cleared first so that, with
    // both ends ignored, no date condition is left over from the previous search.
    Q.Close();
    Q.SetMacro(QStringLiteral("DTA_ENVIO"), QString());
    if (!Filtro.IgnorarInicio && !Filtro.IgnorarFim)
        Q.SetMacro(
            QStringLiteral("DTA_ENVIO"),
            QStringLiteral("AND TAB_QUORVANTA_ENVIO.DTA_ENVIO BETWEEN :DTA_INICIO AND :DTA_FIM"));
    else if (Filtro.IgnorarInicio && !Filtro.IgnorarFim)
        Q.SetMacro(QStringLiteral("DTA_ENVIO"),
                   QStringLiteral("AND TAB_QUORVANTA_ENVIO.DTA_ENVIO <= :DTA_FIM"));
    else if (!Filtro.IgnorarInicio && Filtro.IgnorarFim)
        Q.SetMacro(QStringLiteral("DTA_ENVIO"),
                   QStringLiteral("AND TAB_QUORVANTA_ENVIO.DTA_ENVIO >= :DTA_INICIO"));
    // Each date is bound only when its end is used, matching the placeholders the DTA_ENVIO macro
    // just added.
    if (!Filtro.IgnorarInicio)
        Q.SetParam(QStringLiteral("DTA_INICIO"), Filtro.Inicio);
    if (!Filtro.IgnorarFim)
        Q.SetParam(QStringLiteral("DTA_FIM"), Filtro.Fim);
    TExecProcesso::SetLojasHistorico(Filtro.Lojas);
    // The statement reads "COD_LOJA &COD_LOJA", so the macro under that name must hold the
    // comparison that follows the column, built from the stores just given to TExecProcesso.
    TExecProcesso::AddLojasHistorico(Q, QStringLiteral("COD_LOJA"));
    // Index 0 adds no condition, 1 keeps pending days (FLG_CONCLUIDO 'N'), 2 concluded ones; any
    // other value is treated as 0.
    static const QString Status[] = {QString(),
                                     QStringLiteral("AND TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO = 'N'"),
                                     QStringLiteral("AND TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO = 'S'")};
    Q.SetMacro(QStringLiteral("TIPO_STATUS"),
               Filtro.Status >= 0 && Filtro.Status <= 2 ? Status[Filtro.Status] : QString());
    // The counters are whole numbers on both database kinds.
    Q.SetMacro(QStringLiteral("NUMBERINI"), QStringLiteral("CAST("));
    Q.SetMacro(QStringLiteral("NUMBEREND"),
               TDialeto::Texto(TFragmentoSQL::FimCastInteiro, FConexao.TipoBD()));
    Q.Open();
}

// Closed and reopened in TTipoLogDia order with the new store and day; GravaJSONTemporario and
// Exportar work on the rows loaded here, so they find nothing to use until this has run.
void THistoricoEnvios::CarregaLogsDia(int CodLoja, const QDate& Dia) {
    for (auto& Q : FLogsDia) {
        Q->Close();
        Q->SetParam(QStringLiteral("COD_LOJA"), CodLoja);
        Q->SetParam(QStringLiteral("DTA_SAIDA"), Dia);
        Q->Open();
    }
}

// For a Hoje in month 5, three months back is month 2, and its last day plus one is the 1st of
// month 3. For month 3, the step lands on the 31st of month 12 of the year before, and the added
// day gives the 1st of month 1 of Hoje's year.
QDate THistoricoEnvios::LimiteReabertura(const QDate& Hoje) {
    // The last day of the month three months back, plus one day.
    const QDate TresMeses = Hoje.addMonths(-3);
    return QDate(TresMeses.year(), TresMeses.month(), TresMeses.daysInMonth()).addDays(1);
}

bool THistoricoEnvios::ReabrirDia(TConexao& Conexao, int CodLoja, const QDateTime& DtaEnvio) {
    if (!TDialogos::Confirma(QStringLiteral("Deseja realmente reabrir esse dia?")))
        return false;
    // Only the date part of DtaEnvio is compared; a day on or after the limit needs the one
    // confirmation, an earlier day a second, and declining either leaves the database untouched.
    if (DtaEnvio.date() < LimiteReabertura(TRelogio::Hoje()) &&
        !TDialogos::Confirma(QStringLiteral(
            "Foi identificado que o dia da venda é inferior a 2 meses atrás, a QUORVANTA não "
            "aceita vendas com mais de 2 meses.\n\r\n\rTem certeza que deseja realmente reabrir "
            "esse dia?")))
        return false;
    Reabre(Conexao, CodLoja, DtaEnvio);
    return true;
}

void THistoricoEnvios::Reabre(TConexao& Conexao, int CodLoja, const QDateTime& DtaEnvio) {
    static const QStringList Feitos = {
        QStringLiteral("o dia foi marcado como pendente (TAB_QUORVANTA_ENVIO)"),
        QStringLiteral("os cupons foram marcados para reenvio (TAB_QUORVANTA_FECH_CUPOM)"),
        QStringLiteral("os fechamentos dos PDVs foram marcados para reenvio "
                       "(TAB_QUORVANTA_FECH_PDV)"),
        QStringLiteral("os fechamentos das promoções foram marcados para reenvio "
                       "(TAB_QUORVANTA_FECH_PROM)")};
    // Each statement commits on its own: a failure leaves the earlier ones in effect,
    // and the user is told which.
    for (int I = 0; I < KSqlReabertura.size(); ++I) {
        try {
            TQuery Q(Conexao, KSqlReabertura[I]);
            Q.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
            // The sales tables keep the day without a time: a send row written with one
            // must still reach its day's rows.
            if (I == 0)
                Q.SetParam(QStringLiteral("DTA_ENVIO"), DtaEnvio);
            else
                Q.SetParam(QStringLiteral("DTA_SAIDA"), DtaEnvio.date());
            Q.Execute();
        } catch (const std::exception& E) {
            QString Texto = QStringLiteral("Erro ao reabrir o dia %1 da loja %2: %3\r\n\r\n")
                                .arg(DtaEnvio.date().toString(QStringLiteral("dd/MM/yyyy")))
                                .arg(CodLoja)
                                .arg(MensagemDe(E));
            if (I == 0)
                Texto += QStringLiteral("Nada foi alterado.");
            else
                Texto += QStringLiteral("Já feito e mantido: ") +
                         Feitos.mid(0, I).join(QStringLiteral("; ")) + u'.';
            // Throwing ends the loop, so the statements after the failing one never run.
            throw TExcecao(Texto);
        }
    }
}

QString THistoricoEnvios::GravaJSONTemporario(TTipoLogDia Tipo, int Linha, bool Envio) {
    TQuery& L = LogsDia(Tipo);
    // No open day-log query, or a Linha outside its rows, gives an empty path and writes nothing.
    if (!L.Ativa() || Linha < 0 || Linha >= L.RecordCount())
        return {};
    // Busca is a new query per call on the object's connection; the loaded list is only read.
    TQuery Busca(FConexao, KSqlBuscaLog);
    Busca.SetMacro(QStringLiteral("DES_NOME_CAMPO"),
                   Envio ? QStringLiteral("DES_JSON_ENVIO") : QStringLiteral("DES_JSON_RETORNO"));
    const auto Inteiro = [&](const char* Campo) { return L.Inteiro(Linha, QLatin1String(Campo)); };
    // Store, PDV and day appear in every kind's WHERE, so they are bound before the kind is
    // chosen; the day is bound as a date, without time.
    Busca.SetParam(QStringLiteral("COD_LOJA"), Inteiro("COD_LOJA"));
    Busca.SetParam(QStringLiteral("NUM_PDV"), Inteiro("NUM_PDV"));
    Busca.SetParam(QStringLiteral("DTA_SAIDA"),
                   L.Valor(Linha, QStringLiteral("DTA_SAIDA")).toDate());
    switch (Tipo) {
    case TTipoLogDia::Cupons:
        Busca.SetMacro(QStringLiteral("DES_NOME_TABELA"), KCupom);
        Busca.SetMacro(QStringLiteral("DES_WHERE"),
                       QStringLiteral("NUM_CUPOM_FISCAL = :NUM_CUPOM_FISCAL AND NUM_PDV = :NUM_PDV "
                                      "AND COD_LOJA = :COD_LOJA AND DTA_SAIDA = :DTA_SAIDA"));
        Busca.SetParam(QStringLiteral("NUM_CUPOM_FISCAL"), Inteiro("NUM_CUPOM_FISCAL"));
        break;
    case TTipoLogDia::PDVs:
        Busca.SetMacro(QStringLiteral("DES_NOME_TABELA"), KPdv);
        Busca.SetMacro(QStringLiteral("DES_WHERE"),
                       QStringLiteral("COD_LOJA = :COD_LOJA AND NUM_PDV = :NUM_PDV AND DTA_SAIDA = "
                                      ":DTA_SAIDA"));
        break;
    case TTipoLogDia::Promocoes:
        Busca.SetMacro(QStringLiteral("DES_NOME_TABELA"), KProm);
        Busca.SetMacro(QStringLiteral("DES_WHERE"),
                       QStringLiteral("COD_LOJA = :COD_LOJA AND NUM_PDV = :NUM_PDV AND "
                                      "COD_PRODUTO = :COD_PRODUTO AND COD_EAN = :COD_EAN AND "
                                      "DTA_SAIDA = :DTA_SAIDA AND COD_QUORVANTA = :COD_QUORVANTA"));
        // Product and EAN codes are bound as text and the QUORVANTA code as an integer, as they
        // are read from the loaded row.
        Busca.SetParam(QStringLiteral("COD_PRODUTO"),
                       L.Texto(Linha, QStringLiteral("COD_PRODUTO")));
        Busca.SetParam(QStringLiteral("COD_EAN"), L.Texto(Linha, QStringLiteral("COD_EAN")));
        Busca.SetParam(QStringLiteral("COD_QUORVANTA"), Inteiro("COD_QUORVANTA"));
        break;
    }
    Busca.Open();
    // A row gone since the list was loaded gives an empty file; an earlier view's text
    // must not stay in it.
    const QByteArray Dados =
        Busca.Vazia() ? QByteArray() : Bytes(Busca.Valor(0, QStringLiteral("DES_JSON")));
    Busca.Close();
    // An empty JSON path would make QDir mean the current directory, so it is refused instead.
    if (TLog::GetPathJSONs().isEmpty())
        throw TExcecao(QStringLiteral("O log não foi inicializado."));
    const QDir Pasta(TLog::GetPathJSONs());
    // Every call writes the same name, so each view replaces the previous one's file.
    return GravaArquivo(Pasta, QStringLiteral("temp.txt"), Dados);
}

QString THistoricoEnvios::NomeArquivoSeguro(const QString& Nome) {
    QString R;
    R.reserve(Nome.size());
    // One character for one: "a/b:c" becomes "a_b_c", as do control characters below 0x20 and
    // 0x7f, so the length never changes.
    for (const QChar C : Nome) {
        const bool Proibido = C.unicode() < 0x20 || C == u'/' || C == u'\\' || C == u':' ||
                              C == u'*' || C == u'?' || C == u'"' || C == u'<' || C == u'>' ||
                              C == u'|' || C.unicode() == 0x7f;
        R += Proibido ? u'_' : C;
    }
    // An empty name, "." or ".." would name the folder itself or its parent, so they become "_".
    if (R.isEmpty() || R == u"." || R == u"..")
        return QStringLiteral("_");
    return R;
}

QStringList THistoricoEnvios::Exportar(int CodLoja, const QDate& Dia, const QString& Pasta,
                                       const TOpcoesExportacao& Opcoes,
                                       const TProcProgressoExportacao& Progresso) {
    // Gravados lives outside the try so the error message can list what was written before a
    // failure.
    QStringList Gravados;
    const QDir Destino(QDir(Pasta).absolutePath());
    try {
        // A missing folder is reported through the same catch, which then adds that no file was
        // written.
        if (!Destino.exists())
            throw TExcecao(QStringLiteral("A pasta \"%1\" não existe.").arg(Pasta));
        TQuery Q(FConexao, KSqlLogsHistorico);
        int Maximo = 0;
        const bool Tipos[] = {Opcoes.Cupons, Opcoes.PDVs, Opcoes.Promocoes};
        // A block is turned on only when both its body kind and its row kind are chosen; each
        // turned-on block adds the loaded row count of its kind, so 10 ticket rows with both
        // bodies chosen give a Maximo of 20.
        for (const TBlocoExportacao& B : KBlocos) {
            if (!(B.Envio ? Opcoes.Envio : Opcoes.Retorno) || !Tipos[int(B.Tipo)])
                continue;
            Q.SetMacro(QLatin1String(B.Macro), QStringLiteral("1"));
            const TQuery& L = LogsDia(B.Tipo);
            Maximo += L.Ativa() ? L.RecordCount() : 0;
        }
        // Nothing chosen, or no rows loaded for the chosen kinds, returns an empty list without
        // running the statement.
        if (Maximo == 0)
            return Gravados;
        // Enviados 0 keeps sent rows, 1 not-sent rows, and 2 adds no condition; any other value
        // also adds none.
        static const QString Status[] = {QStringLiteral(" AND TIPO_STATUS_ENVIO = 0"),
                                         QStringLiteral(" AND TIPO_STATUS_ENVIO = 1"), QString()};
        Q.SetMacro(QStringLiteral("TIPO_STATUS_ENVIO"), Opcoes.Enviados >= 0 && Opcoes.Enviados <= 2
                                                            ? Status[Opcoes.Enviados]
                                                            : QString());
        Q.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
        Q.SetParam(QStringLiteral("DTA_SAIDA"), Dia);
        // One row at a time: each body is written before the next is fetched.
        Q.AbrirCursor();
        // The progress starts at 0 before the first row and then reports the number of files
        // written so far.
        if (Progresso)
            Progresso(0, Maximo);
        QSet<QString> Usados;
        while (Q.Proximo()) {
            // Names are made safe, then unique within this export; Usados starts empty on each
            // call, so a file left in the folder by an earlier export under the same name is
            // overwritten.
            const QString Nome = NomeUnico(
                NomeArquivoSeguro(Q.TextoAtual(QStringLiteral("DES_NOME_ARQUIVO"))), Usados);
            Gravados << GravaArquivo(Destino, Nome,
                                     Bytes(Q.ValorAtual(QStringLiteral("DES_JSON"))));
            if (Progresso)
                Progresso(int(Gravados.size()), Maximo);
        }
    } catch (const std::exception& E) {
        // Any std::exception, also one from the query or from GravaArquivo, is rethrown as one
        // TExcecao; files already written stay in the folder and are listed, up to 20 by name.
        QString Texto =
            QStringLiteral("Erro ao exportar os arquivos .json: %1\r\n\r\n").arg(MensagemDe(E));
        if (Gravados.isEmpty())
            Texto += QStringLiteral("Nenhum arquivo foi gravado.");
        else
            Texto += QStringLiteral("Arquivos já gravados em %1 (%2):\r\n")
                         .arg(QDir::toNativeSeparators(Destino.absolutePath()))
                         .arg(Gravados.size()) +
                     ListaArquivos(Gravados);
        throw TExcecao(Texto);
    }
    return Gravados;
}
