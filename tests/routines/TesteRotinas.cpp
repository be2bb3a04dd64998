// What the run driver finds of the routine classes once the program registered them: a
// routine missing here is logged by its step as not available, and its runs end with 1.
#include "engine/RegistroRotinas.h"
#include "routines/CodigoBarras.h"
#include "routines/Cupons.h"
#include "routines/FechamentosDiario.h"
#include "routines/FechamentosPromocao.h"
#include "routines/Precos.h"
#include "routines/Produtos.h"
#include "routines/Promocoes.h"
#include "routines/Rotinas.h"
#include "util/CicloVida.h"

#include <gtest/gtest.h>

TEST(Rotinas, EveryStepOfTheRunTableIsRegisteredWithItsOwnSourceQuery) {
    RegistraRotinas();
    const struct {
        TIndiceRotina Rotina;
        const QString& SqlFonte;
    } KRotinas[] = {
        {TIndiceRotina::irProdutos, TProdutos::KSqlProdutos},
        {TIndiceRotina::irPrecos, TPrecos::KSqlPrecos},
        {TIndiceRotina::irCodigoBarras, TCodigoBarras::KSqlCodigoBarras},
        {TIndiceRotina::irPromocoes, TPromocoes::KSqlPromocoes},
        {TIndiceRotina::irCupons, TCupons::KSqlCupons},
        {TIndiceRotina::irFechamentosDiario, TFechamentosDiario::KSqlFechamentosDiario},
        {TIndiceRotina::irFechamentosPromocao, TFechamentosPromocao::KSqlFechamentosPromocao},
    };
    ASSERT_EQ(TRegistroRotinas::Passos().size(), std::size(KRotinas));
    for (const auto& R : KRotinas) {
        SCOPED_TRACE(TRegistroRotinas::Passo(R.Rotina).Nome);
        const TRotina* Registrada = TRegistroRotinas::Get(R.Rotina);
        ASSERT_NE(Registrada, nullptr);
        EXPECT_EQ(Registrada->SqlFonte, R.SqlFonte);
        EXPECT_TRUE(bool(Registrada->Execute));
    }
    TCicloVida::Finalizar();
}
