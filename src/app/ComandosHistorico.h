#pragma once

#include "engine/HistoricoEnvios.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The send history's functions for servers without a desktop (their options are read by
// the program's options table): the history as a table, reopening a day, exporting a
// day's bodies. Exit codes: 0 done, 1 the operation failed or was declined, 2 the program
// could not start (reason on standard error). Each command starts the program's
// connection itself and ends it before it returns.
class TComandosHistorico {
public:
    // The commands with their values parsed. Filtro.Lojas empty: every participating store.
    static int Historico(TFiltroHistorico Filtro);
    // Sim: answers yes to the questions instead of asking them on the terminal.
    static int Reabrir(int CodLoja, const QDate& Dia, bool Sim);
    static int ExportarJson(int CodLoja, const QDate& Dia, const QString& Pasta,
                            const TOpcoesExportacao& Opcoes);
};
