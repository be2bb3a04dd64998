#include "Rotinas.h"

#include "engine/RegistroRotinas.h"
#include "routines/CodigoBarras.h"
#include "routines/Precos.h"
#include "routines/Produtos.h"

void RegistraRotinas() {
    TRegistroRotinas::Registra(TIndiceRotina::irProdutos,
                               {TProdutos::KSqlProdutos, &TProdutos::Execute});
    TRegistroRotinas::Registra(TIndiceRotina::irPrecos, {TPrecos::KSqlPrecos, &TPrecos::Execute});
    TRegistroRotinas::Registra(TIndiceRotina::irCodigoBarras,
                               {TCodigoBarras::KSqlCodigoBarras, &TCodigoBarras::Execute});
}
