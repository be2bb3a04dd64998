/*
 * Each member holds FMutex while it touches the lists, so the code under test may raise dialogs
 * from another thread while the test reads what was recorded.
 */
#include "DialogosTeste.h"

void TDialogosTeste::Mensagem(TTipoDialogo Tipo, const QString& Texto) {
    std::lock_guard L(FMutex);
    FMensagens << Texto;
    FTipos << Tipo;
}

bool TDialogosTeste::Pergunta(const QString& Texto) {
    std::lock_guard L(FMutex);
    FPerguntas << Texto;
    // Scripted answers are used first, in order; once they run out, every question gets FResposta.
    return FProximas.isEmpty() ? FResposta : FProximas.takeFirst();
}

QStringList TDialogosTeste::Mensagens() const {
    std::lock_guard L(FMutex);
    return FMensagens;
}

QStringList TDialogosTeste::Perguntas() const {
    std::lock_guard L(FMutex);
    return FPerguntas;
}

QList<TTipoDialogo> TDialogosTeste::Tipos() const {
    std::lock_guard L(FMutex);
    return FTipos;
}
