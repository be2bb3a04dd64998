#pragma once

#include "OpcoesDemoErp.h"

// Builds the demo ERP: an embedded Firebird database from the development schema with
// stores, catalogue and sales history, and the sconf.xml that points the agent at it.
class TDemoErp {
public:
    // Raises TExcecao when an option is out of range, when the database already exists
    // and Substituir is off, or when the database cannot be built.
    static TResumoDemoErp Criar(const TOpcoesDemoErp& Opcoes);
    // The path of the database Nome in the demo's folder, ready to be created: the folder
    // made and an old file removed. Raises TExcecao when the file exists and Substituir is
    // off, or when the folder or the old file cannot be dealt with.
    static QString PreparaArquivo(const TOpcoesDemoErp& Opcoes, const QString& Nome);

    static const QString KArquivoBanco;        // "ERP.FDB"
    static const QString KArquivoConcentrador; // "CONCENTRADOR.FDB"
    // The dates of the demo beside the database, one "key=yyyy-MM-dd" a line (reference,
    // first and last sales day, last complete day; empty when there is none), so that a
    // script that reuses the folder on a later date still finds the days it was built
    // with.
    static const QString KArquivoResumo; // "demo-erp.txt"
    // The service's promotions for the demo's stores, for the simulator
    // (quorvanta-sim --promocoes; PromocoesDemo.h tells what they hold).
    static const QString KArquivoPromocoes; // "promocoes.json"
    // Client library named in sconf.xml (the agent's driver loads its own).
    static const QString KVendorLib;
};
