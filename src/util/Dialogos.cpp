#include "Dialogos.h"

#include <QByteArray>

#include <cstdio>

namespace {

// Dialog texts break their lines with a lone carriage return, as a message box shows
// them; written as they are, a terminal would print each line over the one before.
QByteArray LinhasConsole(QString Texto) {
    Texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Texto.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    Texto.replace(u'\r', u'\n');
    return Texto.toLocal8Bit();
}

class TDialogosConsole : public IDialogos {
public:
    void Mensagem(TTipoDialogo, const QString& Texto) override {
        std::fprintf(stderr, "%s\n", LinhasConsole(Texto).constData());
    }
    bool Pergunta(const QString& Texto) override {
        std::fprintf(stderr, "%s [Não]\n", LinhasConsole(Texto).constData());
        return false;
    }
};

} // namespace

IDialogos& TDialogos::Atual() {
    static TDialogosConsole Console;
    IDialogos* D = FDialogos.load();
    return D ? *D : Console;
}
