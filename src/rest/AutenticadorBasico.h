#pragma once

#include <QString>

#include <mutex>
#include <utility>

// Basic-authentication credentials shared by every request of the program. The run
// driver sets them on the main thread before a store's records are sent; workers
// only read them, but the lock keeps a read from tearing across a change.
class TAutenticadorBasico {
public:
    void Definir(const QString& Usuario, const QString& Senha) {
        std::lock_guard L(FMutex);
        FUsuario = Usuario;
        FSenha = Senha;
    }
    std::pair<QString, QString> Credenciais() const {
        std::lock_guard L(FMutex);
        return {FUsuario, FSenha};
    }
    QString Usuario() const { return Credenciais().first; }

private:
    mutable std::mutex FMutex;
    QString FUsuario;
    QString FSenha;
};

// The program's one authenticator; the REST client authenticates every request with it.
TAutenticadorBasico& HautPrincipal();
