/*
 * Holds the fixed table of routine steps the run driver walks and answers lookups over it. Each
 * entry ties a routine index to its driver step, worker count, status and log texts, sales-day
 * flags and optional hooks. The table is built once, on the first call to Passos, and returned by
 * reference. Passo and TrabalhaDiaDeVenda both scan it from the start.
 */
#include "RegistroRotinas.h"

#include "engine/ExecProcesso.h"
#include "util/Excecao.h"

// teVendas falls through to the closing return, so any value the switch does not name also yields
// "Vendas".
QString TextoTipoEnvio(TTipoEnvio Tipo) {
    switch (Tipo) {
    case TTipoEnvio::teProdutos:
        return QStringLiteral("Sincronização de Produtos");
    case TTipoEnvio::tePromocoes:
        return QStringLiteral("Sincronização de Promoções");
    case TTipoEnvio::teVendas:
        break;
    }
    return QStringLiteral("Vendas");
}

const std::vector<TPassoRotina>& TRegistroRotinas::Passos() {
    using R = TIndiceRotina;
    using T = TTipoEnvio;
    // Every step that uses several workers takes this one count; Promocoes and FechamentosPromocao
    // are given 1.
    constexpr int N = TExecProcesso::NumThreadsEnvio;
    // Function-local static, built on first use. Entries are positional in the member order of
    // TPassoRotina, so a new member of that struct needs a value in every entry here. The vector's
    // order is the run order.
    static const std::vector<TPassoRotina> Tabela = {
        {R::irProdutos, "Produtos", T::teProdutos, &TExecProcesso::Produtos, true, N,
         "Enviando produtos da loja matriz: ", "Produtos", "Envio de Produtos(Loja matriz: ", false,
         false, nullptr, nullptr},
        {R::irPrecos, "Precos", T::teProdutos, &TExecProcesso::Precos, false, N,
         "Enviando preços da loja: ", "Preços", "Envio de Preços(Loja: ", false, false, nullptr,
         nullptr},
        {R::irCodigoBarras, "CodigoBarras", T::teProdutos, &TExecProcesso::CodigoBarras, true, N,
         "Enviando código de barras da loja matriz: ", "Código de barras",
         "Envio de Código de barras(Loja matriz: ", false, false, nullptr, nullptr},
        {R::irPromocoes, "Promocoes", T::tePromocoes, &TExecProcesso::Promocoes, false, 1,
         "Sincronizando promoções da loja: ", "Promoções",
         "Sincronização de Promoções(Loja: ", false, false, nullptr, nullptr},
        {R::irCupons, "Cupons", T::teVendas, &TExecProcesso::Cupons, false, N,
         "Enviando cupons da loja: ", "Cupons", "Envio de Cupons(Loja: ", true, false,
         &TExecProcesso::AbreDiaSemPdvsExcluidos, nullptr},
        {R::irFechamentosDiario, "FechamentosDiario", T::teVendas,
         &TExecProcesso::FechamentosDiario, false, N,
         "Enviando fechamentos diários da loja: ", "Fechamentos diários",
         "Envio de Fechamentos diários(Loja: ", true, true, nullptr, nullptr},
        {R::irFechamentosPromocao, "FechamentosPromocao", T::teVendas,
         &TExecProcesso::FechamentosPromocao, false, 1,
         "Enviando fechamentos de promoções da loja: ", "Fechamentos de promoções",
         "Envio de Fechamentos de promoções(Loja: ", true, true, nullptr,
         &TExecProcesso::ConcluiDiaSeNadaFalta},
    };
    return Tabela;
}

// irInicializar has no entry, so it throws like any unknown index; the message gives the integer
// code.
const TPassoRotina& TRegistroRotinas::Passo(TIndiceRotina Indice) {
    for (const TPassoRotina& P : Passos())
        if (P.Indice == Indice)
            return P;
    throw TExcecao(QStringLiteral("Rotina %1 inexistente.").arg(Codigo(Indice)));
}

// A type includes a step when the step's TipoMinimo code is at most the type's code. For teVendas
// (2), Cupons (TipoMinimo teVendas, DiaDeVenda true) matches and the result is true. teProdutos
// (0) and tePromocoes (1) reach only steps with DiaDeVenda false, so the result is false.
bool TRegistroRotinas::TrabalhaDiaDeVenda(TTipoEnvio Tipo) {
    for (const TPassoRotina& P : Passos())
        if (P.DiaDeVenda && Codigo(P.TipoMinimo) <= Codigo(Tipo))
            return true;
    return false;
}
