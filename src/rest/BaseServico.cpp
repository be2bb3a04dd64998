/*
 * Joins a store address and an API path into the base address of a REST client, using the shared
 * client by default.
 */
#include "BaseServico.h"

#include "RestClient.h"

QString TBaseServico::EnderecoNormalizado(const QString& EnderecoLoja) {
    QString Endereco = EnderecoLoja.trimmed();
    // For example, " abc " becomes "abc/", and with CaminhoPromocoes "abc/pmkt-rest-api". An empty
    // address, spaces only or "/" give an empty base.
    if (Endereco.isEmpty() || Endereco == u"/")
        return {};
    if (!Endereco.endsWith(u'/'))
        Endereco += u'/';
    return Endereco;
}

QString TBaseServico::BaseDe(const QString& EnderecoLoja, const QString& Caminho) {
    const QString Endereco = EnderecoNormalizado(EnderecoLoja);
    return Endereco.isEmpty() ? QString() : Endereco + Caminho;
}

void TBaseServico::SetClientBaseProdutos() {
    // Reads the address the shared client already holds.
    SetClientBaseProdutos(RcliPrincipal().EnderecoLoja());
}

void TBaseServico::SetClientBasePromocoes() {
    SetClientBasePromocoes(RcliPrincipal().EnderecoLoja());
}

void TBaseServico::SetClientBaseProdutos(const QString& EnderecoLoja, TRestClient* Cliente) {
    (Cliente ? *Cliente : RcliPrincipal()).SetBaseURL(BaseDe(EnderecoLoja, CaminhoProdutos));
}

void TBaseServico::SetClientBasePromocoes(const QString& EnderecoLoja, TRestClient* Cliente) {
    (Cliente ? *Cliente : RcliPrincipal()).SetBaseURL(BaseDe(EnderecoLoja, CaminhoPromocoes));
}
