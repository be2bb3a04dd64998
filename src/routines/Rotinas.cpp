/*
 * Registers each routine with the engine under its index. Each registration pairs the routine's
 * source query text with its Execute entry point. Every entry is built the same way, so adding a
 * routine means adding its class include and one Registra call with its own index.
 */
#include "Rotinas.h"

#include "engine/RegistroRotinas.h"
#include "routines/CodigoBarras.h"
#include "routines/Cupons.h"
#include "routines/FechamentosDiario.h"
#include "routines/FechamentosPromocao.h"
#include "routines/Precos.h"
#include "routines/Promocoes.h"
#include "routines/Produtos.h"

void RegistraRotinas() {
    TRegistroRotinas::Registra(TIndiceRotina::irProdutos,
                               {TProdutos::KSqlProdutos, &TProdutos::Execute});
    TRegistroRotinas::Registra(TIndiceRotina::irPrecos, {TPrecos::KSqlPrecos, &TPrecos::Execute});
    TRegistroRotinas::Registra(TIndiceRotina::irCodigoBarras,
                               {TCodigoBarras::KSqlCodigoBarras, &TCodigoBarras::Execute});
    TRegistroRotinas::Registra(TIndiceRotina::irPromocoes,
                               {TPromocoes::KSqlPromocoes, &TPromocoes::Execute});
    // Coupons is the only routine that also registers a third member, FQryCuponsBeforeOpen, handed
    // to the registry beside its query text and Execute.
    TRegistroRotinas::Registra(TIndiceRotina::irCupons, {TCupons::KSqlCupons, &TCupons::Execute,
                                                         &TCupons::FQryCuponsBeforeOpen});
    TRegistroRotinas::Registra(
        TIndiceRotina::irFechamentosDiario,
        {TFechamentosDiario::KSqlFechamentosDiario, &TFechamentosDiario::Execute});
    TRegistroRotinas::Registra(
        TIndiceRotina::irFechamentosPromocao,
        {TFechamentosPromocao::KSqlFechamentosPromocao, &TFechamentosPromocao::Execute});
}
