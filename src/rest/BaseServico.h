#pragma once

#include <QString>

class TRestClient;

// Base addresses of the service: the store's address followed by the path of the
// catalogue-and-sales API or of the promotions API. A routine selects one at the
// start of its Execute, before its workers start; the sending engine exposes them
// as its own class methods.
class TBaseServico {
public:
    static inline const QString CaminhoProdutos =
        QStringLiteral("products.apibackend.rest.server/api");
    static inline const QString CaminhoPromocoes = QStringLiteral("pmkt-rest-api");

    // Set the shared client's base address from the store address it holds
    // (TRestClient::EnderecoLoja). An empty address makes every request fail with a
    // message asking for the store's service address.
    static void SetClientBaseProdutos();
    static void SetClientBasePromocoes();

    // The same with the store's address given, on any client (the shared one when
    // none is given).
    static void SetClientBaseProdutos(const QString& EnderecoLoja, TRestClient* Cliente = nullptr);
    static void SetClientBasePromocoes(const QString& EnderecoLoja, TRestClient* Cliente = nullptr);

    // Store address trimmed, "/" added when missing; empty when the store has no
    // address (or only "/"), so that no request goes to a made-up host.
    static QString EnderecoNormalizado(const QString& EnderecoLoja);

    // The normalised store address followed by Caminho; empty when the store has no
    // address.
    static QString BaseDe(const QString& EnderecoLoja, const QString& Caminho);
};
