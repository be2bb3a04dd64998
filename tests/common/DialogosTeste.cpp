#include "DialogosTeste.h"

void TDialogosTeste::Mensagem(TTipoDialogo, const QString& Texto) {
    std::lock_guard L(FMutex);
    FMensagens << Texto;
}

bool TDialogosTeste::Pergunta(const QString& Texto) {
    std::lock_guard L(FMutex);
    FPerguntas << Texto;
    return FResposta;
}

QStringList TDialogosTeste::Mensagens() const {
    std::lock_guard L(FMutex);
    return FMensagens;
}

QStringList TDialogosTeste::Perguntas() const {
    std::lock_guard L(FMutex);
    return FPerguntas;
}
