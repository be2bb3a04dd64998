#include "Rotinas.h"

#include "engine/RegistroRotinas.h"
#include "routines/Produtos.h"

void RegistraRotinas() {
    TRegistroRotinas::Registra(1, {TProdutos::KSqlProdutos, &TProdutos::Execute});
}
