/*
 * Builds the ordered list of store and sales-day pairs the send works through, and walks it with a
 * position, all in one process-wide state. Start first fills missing days in the send table, then
 * reads the pending rows and adds yesterday for stores lacking a pending row for it. It puts the
 * fiscal-summary reconciliation rows first and appends the rest that are not among them. Get
 * starts the list lazily and advances the position; Limpa, registered for shutdown, resets it.
 */
#include "ListaPendencias.h"

#include "DMDados.h"
#include "Dialeto.h"
#include "ListaLojas.h"
#include "Query.h"
#include "util/CicloVida.h"
#include "util/ModoSimulacao.h"
#include "util/Relogio.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Posicao is the index of the last item returned, -1 before the first; Iniciada is what makes Get
// call Start.
struct TEstado {
    bool Iniciada = false;
    int Posicao = -1;
    QList<TRetornoItemPendente> Itens;
};

TEstado& Estado() {
    static TEstado E;
    return E;
}

// Send days are stored as a date-time at midnight (a date on some databases).
QDateTime DataHora(const QVariant& Valor) {
    if (Valor.metaType().id() == QMetaType::QDate)
        return QDateTime(Valor.toDate(), QTime(0, 0));
    return Valor.toDateTime();
}

QDateTime MeiaNoite(const QDate& Dia) {
    return QDateTime(Dia, QTime(0, 0));
}

} // namespace

// &COD_LOJA is a macro replaced by text, such as " IN (3, 7)" from FiltroLojas, not a bound value.
const QString TListaPendencias::KSqlEnviosPendentes =
    QStringLiteral("SELECT\n"
                   " TAB_QUORVANTA_ENVIO.COD_LOJA,\n"
                   " TAB_QUORVANTA_ENVIO.DTA_ENVIO,\n"
                   " TAB_QUORVANTA_ENVIO.DTA_ATUALIZADO,\n"
                   " TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO,\n"
                   " TAB_QUORVANTA_ENVIO.DES_LOG\n"
                   "FROM\n"
                   " TAB_QUORVANTA_ENVIO\n"
                   "WHERE\n"
                   " TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO = 'N'\n"
                   "AND\n"
                   " TAB_QUORVANTA_ENVIO.COD_LOJA &COD_LOJA\n"
                   "ORDER BY\n"
                   " TAB_QUORVANTA_ENVIO.DTA_ENVIO ASC");

// The comparison is strict, so a pending row dated on :DTA_ENVIO itself is left out.
const QString TListaPendencias::KSqlEnviosPendente =
    QStringLiteral("SELECT\n"
                   " TAB_QUORVANTA_ENVIO.COD_LOJA,\n"
                   " TAB_QUORVANTA_ENVIO.DTA_ENVIO,\n"
                   " TAB_QUORVANTA_ENVIO.DTA_ATUALIZADO,\n"
                   " TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO,\n"
                   " TAB_QUORVANTA_ENVIO.DES_LOG\n"
                   "FROM\n"
                   " TAB_QUORVANTA_ENVIO\n"
                   "WHERE\n"
                   " TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO = 'N'\n"
                   "AND\n"
                   " TAB_QUORVANTA_ENVIO.DTA_ENVIO < :DTA_ENVIO\n"
                   "AND\n"
                   " TAB_QUORVANTA_ENVIO.COD_LOJA &COD_LOJA\n"
                   "ORDER BY\n"
                   " TAB_QUORVANTA_ENVIO.DTA_ENVIO ASC");

// The first half covers every pending day that has a fiscal summary; the second covers yesterday's
// summary of the filtered stores. UNION drops a row both halves give. FLG_CONFERE is 1 only when
// both totals, rounded to 3 places, are equal; a day with no till rows leaves VAL_TOT_PDV null and
// lands in the ELSE. ORDER BY 5 DESC, 2 ASC puts agreeing days first, each group ordered by send
// day.
const QString TListaPendencias::KSqlConferenciaMRsPendentesOntem = QStringLiteral(
    "SELECT\n"
    " TAB_CONF.COD_LOJA,\n"
    " TAB_CONF.DTA_SAIDA DTA_ENVIO,\n"
    " TOT_PDV.VAL_TOT_PDV,\n"
    " TAB_CONF.VAL_TOT_MR,\n"
    " CASE WHEN TOT_PDV.VAL_TOT_PDV = TAB_CONF.VAL_TOT_MR THEN 1 ELSE 0 END FLG_CONFERE\n"
    "FROM\n"
    "( SELECT\n"
    "  TAB_MR.COD_LOJA,\n"
    "  TAB_MR.DTA_LANCAMENTO DTA_SAIDA,\n"
    "  ROUND(SUM(ROUND(TAB_MR.VAL_VENDA_BRUTA, 3) - ROUND(TAB_MR.VAL_DESCONTOS, 3) - "
    "ROUND(TAB_MR.VAL_CANCELAMTO, 3)), 3) VAL_TOT_MR\n"
    "FROM\n"
    "  TAB_MR\n"
    "GROUP BY\n"
    "  TAB_MR.COD_LOJA,\n"
    "  TAB_MR.DTA_LANCAMENTO ) TAB_CONF\n"
    "LEFT JOIN (\n"
    "SELECT\n"
    "  TAB_CONF.COD_LOJA,\n"
    "  TAB_CONF.DTA_SAIDA DTA_SAIDA,\n"
    "  ROUND(SUM(ROUND(TAB_CONF.VAL_TOTAL_PRODUTO, 3)), 3) VAL_TOT_PDV\n"
    "FROM\n"
    "  TAB_PRODUTO_PDV TAB_CONF\n"
    "INNER JOIN TAB_QUORVANTA_ENVIO ON\n"
    " TAB_CONF.COD_LOJA = TAB_QUORVANTA_ENVIO.COD_LOJA\n"
    "AND\n"
    " TAB_CONF.DTA_SAIDA = TAB_QUORVANTA_ENVIO.DTA_ENVIO\n"
    "AND\n"
    " TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO = 'N' \n"
    "WHERE\n"
    "  TAB_CONF.TIPO_SAIDA IN (0,1,2,3)\n"
    "AND\n"
    "  TAB_CONF.QTD_TOTAL_PRODUTO > 0.00\n"
    "AND\n"
    "  TAB_CONF.FLG_CUPOM_CANCELADO = 'N'\n"
    "GROUP BY\n"
    "  TAB_CONF.COD_LOJA,\n"
    "  TAB_CONF.DTA_SAIDA\n"
    ") TOT_PDV ON\n"
    " TAB_CONF.DTA_SAIDA = TOT_PDV.DTA_SAIDA\n"
    "AND\n"
    " TAB_CONF.COD_LOJA = TOT_PDV.COD_LOJA\n"
    "INNER JOIN TAB_QUORVANTA_ENVIO ON\n"
    " TAB_CONF.COD_LOJA = TAB_QUORVANTA_ENVIO.COD_LOJA\n"
    "AND\n"
    " TAB_CONF.DTA_SAIDA = TAB_QUORVANTA_ENVIO.DTA_ENVIO\n"
    "AND\n"
    " TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO = 'N'\n"
    "UNION\n"
    "SELECT\n"
    " TAB_CONF.COD_LOJA,\n"
    " TAB_CONF.DTA_SAIDA DTA_ENVIO,\n"
    " TOT_PDV.VAL_TOT_PDV,\n"
    " TAB_CONF.VAL_TOT_MR,\n"
    " CASE WHEN TOT_PDV.VAL_TOT_PDV = TAB_CONF.VAL_TOT_MR THEN 1 ELSE 0 END FLG_CONFERE\n"
    "FROM\n"
    "( SELECT\n"
    "  TAB_MR.COD_LOJA,\n"
    "  TAB_MR.DTA_LANCAMENTO DTA_SAIDA,\n"
    "  ROUND(SUM(ROUND(TAB_MR.VAL_VENDA_BRUTA, 3) - ROUND(TAB_MR.VAL_DESCONTOS, 3) - "
    "ROUND(TAB_MR.VAL_CANCELAMTO, 3)), 3) VAL_TOT_MR\n"
    "FROM\n"
    "  TAB_MR\n"
    "GROUP BY\n"
    "  TAB_MR.COD_LOJA,\n"
    "  TAB_MR.DTA_LANCAMENTO ) TAB_CONF\n"
    "LEFT JOIN (\n"
    "SELECT\n"
    "  TAB_CONF.COD_LOJA,\n"
    "  TAB_CONF.DTA_SAIDA DTA_SAIDA,\n"
    "  ROUND(SUM(ROUND(TAB_CONF.VAL_TOTAL_PRODUTO, 3)), 3) VAL_TOT_PDV\n"
    "FROM\n"
    "  TAB_PRODUTO_PDV TAB_CONF\n"
    "WHERE\n"
    " TAB_CONF.COD_LOJA &COD_LOJA\n"
    "AND\n"
    " TAB_CONF.DTA_SAIDA = &DTA_ONTEM\n"
    "AND\n"
    "  TAB_CONF.TIPO_SAIDA IN (0,1,2,3)\n"
    "AND\n"
    "  TAB_CONF.QTD_TOTAL_PRODUTO > 0.00\n"
    "AND\n"
    "  TAB_CONF.FLG_CUPOM_CANCELADO = 'N'\n"
    "GROUP BY\n"
    "  TAB_CONF.COD_LOJA,\n"
    "  TAB_CONF.DTA_SAIDA\n"
    ") TOT_PDV ON\n"
    "TAB_CONF.DTA_SAIDA = TOT_PDV.DTA_SAIDA\n"
    "AND\n"
    "TAB_CONF.COD_LOJA = TOT_PDV.COD_LOJA\n"
    "WHERE\n"
    " TAB_CONF.COD_LOJA &COD_LOJA\n"
    "AND\n"
    " TAB_CONF.DTA_SAIDA = &DTA_ONTEM\n"
    "ORDER BY 5 DESC, 2 ASC");

// BETWEEN includes both ends, so rows on the window's first day and on yesterday count as present.
const QString TListaPendencias::KSqlLacunasDias =
    QStringLiteral("SELECT\n"
                   " DTA_ENVIO\n"
                   "FROM\n"
                   " TAB_QUORVANTA_ENVIO\n"
                   "WHERE\n"
                   " COD_LOJA = :COD_LOJA\n"
                   "AND\n"
                   " DTA_ENVIO BETWEEN :DTA_INICIO AND :DTA_FIM\n"
                   "ORDER BY\n"
                   " DTA_ENVIO ASC");

// DTA_ATUALIZADO takes the database's own current date-time in the dialect of TipoBD, and each
// inserted row starts as not concluded.
QString TListaPendencias::SqlLacunasInsercao(int TipoBD) {
    return QStringLiteral("INSERT INTO\n"
                          " TAB_QUORVANTA_ENVIO\n"
                          "(\n"
                          " COD_LOJA,\n"
                          " DTA_ENVIO,\n"
                          " DTA_ATUALIZADO,\n"
                          " FLG_CONCLUIDO\n"
                          ")\n"
                          "VALUES\n"
                          "(\n"
                          " :COD_LOJA,\n"
                          " :DTA_ENVIO,\n"
                          " ") +
           TDialeto::Texto(TFragmentoSQL::DataHoraAtual, TipoBD) +
           QStringLiteral(",\n"
                          " 'N'\n"
                          ")");
}

// Kind 3 gets "TRUNC(SYSDATE - 1)", kind 0 or 5 gets "CURRENT_DATE - 1". This yesterday comes from
// the database's clock, while Start's own yesterday comes from Ontem.
QMap<QString, QString> TListaPendencias::MacrosConferencia(const QString& Filtro, int TipoBD) {
    // Firebird's text stands when the kind is neither of the two.
    return {{QStringLiteral("COD_LOJA"), Filtro},
            {QStringLiteral("DTA_ONTEM"), TDialeto::Macro(TFragmentoSQL::Ontem, TipoBD)
                                              .value_or(TDialeto::Firebird(TFragmentoSQL::Ontem))}};
}

// At 00:30 on a month's 10th, the moment 24 hours back is 00:30 on the 9th, so the result is the
// 9th.
QDate TListaPendencias::Ontem() {
    return TRelogio::Agora().addSecs(-24 * 60 * 60).date();
}

QString TListaPendencias::FiltroLojas() {
    QStringList Codigos;
    for (int Loja : TListaLojas::Lojas())
        Codigos << QString::number(Loja);
    return QStringLiteral(" IN (") + Codigos.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Gap filling comes before the reads so that the rows it inserts are already pending when
// KSqlEnviosPendentes runs.
void TListaPendencias::Start() {
    TCicloVida::AoFinalizar(QStringLiteral("TListaPendencias"), &TListaPendencias::Limpa);
    TEstado& E = Estado();
    E.Iniciada = true;
    E.Posicao = -1;
    E.Itens.clear();

    const QString Filtro = FiltroLojas();
    VerificarLacunasEmpresa(60);

    const QDate DiaOntem = Ontem();
    TConexao& Cnx = TDMDados::CnxGestao();
    QList<TRetornoItemPendente> Candidatos;
    {
        TQuery Pendentes(Cnx, KSqlEnviosPendentes);
        Pendentes.SetMacro(QStringLiteral("COD_LOJA"), Filtro);
        Pendentes.Open();
        QList<TRetornoItemPendente> Linhas;
        for (int Idx = 0; Idx < Pendentes.RecordCount(); ++Idx)
            Linhas << TRetornoItemPendente{
                int(Pendentes.Inteiro(Idx, QStringLiteral("COD_LOJA"))),
                DataHora(Pendentes.Valor(Idx, QStringLiteral("DTA_ENVIO"))).date()};
        // Yesterday comes before the older days even when it has no pending row yet
        // (or is already concluded): its sales are the ones the stores wait for.
        for (int Loja : TListaLojas::Lojas()) {
            const bool Pendente = std::any_of(Linhas.cbegin(), Linhas.cend(), [&](const auto& L) {
                return L.CodLoja == Loja && L.DtaVenda == DiaOntem;
            });
            if (!Pendente)
                Candidatos << TRetornoItemPendente{Loja, DiaOntem};
        }
        // Candidatos ends as the missing yesterdays in store-list order, then every pending row,
        // earliest day first.
        Candidatos << Linhas;
    }

    // The reconciliation rows go straight into the list, ahead of every candidate, keeping the
    // query's agreeing-first order.
    TQuery Conferencia(Cnx, KSqlConferenciaMRsPendentesOntem);
    Conferencia.SetMacros(MacrosConferencia(Filtro, Cnx.TipoBD()));
    Conferencia.Open();
    for (int Idx = 0; Idx < Conferencia.RecordCount(); ++Idx)
        E.Itens << TRetornoItemPendente{
            int(Conferencia.Inteiro(Idx, QStringLiteral("COD_LOJA"))),
            DataHora(Conferencia.Valor(Idx, QStringLiteral("DTA_ENVIO"))).date()};
    // Only these first DoResumo items are searched, so a candidate is dropped just when the
    // reconciliation already gave its store and day. With the summary giving store 3 yesterday,
    // and candidates store 3 yesterday and store 3 two days ago, the list ends store 3 yesterday,
    // then store 3 two days ago.
    const qsizetype DoResumo = E.Itens.size();
    for (const TRetornoItemPendente& C : Candidatos) {
        // Fim is taken anew each round because appending to Itens can reallocate and invalidate
        // the previous iterator.
        const auto Fim = E.Itens.cbegin() + DoResumo;
        const bool Listado = std::any_of(E.Itens.cbegin(), Fim, [&](const auto& I) {
            return I.CodLoja == C.CodLoja && I.DtaVenda == C.DtaVenda;
        });
        if (!Listado)
            E.Itens << C;
    }
}

bool TListaPendencias::HasNext() {
    const TEstado& E = Estado();
    // With Posicao -1 and two items, 0 < 2 holds; after the second item is returned, 2 < 2 fails.
    return E.Posicao + 1 < E.Itens.size();
}

bool TListaPendencias::Eof() {
    const TEstado& E = Estado();
    // Holds once the last item was returned, and at once on an empty list, where -1 + 1 equals 0.
    return E.Posicao + 1 == E.Itens.size();
}

void TListaPendencias::Get(bool ToNext, TRetornoItemPendente& Item) {
    if (!Estado().Iniciada)
        Start();
    TEstado& E = Estado();
    if (ToNext) {
        if (!HasNext())
            return;
        ++E.Posicao;
    }
    // With ToNext false and Posicao still -1 the index check fails and Item is left as given.
    if (E.Posicao >= 0 && E.Posicao < E.Itens.size())
        Item = E.Itens[E.Posicao];
}

TRetornoItemPendente TListaPendencias::Get(bool ToNext) {
    // Item starts as CodLoja 0 with a null date, which is what comes back when nothing is
    // returned.
    TRetornoItemPendente Item;
    Get(ToNext, Item);
    return Item;
}

void TListaPendencias::VerificarLacunasEmpresa(int NumUltDias) {
    // A copy: the store list must not change under the loop.
    const QList<int> Lojas = TListaLojas::Lojas();
    for (int Loja : Lojas)
        VerificarLacunas(Loja, NumUltDias);
}

// With yesterday on the 10th and NumUltDias 60, the window runs from midnight 60 days before the
// 10th to midnight on the 10th.
void TListaPendencias::VerificarLacunas(int CodLoja, int NumUltDias) {
    // A dry run writes nothing into the ERP, not even the missing days' rows.
    if (TModoSimulacao::Ativo())
        return;
    const QDateTime Fim = MeiaNoite(Ontem());
    const QDateTime Inicio = MeiaNoite(Fim.date().addDays(-NumUltDias));
    TConexao& Cnx = TDMDados::CnxGestao();

    TQuery Dias(Cnx, KSqlLacunasDias);
    TQuery Insercao(Cnx, SqlLacunasInsercao(Cnx.TipoBD()));
    Dias.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
    Dias.SetParam(QStringLiteral("DTA_INICIO"), Inicio);
    Dias.SetParam(QStringLiteral("DTA_FIM"), Fim);
    Dias.Open();
    if (Dias.Vazia())
        return;

    QList<QDateTime> Existentes;
    for (int Idx = 0; Idx < Dias.RecordCount(); ++Idx)
        Existentes << DataHora(Dias.Valor(Idx, QStringLiteral("DTA_ENVIO")));

    // Filling starts at the store's earliest row in the window, so a store that only
    // began sending lately does not get a trail of days it never had.
    QDateTime Cursor = Inicio;
    // The rows come ordered by day, so the first is the earliest.
    if (Existentes.first() > Cursor)
        Cursor = Existentes.first();
    // Each step rebuilds midnight from the next date. With rows on the 5th and 8th and yesterday
    // the 10th, the 6th, 7th, 9th and 10th are inserted.
    for (; Cursor <= Fim; Cursor = MeiaNoite(Cursor.date().addDays(1))) {
        if (Existentes.contains(Cursor))
            continue;
        // The same TQuery keeps its prepared insert across days; a failed Execute discards it, so
        // the next day prepares afresh.
        try {
            Insercao.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
            Insercao.SetParam(QStringLiteral("DTA_ENVIO"), Cursor);
            Insercao.Execute();
        } catch (...) {
            // The row was written meanwhile (or cannot be): the next day still counts.
        }
    }
}

QList<QDate> TListaPendencias::DiasPendentes(int CodLoja, const QDate& Dia) {
    TQuery Qry(TDMDados::CnxGestao(), KSqlEnviosPendente);
    // The store goes in as macro text, " = 5" for store 5, and Dia as its midnight.
    Qry.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = ") + QString::number(CodLoja));
    Qry.SetParam(QStringLiteral("DTA_ENVIO"), MeiaNoite(Dia));
    Qry.Open();
    QList<QDate> Dias;
    for (int Idx = 0; Idx < Qry.RecordCount(); ++Idx)
        Dias << DataHora(Qry.Valor(Idx, QStringLiteral("DTA_ENVIO"))).date();
    return Dias;
}

const QList<TRetornoItemPendente>& TListaPendencias::Itens() {
    return Estado().Itens;
}

int TListaPendencias::Posicao() {
    return Estado().Posicao;
}

bool TListaPendencias::Iniciada() {
    return Estado().Iniciada;
}

void TListaPendencias::Limpa() {
    TEstado& E = Estado();
    E.Iniciada = false;
    E.Posicao = -1;
    E.Itens.clear();
}
