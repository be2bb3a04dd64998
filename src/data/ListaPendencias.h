#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

// A store's sales day still to be sent.
struct TRetornoItemPendente {
    int CodLoja = 0;
    QDate DtaVenda; // null in a record nothing was returned into
};

// The store and day pairs the automatic total send works through, in send order,
// and the gap filling that gives every participating store a send row per day.
// Class-level state only; main thread only.
class TListaPendencias {
public:
    // Fills the gaps of the last 60 days and rebuilds the list: days whose till totals
    // agree with the fiscal summary first, then those that disagree, then yesterday of
    // the stores without a pending row for it, then the other pending days. Needs the
    // store list (TListaLojas::Definir) to hold at least one store.
    static void Start();
    static bool HasNext();
    static bool Eof();
    // Starts the list when it never was. ToNext: moves to the next item and returns it;
    // without one, Item is left as the caller gave it. Otherwise returns the item at
    // the current position (the caller has moved at least once).
    static TRetornoItemPendente Get(bool ToNext);
    static void Get(bool ToNext, TRetornoItemPendente& Item);

    // VerificarLacunas for every store of TListaLojas, in list order.
    static void VerificarLacunasEmpresa(int NumUltDias);
    // Gives store CodLoja a pending row for every day without one between its earliest
    // row of the last NumUltDias days and yesterday; a store with no row in that window
    // gets none. An insert that fails (the row appeared meanwhile) is skipped. A dry
    // run (TModoSimulacao) fills nothing.
    static void VerificarLacunas(int CodLoja, int NumUltDias);

    // The store's pending days before Dia, earliest first.
    static QList<QDate> DiasPendentes(int CodLoja, const QDate& Dia);

    // The list as it stands, and the position of the last item returned (-1 after Start).
    static const QList<TRetornoItemPendente>& Itens();
    static int Posicao();
    static bool Iniciada();
    // Forgets the list; the next Get starts it again.
    static void Limpa();

    // Yesterday by the program's clock: the date of the moment 24 hours before now.
    static QDate Ontem();
    // " IN (" and the codes of TListaLojas, separated by ", ", and ")".
    static QString FiltroLojas();

    // Pending rows of the stores in macro COD_LOJA, earliest day first.
    static const QString KSqlEnviosPendentes;
    // Pending rows of the stores in macro COD_LOJA before :DTA_ENVIO, earliest first.
    static const QString KSqlEnviosPendente;
    // Pending days that have a fiscal summary, and yesterday's fiscal summary of the
    // stores in macro COD_LOJA; macro DTA_ONTEM is the database's yesterday.
    static const QString KSqlConferenciaMRsPendentesOntem;
    // Gap filling: a store's rows in a window, and the insert of a missing day.
    static const QString KSqlLacunasDias;
    static QString SqlLacunasInsercao(int TipoBD);
    // Macros of KSqlConferenciaMRsPendentesOntem for a store filter and database kind.
    static QMap<QString, QString> MacrosConferencia(const QString& Filtro, int TipoBD);
};
