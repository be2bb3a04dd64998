#pragma once

#include <QString>

#include <stdexcept>

// Failure carrying a Portuguese message, the one error type of the program. The
// message is kept as QString so that accents survive; what() gives it in UTF-8.
class TExcecao : public std::runtime_error {
public:
    explicit TExcecao(const QString& Mensagem)
        : std::runtime_error(Mensagem.toStdString()), FMensagem(Mensagem) {}
    const QString& Mensagem() const noexcept { return FMensagem; }

private:
    QString FMensagem;
};

// A text that cannot be read as the number or date it should be.
class EConversao : public TExcecao {
public:
    using TExcecao::TExcecao;
};

// An error reported by the database layer (driver or server), as opposed to an
// error of the program's own checks; the engine treats a lost connection apart.
class EBancoDados : public TExcecao {
public:
    using TExcecao::TExcecao;
};

// The program is to end without starting: a check has already told the user why
// (through the dialogs) and the message is the reason in one line. Nobody wraps it
// or shows it again as an error; whoever ends the program reads the message.
class EEncerramentoPedido : public TExcecao {
public:
    using TExcecao::TExcecao;
};

// Message of any exception, for logs and wrapped errors.
inline QString MensagemDe(const std::exception& E) {
    if (const auto* K = dynamic_cast<const TExcecao*>(&E))
        return K->Mensagem();
    return QString::fromUtf8(E.what());
}
