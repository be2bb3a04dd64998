#include "Reconexao.h"

#include "data/DMDados.h"
#include "log/Log.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

void TentaReconectar() {
    try {
        TDMDados::CnxGestao().Abrir();
    } catch (const std::exception& E) {
        const QDateTime Agora = TRelogio::Agora();
        try {
            TLog::AddLog(0, QDateTime(), Agora, Agora, QStringLiteral("N"), QStringLiteral("Tentativa de conexão"),
                         QStringLiteral("Não foi possível restabeler conexão com Banco de Dados : ") + MensagemDe(E),
                         0, 0, 0, 0, -1, false);
        } catch (...) {
        }
    }
}
