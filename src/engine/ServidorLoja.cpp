/*
 * Pushes the current store's address and credentials into the shared client and authenticator. An
 * optional address source, kept in a function-local static, replaces the address from the store's
 * row.
 */
#include "ServidorLoja.h"

#include "data/DadosServidor.h"
#include "rest/AutenticadorBasico.h"
#include "rest/RestClient.h"
#include "util/CicloVida.h"

namespace {

std::function<QString()>& FonteEndereco() {
    static std::function<QString()> Fonte;
    return Fonte;
}

} // namespace

void TServidorLoja::Definir(int CodLoja) {
    TDadosServidor::Definir(CodLoja);
    Aplica();
}

void TServidorLoja::Aplica() {
    // On finalization the address source is set back to the default and the store is forgotten.
    TCicloVida::AoFinalizar(QStringLiteral("TServidorLoja"), [] {
        DefineFonteEndereco(nullptr);
        Limpa();
    });
    const TDadosServidor::TServidor Servidor = TDadosServidor::Atual();
    const std::function<QString()>& Fonte = FonteEndereco();
    // An installed source replaces only the address; the credentials always come from the store's
    // row.
    RcliPrincipal().SetEnderecoLoja(Fonte ? Fonte() : Servidor.Url);
    HautPrincipal().Definir(Servidor.Usuario, Servidor.Senha);
}

void TServidorLoja::Limpa() {
    TDadosServidor::Limpa();
    // Empty address and credentials.
    RcliPrincipal().SetEnderecoLoja(QString());
    HautPrincipal().Definir(QString(), QString());
}

void TServidorLoja::DefineFonteEndereco(std::function<QString()> Fonte) {
    FonteEndereco() = std::move(Fonte);
}
