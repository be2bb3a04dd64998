#pragma once

#include "OpcoesDemoErp.h"

#include <QString>

#include <string>

// The demo ERP a benchmark sends from, in Pasta: a catalogue that holds ProdutosParaEnviar
// products the agent sends (kind 0), LojasAtivas active stores (0: the demo's own
// number), one sales day without tickets, and the service at Endereco with the given
// credentials in every store's row.
TResumoDemoErp CriaDemoBench(const QString& Pasta, int ProdutosParaEnviar, int LojasAtivas,
                             const std::string& Endereco, const std::string& Usuario,
                             const std::string& Senha);
