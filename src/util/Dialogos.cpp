#include "Dialogos.h"

#include <cstdio>

namespace {

class TDialogosConsole : public IDialogos {
public:
    void Mensagem(TTipoDialogo, const QString& Texto) override {
        std::fprintf(stderr, "%s\n", Texto.toLocal8Bit().constData());
    }
    bool Pergunta(const QString& Texto) override {
        std::fprintf(stderr, "%s [Não]\n", Texto.toLocal8Bit().constData());
        return false;
    }
};

} // namespace

IDialogos& TDialogos::Atual() {
    static TDialogosConsole Console;
    IDialogos* D = FDialogos.load();
    return D ? *D : Console;
}
