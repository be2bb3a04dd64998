#include "CupomDemo.h"

#include "CodigosDemo.h"

namespace {

constexpr int KNumCenarios = 5;
constexpr int KSegundosAbertura = 8 * 3600;
constexpr int KSegundosExpediente = 14 * 3600;

// Halves go to the even cent, as the agent rounds a ticket's total, so that the amount
// paid is exactly the total the agent computes unless change was given.
qint64 Centavos(qint64 Milesimos) {
    const qint64 Inteiro = Milesimos / 10;
    const qint64 Resto = Milesimos % 10;
    return Inteiro + (Resto > 5 || (Resto == 5 && Inteiro % 2 != 0) ? 1 : 0);
}

// A fraction of an amount in thousandths, kept to whole cents.
qint64 PorcentoEmCentavos(qint64 Milesimos, int Porcento) {
    return (Milesimos * Porcento / 100 + 5) / 10 * 10;
}

} // namespace

qint64 TCupomDemo::Total() const {
    qint64 Soma = 0;
    for (const TItemDemo& I : Itens)
        Soma += I.Total();
    return Soma;
}

qint64 TCupomDemo::TotalCentavos() const {
    return Centavos(Total());
}

TMontadorCupons::TMontadorCupons(const TLojaDemo& Loja, const QList<TProdutoDemo>& Produtos,
                                 int MinItens, int MaxItens)
    : FLoja(Loja), FProdutos(Produtos), FMinItens(MinItens), FMaxItens(MaxItens) {
    for (const TProdutoDemo& P : Produtos)
        if (P.TipoEspecie == 0 && !P.Barras.isEmpty() && PrecoCentavos(P, Loja) >= 0)
            FVendaveis << &P;
}

const TProdutoDemo* TMontadorCupons::Produto(const QString& Codigo) const {
    const int Indice = Codigo.toInt() - 1;
    if (Indice >= FProdutos.size())
        return nullptr;
    const TProdutoDemo* P = &FProdutos.at(Indice);
    return PrecoCentavos(*P, FLoja) >= 0 ? P : nullptr;
}

bool TMontadorCupons::ItemPromocao(int Cenario, TItemDemo& Item) const {
    static const QString* const KProdutos[KNumCenarios] = {
        &KProdCola, &KProdBiscoito, &KProdGuarana, &KProdCafe, &KProdBiscoito};
    const TProdutoDemo* P = Produto(*KProdutos[Cenario]);
    if (!P)
        return false;
    Item.Produto = P;
    Item.Ean = P->Barras.first();
    Item.PrecoCentavos = PrecoCentavos(*P, FLoja);
    const qint64 V = Item.Unitario();
    switch (Cenario) {
    case 0: // buy 3 pay 2: the third unit free
    case 2: // the same with a fourth unit outside the promotion
        Item.CodQuorvanta = KPromoLevaPaga;
        Item.Quantidade = Cenario == 0 ? 3000 : 4000;
        Item.QtdPromocao = 3000;
        Item.DescontoQuorvanta = V;
        Item.Desconto = V;
        break;
    case 1: // 20% off the second unit, and the cashier's own 0.50 on top
        Item.CodQuorvanta = KPromoDesconto;
        Item.Quantidade = 2000;
        Item.QtdPromocao = 2000;
        Item.DescontoQuorvanta = PorcentoEmCentavos(V, 20);
        Item.Desconto = Item.DescontoQuorvanta + 500;
        break;
    case 3: // fixed price
        if (V <= KPrecoFixoCafeCentavos * 10)
            return false;
        Item.CodQuorvanta = KPromoPrecoFixo;
        Item.Quantidade = 1000;
        Item.QtdPromocao = 1000;
        Item.DescontoQuorvanta = V - KPrecoFixoCafeCentavos * 10;
        Item.Desconto = Item.DescontoQuorvanta;
        break;
    default: // two units under the promotion, a third outside it, and a surcharge
        Item.CodQuorvanta = KPromoDesconto;
        Item.Quantidade = 3000;
        Item.QtdPromocao = 2000;
        Item.DescontoQuorvanta = PorcentoEmCentavos(V, 20);
        Item.Desconto = Item.DescontoQuorvanta;
        Item.Acrescimo = 300;
        break;
    }
    return true;
}

TItemDemo TMontadorCupons::ItemComum(TSorteio& Sorteio) const {
    TItemDemo Item;
    const TProdutoDemo* P = FVendaveis.at(Sorteio.Entre(0, int(FVendaveis.size()) - 1));
    Item.Produto = P;
    Item.Ean = P->Barras.at(P->Barras.size() > 1 && Sorteio.Entre(0, 2) == 0 ? 1 : 0);
    Item.PrecoCentavos = PrecoCentavos(*P, FLoja);
    Item.Quantidade = P->PorPeso ? Sorteio.Entre(250, 2500) : Sorteio.Entre(1, 3) * 1000;
    switch (Sorteio.Entre(0, 19)) {
    case 0: // the cashier's discount
        Item.Desconto = PorcentoEmCentavos(Item.Bruto(), 10);
        break;
    case 1: // a surcharge
        Item.Acrescimo = 500;
        break;
    case 2: // a surcharge the till recorded as a negative discount
        Item.Desconto = -300;
        break;
    default:
        break;
    }
    return Item;
}

QList<TPagamentoDemo> TMontadorCupons::Pagamentos(TSorteio& Sorteio, qint64 TotalCentavos,
                                                  int Seq) const {
    switch (Sorteio.Entre(0, 5)) {
    case 0: // cash, with change
        return {{KEntDinheiro, (TotalCentavos / 500 + 1) * 500}};
    case 1:
        return {{KEntCredito, TotalCentavos}};
    case 2:
        return {{KEntDebito, TotalCentavos}};
    case 3: { // a meal voucher of up to 20.00, the rest by instant transfer
        const qint64 Vale = qMin<qint64>(TotalCentavos, 2000);
        if (Vale == TotalCentavos)
            return {{KEntVale, Vale}};
        return {{KEntVale, Vale}, {KEntPix, TotalCentavos - Vale}};
    }
    case 4:
        return {{Seq % 2 ? KEntConvenio : KEntCheque, TotalCentavos}};
    default: // a 10.00 note first, the rest by debit card
        if (TotalCentavos <= 1000)
            return {{KEntDinheiro, 1000}};
        return {{KEntDinheiro, 1000}, {KEntDebito, TotalCentavos - 1000}};
    }
}

TCupomDemo TMontadorCupons::Monta(const QDate& Dia, int Seq, int NumCupons) const {
    TSorteio Sorteio(
        Mistura({2, quint64(FLoja.CodLoja), quint64(Dia.toJulianDay()), quint64(Seq)}));
    TCupomDemo Cupom;
    const int Intervalo = KSegundosExpediente / NumCupons;
    Cupom.Hora = QTime(0, 0).addSecs(KSegundosAbertura + Seq * Intervalo +
                                     Sorteio.Entre(0, qMax(0, Intervalo / 2 - 60)));
    Cupom.Cancelado = Seq % 10 == 6;
    TItemDemo Promocao;
    if (FLoja.Empresa == 10 && Seq % 4 == 1 &&
        ItemPromocao(int((Seq / 4 + Dia.toJulianDay() + FLoja.CodLoja) % KNumCenarios), Promocao))
        Cupom.Itens << Promocao;
    if (!FVendaveis.isEmpty())
        for (int N = Sorteio.Entre(FMinItens, FMaxItens); N > 0; --N)
            Cupom.Itens << ItemComum(Sorteio);
    if (!Cupom.Cancelado && !Cupom.Itens.isEmpty())
        Cupom.Pagamentos = Pagamentos(Sorteio, Cupom.TotalCentavos(), Seq);
    return Cupom;
}
