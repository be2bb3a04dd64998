#pragma once

#include "OpcoesDemoErp.h"

// Builds the demo ERP: an embedded Firebird database from the development schema with
// stores, catalogue and sales history, and the sconf.xml that points the agent at it.
class TDemoErp {
public:
    // Raises TExcecao when an option is out of range, when the database already exists
    // and Substituir is off, or when the database cannot be built.
    static TResumoDemoErp Criar(const TOpcoesDemoErp& Opcoes);

    static const QString KArquivoBanco; // "ERP.FDB"
    // Client library named in sconf.xml (the agent's driver loads its own).
    static const QString KVendorLib;
};
