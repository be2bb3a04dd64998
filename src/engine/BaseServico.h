#pragma once

#include <QString>

#include <functional>

class TRestClient;

// Base addresses of the service: the current store's address followed by the path
// of the catalogue-and-sales API or of the promotions API. A routine selects one at
// the start of its Execute, before its workers start; the sending engine exposes
// them as its own class methods.
class TBaseServico {
public:
    static inline const QString CaminhoProdutos =
        QStringLiteral("products.apibackend.rest.server/api");
    static inline const QString CaminhoPromocoes = QStringLiteral("pmkt-rest-api");

    // Set the shared client's base address from the current store's address, read
    // through the installed source.
    static void SetClientBaseProdutos();
    static void SetClientBasePromocoes();

    // The same with the store's address given, on any client (the shared one when
    // none is given).
    static void SetClientBaseProdutos(const QString& EnderecoLoja, TRestClient* Cliente = nullptr);
    static void SetClientBasePromocoes(const QString& EnderecoLoja, TRestClient* Cliente = nullptr);

    // Where the current store's service address comes from: by default the current
    // store of TDadosServidor; tests install their own. An empty address makes every
    // request fail with a message asking for the store's service address.
    static void DefineFonteEndereco(std::function<QString()> Fonte);

    // Store address (trimmed, "/" added when missing) followed by Caminho; empty when
    // the store has no address, so that no request goes to a made-up host.
    static QString BaseDe(const QString& EnderecoLoja, const QString& Caminho);

private:
    static QString EnderecoAtual();
};
