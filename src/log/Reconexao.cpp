/*
 * Opens the main connection. The inner catch stops a failure to log the failure from escaping too.
 */
#include "Reconexao.h"

#include "data/DMDados.h"
#include "log/Log.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

void TentaReconectar() {
    try {
        TDMDados::CnxGestao().Abrir();
    } catch (const std::exception& E) {
        try {
            TLog::AddLogFalha(
                QStringLiteral("Tentativa de conexão"),
                QStringLiteral("Não foi possível restabeler conexão com Banco de Dados : ") +
                    MensagemDe(E));
        } catch (...) {
        }
    }
}
