#include "AutenticadorBasico.h"

// The authenticator is built on first call as a function-local static.
TAutenticadorBasico& HautPrincipal() {
    static TAutenticadorBasico Autenticador;
    return Autenticador;
}
