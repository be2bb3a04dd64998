#pragma once

#include <QString>

// Service address and credentials of the store being sent, as its row holds them.
// Set on the main thread before a store's records go out; the engine hands them to
// the REST layer (engine/ServidorLoja.h), which trims the address and refuses to
// send to an empty one with a message naming the missing address.
class TDadosServidor {
public:
    // Makes CodLoja the current store; a store that is not among the participating
    // ones changes nothing.
    static void Definir(int CodLoja);

    struct TServidor {
        QString Url; // as the row holds it (empty when the store has none)
        QString Usuario;
        QString Senha;
    };
    static TServidor Atual();
    static QString Url() { return Atual().Url; }
    static QString Usuario() { return Atual().Usuario; }
    static QString Senha() { return Atual().Senha; }

    static void Limpa();
};
