#pragma once

#include "util/Excecao.h"

// A request that got no HTTP answer at all: refused connection, unknown host,
// time-out, connection dropped mid-answer. The sending engine treats it like any
// other failed attempt and tries again; the code tells the cases apart in tests.
class ERestTransporte : public TExcecao {
public:
    ERestTransporte(const QString& Mensagem, int CodigoCurl)
        : TExcecao(Mensagem), FCodigoCurl(CodigoCurl) {}
    int CodigoCurl() const noexcept { return FCodigoCurl; }
    bool TempoEsgotado() const noexcept;
    // The answer was longer than the client's TamanhoMaximoResposta; asking again
    // would only fetch the same answer.
    bool LimiteExcedido() const noexcept;

private:
    int FCodigoCurl;
};

// A request the program gave up on itself (TRestRequest::SetCancelamento): no
// failure of the service, and no reason for another attempt.
class ERestCancelado : public ERestTransporte {
public:
    using ERestTransporte::ERestTransporte;
};
