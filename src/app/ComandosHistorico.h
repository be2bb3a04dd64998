#pragma once

#include "engine/HistoricoEnvios.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The send history's functions for servers without a desktop:
//   kelquorvanta --historico [--loja N]... [--de AAAA-MM-DD] [--ate AAAA-MM-DD]
//                [--status todos|pendente|enviado]
//   kelquorvanta --reabrir --loja N --data AAAA-MM-DD [--sim]
//   kelquorvanta --exportar-json --loja N --data AAAA-MM-DD --pasta DIR
//                [--tipos envio,retorno] [--registros cupons,pdvs,promocoes]
//                [--enviados sim|nao|todos]
// Exit codes: 0 done, 1 the operation failed or was declined, 2 invalid options or the
// program could not start (reason on standard error). Each command starts the program's
// connection itself and ends it before it returns.
class TComandosHistorico {
public:
    static bool Pedido(const QStringList& Argumentos);
    // Parses Argumentos and runs the command they name.
    static int Executar(const QStringList& Argumentos);

    // The commands with their values parsed. Filtro.Lojas empty: every participating store.
    static int Historico(TFiltroHistorico Filtro);
    // Sim: answers yes to the questions instead of asking them on the terminal.
    static int Reabrir(int CodLoja, const QDate& Dia, bool Sim);
    static int ExportarJson(int CodLoja, const QDate& Dia, const QString& Pasta,
                            const TOpcoesExportacao& Opcoes);
};
