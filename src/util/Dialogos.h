#pragma once

#include <QString>

#include <atomic>

enum class TTipoDialogo { Informacao, Aviso, Erro };

// Message dialogs as the rest of the program sees them. The window installs one
// that shows real dialogs; without it messages go to standard error and questions
// are answered "no", which is what an unattended run should do.
class IDialogos {
public:
    virtual ~IDialogos() = default;
    virtual void Mensagem(TTipoDialogo Tipo, const QString& Texto) = 0;
    virtual bool Pergunta(const QString& Texto) = 0; // true = Sim
};

class TDialogos {
public:
    static void ShowMessage(const QString& Texto) {
        Atual().Mensagem(TTipoDialogo::Informacao, Texto);
    }
    static void Aviso(const QString& Texto) { Atual().Mensagem(TTipoDialogo::Aviso, Texto); }
    static void Erro(const QString& Texto) { Atual().Mensagem(TTipoDialogo::Erro, Texto); }
    static bool Confirma(const QString& Texto) { return Atual().Pergunta(Texto); }

    // Not owned; nullptr restores the console fallback.
    static void Definir(IDialogos* Dialogos) { FDialogos.store(Dialogos); }
    static void Restaura() { FDialogos.store(nullptr); }

private:
    static IDialogos& Atual();
    static inline std::atomic<IDialogos*> FDialogos{nullptr};
};
