// How the in-memory log's append time grows with its size: appends N events
// (default 200 000) and prints the time per event of each block of 10 000, so a
// cost that grows with the log's size shows as a rising column.
#include "log/MemLogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    const int Total = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int Bloco = 10000;
    TMemLogs Modelo;
    // A connected view's work (the grid) is what rowsInserted costs; count it.
    qint64 Avisos = 0;
    QObject::connect(&Modelo, &TMemLogs::rowsInserted, [&Avisos] { ++Avisos; });
    TRegistroLog R;
    R.DesRotina = QStringLiteral("Produtos");
    R.DesLog = QStringLiteral("Envio de Produtos(Loja matriz: 1)");
    R.DtaInicio = QDateTime::currentDateTime();
    R.DtaFim = R.DtaInicio.addMSecs(1234);
    std::printf("%10s %18s\n", "eventos", "us por evento");
    QElapsedTimer T;
    for (int Feitos = 0; Feitos < Total; Feitos += Bloco) {
        T.start();
        for (int I = 0; I < Bloco; ++I) {
            R.CodLog = Feitos + I + 1;
            Modelo.Adiciona(R);
        }
        std::printf("%10d %18.3f\n", Feitos + Bloco, T.nsecsElapsed() / 1000.0 / Bloco);
    }
    std::printf("linhas: %d, avisos de inserção: %lld\n", Modelo.rowCount(),
                static_cast<long long>(Avisos));
    return 0;
}
