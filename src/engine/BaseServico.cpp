/*
 * Builds REST base addresses from a replaceable, mutex-guarded address source plus a fixed API
 * path, and sets them on the shared client or a given one.
 */
#include "BaseServico.h"

#include "RestClient.h"
#include "data/DadosServidor.h"

#include <mutex>

namespace {

std::mutex MutexFonte;
std::function<QString()> FonteEndereco;

} // namespace

void TBaseServico::DefineFonteEndereco(std::function<QString()> Fonte) {
    std::lock_guard L(MutexFonte);
    FonteEndereco = std::move(Fonte);
}

QString TBaseServico::EnderecoAtual() {
    std::lock_guard L(MutexFonte);
    // The source runs while the lock is held, so DefineFonteEndereco waits for it to finish; with
    // no source installed, TDadosServidor::Url is used.
    return FonteEndereco ? FonteEndereco() : TDadosServidor::Url();
}

QString TBaseServico::BaseDe(const QString& EnderecoLoja, const QString& Caminho) {
    QString Endereco = EnderecoLoja.trimmed();
    if (Endereco.isEmpty() || Endereco == u"/")
        return {};
    if (!Endereco.endsWith(u'/'))
        Endereco += u'/';
    return Endereco + Caminho;
}

void TBaseServico::SetClientBaseProdutos() {
    SetClientBaseProdutos(EnderecoAtual());
}

void TBaseServico::SetClientBasePromocoes() {
    SetClientBasePromocoes(EnderecoAtual());
}

void TBaseServico::SetClientBaseProdutos(const QString& EnderecoLoja, TRestClient* Cliente) {
    (Cliente ? *Cliente : RcliPrincipal()).SetBaseURL(BaseDe(EnderecoLoja, CaminhoProdutos));
}

void TBaseServico::SetClientBasePromocoes(const QString& EnderecoLoja, TRestClient* Cliente) {
    (Cliente ? *Cliente : RcliPrincipal()).SetBaseURL(BaseDe(EnderecoLoja, CaminhoPromocoes));
}
