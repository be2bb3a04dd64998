// A promotion list answer and a promotion detail answer read as the import reads them:
// the same bytes go through both readings. Every promotion of the list of a kind the
// import understands is read down to what it writes (title, dates, mechanics, each
// article's barcode). What cannot be read raises EConversao, as the routine expects;
// any other way out is a fault.
#include "routines/LeituraPromocao.h"
#include "util/Excecao.h"
#include "util/Utilidades.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename F> void Tenta(F&& Leitura) {
    try {
        Leitura();
    } catch (const EConversao&) {
    }
}

void LeAteOFim(const TDadosPromocao& D) {
    (void)TituloProgramacao(D.Titulo, 50);
    (void)TituloProgramacao(D.Titulo, 39);
    Tenta([&] { (void)DataJson(D.VigenciaDesde, QStringLiteral("vigenciaDesde")); });
    Tenta([&] { (void)DataJson(D.VigenciaHasta, QStringLiteral("vigenciaHasta")); });
    Tenta([&] {
        // A price written to the ERP is a number.
        if (!std::isfinite(MecanicaPromocao(D).ValPrecoDif))
            std::abort();
    });
    for (const QJsonValue Artigo : D.Articulos) {
        const QString Recebido = CodigoBarrasRecebido(Artigo);
        const QString Ean = EanDoCodigo(Recebido);
        // What the ERP holds is never shorter than its 13 characters.
        if (Ean.size() < 13)
            std::abort();
        (void)EscapaControles(Recebido);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
    const QString Conteudo =
        QString::fromUtf8(reinterpret_cast<const char*>(Dados), qsizetype(Tamanho));
    Tenta([&] { (void)LimiteDoDetalhe(Conteudo); });
    const QJsonArray Lista = PromocoesDaLista(Conteudo);
    for (const QJsonValue Promocao : Lista)
        Tenta([&] {
            const TDadosPromocao D = LePromocao(Promocao.toObject());
            if (TipoPromocaoSuportado(D.Tipo))
                LeAteOFim(D);
        });
    return 0;
}
