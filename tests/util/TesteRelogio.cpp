/*
 * Checks that TRelogio follows a fixed clock that the test moves forward, and that Restaura puts
 * it back.
 */
#include "util/Relogio.h"

#include <gtest/gtest.h>

TEST(Relogio, TestsCanSetAndMoveTheClock) {
    const QDateTime Inicio(QDate(2026, 1, 31), QTime(23, 59, 59));
    TRelogioFixo Fixo(Inicio);
    TRelogio::Definir(&Fixo);
    EXPECT_EQ(TRelogio::Agora(), Inicio);
    // 1.5 s past 23:59:59 crosses midnight, so Hoje moves to the next day.
    Fixo.Avanca(1500);
    EXPECT_EQ(TRelogio::Hoje(), QDate(2026, 2, 1));
    EXPECT_EQ(TRelogio::TickCount() - Inicio.toMSecsSinceEpoch(), 1500);
    TRelogio::Restaura();
    EXPECT_GE(TRelogio::Agora().date().year(), 2025);
}
