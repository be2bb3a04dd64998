#pragma once

// How a run was started.
enum class TMetodosEnvio { tmtManual, tmtAutomatico, tmtRequisitadoERP };
