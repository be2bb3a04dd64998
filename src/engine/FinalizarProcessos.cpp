/*
 * Each listed process is matched with MesmoExecutavel; the other matches' ids go into one Termina
 * call, while a match on this process is only remembered, so EncerraProprio runs after the rest
 * have been asked to end.
 */
#include "FinalizarProcessos.h"

#include "data/DMDados.h"
#include "util/ProcessosSistema.h"

#include <QFileInfo>

bool MesmoExecutavel(const QString& Executavel, const QString& NomeArquivo) {
    // An empty name matches no process, so nothing is ended, though the connections are still
    // closed.
    if (NomeArquivo.isEmpty())
        return false;
    return QFileInfo(Executavel).fileName().compare(NomeArquivo, Qt::CaseInsensitive) == 0 ||
           Executavel.compare(NomeArquivo, Qt::CaseInsensitive) == 0;
}

void FinalizarProcessos(const QString& NomeArquivo) {
    TDMDados::FechaConexoes();
    IProcessosSistema& Processos = TProcessosSistema::Atual();
    const qint64 Proprio = Processos.PidProprio();
    QList<qint64> Outros;
    bool IncluiProprio = false;
    for (const TProcessoSistema& P : Processos.Lista()) {
        if (!MesmoExecutavel(P.Executavel, NomeArquivo))
            continue;
        if (P.Pid == Proprio)
            IncluiProprio = true;
        else
            Outros.append(P.Pid);
    }
    if (!Outros.isEmpty())
        Processos.Termina(Outros);
    if (IncluiProprio)
        Processos.EncerraProprio(0);
}
