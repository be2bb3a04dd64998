/*
 * Runs the program's start in a fixed order and hands its undoing to TCicloVida. Iniciar opens the
 * run log, builds one clean-up object holding the steps that clear the store list, the run and
 * process lists and the processes, and registers it with TCicloVida. It then registers the
 * routines, applies the network settings of kelquorvanta.ini to the main REST client, installs the
 * callbacks for ending a run on error and for the ERP version check, connects, defines the stores
 * and starts the pending list. Finalizar only runs what was registered with TCicloVida.
 */
#include "Inicializacao.h"

#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "data/ListaPendencias.h"
#include "engine/ExecProcesso.h"
#include "engine/ListaProcessos.h"
#include "engine/Processo.h"
#include "engine/RegistroRotinas.h"
#include "engine/ServidorLoja.h"
#include "log/LimpaObjetos.h"
#include "log/Log.h"
#include "rest/ObjetosRest.h"
#include "rest/RestClient.h"
#include "routines/Rotinas.h"
#include "util/CicloVida.h"
#include "util/ConfigLocal.h"

#include <QDir>
#include <QFileInfo>

// A function-local static, so the clean-up object is shared by Iniciar, which fills it, and the
// finalizer, which empties it.
std::unique_ptr<TLimpaObjetos>& TInicializacao::LimpaObjetos() {
    static std::unique_ptr<TLimpaObjetos> Objeto;
    return Objeto;
}

void TInicializacao::AplicaRede(const TConfigLocal& Config) {
    // Seconds; a value missing, malformed or out of range keeps the default.
    const auto Le = [&Config](const char* Chave, std::chrono::milliseconds Padrao) {
        // LeInt's default of 0 makes a missing or unreadable key fall to Padrao. Example: 30 gives
        // 30000 ms; 0, -5 or 4000 keep the default.
        const int Segundos = Config.LeInt(KSecaoRede, QLatin1String(Chave), 0);
        return Segundos > 0 && Segundos <= KTempoLimiteMaximoSeg
                   ? std::chrono::milliseconds(std::chrono::seconds(Segundos))
                   : Padrao;
    };
    RcliPrincipal().SetTempoLimiteConexao(
        Le("TempoLimiteConexao", TRestClient::TempoLimiteConexaoPadrao));
    RcliPrincipal().SetTempoLimiteTotal(
        Le("TempoLimiteTotal", TRestClient::TempoLimiteTotalPadrao));
    // A relative name belongs beside kelquorvanta.ini: a service or a shortcut may start
    // the program from any working folder.
    QString Ca = Config.LeTexto(KSecaoRede, QStringLiteral("ArquivoCA"));
    if (!Ca.isEmpty() && QDir::isRelativePath(Ca))
        Ca = QFileInfo(Config.Arquivo()).absoluteDir().filePath(Ca);
    RcliPrincipal().SetArquivoCA(Ca);
}

void TInicializacao::Iniciar() {
    TLog::Inicializar();
    // Assigning the pointer destroys any clean-up object a previous Iniciar left in it.
    LimpaObjetos() = std::make_unique<TLimpaObjetos>(std::vector<std::function<void()>>{
        [] { TListaLojas::Limpa(); },
        [] {
            TExecProcesso::Limpa();
            TListaProcessos::Limpa();
        },
        [] { TProcesso::Limpa(); },
    });
    // Registered under the class's name, so TCicloVida::Finalizar resets the pointer and destroys
    // the object holding the steps above.
    TCicloVida::AoFinalizar(QStringLiteral("TLimpaObjetos"), [] { LimpaObjetos().reset(); });
    RegistraRotinas();
    // A fresh TConfigLocal reads kelquorvanta.ini at this point, so the time-outs and the CA file
    // are set on the client before the connection and the store steps below.
    AplicaRede(TConfigLocal());
    // Both layers receive these actions as callbacks, and both are installed before Conectar.
    TProcesso::SetProcEncerrarExecucao([] { TExecProcesso::EncerrarPorErro(); });
    TDMDados::SetVerificaVersaoKELMARO_R([] { TDMDados::VerificaVersaoKELMARO_R(); });
    TDMDados::Conectar();
    TListaLojas::Definir();
    TListaPendencias::Start();
}

void TInicializacao::Finalizar() {
    // Everything the start and the runs set up registered its own clean-up.
    TCicloVida::Finalizar();
}
