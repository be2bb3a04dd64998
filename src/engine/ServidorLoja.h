#pragma once

#include <QString>

#include <functional>

// The store's service address and credentials on their way to the REST layer. The
// store data and the REST layer do not know each other; the engine, above both, is
// the one place that reads a store's row and hands what it holds to the shared
// client (RcliPrincipal) and authenticator (HautPrincipal). Main thread only.
class TServidorLoja {
public:
    // Makes CodLoja the current store (TDadosServidor::Definir: a store that is not
    // among the participating ones keeps the previous values) and applies its
    // address and credentials. Routines then only choose the API's path.
    static void Definir(int CodLoja);

    // Applies the current store's address and credentials again.
    static void Aplica();

    // Forgets the current store: no address, no credentials.
    static void Limpa();

    // Where the store's address comes from: by default the current store's row; tests
    // install their simulator's address. nullptr restores the default.
    static void DefineFonteEndereco(std::function<QString()> Fonte);
};
