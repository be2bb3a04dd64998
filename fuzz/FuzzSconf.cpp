// The sconf.xml reader on any bytes: it either reads the file or raises TExcecao with
// its Portuguese message; any other way out (a crash, a sanitizer report, another
// exception) is a fault.
#include "data/ArquivoSCONF.h"
#include "util/Excecao.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
    const QByteArray Bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(Dados), qsizetype(Tamanho));
    try {
        const TArquivoSCONF Arquivo =
            TArquivoSCONF::LerConteudo(Bytes, QStringLiteral("sconf.xml"));
        for (const QString& Nome : TArquivoSCONF::NomesCampos())
            if (Arquivo.TemCampo(Nome))
                (void)Arquivo.Campo(Nome);
    } catch (const TExcecao&) {
    }
    return 0;
}
