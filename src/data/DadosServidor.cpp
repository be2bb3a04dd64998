/*
 * Keeps the current store's service address and credentials in one static, guarded by a mutex so
 * other threads always read a consistent triple. Definir copies them from the store's row of the
 * shared store query, Atual returns a copy and Limpa empties them.
 */
#include "DadosServidor.h"

#include "DMDados.h"

#include <mutex>

namespace {

struct TEstado {
    std::mutex Mutex; // the engine reads the address from its own threads
    QString Url;
    QString Usuario;
    QString Senha;
};

TEstado& Estado() {
    static TEstado E;
    return E;
}

} // namespace

void TDadosServidor::Definir(int CodLoja) {
    TQuery& Qry = TDMDados::FQryLojas();
    // Never reopened here: changed parameters become visible when the store list is
    // loaded again.
    if (!Qry.Ativa())
        Qry.Open();
    // The first row with the code wins; without a match, the previous store's values stay.
    for (int Idx = 0; Idx < Qry.RecordCount(); ++Idx) {
        if (Qry.Inteiro(Idx, QStringLiteral("COD_LOJA")) != CodLoja)
            continue;
        const QString Url = Qry.Texto(Idx, QStringLiteral("DES_URL_QUORVANTA"));
        const QString Usuario = Qry.Texto(Idx, QStringLiteral("DES_USUARIO_QUORVANTA"));
        const QString Senha = Qry.Texto(Idx, QStringLiteral("DES_SENHA_QUORVANTA"));
        {
            TEstado& E = Estado();
            std::lock_guard L(E.Mutex);
            E.Url = Url;
            E.Usuario = Usuario;
            E.Senha = Senha;
        }
        return;
    }
}

TDadosServidor::TServidor TDadosServidor::Atual() {
    TEstado& E = Estado();
    std::lock_guard L(E.Mutex);
    return {E.Url, E.Usuario, E.Senha};
}

void TDadosServidor::Limpa() {
    TEstado& E = Estado();
    std::lock_guard L(E.Mutex);
    E.Url.clear();
    E.Usuario.clear();
    E.Senha.clear();
}
