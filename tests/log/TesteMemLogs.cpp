/*
 * Checks how the in-memory log model shows records in its grid: elapsed time as hh:mm:ss.zzz, the
 * completion flag as Sim or Não, null cells for columns never set, and a caption for every column.
 */
#include "log/MemLogs.h"

#include <gtest/gtest.h>

TEST(MemLogs, GridShowsCaptionsFlagsAndElapsedTime) {
    TMemLogs Modelo;
    TRegistroLog R;
    R.CodLog = 7;
    R.FlgConcluido = QStringLiteral("S");
    R.DtaInicio = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
    // 62500 ms is 1 minute 2.5 seconds, so the elapsed-time cell is expected to read 00:01:02.500.
    R.DtaFim = R.DtaInicio.addMSecs(62500);
    Modelo.Adiciona(R);
    R.FlgConcluido = QStringLiteral("N");
    R.DtaFim = R.DtaInicio.addDays(1).addSecs(5); // whole days are not shown
    Modelo.Adiciona(R);
    // A null flag is expected to read "Não", the same as an explicit "N".
    R.FlgConcluido = QString();
    Modelo.Adiciona(R);

    auto Celula = [&](int Linha, int Coluna) {
        return Modelo.data(Modelo.index(Linha, Coluna)).toString();
    };
    EXPECT_EQ(Celula(0, TMemLogs::VAL_TMP_EXECUCAO), QStringLiteral("00:01:02.500"));
    EXPECT_EQ(Celula(1, TMemLogs::VAL_TMP_EXECUCAO), QStringLiteral("00:00:05.000"));
    EXPECT_EQ(Celula(0, TMemLogs::FLG_CONCLUIDO), QStringLiteral("Sim"));
    EXPECT_EQ(Celula(1, TMemLogs::FLG_CONCLUIDO), QStringLiteral("Não"));
    EXPECT_EQ(Celula(2, TMemLogs::FLG_CONCLUIDO), QStringLiteral("Não"));
    // Store and send date were never set on R, so their cells carry no value at all, not even
    // empty text.
    EXPECT_TRUE(Modelo.data(Modelo.index(0, TMemLogs::COD_LOJA)).isNull());
    EXPECT_TRUE(Modelo.data(Modelo.index(0, TMemLogs::DTA_ENVIO)).isNull());

    QStringList Legendas;
    for (int C = 0; C < Modelo.columnCount(); ++C)
        Legendas << Modelo.headerData(C, Qt::Horizontal).toString();
    EXPECT_EQ(Legendas, (QStringList{"Log", "Envio", "Loja", "Rotina", "Log", "Sucesso", "Erros",
                                     "Total", "Concluído", "Tipo", "Início", "Fim", "Tempo", ""}));
}
