#pragma once

#include "OpcoesDemoErp.h"

// The till concentrator of store 1 beside the demo ERP, for the correction tool: one
// record for every discounted promotion item of the store's tickets, plus a record of
// a ticket the ERP does not have, one of a barcode it does not know and a cancelled
// one. The ERP's items then lose their promotion quantity, as the fault the tool
// repairs leaves them. Runs after the ERP is complete; fills the concentrator's lines of
// the summary.
void CriaConcentradorDemo(const TOpcoesDemoErp& Opcoes, TResumoDemoErp& Resumo);
