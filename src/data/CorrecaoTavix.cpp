/*
 * Runs the eight steps of a repair of TAB_PRODUTO_PDV.QTD_TOTAL_PROMOCAO, chosen by number through
 * Executa. The steps use two connections: FGestao to the ERP, and a concentrator connection
 * created on first use from FParamsConcentrador. The concentrator's promotional sales are copied
 * into a working table, TAB_PRODUTO_PDV_AUX, then matched with the ERP's items and used to update
 * their quantities. The days involved are then marked as not concluded in TAB_QUORVANTA_ENVIO.
 * Result grids live in FQryGestao and FQryTavix, which each step replaces. Update triggers are
 * switched off around the correction and switched back on even when it fails.
 */
#include "CorrecaoTavix.h"

#include "Dialeto.h"
#include "TextoSQL.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"

#include <QRegularExpression>

#include <optional>

namespace {

const QString KLinha = QStringLiteral("\n");
// Sales before this day are never looked at.
const QDate KDta2017(2017, 1, 1);

// Each entry becomes one line of the statement, so a fragment never runs into the next one.
QString Linhas(const QStringList& L) {
    return L.join(KLinha);
}

// The date bounds of a statement: the line it appends (none without bounds) for the
// column C.
QString LinhaFiltro(const TFiltroCorrecao& F, const QString& C) {
    // For example, with only the start ignored, the column DTA_SAIDA gives "AND DTA_SAIDA <=
    // :DTA_FIM". With both bounds ignored the result is empty and AdicionaFiltro adds nothing.
    if (!F.IgnorarInicio && !F.IgnorarFim)
        return QStringLiteral("AND (%1 BETWEEN :DTA_INICIO AND :DTA_FIM)").arg(C);
    if (F.IgnorarInicio && !F.IgnorarFim)
        return QStringLiteral("AND %1 <= :DTA_FIM").arg(C);
    if (!F.IgnorarInicio && F.IgnorarFim)
        return QStringLiteral("AND %1 >= :DTA_INICIO").arg(C);
    return {};
}

void AdicionaFiltro(QStringList& L, const TFiltroCorrecao& F, const QString& C) {
    const QString Linha = LinhaFiltro(F, C);
    if (!Linha.isEmpty())
        L << Linha;
}

// The parameters set here follow the same IgnorarInicio and IgnorarFim tests as LinhaFiltro, so
// every bound the statement names has a value. :DTA_2017 is set every time.
void ParametrosFiltro(TQuery& Q, const TFiltroCorrecao& F) {
    Q.SetParam(QStringLiteral("DTA_2017"), KDta2017);
    if (!F.IgnorarInicio)
        Q.SetParam(QStringLiteral("DTA_INICIO"), F.Inicio);
    if (!F.IgnorarFim)
        Q.SetParam(QStringLiteral("DTA_FIM"), F.Fim);
}

struct TColunaAux {
    const char* Nome;
    // The column's own type on each kind; none: a whole number, of the dialect's type.
    const char* Oracle;
    const char* Firebird;
};

// The order is shared by CREATE TABLE, the INSERT's column list and the values copied in
// CarregaConcentrador. COD_LOJA must stay first, because that copy skips the first column and
// fills the store from its own argument.
constexpr TColunaAux KColunasAux[] = {
    {"COD_LOJA", nullptr, nullptr},
    {"NUM_PDV", nullptr, nullptr},
    {"NUM_CUPOM_FISCAL", nullptr, nullptr},
    {"DTA_SAIDA", "DATE", "DATE"},
    {"COD_EAN", "VARCHAR2(13)", "CHAR(13)"},
    {"MOV_DTHR_REGISTRO", "DATE", "TIMESTAMP"},
    {"TIM_HORA", "DATE", "TIME"},
    {"QTD_TOTAL_PROMOCAO", nullptr, nullptr},
    {"COD_QUORVANTA", nullptr, nullptr},
    {"COD_PROG", nullptr, nullptr},
};

QStringList NomesAux() {
    QStringList Nomes;
    for (const TColunaAux& C : KColunasAux)
        Nomes << QString::fromLatin1(C.Nome);
    return Nomes;
}

// Each column gets a named parameter of the same name, such as COD_LOJA and :COD_LOJA, so a value
// is set by column name.
QString InsereAux() {
    const QStringList Nomes = NomesAux();
    QStringList Parametros;
    for (const QString& N : Nomes)
        Parametros << QLatin1Char(':') + N;
    return QStringLiteral("INSERT INTO TAB_PRODUTO_PDV_AUX (%1)\nVALUES (%2)")
        .arg(Nomes.join(QStringLiteral(", ")), Parametros.join(QStringLiteral(", ")));
}

// The matches of a concentrator record with the ERP's items, joined to TAB_PRODUTO_PDV by
// Juncao: till, ticket, day, time of day, promotion, through the barcode product, and
// last the store, equal to Loja.
QStringList Juncoes(const QString& Juncao, const QString& Loja) {
    // Every condition sits in the join's ON clause. With LEFT JOIN, records that match nothing
    // still appear, with null TAB_PRODUTO_PDV columns.
    return {
        QStringLiteral("INNER JOIN TAB_CODIGO_BARRA ON"),
        QStringLiteral(" TAB_PRODUTO_PDV_AUX.COD_EAN = TAB_CODIGO_BARRA.COD_EAN"),
        Juncao + QStringLiteral(" TAB_PRODUTO_PDV ON"),
        QStringLiteral(" TAB_PRODUTO_PDV_AUX.NUM_PDV = TAB_PRODUTO_PDV.NUM_PDV"),
        QStringLiteral("AND"),
        QStringLiteral(" TAB_PRODUTO_PDV_AUX.NUM_CUPOM_FISCAL = TAB_PRODUTO_PDV.NUM_CUPOM_FISCAL"),
        QStringLiteral("AND"),
        QStringLiteral(" TAB_PRODUTO_PDV_AUX.DTA_SAIDA = TAB_PRODUTO_PDV.DTA_SAIDA"),
        QStringLiteral("AND"),
        QStringLiteral(" TAB_PRODUTO_PDV_AUX.TIM_HORA = TAB_PRODUTO_PDV.TIM_HORA"),
        QStringLiteral("AND"),
        QStringLiteral(" TAB_PRODUTO_PDV_AUX.COD_QUORVANTA = TAB_PRODUTO_PDV.COD_QUORVANTA"),
        QStringLiteral("AND"),
        QStringLiteral(" TAB_CODIGO_BARRA.COD_PRODUTO = TAB_PRODUTO_PDV.COD_PRODUTO"),
        QStringLiteral("AND"),
        QStringLiteral(" TAB_PRODUTO_PDV_AUX.COD_LOJA = ") + Loja,
    };
}

// The items the concentrator's records match, of the store :COD_LOJA.
const QStringList KJuncoes =
    Juncoes(QStringLiteral("INNER JOIN"), QStringLiteral("TAB_PRODUTO_PDV.COD_LOJA"));

const QString KTabela = QStringLiteral("TAB_PRODUTO_PDV");

// A trigger's name as the catalogue holds it; one that is not a plain upper-case
// identifier is quoted so that the statement reaches that trigger and nothing else.
QString NomeTrigger(const QString& Nome) {
    // Starts with a letter and then uses only upper-case letters, digits, '_' and '$'.
    static const QRegularExpression Simples(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (Simples.match(Nome).hasMatch())
        return Nome;
    // Inner double quotes are doubled, so ab"c becomes "ab""c", and lower case or blanks in the
    // name are kept exactly.
    return QLatin1Char('"') + QString(Nome).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

} // namespace

// Position i in this list is process i+1 in Executa.
const QStringList TCorrecaoTavix::KProcessos{
    QStringLiteral("1 - Analise de dias afetados no ERP"),
    QStringLiteral("2 - Analise de informações no Concentrador"),
    QStringLiteral("3 - Carregar informações CONCENTRADOR --> ERP(TAB_PRODUTO_PDV_AUX)"),
    QStringLiteral("4 - Analisar cruzamento info TAB_PRODUTO_PDV e TAB_PRODUTO_PDV_AUX"),
    QStringLiteral("5 - Corrigir informações na TAB_PRODUTO_PDV"),
    QStringLiteral("6 - Marcar dias corrigidos como pendentes na TAB_QUORVANTA_ENVIO"),
    QStringLiteral("7 - Exibir dias para reenviar os fechamentos"),
    QStringLiteral("8 - DROP TABLE TAB_PRODUTO_PDV_AUX"),
};

// Built once, from KColunasAux, when statics are initialised.
const QString TCorrecaoTavix::KSqlInsereAux = InsereAux();

const QString TCorrecaoTavix::KSqlAux =
    QStringLiteral("SELECT * FROM TAB_PRODUTO_PDV_AUX WHERE COD_LOJA = :COD_LOJA");

// Every record of the store, with the item it matches when there is one.
const QString TCorrecaoTavix::KSqlCruzamento =
    Linhas(QStringList{
               QStringLiteral("SELECT"),
               QStringLiteral(" CASE WHEN TAB_PRODUTO_PDV.NUM_REGISTRO IS NULL THEN 'Não' ELSE "
                              "'Sim' END \"Encontrado na TAB_PRODUTO_PDV?\","),
               QStringLiteral(" TAB_PRODUTO_PDV.NUM_REGISTRO \"NUM_REGISTRO(TAB_PRODUTO_PDV)\","),
               QStringLiteral(" TAB_PRODUTO_PDV_AUX.*"),
               QStringLiteral("FROM"),
               QStringLiteral(" TAB_PRODUTO_PDV_AUX"),
           } +
           Juncoes(QStringLiteral("LEFT JOIN"), QStringLiteral(":COD_LOJA")) +
           QStringList{QStringLiteral("ORDER BY 1 DESC")});

// Matching is by NUM_REGISTRO alone; the store and the day were already settled by
// KSqlQuantidades.
const QString TCorrecaoTavix::KSqlAtualizaProduto =
    QStringLiteral("UPDATE TAB_PRODUTO_PDV SET QTD_TOTAL_PROMOCAO = :QTD_TOTAL_PROMOCAO WHERE "
                   "NUM_REGISTRO = :NUM_REGISTRO");

// A null quantity in the working table is written as 0.
const QString TCorrecaoTavix::KSqlQuantidades =
    Linhas(QStringList{
               QStringLiteral("SELECT"),
               QStringLiteral(" TAB_PRODUTO_PDV.NUM_REGISTRO,"),
               QStringLiteral(" COALESCE(TAB_PRODUTO_PDV_AUX.QTD_TOTAL_PROMOCAO, 0) "
                              "QTD_TOTAL_PROMOCAO"),
               QStringLiteral("FROM"),
               QStringLiteral(" TAB_PRODUTO_PDV_AUX"),
           } +
           KJuncoes +
           QStringList{QStringLiteral("WHERE"),
                       QStringLiteral(" TAB_PRODUTO_PDV_AUX.COD_LOJA = :COD_LOJA")});

const QString TCorrecaoTavix::KSqlCorrigidos =
    Linhas(QStringList{QStringLiteral("SELECT"), QStringLiteral(" TAB_PRODUTO_PDV.*"),
                       QStringLiteral("FROM"), QStringLiteral(" TAB_PRODUTO_PDV_AUX")} +
           KJuncoes +
           QStringList{QStringLiteral("WHERE"),
                       QStringLiteral(" TAB_PRODUTO_PDV_AUX.COD_LOJA = :COD_LOJA")});

// DTA_ENVIO is compared with the timestamp MarcaPendentes builds from each day at the start of the
// day.
const QString TCorrecaoTavix::KSqlMarcaPendente =
    QStringLiteral("UPDATE TAB_QUORVANTA_ENVIO SET FLG_CONCLUIDO = 'N' WHERE DTA_ENVIO = "
                   ":DTA_ENVIO AND COD_LOJA = :COD_LOJA");

const QString TCorrecaoTavix::KSqlDiasAux = Linhas({
    QStringLiteral("SELECT DISTINCT"),
    QStringLiteral(" DTA_SAIDA"),
    QStringLiteral("FROM"),
    QStringLiteral(" TAB_PRODUTO_PDV_AUX"),
    QStringLiteral("WHERE"),
    QStringLiteral(" TAB_PRODUTO_PDV_AUX.COD_LOJA = :COD_LOJA"),
});

const QString TCorrecaoTavix::KSqlDropAux = QStringLiteral("DROP TABLE TAB_PRODUTO_PDV_AUX");

const QString TCorrecaoTavix::KTextoConfirmacao =
    QStringLiteral("Esse processo atualizará dados na tabela TAB_PRODUTO_PDV, é necessário que as "
                   "triggers(UPDATE) sejam desativadas antes desse processo ser executado.\r\n"
                   "Deseja realmente executar esse processo?");

// Lists, per day, the ERP's items from 2017 on that carry a COD_QUORVANTA and a discount but a
// zero or null promotion quantity.
QString TCorrecaoTavix::SqlDiasAfetados(const TFiltroCorrecao& Filtro) {
    QStringList L{
        QStringLiteral("SELECT"),
        QStringLiteral(" DTA_SAIDA, COUNT(*) TOTAL_ITEMS, COUNT(DISTINCT NUM_CUPOM_FISCAL) "
                       "TOTAL_CUPONS, SUM(VAL_DESCONTO) VAL_DESCONTO_TOTAL"),
        QStringLiteral("FROM"),
        QStringLiteral(" TAB_PRODUTO_PDV"),
        QStringLiteral("WHERE"),
        QStringLiteral(" COALESCE(COD_QUORVANTA, 0) <> 0"),
        QStringLiteral("AND"),
        QStringLiteral(" COALESCE(QTD_TOTAL_PROMOCAO, 0) = 0"),
        QStringLiteral("AND"),
        QStringLiteral(" COALESCE(VAL_DESCONTO, 0) > 0"),
        QStringLiteral("AND"),
        QStringLiteral(" COD_LOJA = :COD_LOJA"),
        QStringLiteral("AND"),
        QStringLiteral(" DTA_SAIDA >= :DTA_2017"),
    };
    // Added after the fixed conditions, since it begins with AND.
    AdicionaFiltro(L, Filtro, QStringLiteral("DTA_SAIDA"));
    L << QStringLiteral("GROUP BY ") << QStringLiteral(" DTA_SAIDA")
      << QStringLiteral("ORDER BY 1 ASC");
    return Linhas(L);
}

// Reads the concentrator's discounted records that carry a COD_QUORVANTA, with aliases that match
// the working table's columns. CarregaConcentrador copies them by those column names.
QString TCorrecaoTavix::SqlConcentrador(const TFiltroCorrecao& Filtro) {
    QStringList L{
        QStringLiteral("SELECT"),
        QStringLiteral("    M.MOV_ECF AS NUM_PDV,"),
        QStringLiteral("    M.MOV_COO AS NUM_CUPOM_FISCAL,"),
        QStringLiteral("    M.MOV_DT_MOVIMENTO AS DTA_SAIDA,"),
        QStringLiteral("    CAST(M.PRO_COD_BARRA AS CHAR(13)) AS COD_EAN,"),
        QStringLiteral("    M.MOV_DTHR_REGISTRO,"),
        QStringLiteral("    CAST(M.MOV_DTHR_REGISTRO AS TIME) AS TIM_HORA,"),
        QStringLiteral("    M.MOV_QTDE_QUORVANTA AS QTD_TOTAL_PROMOCAO,"),
        QStringLiteral("    M.PRQ_COD_QUORVANTA AS COD_QUORVANTA,"),
        QStringLiteral("    M.PRQ_ID AS COD_PROG"),
        QStringLiteral("FROM TB_PDV_MOVOUTRA M"),
        QStringLiteral("WHERE"),
        QStringLiteral(" M.MOV_DT_MOVIMENTO >= :DTA_2017"),
    };
    AdicionaFiltro(L, Filtro, QStringLiteral("M.MOV_DT_MOVIMENTO"));
    L << QStringLiteral("AND") << QStringLiteral("    M.MOV_TPO_REGISTRO = 1")
      << QStringLiteral("AND") << QStringLiteral("    M.MOV_FLAG_C IS DISTINCT FROM '*'")
      << QStringLiteral("AND (") << QStringLiteral("   COALESCE( M.MOV_DESCONTO_CUPOM, 0) > 0")
      << QStringLiteral("OR") << QStringLiteral("   COALESCE( M.MOV_DESCONTO_ITEM, 0) > 0")
      << QStringLiteral("   )") << QStringLiteral("AND")
      << QStringLiteral("   COALESCE( M.PRQ_COD_QUORVANTA, 0) <> 0");
    return Linhas(L);
}

// Types come from Firebird or Oracle alone; every TipoBD other than Firebird takes the Oracle
// column.
QString TCorrecaoTavix::SqlCriaTabelaAux(int TipoBD) {
    const bool Firebird = TipoBD == KTipoBDFirebird;
    QStringList L{QStringLiteral("CREATE TABLE TAB_PRODUTO_PDV_AUX (")};
    // Ultima marks the last column, which gets no trailing comma.
    const int Ultima = int(std::size(KColunasAux)) - 1;
    for (int I = 0; I <= Ultima; ++I) {
        const TColunaAux& C = KColunasAux[I];
        const char* Proprio = Firebird ? C.Firebird : C.Oracle;
        // A null type pointer falls back to the dialect's integer type for this kind of database.
        const QString Tipo = Proprio ? QString::fromLatin1(Proprio)
                                     : TDialeto::Texto(TFragmentoSQL::TipoInteiroTabela, TipoBD);
        // Names are padded to 20 characters so the types line up, for example "COD_LOJA" followed
        // by 12 blanks.
        L << QStringLiteral("    ") + QString::fromLatin1(C.Nome).leftJustified(20) + Tipo +
                 (I < Ultima ? QStringLiteral(",") : QString());
    }
    L << QStringLiteral(")");
    return Linhas(L);
}

QString TCorrecaoTavix::SqlTriggersAtivas(int TipoBD, const QString& UsuarioBD) {
    // The engine's own triggers that enforce CHECK constraints carry the same types but
    // cannot be altered: only the ERP's triggers (system flag 0) are listed.
    if (TipoBD == KTipoBDFirebird)
        return QStringLiteral(
            "SELECT RDB$TRIGGER_NAME DES_NOME FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = "
            "'TAB_PRODUTO_PDV' AND RDB$TRIGGER_INACTIVE = 0 AND RDB$TRIGGER_TYPE IN (3, 17, "
            "27, 113, 4, 18, 28, 114) AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    // The user comes from the configuration file: it reaches the statement only as a
    // quoted literal.
    return QStringLiteral("SELECT TRIGGER_NAME DES_NOME FROM ALL_TRIGGERS WHERE OWNER = %1 AND "
                          "TABLE_NAME = 'TAB_PRODUTO_PDV' AND TRIGGERING_EVENT = 'UPDATE' AND "
                          "STATUS = 'ENABLED'")
        .arg(LiteralSQL(UsuarioBD.toUpper()));
}

// Firebird switches triggers with ACTIVE or INACTIVE, Oracle with ENABLE or DISABLE. The name goes
// through NomeTrigger in both cases.
QString TCorrecaoTavix::SqlAlteraTrigger(int TipoBD, const QString& Nome, bool Ativa) {
    const bool Firebird = TipoBD == KTipoBDFirebird;
    const QString Estado = Firebird
                               ? (Ativa ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"))
                               : (Ativa ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE"));
    return QStringLiteral("ALTER TRIGGER %1 %2").arg(NomeTrigger(Nome), Estado);
}

// The concentrator's parameters are produced by a callable and read only when its connection is
// first needed.
TCorrecaoTavix::TCorrecaoTavix(TConexao& Gestao, std::function<TParamsConexao()> Concentrador,
                               QString UsuarioBD, TLogCorrecao Log)
    : FGestao(Gestao), FParamsConcentrador(std::move(Concentrador)),
      FUsuarioBD(std::move(UsuarioBD)), FLog(std::move(Log)) {}

TCorrecaoTavix::~TCorrecaoTavix() {
    // The statements go before the connection they were prepared on.
    FQryTavix.reset();
    FQryGestao.reset();
    FConcentrador.reset();
}

// The returned value tells the caller which grid to show afterwards. Any number outside 1 to 8
// raises TExcecao.
TGradeCorrecao TCorrecaoTavix::Executa(int Processo, int CodLoja, const TFiltroCorrecao& Filtro) {
    switch (Processo) {
    case 1:
        DiasAfetados(CodLoja, Filtro);
        return TGradeCorrecao::Gestao;
    case 2:
        AnaliseConcentrador(Filtro);
        return TGradeCorrecao::Tavix;
    case 3:
        Carga(CodLoja, Filtro);
        return TGradeCorrecao::Gestao;
    case 4:
        Cruzamento(CodLoja);
        return TGradeCorrecao::Gestao;
    case 5:
        Correcao(CodLoja);
        return TGradeCorrecao::Inalterada;
    case 6:
        MarcaPendentes(CodLoja);
        return TGradeCorrecao::Gestao;
    case 7:
        DiasParaReenviar(CodLoja);
        return TGradeCorrecao::Gestao;
    case 8:
        DropAux();
        return TGradeCorrecao::Gestao;
    default:
        throw TExcecao(QStringLiteral("Processo de correção desconhecido: %1.").arg(Processo));
    }
}

// Replacing the unique_ptr destroys the previous query first. Any reference returned earlier is
// then dangling.
TQuery& TCorrecaoTavix::NovaQryGestao(const QString& Sql) {
    FQryGestao = std::make_unique<TQuery>(FGestao, Sql);
    return *FQryGestao;
}

TQuery& TCorrecaoTavix::AbreGestao(const QString& Sql, int CodLoja, const TFiltroCorrecao* Filtro) {
    TQuery& Q = NovaQryGestao(Sql);
    Q.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
    // Only statements built with a filter are given its date parameters; the others take just
    // :COD_LOJA.
    if (Filtro)
        ParametrosFiltro(Q, *Filtro);
    Q.Open();
    return Q;
}

void TCorrecaoTavix::LogErro(const QString& Titulo, const std::exception& E) {
    Log(QString(), false);
    Log(Titulo, false);
    Log(MensagemDe(E), false);
}

void TCorrecaoTavix::ReativaAposErro(const QStringList& Desativadas) {
    // Swallowing the exception here keeps a failure to reactivate from replacing the error that
    // stopped the work.
    try {
        ReativaTriggers(Desativadas);
    } catch (const std::exception&) {
        // Logged trigger by trigger; the error that stopped the work goes on.
    }
}

// The connection is created lazily and kept for the object's lifetime. A later change in the
// parameters does not reach an existing connection.
TConexao& TCorrecaoTavix::Concentrador() {
    if (!FConcentrador)
        FConcentrador =
            std::make_unique<TConexao>(QStringLiteral("FCnxConcentrador"), FParamsConcentrador());
    return *FConcentrador;
}

void TCorrecaoTavix::DiasAfetados(int CodLoja, const TFiltroCorrecao& Filtro) {
    Log(QStringLiteral("Executando query para exibição na grade..."));
    AbreGestao(SqlDiasAfetados(Filtro), CodLoja, &Filtro);
}

void TCorrecaoTavix::AnaliseConcentrador(const TFiltroCorrecao& Filtro) {
    Log(QStringLiteral("Executando query para exibição na grade..."));
    // The old query is destroyed before the new one is built.
    FQryTavix.reset();
    FQryTavix = std::make_unique<TQuery>(Concentrador(), SqlConcentrador(Filtro));
    ParametrosFiltro(*FQryTavix, Filtro);
    FQryTavix->Open();
}

void TCorrecaoTavix::Carga(int CodLoja, const TFiltroCorrecao& Filtro) {
    try {
        // A statement still prepared on the table would keep the database from dropping it.
        NovaQryGestao(FQryGestao ? FQryGestao->SQL() : QString());
        Log(QStringLiteral("Criando tabela no ERP para carga de informações do CONCENTRADOR, nome "
                           "do objeto: TAB_PRODUTO_PDV_AUX."));
        // A failed drop is ignored; a real problem surfaces in the CREATE that follows.
        try {
            FGestao.Executa(KSqlDropAux);
        } catch (const std::exception&) {
            // The table is usually not there.
        }
        FGestao.Executa(SqlCriaTabelaAux(FGestao.TipoBD()));
        CarregaConcentrador(CodLoja, Filtro);
        Log(QStringLiteral("Executando query com dados que foram enviados ao "
                           "ERP(TAB_PRODUTO_PDV_AUX) para exibição na grade..."));
        AbreGestao(KSqlAux, CodLoja);
    } catch (const std::exception& E) {
        LogErro(QStringLiteral("Erro ao executar o processo de carga de informações:"), E);
    }
}

void TCorrecaoTavix::CarregaConcentrador(int CodLoja, const TFiltroCorrecao& Filtro) {
    // Prepared once and executed per record with new parameter values.
    TQuery Insere(FGestao, KSqlInsereAux);
    Insere.Preparar();
    Log(QStringLiteral("Carregando informações do CONCENTRADOR em memória."));
    TQuery Fonte(Concentrador(), SqlConcentrador(Filtro));
    ParametrosFiltro(Fonte, Filtro);
    // A month of a large store is many records: they go one batch at a time, each in
    // one transaction, and each batch tells how far the load has come.
    Fonte.AbrirCursor();
    int Total = 0;
    // An empty optional means no batch is open. A new scope opens on the first record after a
    // commit, so an empty source never opens one.
    std::optional<TEscopoTransacao> Lote;
    const QStringList Colunas = NomesAux();
    while (Fonte.Proximo()) {
        if (!Lote)
            Lote.emplace(FGestao);
        Insere.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
        // mid(1) skips COD_LOJA, which comes from CodLoja instead of the concentrator.
        for (const QString& C : Colunas.mid(1))
            Insere.SetParam(C, Fonte.ValorAtual(C));
        Insere.Execute();
        // Total counts records inserted. With batches of 3 and 7 records, commits follow records 3
        // and 6, and the seventh is committed after the loop.
        if (++Total % KTamanhoLote == 0) {
            Lote->Conclui();
            // The committed scope is destroyed here so that a new one can claim the connection's
            // single shared transaction.
            Lote.reset();
            Log(QStringLiteral("%1 registro(s) do CONCENTRADOR carregados no "
                               "ERP(TAB_PRODUTO_PDV_AUX).")
                    .arg(Total));
        }
    }
    if (Lote)
        Lote->Conclui();
    Log(QStringLiteral("Carga concluída: %1 registro(s) do CONCENTRADOR no "
                       "ERP(TAB_PRODUTO_PDV_AUX).")
            .arg(Total));
}

void TCorrecaoTavix::Cruzamento(int CodLoja) {
    Log(QStringLiteral("Executando query para exibição na grade..."));
    AbreGestao(KSqlCruzamento, CodLoja);
}

void TCorrecaoTavix::Correcao(int CodLoja) {
    Log(QStringLiteral("Confirmação de execução do processo de correções das informações na "
                       "TAB_PRODUTO_PDV."));
    // Nothing changes in the ERP unless the user confirms.
    if (!TDialogos::Confirma(KTextoConfirmacao)) {
        Log(QStringLiteral("Processo cancelado pelo usuário."));
        return;
    }
    // An empty list means no triggers were disabled, either because none were active or because
    // the user kept them. The update then runs with them active.
    const QStringList Desativadas = DesativaTriggers();
    // Whatever happens from here on, the ERP gets its triggers back.
    try {
        AtualizaQuantidades(CodLoja);
    } catch (const std::exception&) {
        if (!Desativadas.isEmpty()) {
            Log(QStringLiteral("A correção foi interrompida por um erro: as triggers(UPDATE) "
                               "desativadas serão reativadas."));
            ReativaAposErro(Desativadas);
        }
        throw;
    }
    // On success a reactivation failure is raised as TExcecao listing the triggers still disabled,
    // and the grid is not reopened.
    ReativaTriggers(Desativadas);
    Log(QStringLiteral("Abrindo query com registros que foram alterados no ERP(TAB_PRODUTO_PDV)."));
    AbreGestao(KSqlCorrigidos, CodLoja);
}

QStringList TCorrecaoTavix::DesativaTriggers() {
    Log(QStringLiteral("Verificando se existem triggers(UPDATE) ativas na TAB_PRODUTO_PDV."));
    QStringList Ativas;
    {
        // The query object is destroyed at the end of this block, before any ALTER TRIGGER runs on
        // the connection.
        TQuery Q(FGestao, SqlTriggersAtivas(FGestao.TipoBD(), FUsuarioBD));
        Q.Open();
        for (int I = 0; I < Q.RecordCount(); ++I)
            Ativas << Q.Texto(I, QStringLiteral("DES_NOME")).trimmed();
    }
    if (Ativas.isEmpty()) {
        Log(QStringLiteral("Nenhuma trigger(UPDATE) ativa encontrada na TAB_PRODUTO_PDV."));
        return {};
    }
    Log(QStringLiteral("Confirmação de inativação temporária das triggers(UPDATE) ativas na "
                       "TAB_PRODUTO_PDV."));
    if (!TDialogos::Confirma(
            QStringLiteral("Existe(m) %1 trigger(s) de UPDATE na TAB_PRODUTO_PDV.\r\nDeseja "
                           "desativar ela(s)?")
                .arg(Ativas.size()))) {
        Log(QStringLiteral("As triggers permanecerão ativas."));
        return {};
    }
    Log(QStringLiteral("Desativando triggers(UPDATE) ativas na TAB_PRODUTO_PDV."));
    QStringList Desativadas;
    // Desativadas holds only the triggers actually disabled, so a failure partway re-enables just
    // those.
    try {
        for (const QString& Nome : Ativas) {
            FGestao.Executa(SqlAlteraTrigger(FGestao.TipoBD(), Nome, false));
            Desativadas << Nome;
        }
    } catch (const std::exception&) {
        ReativaAposErro(Desativadas);
        throw;
    }
    Log(QStringLiteral("Triggers(UPDATE) desativadas na TAB_PRODUTO_PDV com sucesso."));
    return Desativadas;
}

void TCorrecaoTavix::AtualizaQuantidades(int CodLoja) {
    // Prepared before the read query replaces FQryGestao, so both stay usable together.
    TQuery Atualiza(FGestao, KSqlAtualizaProduto);
    Atualiza.Preparar();
    Log(QStringLiteral("Carregando informações do ERP(TAB_PRODUTO_PDV_AUX) em memória"));
    TQuery& Q = AbreGestao(KSqlQuantidades, CodLoja);
    Log(QStringLiteral("Salvando informações no ERP(TAB_PRODUTO_PDV)."));
    // Rows are read by index through RecordCount. Each UPDATE runs outside any TEscopoTransacao,
    // so it commits on its own.
    for (int I = 0; I < Q.RecordCount(); ++I) {
        Atualiza.SetParam(QStringLiteral("NUM_REGISTRO"),
                          Q.Inteiro(I, QStringLiteral("NUM_REGISTRO")));
        Atualiza.SetParam(QStringLiteral("QTD_TOTAL_PROMOCAO"),
                          Q.Inteiro(I, QStringLiteral("QTD_TOTAL_PROMOCAO")));
        Atualiza.Execute();
    }
    Q.Close();
}

// Each trigger is tried even after another fails. The failures are collected and raised together
// at the end.
void TCorrecaoTavix::ReativaTriggers(const QStringList& Triggers) {
    if (Triggers.isEmpty())
        return;
    Log(QStringLiteral("Ativando triggers(UPDATE) ativas na TAB_PRODUTO_PDV."));
    QStringList Falhas;
    for (const QString& Nome : Triggers) {
        const QString Sql = SqlAlteraTrigger(FGestao.TipoBD(), Nome, true);
        try {
            // A connection lost on the way is opened again for this: a trigger left
            // disabled would change the ERP for good.
            if (!FGestao.Responde())
                FGestao.Fechar();
            FGestao.Executa(Sql);
        } catch (const std::exception& E) {
            Falhas << Nome;
            Log(QStringLiteral("Não foi possível reativar a trigger %1 da TAB_PRODUTO_PDV: %2")
                    .arg(Nome, MensagemDe(E)));
        }
    }
    if (!Falhas.isEmpty())
        throw TExcecao(QStringLiteral("A(s) trigger(s) %1 da TAB_PRODUTO_PDV continua(m) "
                                      "desativada(s); é preciso reativá-la(s) no banco de dados.")
                           .arg(Falhas.join(QStringLiteral(", "))));
    Log(QStringLiteral("Triggers(UPDATE) ativadas na TAB_PRODUTO_PDV com sucesso."));
}

void TCorrecaoTavix::MarcaPendentes(int CodLoja) {
    TQuery Marca(FGestao, KSqlMarcaPendente);
    Marca.Preparar();
    Log(QStringLiteral("Carregando informações do ERP(TAB_PRODUTO_PDV_AUX) em memória"));
    // The previous grid query is closed before AbreGestao replaces it.
    if (FQryGestao)
        FQryGestao->Close();
    Log(QStringLiteral("Executando query para exibição na grade..."));
    TQuery& Q = AbreGestao(KSqlDiasAux, CodLoja);
    Log(QStringLiteral("Salvando informações no ERP(TAB_PRODUTO_PDV)."));
    for (int I = 0; I < Q.RecordCount(); ++I) {
        Marca.SetParam(QStringLiteral("DTA_ENVIO"),
                       Q.Valor(I, QStringLiteral("DTA_SAIDA")).toDate().startOfDay());
        Marca.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
        Marca.Execute();
    }
    Log(QStringLiteral("Registros dos dias pendentes na grade"));
}

void TCorrecaoTavix::DiasParaReenviar(int CodLoja) {
    Log(QStringLiteral("Executando query para exibição na grade..."));
    AbreGestao(KSqlDiasAux, CodLoja);
}

void TCorrecaoTavix::DropAux() {
    // Closed and shown empty; made anew so that nothing prepared on the table remains.
    NovaQryGestao(FQryGestao ? FQryGestao->SQL() : QString());
    Log(QStringLiteral("Eliminando tabela no ERP(TAB_PRODUTO_PDV_AUX)."));
    try {
        // A failed drop is logged and not raised.
        FGestao.Executa(KSqlDropAux);
    } catch (const std::exception& E) {
        LogErro(QStringLiteral("Erro ao executar o processo de eliminar a TAB_PRODUTO_PDV_AUX:"),
                E);
    }
}
