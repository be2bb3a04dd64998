/*
 * Measures the ERP's own commit rate for a routine's status rows. MedePiso splits Fonte's rows
 * into contiguous ranges, starts one GravaFaixa thread per range and times them all. Each thread
 * opens its own connection, prepares the insert and update statements and executes one per row,
 * binding parameters from the columns that Coluna picks. The threads get Fonte and Status through
 * const references and share only the atomic counter, which each adds to once, at the end.
 */
#include "PisoCommits.h"

#include "data/Query.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// The first pair in Status.Colunas whose parameter matches wins. A parameter that is not listed is
// read from the column of the same name, so with the produtos pairs COD_EMPRESA reads
// COD_EMPRESA_QUORVANTA and COD_PRODUTO reads COD_PRODUTO.
QString Coluna(const TStatusPiso& Status, const QString& Parametro) {
    for (const auto& [P, C] : Status.Colunas)
        if (P == Parametro)
            return C;
    return Parametro;
}

void GravaFaixa(const TQuery& Fonte, const TStatusPiso& Status, const TParamsConexao& Banco,
                int NumThread, int Inicio, int Fim, std::atomic<int>& Gravados) {
    // The thread number makes each connection's name distinct, so the threads never share one
    // connection.
    TConexao Cnx(QStringLiteral("PisoCommits") + QString::number(NumThread), Banco);
    Cnx.Abrir();
    QSqlQuery Ins(Cnx.Banco());
    QSqlQuery Upd(Cnx.Banco());
    if (!Status.SqlIns.isEmpty())
        Ins.prepare(Status.SqlIns);
    Upd.prepare(Status.SqlUpd);
    const bool TemOperacao = Fonte.IndiceCampo(QStringLiteral("TIPO_OPERACAO")) >= 0;
    int Ok = 0;
    for (int Idx = Inicio; Idx <= Fim; ++Idx) {
        // A row is inserted only when there is an insert statement, the source has TIPO_OPERACAO
        // and its value is "I". Every other row, and every row of a routine with an empty SqlIns,
        // is updated.
        const bool Insere = !Status.SqlIns.isEmpty() && TemOperacao &&
                            Fonte.Texto(Idx, QStringLiteral("TIPO_OPERACAO")) == u"I";
        QSqlQuery& Q = Insere ? Ins : Upd;
        for (const QString& P : Status.Parametros)
            Q.bindValue(QLatin1Char(':') + P, Fonte.Valor(Idx, Coluna(Status, P)));
        // A failed statement counts nothing and does not stop the range. finish() releases the
        // result before the statement is bound again.
        Ok += Q.exec() ? 1 : 0;
        Q.finish();
    }
    Gravados.fetch_add(Ok);
}

} // namespace

TResultadoPiso MedePiso(const TQuery& Fonte, const TStatusPiso& Status, const TParamsConexao& Banco,
                        int NumThreads) {
    TResultadoPiso R;
    R.Registros = Fonte.RecordCount();
    if (R.Registros == 0)
        return R;
    // The thread count is clamped between 1 and the number of rows. For example, 11 rows on 5
    // threads give B=2 and Resto=1, so the ranges are 0–1, 2–3, 4–5, 6–7 and 8–10.
    const int T = std::max(1, std::min(NumThreads, R.Registros));
    const int B = R.Registros / T;
    const int Resto = R.Registros % T;
    std::atomic<int> Gravados{0};
    QElapsedTimer Tempo;
    Tempo.start();
    std::vector<std::thread> Threads;
    for (int K = 0; K < T; ++K)
        Threads.emplace_back(GravaFaixa, std::cref(Fonte), std::cref(Status), std::cref(Banco), K,
                             B * K, B * (K + 1) - 1 + (K == T - 1 ? Resto : 0), std::ref(Gravados));
    for (auto& Th : Threads)
        Th.join();
    // The clock covers the span from just before the first thread starts until the last one is
    // joined, so opening the connections is included.
    R.Segundos = double(Tempo.nsecsElapsed()) / 1e9;
    R.Gravados = Gravados.load();
    return R;
}
