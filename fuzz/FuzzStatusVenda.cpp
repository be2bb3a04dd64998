// The reading of a sales document's refusal: the first line of the input is the
// answer's Content-Type header, the rest its body, decoded by its charset as the REST
// layer does. The status must come out 0 or 1 for each "already exists" code, and 0
// only for a JSON answer; any other way out is a fault.
#include "rest/RestResponse.h"
#include "routines/RespostaVenda.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
    const QByteArray Entrada =
        QByteArray::fromRawData(reinterpret_cast<const char*>(Dados), qsizetype(Tamanho));
    const qsizetype FimLinha = Entrada.indexOf('\n');
    const QByteArray Cabecalho = FimLinha < 0 ? QByteArray() : Entrada.first(FimLinha);
    const QByteArray Corpo = FimLinha < 0 ? Entrada : Entrada.sliced(FimLinha + 1);

    TRestResponse Resposta;
    Resposta.Define(409, QString::fromLatin1(Cabecalho), QByteArray(Corpo),
                    QStringLiteral("http://127.0.0.1/"));
    for (const char* Codigo :
         {"MOVIMIENTO_YA_EXISTE", "CIERRE_DIARIO_YA_EXISTE", "CIERRE_PROMOCION_YA_EXISTE"}) {
        const int Status = StatusEnvioVenda(false, Resposta, QString::fromLatin1(Codigo));
        if (Status != 0 && Status != 1)
            std::abort();
        if (Status == 0 && Resposta.MediaType() != u"application/json")
            std::abort();
    }
    return 0;
}
