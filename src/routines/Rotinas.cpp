#include "Rotinas.h"

#include "engine/RegistroRotinas.h"
#include "routines/CodigoBarras.h"
#include "routines/Precos.h"
#include "routines/Produtos.h"

void RegistraRotinas() {
    TRegistroRotinas::Registra(1, {TProdutos::KSqlProdutos, &TProdutos::Execute});
    TRegistroRotinas::Registra(2, {TPrecos::KSqlPrecos, &TPrecos::Execute});
    TRegistroRotinas::Registra(3, {TCodigoBarras::KSqlCodigoBarras, &TCodigoBarras::Execute});
}
