#pragma once

#include "util/Dialogos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

// Records every message and answers questions from a script; installed for the
// lifetime of the object.
class TDialogosTeste : public IDialogos {
public:
    TDialogosTeste() { TDialogos::Definir(this); }
    ~TDialogosTeste() override { TDialogos::Restaura(); }

    void Mensagem(TTipoDialogo Tipo, const QString& Texto) override;
    bool Pergunta(const QString& Texto) override;

    QStringList Mensagens() const;
    QList<TTipoDialogo> Tipos() const; // the kind of each message, in order
    QStringList Perguntas() const;
    void Responde(bool Resposta) { FResposta = Resposta; }
    // The answers of the next questions, in order; after them the answer of Responde.
    void RespondeEmOrdem(const QList<bool>& Respostas) {
        std::lock_guard L(FMutex);
        FProximas = Respostas;
    }

private:
    mutable std::mutex FMutex;
    QStringList FMensagens;
    QList<TTipoDialogo> FTipos;
    QStringList FPerguntas;
    bool FResposta = true;
    QList<bool> FProximas;
};
