#include "ProcessoTeste.h"
#include "data/ListaLojas.h"
#include "data/Query.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/RegistroRotinas.h"
#include "log/Log.h"

#include <QCoreApplication>

namespace {

// Stores 2 and 5 of company 10.
const QList<TLojaTeste> Lojas = {
    {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 1},
    {.CodLoja = 5, .Empresa = 10, .LojaQuorvanta = 4},
};

// The start of a sales run with the program's own pre-checks: the earlier pending
// days and the consistency check of the day against the fiscal summary.
class InicioVendas : public ProcessoTeste {
protected:
    // For steps with DiaDeVenda set, the source query uses :DTA_SAIDA in a cast that filters
    // nothing when the day is bound. Like the real sales sources, it takes the day parameter.
    InicioVendas() : ProcessoTeste(Lojas) {
        TListaLojas::Definir();
        // Every routine stands in by recording the step and sending nothing.
        for (const TPassoRotina& P : TRegistroRotinas::Passos())
            TRegistroRotinas::Registra(
                P.Indice,
                {P.DiaDeVenda
                     ? QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE COD_LOJA &COD_LOJA "
                                      "AND CAST(:DTA_SAIDA AS DATE) IS NOT NULL")
                     : QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE COD_LOJA &COD_LOJA"),
                 [this, Indice = P.Indice](int NumThreads, int, const TQuery& Qry, TProc ProcApos) {
                     // The query filters on one store, so row 0 holds that store's code.
                     Passos << QStringLiteral("%1/%2")
                                   .arg(Codigo(Indice))
                                   .arg(Qry.Texto(0, QStringLiteral("COD_LOJA")));
                     // Passing ProcApos on lets the engine move to the next step.
                     TProcesso::Execute(NumThreads, 0, &Qry, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, ProcApos);
                 }});
    }

    // Clearing here lets a second run in the same test, as in the refusal test, be checked alone.
    TRetornoEnvio Envia(const QStringList& LojasRun) {
        Passos.clear();
        return TInicioEnvio::Enviar(TTipoEnvio::teVendas, QDateTime(Dia, QTime(9, 0)),
                                    TMetodosEnvio::tmtManual, 0, LojasRun, nullptr, nullptr);
    }

    // The day's fiscal summary of a store (one till) and its till items' total.
    void Vendas(int Loja, const QDate& D, const char* TotalMr, const char* TotalPdv) {
        // Either total may be null, which leaves out its row. For example, "500.00" against
        // "100.00" makes the day disagree with its summary.
        if (TotalMr)
            Ambiente.Banco().Executa(
                QStringLiteral("INSERT INTO TAB_MR (COD_LOJA, DTA_LANCAMENTO, NUM_PDV, "
                               "VAL_VENDA_BRUTA) VALUES (%1, '%2', 1, %3)")
                    .arg(Loja)
                    .arg(D.toString(Qt::ISODate), TotalMr));
        if (TotalPdv)
            Ambiente.Banco().Executa(
                QStringLiteral("INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, "
                               "NUM_CUPOM_FISCAL, "
                               "DTA_SAIDA, QTD_TOTAL_PRODUTO, VAL_TOTAL_PRODUTO) VALUES (%1, %2, "
                               "1, 1, '%3', 1, %4)")
                    .arg(++Registro)
                    .arg(Loja)
                    .arg(D.toString(Qt::ISODate), TotalPdv));
    }

    // A day row with FLG_CONCLUIDO 'N' on an earlier date is what the run reports as an earlier
    // pending day.
    void DiaPendente(int Loja, const QDate& D) {
        Ambiente.Banco().Executa(
            QStringLiteral("INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, "
                           "FLG_CONCLUIDO) VALUES (%1, '%2', 'N')")
                .arg(Loja)
                .arg(D.toString(Qt::ISODate)));
    }

    QString Concluido(int Loja) {
        TQuery Q(
            Ambiente.Banco().Cnx(),
            QStringLiteral("SELECT FLG_CONCLUIDO FROM TAB_QUORVANTA_ENVIO WHERE COD_LOJA = %1 AND "
                           "DTA_ENVIO = '%2'")
                .arg(Loja)
                .arg(Dia.toString(Qt::ISODate)));
        Q.Open();
        // "-" tells a missing day row apart from an 'N' or 'S' flag.
        return Q.Vazia() ? QStringLiteral("-") : Q.Texto(0, QStringLiteral("FLG_CONCLUIDO"));
    }

    // "code|store|text" of the run-start entries ("Execução").
    QStringList Execucao() const {
        QStringList R;
        for (int I = 0; I < TLog::MemLogs().Count(); ++I) {
            const TRegistroLog& E = TLog::MemLogs().Registro(I);
            if (E.DesRotina == u"Execução")
                R << QStringLiteral("%1|%2|%3")
                         .arg(E.TipoRotina)
                         .arg(E.CodLoja.value_or(0))
                         .arg(E.DesLog);
        }
        return R;
    }

    // Dia is 11/12/2026, so Dia.addDays(-3) shows as 08/12/2026 in the pending message.
    const QDate Dia{2026, 12, 11};
    QStringList Passos;
    int Registro = 0;
};

} // namespace

TEST_F(InicioVendas, EarlierPendingDaysAreLoggedAndTheRunGoesOn) {
    Vendas(2, Dia, "100.00", "100.00");
    DiaPendente(2, Dia.addDays(-3));
    DiaPendente(2, Dia.addDays(-2));
    // The pending days only change the return code. The steps still run, as the check for "5/2"
    // below shows.
    EXPECT_EQ(Envia({"2"}), TRetornoEnvio::trPendencias);
    EXPECT_EQ(Execucao(),
              QStringList{"-201|2|Envio pendente de vendas anteriores: 08/12/2026, 09/12/2026."});
    EXPECT_TRUE(Passos.contains(QStringLiteral("5/2"))) << Passos.join(u' ').toStdString();
    EXPECT_TRUE(TExecProcesso::CanExecute());
}

TEST_F(InicioVendas, ADayThatDisagreesWithItsFiscalSummaryRefusesTheWholeRun) {
    // store 2: neither summary nor note (the run could go on); store 5: disagrees
    Vendas(5, Dia, "500.00", "100.00");
    // Store 2 alone would only get the -103 note. Store 5's disagreement (-104) refuses the run
    // for both stores.
    EXPECT_EQ(Envia({"2", "5"}), TRetornoEnvio::trMR);
    const QStringList E = Execucao();
    ASSERT_EQ(E.size(), 2) << E.join(u'\n').toStdString();
    EXPECT_TRUE(E[0].startsWith(
        QStringLiteral("-103|2|Loja: 2. Envio de vendas do dia(11/12/2026) pendente")));
    EXPECT_TRUE(E[1].startsWith(
        QStringLiteral("-104|5|Loja: 5. Valores totais das vendas do dia(11/12/2026) "
                       "não batem com o MR(Total PDV: 100")))
        << E[1].toStdString();
    EXPECT_TRUE(Passos.isEmpty());
    // A refused start still leaves the engine able to execute, so the next Envia is accepted.
    EXPECT_TRUE(TExecProcesso::CanExecute());
    // A new start is possible at once.
    EXPECT_EQ(Envia({"2"}), TRetornoEnvio::trOK);
    EXPECT_FALSE(Passos.isEmpty());
}

TEST_F(InicioVendas, ADayWithoutSalesIsMarkedConcludedAndSendsNothing) {
    // The sales-log note is the reason quoted in the -105 entry, for a day that has no till items.
    Ambiente.Banco().Executa(
        QStringLiteral("INSERT INTO TAB_LOG_VENDA (COD_LOJA, DTA_VENDA, DES_OBSERVACAO) "
                       "VALUES (2, '2026-12-11', 'Loja fechada para balanço')"));
    EXPECT_EQ(Envia({"2"}), TRetornoEnvio::trOK);
    EXPECT_EQ(
        Execucao(),
        QStringList{"-105|2|Loja: 2. Não existem vendas no dia(11/12/2026), motivo: Loja fechada "
                    "para balanço. "});
    // The day is concluded at start, and none of the sales steps whose codes start with 5, 6 or 7
    // run.
    EXPECT_EQ(Concluido(2), QStringLiteral("S"));
    for (const QString& P : Passos)
        EXPECT_FALSE(P.startsWith(u'5') || P.startsWith(u'6') || P.startsWith(u'7'))
            << P.toStdString();
}
