#pragma once

#include "util/Dialogos.h"

// Message boxes over the main window, installed while the window exists.
class TDialogosJanela : public IDialogos {
public:
    void Mensagem(TTipoDialogo Tipo, const QString& Texto) override;
    // A warning with Yes and No, as every question of the program is a "do you really...".
    bool Pergunta(const QString& Texto) override;
};
