#pragma once

#include <QString>

#include <memory>

class TConfigLocal;
class TLimpaObjetos;

// What the program does when it starts, whether it then shows its window or runs
// one headless run: the run log, the clean-up object, sconf.xml and the
// connections with the ERP version check, the participating stores, the routine
// classes. Stop undoes it.
class TInicializacao {
public:
    // Raises TExcecao with the Portuguese reason when the program cannot start, and
    // EEncerramentoPedido when the version check refused or the user declined (the
    // user has been told; the message is the reason in one line).
    static void Iniciar();
    static void Finalizar();

    // How the program reaches the service, from section "rede" of kelquorvanta.ini:
    // the time-outs, keys "TempoLimiteConexao" and "TempoLimiteTotal" in seconds
    // (defaults 15 and 120; a slow link may need more, a rehearsal of a dead service
    // less), and "ArquivoCA", the PEM file of the authority that signed an https
    // service's certificate when the system does not trust it (empty: the system's
    // store alone).
    static void AplicaRede(const TConfigLocal& Config);
    static inline const QString KSecaoRede = QStringLiteral("rede");
    static constexpr int KTempoLimiteMaximoSeg = 3600;

private:
    static std::unique_ptr<TLimpaObjetos>& LimpaObjetos();
};
