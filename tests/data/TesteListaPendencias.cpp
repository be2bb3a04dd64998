/*
 * Tests TListaPendencias on a test database under a fixed or real program clock. The fixture
 * installs the clock, creates the stores, writes sconf.xml, connects the data module and defines
 * the store list, in that order. Helpers insert envio and sales rows and read envio rows back as
 * TLinhaEnvio. The tests cover gap filling, the order and walking of the pending list, its lazy
 * start and clearing, DiasPendentes, and the text of two statements built for Oracle. TearDown
 * ends the lifecycle, restores the clock and deletes sconf.xml, so no state passes between tests.
 */
#include "BancoTeste.h"
#include "data/DMDados.h"
#include "data/Dialeto.h"
#include "data/ListaLojas.h"
#include "data/ListaPendencias.h"
#include "data/Query.h"
#include "data/TextoSQL.h"
#include "util/Caminhos.h"
#include "util/CicloVida.h"
#include "util/Relogio.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// ComLog is true when DES_LOG is not null. It tells rows written by InsereEnvio, which always
// carry a log, from rows written by gap filling, which Preenchidos expects without one.
struct TLinhaEnvio {
    QDate Dia;
    QString Concluido;
    bool ComLog = false;
    bool operator==(const TLinhaEnvio&) const = default;
};

// Lets gtest print a failing row as its ISO day, its flag and an optional log mark.
void PrintTo(const TLinhaEnvio& L, std::ostream* Os) {
    *Os << L.Dia.toString(Qt::ISODate).toStdString() << ' ' << L.Concluido.toStdString()
        << (L.ComLog ? " log" : "");
}

} // namespace

// Prints an item as (store, ISO day) in failure messages.
void PrintTo(const TRetornoItemPendente& I, std::ostream* Os) {
    *Os << '(' << I.CodLoja << ", " << I.DtaVenda.toString(Qt::ISODate).toStdString() << ')';
}

// Only the store and the day are compared, the two fields the list tests check.
bool operator==(const TRetornoItemPendente& A, const TRetornoItemPendente& B) {
    return A.CodLoja == B.CodLoja && A.DtaVenda == B.DtaVenda;
}

namespace {

// The data module connected to a fresh ERP database with the given stores, and the
// program's clock standing at Agora.
class PendenciasTest : public ::testing::Test {
protected:
    // The fixture owns the clock whose raw pointer TRelogio::Definir receives, until TearDown
    // restores it. Stores and sconf.xml must exist before Conectar, and Definir reads the open
    // connection. Each store joins company 10 with LojaQuorvanta equal to its own code.
    void Prepara(const QList<int>& Lojas, const QDateTime& Agora) {
        Relogio = std::make_unique<TRelogioFixo>(Agora);
        TRelogio::Definir(Relogio.get());
        Banco = std::make_unique<TBancoTeste>();
        QList<TLojaTeste> Participantes;
        for (int Loja : Lojas)
            Participantes << TLojaTeste{.CodLoja = Loja, .Empresa = 10, .LojaQuorvanta = Loja};
        Banco->InsereLojas(Participantes);
        Banco->GravaSCONF(TCaminhos::Base());
        TDMDados::Conectar();
        TListaLojas::Definir();
    }
    // The lifecycle ends while the fixed clock is still installed; only then is the clock restored
    // and the file from Prepara removed.
    void TearDown() override {
        TCicloVida::Finalizar();
        TRelogio::Restaura();
        QFile::remove(QDir(TCaminhos::Base()).filePath(QStringLiteral("sconf.xml")));
    }

    // Each row written here has DES_LOG and DTA_ATUALIZADO set, so Envios reports it with ComLog
    // true.
    void InsereEnvio(int Loja, const QDate& Dia, const QString& Concluido = QStringLiteral("N")) {
        Banco->Executa(QStringLiteral("INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, "
                                      "DTA_ATUALIZADO, FLG_CONCLUIDO, DES_LOG) VALUES (%1, '%2', "
                                      "CURRENT_TIMESTAMP, '%3', 'gravado')")
                           .arg(Loja)
                           .arg(Dia.toString(Qt::ISODate), Concluido));
    }
    // A day's fiscal summary and its till total as one item each.
    void InsereVendas(int Loja, const QDate& Dia, const QString& TotalMR, const QString& TotalPDV) {
        // TAB_MR holds the summary's gross total and TAB_PRODUTO_PDV a single sale item. FRegistro
        // gives each call a new NUM_REGISTRO, starting at 1.
        const QString D = Dia.toString(Qt::ISODate);
        Banco->Executa(QStringLiteral("INSERT INTO TAB_MR (COD_LOJA, DTA_LANCAMENTO, NUM_PDV, "
                                      "VAL_VENDA_BRUTA, VAL_DESCONTOS, VAL_CANCELAMTO) VALUES "
                                      "(%1, '%2', 1, %3, 0, 0)")
                           .arg(Loja)
                           .arg(D, TotalMR));
        Banco->Executa(QStringLiteral("INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, "
                                      "NUM_PDV, NUM_CUPOM_FISCAL, DTA_SAIDA, TIPO_SAIDA, "
                                      "FLG_CUPOM_CANCELADO, QTD_TOTAL_PRODUTO, VAL_TOTAL_PRODUTO) "
                                      "VALUES (%1, %2, 1, 1, '%3', 0, 'N', 1, %4)")
                           .arg(++FRegistro)
                           .arg(Loja)
                           .arg(D, TotalPDV));
    }
    // Besides listing a store's rows by day, checks that every row has DTA_ATUALIZADO set and a
    // DTA_ENVIO at midnight. Gap-filled rows must therefore store pure dates.
    QList<TLinhaEnvio> Envios(int Loja) {
        TQuery Q(Banco->Cnx(), QStringLiteral("SELECT DTA_ENVIO, FLG_CONCLUIDO, DES_LOG, "
                                              "DTA_ATUALIZADO FROM TAB_QUORVANTA_ENVIO WHERE "
                                              "COD_LOJA = :L ORDER BY DTA_ENVIO"));
        Q.SetParam(QStringLiteral("L"), Loja);
        Q.Open();
        QList<TLinhaEnvio> Linhas;
        for (int I = 0; I < Q.RecordCount(); ++I) {
            EXPECT_FALSE(Q.Nulo(I, QStringLiteral("DTA_ATUALIZADO")));
            EXPECT_EQ(Q.Valor(I, QStringLiteral("DTA_ENVIO")).toDateTime().time(), QTime(0, 0));
            Linhas << TLinhaEnvio{Q.Valor(I, QStringLiteral("DTA_ENVIO")).toDateTime().date(),
                                  Q.Texto(I, QStringLiteral("FLG_CONCLUIDO")),
                                  !Q.Nulo(I, QStringLiteral("DES_LOG"))};
        }
        return Linhas;
    }

    std::unique_ptr<TRelogioFixo> Relogio;
    std::unique_ptr<TBancoTeste> Banco;
    int FRegistro = 0;
};

// Every fixed-clock date in these tests falls in 2026.
QDate D(int Mes, int Dia) {
    return QDate(2026, Mes, Dia);
}

// Every day from De to Ate, as rows the gap filling writes.
QList<TLinhaEnvio> Preenchidos(const QDate& De, const QDate& Ate) {
    QList<TLinhaEnvio> Linhas;
    for (QDate Dia = De; Dia <= Ate; Dia = Dia.addDays(1))
        Linhas << TLinhaEnvio{Dia, QStringLiteral("N")};
    return Linhas;
}

// Today is 20 March: yesterday the 19th, the 60-day window opens on 18 January.
TEST_F(PendenciasTest, GapFillingGivesEveryDayFromTheStoresEarliestRowInTheWindowToYesterday) {
    struct TCaso {
        const char* Nome;
        QList<TLinhaEnvio> Antes;
        QList<TLinhaEnvio> Depois;
    };
    // Case by case: rows on the 10th and 17th fill the 11th to 16th and the 18th to 19th. A row on
    // 17 January, outside the window, is left alone and starts nothing. With no row, nothing is
    // written. A row on 18 January fills up to 19 March. When rows lie both outside and inside the
    // window, filling starts from the inside one. A row already on yesterday adds nothing.
    const TLinhaEnvio Dia10{D(3, 10), "S", true}, Dia17{D(3, 17), "N", true};
    const TLinhaEnvio Antigo{D(1, 17), "N", true}, Inicio{D(1, 18), "S", true};
    const TLinhaEnvio Ontem{D(3, 19), "N", true};
    const QList<TCaso> Casos = {
        {"rows on the 10th and 17th",
         {Dia10, Dia17},
         QList<TLinhaEnvio>{Dia10} + Preenchidos(D(3, 11), D(3, 16)) + QList{Dia17} +
             Preenchidos(D(3, 18), D(3, 19))},
        {"only a row from before the window", {Antigo}, {Antigo}},
        {"no row at all", {}, {}},
        {"a row on the window's first day",
         {Inicio},
         QList<TLinhaEnvio>{Inicio} + Preenchidos(D(1, 19), D(3, 19))},
        {"a row before the window and one inside",
         {Antigo, Dia17},
         QList<TLinhaEnvio>{Antigo, Dia17} + Preenchidos(D(3, 18), D(3, 19))},
        {"yesterday already there", {Ontem}, {Ontem}},
    };
    // Store I+1 holds the rows of case I, so all cases run in one pass.
    QList<int> Lojas;
    for (int I = 0; I < Casos.size(); ++I)
        Lojas << I + 1;
    // At 00:30 on 20 March, yesterday is the 19th.
    Prepara(Lojas, QDateTime(D(3, 20), QTime(0, 30)));
    for (int I = 0; I < Casos.size(); ++I)
        for (const TLinhaEnvio& L : Casos[I].Antes)
            InsereEnvio(I + 1, L.Dia, L.Concluido);

    TListaPendencias::VerificarLacunasEmpresa(60);
    for (int I = 0; I < Casos.size(); ++I)
        EXPECT_EQ(Envios(I + 1), Casos[I].Depois) << Casos[I].Nome;

    // A second pass finds nothing to add.
    TListaPendencias::VerificarLacunasEmpresa(60);
    // Store 1 keeps the same rows, so the second pass wrote nothing more.
    EXPECT_EQ(Envios(1), Casos[0].Depois);
}

// A row that appears between the look-up and the insert makes that insert fail; the
// store's other days are still filled and nothing reaches the caller.
TEST_F(PendenciasTest, GapFillingSkipsADayWhoseInsertFails) {
    // Store 1 starts on the 12th and store 2 on the 17th. The trigger rejects only store 1's
    // insert for the 15th without DES_LOG, which is a gap-filled row; rows from InsereEnvio pass
    // because they carry a log.
    Prepara({1, 2}, QDateTime(D(3, 20), QTime(10, 0)));
    InsereEnvio(1, D(3, 12));
    InsereEnvio(2, D(3, 17));
    Banco->Executa(QStringLiteral("CREATE EXCEPTION E_LINHA_EXISTENTE 'linha ja existe'"));
    Banco->Executa(QStringLiteral(
        "CREATE TRIGGER T_LINHA_EXISTENTE FOR TAB_QUORVANTA_ENVIO BEFORE INSERT AS\n"
        "BEGIN\n"
        "  IF (NEW.COD_LOJA = 1 AND NEW.DTA_ENVIO = '2026-03-15' AND NEW.DES_LOG IS NULL) THEN\n"
        "    EXCEPTION E_LINHA_EXISTENTE;\n"
        "END"));

    // The failed insert must not escape. Store 1 lacks only the 15th and still gets the 16th to
    // the 19th, and store 2 is filled as usual.
    EXPECT_NO_THROW(TListaPendencias::VerificarLacunasEmpresa(60));
    const QList<TLinhaEnvio> Loja1 = QList{TLinhaEnvio{D(3, 12), "N", true}} +
                                     Preenchidos(D(3, 13), D(3, 14)) +
                                     Preenchidos(D(3, 16), D(3, 19));
    const QList<TLinhaEnvio> Loja2 =
        QList{TLinhaEnvio{D(3, 17), "N", true}} + Preenchidos(D(3, 18), D(3, 19));
    EXPECT_EQ(Envios(1), Loja1);
    EXPECT_EQ(Envios(2), Loja2);
}

// The database decides which day is yesterday in the fiscal-summary query, so the
// program's clock stands at the real present here.
TEST_F(PendenciasTest, ListPutsAgreeingSummaryDaysFirstThenDisagreeingThenYesterdayThenOlderDays) {
    Prepara({1, 2, 3, 4}, QDateTime::currentDateTime());
    // Ontem comes from the program and must equal the host's yesterday. Dn(N) is N days before it.
    const QDate Y = TListaPendencias::Ontem();
    ASSERT_EQ(Y, QDate::currentDate().addDays(-1));
    auto Dn = [&](int N) { return Y.addDays(-N); };
    ASSERT_EQ(TListaLojas::Lojas(), (QList<int>{1, 2, 3, 4}));

    InsereEnvio(1, Dn(6), QStringLiteral("S")); // concluded: not listed despite its summary
    InsereVendas(1, Dn(6), QStringLiteral("10"), QStringLiteral("10"));
    InsereEnvio(1, Dn(5));
    InsereVendas(1, Dn(5), QStringLiteral("100"), QStringLiteral("90"));
    InsereEnvio(1, Dn(4)); // no summary yet
    InsereEnvio(1, Dn(3));
    InsereVendas(1, Dn(3), QStringLiteral("100.5"), QStringLiteral("100.5"));
    InsereEnvio(1, Y, QStringLiteral("S")); // concluded yesterday is still a candidate
    InsereEnvio(2, Y);                      // pending yesterday with an agreeing summary
    InsereVendas(2, Y, QStringLiteral("20"), QStringLiteral("20"));
    // store 3 has no row at all
    InsereEnvio(4, Dn(70)); // older than the gap-filling window

    // Start fills the gaps first: store 1 gets Dn(2) and Dn(1). Then it builds the list.
    TListaPendencias::Start();
    // Dn(3) (100.5 against 100.5) and store 2's yesterday (20 against 20) agree, so they come
    // before Dn(5) (100 against 90). Store 2's yesterday is not listed again among the yesterdays.
    // The concluded Dn(6) is left out. Dn(70) leads the remaining days because it is the earliest.
    const QList<TRetornoItemPendente> Esperados = {
        {1, Dn(3)},  {2, Y},     {1, Dn(5)}, // fiscal summary: agreeing, then disagreeing
        {1, Y},      {3, Y},     {4, Y},     // yesterday of the stores, in store order
        {4, Dn(70)}, {1, Dn(4)}, {1, Dn(2)}, {1, Dn(1)}, // other pending days, by day
    };
    EXPECT_EQ(TListaPendencias::Itens(), Esperados);
    // -1 means no item has been taken yet.
    EXPECT_EQ(TListaPendencias::Posicao(), -1);

    // The gap filling ran first: store 1 got its missing days, store 3 nothing.
    EXPECT_EQ(Envios(1).size(), 7);
    EXPECT_TRUE(Envios(3).isEmpty());

    // Walking the list.
    for (int I = 0; I < Esperados.size(); ++I) {
        EXPECT_TRUE(TListaPendencias::HasNext()) << I;
        EXPECT_FALSE(TListaPendencias::Eof()) << I;
        EXPECT_EQ(TListaPendencias::Get(true), Esperados[I]) << I;
        EXPECT_EQ(TListaPendencias::Get(false), Esperados[I]) << I;
    }
    EXPECT_FALSE(TListaPendencias::HasNext());
    EXPECT_TRUE(TListaPendencias::Eof());
    // Past the end, Get(true) resets the out-parameter to store 0 and a null date and returns an
    // empty item. Posicao stays on the last index, and Get(false) still gives the last item.
    TRetornoItemPendente Zerado;
    TListaPendencias::Get(true, Zerado);
    EXPECT_EQ(Zerado.CodLoja, 0);
    EXPECT_TRUE(Zerado.DtaVenda.isNull());
    EXPECT_EQ(TListaPendencias::Get(true), TRetornoItemPendente{});
    EXPECT_EQ(TListaPendencias::Posicao(), Esperados.size() - 1);
    EXPECT_EQ(TListaPendencias::Get(false), Esperados.last());

    // A new start lists the days again from the top; days concluded meanwhile go,
    // except yesterday.
    Banco->Executa(QStringLiteral("UPDATE TAB_QUORVANTA_ENVIO SET FLG_CONCLUIDO = 'S' WHERE "
                                  "COD_LOJA = 4"));
    // Concluding store 4's rows drops Dn(70) but keeps store 4's yesterday, and the position goes
    // back to -1.
    TListaPendencias::Start();
    EXPECT_EQ(TListaPendencias::Itens().size(), Esperados.size() - 1);
    EXPECT_FALSE(TListaPendencias::Itens().contains(TRetornoItemPendente{4, Dn(70)}));
    EXPECT_TRUE(TListaPendencias::Itens().contains(TRetornoItemPendente{4, Y}));
    EXPECT_EQ(TListaPendencias::Posicao(), -1);
}

// Get(true) on a list that was never started starts it. With one store and no rows, the list holds
// only that store's yesterday.
TEST_F(PendenciasTest, GetStartsTheListWhenItNeverWasAndTheClearUpForgetsIt) {
    Prepara({7}, QDateTime::currentDateTime());
    const QDate Y = TListaPendencias::Ontem();
    EXPECT_FALSE(TListaPendencias::Iniciada());
    EXPECT_EQ(TListaPendencias::Get(true), (TRetornoItemPendente{7, Y}));
    EXPECT_TRUE(TListaPendencias::Iniciada());
    EXPECT_FALSE(TListaPendencias::HasNext());
    EXPECT_TRUE(TListaPendencias::Eof());

    // Finalizar empties the list and clears its started flag.
    TCicloVida::Finalizar();
    EXPECT_FALSE(TListaPendencias::Iniciada());
    EXPECT_TRUE(TListaPendencias::Itens().isEmpty());
    EXPECT_FALSE(TListaPendencias::HasNext());
    EXPECT_TRUE(TListaPendencias::Eof()); // an empty list is at its end
}

// DiasPendentes gives only the given store's unconcluded days strictly before the given day,
// earliest first. A store with no rows gives an empty list.
TEST_F(PendenciasTest, PendingDaysOfAStoreBeforeADayComeEarliestFirst) {
    Prepara({1, 2}, QDateTime(D(3, 20), QTime(10, 0)));
    InsereEnvio(1, D(3, 12));
    InsereEnvio(1, D(3, 5));
    InsereEnvio(1, D(3, 8), QStringLiteral("S"));
    InsereEnvio(1, D(3, 15)); // the day itself is not before it
    InsereEnvio(2, D(3, 1));
    EXPECT_EQ(TListaPendencias::DiasPendentes(1, D(3, 15)), (QList<QDate>{D(3, 5), D(3, 12)}));
    EXPECT_EQ(TListaPendencias::DiasPendentes(2, D(3, 15)), QList<QDate>{D(3, 1)});
    EXPECT_TRUE(TListaPendencias::DiasPendentes(1, D(3, 5)).isEmpty());
    EXPECT_TRUE(TListaPendencias::DiasPendentes(3, D(3, 15)).isEmpty());
}

// Oracle cannot run here: its statements are checked as text.
TEST(PendenciasTexto, GapInsertTakesTheDatabasesCurrentTimeFragment) {
    // Both kinds must produce exactly this text, which differs only in the current-time fragment
    // stored in DTA_ATUALIZADO.
    const QString Modelo = QStringLiteral(
        "INSERT INTO\n TAB_QUORVANTA_ENVIO\n(\n COD_LOJA,\n DTA_ENVIO,\n DTA_ATUALIZADO,\n "
        "FLG_CONCLUIDO\n)\nVALUES\n(\n :COD_LOJA,\n :DTA_ENVIO,\n %1,\n 'N'\n)");
    EXPECT_EQ(TListaPendencias::SqlLacunasInsercao(KTipoBDOracle), Modelo.arg("SYSDATE"));
    EXPECT_EQ(TListaPendencias::SqlLacunasInsercao(KTipoBDFirebird),
              Modelo.arg("CURRENT_TIMESTAMP"));
}

TEST(PendenciasTexto, SummaryQueryTakesTheStoreFilterAndTheDatabasesYesterday) {
    struct TCaso {
        int TipoBD;
        const char* Ontem;
    };
    // Kind 1 is neither Oracle nor Firebird; this test expects it to take the Firebird yesterday
    // in this query.
    for (const TCaso& C :
         {TCaso{KTipoBDOracle, "TRUNC(SYSDATE - 1)"}, TCaso{KTipoBDFirebird, "CURRENT_DATE - 1"},
          TCaso{1, "CURRENT_DATE - 1"}}) {
        const QString Texto =
            ExpandeSQL(TListaPendencias::KSqlConferenciaMRsPendentesOntem,
                       TListaPendencias::MacrosConferencia(" IN (1, 2)", C.TipoBD), C.TipoBD);
        const QString Ontem = QString::fromLatin1(C.Ontem);
        // The filter and yesterday are each expected in two places, and no '&' may remain after
        // expansion.
        EXPECT_EQ(Texto.count(" TAB_CONF.DTA_SAIDA = " + Ontem + "\n"), 2) << C.TipoBD;
        EXPECT_EQ(Texto.count(" TAB_CONF.COD_LOJA  IN (1, 2)\n"), 2) << C.TipoBD;
        EXPECT_FALSE(Texto.contains('&')) << C.TipoBD;
        // The text must close with the join on the store, the filter, yesterday and ORDER BY 5
        // DESC, 2 ASC.
        EXPECT_TRUE(
            Texto.endsWith("\nTAB_CONF.COD_LOJA = TOT_PDV.COD_LOJA\nWHERE\n TAB_CONF.COD_LOJA  "
                           "IN (1, 2)\nAND\n TAB_CONF.DTA_SAIDA = " +
                           Ontem + "\nORDER BY 5 DESC, 2 ASC"))
            << C.TipoBD;
    }
}

} // namespace
