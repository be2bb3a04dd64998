#include "util/CicloVida.h"
#include "util/Excecao.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(CicloVida, EverythingSetUpIsPutBackOnceTheNewestFirstWhateverFails) {
    QStringList Ordem;
    TCicloVida::AoFinalizar("log", [&] { Ordem << "log"; });
    TCicloVida::AoFinalizar("dados", [&] { Ordem << "dados"; });
    // Set up again later (a second run): keeps its first place and clean-up.
    TCicloVida::AoFinalizar("log", [&] { Ordem << "log de novo"; });
    TCicloVida::AoFinalizar("motor", [&] {
        Ordem << "motor";
        throw TExcecao(QStringLiteral("falhou"));
    });
    TCicloVida::AoFinalizar("lojas", [&] {
        Ordem << "lojas";
        // set up again while finishing: belongs to the next round
        TCicloVida::AoFinalizar("tardio", [&] { Ordem << "tardio"; });
    });
    TCicloVida::Finalizar();
    EXPECT_EQ(Ordem, (QStringList{"lojas", "motor", "dados", "log"}));

    Ordem.clear();
    TCicloVida::Finalizar();
    EXPECT_EQ(Ordem, QStringList{"tardio"});
    Ordem.clear();
    TCicloVida::Finalizar();
    EXPECT_TRUE(Ordem.isEmpty());
}
