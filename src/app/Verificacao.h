#pragma once

class TInstanciaUnica;
struct TOpcoesPrograma;

// kelquorvanta --verificar: the set-up checked before it moves data, for whoever
// installs the agent at a store or answers the phone when it stops sending. It starts
// as the program does — sconf.xml, the ERP connection, the version check, the
// participating stores — and then, per store, checks the service's address, reaches
// it (connection and certificate) and has its credentials accepted by one harmless
// authenticated GET (the store's accepted promotions, read and discarded); it lists
// the pending sales days and the last run's end from the ERP's log. One block per
// check, "OK" or the reason, in Portuguese.
//
// It sends nothing and writes nothing: no log file, no log or send rows, no gap
// filling of the send days (which the program's start does). It waits for the service
// no longer than the time-outs of section [rede] of kelquorvanta.ini. It does not take
// the single-instance guard: it runs beside a window or a run.
//
// Exit code: 0 every check passed, 1 some failed (the reasons listed at the end), 2 it
// could not check at all (sconf.xml missing or unreadable).
class TVerificacao {
public:
    static int Executar(const TOpcoesPrograma& Opcoes, TInstanciaUnica& Guarda);
};
