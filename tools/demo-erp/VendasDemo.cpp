/*
 * Generates the sales history of the demo: every active store, every sales day, tickets built by
 * TMontadorCupons. TGravadorCupons writes each ticket's items and payments, while per-till totals
 * are summed for the fiscal summary in TAB_MR. DiasEspeciais first marks store 1's special days in
 * the shared TResumoDemoErp. TGeradorVendas reads those marks to skip sales, skip or shift a
 * summary, and to count which stores completed each day. After all stores, Conclui picks the last
 * complete day, and the day-without-sales note and the pending send rows are written.
 */
#include "VendasDemo.h"

#include "CupomDemo.h"
#include "InsercaoLote.h"

#include <QDateTime>
#include <QMap>

namespace {

// A sale the fiscal summary holds and the tills lost: large enough to show even after
// the check's rounding to hundreds.
constexpr qint64 KDiferencaDivergente = 250000;
// A gap the check lets through: 30.00 towards the nearest hundred of the till total,
// so both totals round to the same hundred whatever that total is.
constexpr qint64 KDiferencaPequena = 30000;
// Stored as the reason of store 1's day without sales.
const QString KMotivoSemVendas = QStringLiteral("Loja fechada para balanço de estoque.");

// What the fiscal summary of one till and day adds up, in thousandths.
struct TTotaisMR {
    // Gross sales, discounts net of surcharges, and gross of cancelled tickets. The net total is
    // VendaBruta minus the other two.
    qint64 VendaBruta = 0;
    qint64 Descontos = 0;
    qint64 Cancelamentos = 0;
};

// Gives a null of the value's own type when the condition holds, so the column still receives a
// typed null.
QVariant Nulo(bool Condicao, const QVariant& Valor) {
    return Condicao ? QVariant(Valor.metaType()) : Valor;
}

// Used per call to InsereVendas. Loja must be called once per active store after DiasEspeciais has
// filled the summary's dates, then Conclui once.
class TGeradorVendas {
public:
    TGeradorVendas(QSqlDatabase& Banco, const TOpcoesDemoErp& Opcoes, TResumoDemoErp& Resumo)
        : FOpcoes(Opcoes), FResumo(Resumo), FCupons(Banco),
          FMR(Banco, QStringLiteral("TAB_MR"),
              {{"COD_LOJA"},
               {"DTA_LANCAMENTO"},
               {"NUM_PDV"},
               {"VAL_VENDA_BRUTA", TEscala::Milesimos},
               {"VAL_DESCONTOS", TEscala::Milesimos},
               {"VAL_CANCELAMTO", TEscala::Milesimos}}) {}

    // Writes one store's tickets day by day and its summary rows. Each day with sales and an
    // agreeing summary is counted toward FLojasCompletas.
    void Loja(const TLojaDemo& Loja, const QList<TProdutoDemo>& Produtos) {
        const TMontadorCupons Montador(Loja, Produtos);
        // Declared outside the day loop, so each till's numbering keeps rising across days instead
        // of restarting.
        QMap<int, int> Numeros; // last ticket number of each till
        for (QDate Dia = FResumo.PrimeiroDia; Dia <= FResumo.UltimoDia; Dia = Dia.addDays(1)) {
            // The day without sales writes no tickets and no summary, and is never counted
            // complete.
            if (Loja.CodLoja == FResumo.LojaSemVendas && Dia == FResumo.DiaSemVendas)
                continue;
            QMap<int, TTotaisMR> Totais;
            bool Vendeu = false;
            for (int Seq = 0; Seq < FOpcoes.NumCuponsDia; ++Seq) {
                const TCupomDemo Cupom = Montador.Monta(Dia, Seq, FOpcoes.NumCuponsDia);
                // A ticket without items is dropped before it takes a number or a till.
                if (Cupom.Itens.isEmpty())
                    continue;
                // Tickets rotate over the tills: with 2 tills, Seq 0, 1, 2 go to tills 1, 2, 1.
                const int Pdv = 1 + Seq % FOpcoes.NumPdvs;
                FCupons.Insere(Loja.CodLoja, Pdv, ++Numeros[Pdv], Dia, Cupom);
                Soma(Cupom, Totais[Pdv]);
                ++FResumo.Cupons;
                FResumo.CuponsCancelados += Cupom.Cancelado ? 1 : 0;
                // Cancelled tickets are still written and counted, but only an uncancelled one
                // makes the day a sales day.
                Vendeu = Vendeu || !Cupom.Cancelado;
            }
            // Only tills that received a ticket have an entry in Totais, so a till without tickets
            // that day gets no summary row.
            InsereMR(Loja.CodLoja, Dia, Totais);
            if (Vendeu && MRConfere(Loja.CodLoja, Dia))
                ++FLojasCompletas[Dia];
        }
    }

    // The latest day that NumLojas stores completed, the day a demonstration sends.
    void Conclui(int NumLojas) {
        // Item and payment counts come from the writer's batch totals rather than from this loop.
        FResumo.Itens = FCupons.Itens();
        FResumo.Pagamentos = FCupons.Pagamentos();
        // QMap iterates dates in ascending order, so the last date reached by every store wins.
        // With NumDias 5, store 1's days 1 to 3 before the reference are excluded, leaving 4 days
        // before as the latest candidate.
        for (auto It = FLojasCompletas.cbegin(); It != FLojasCompletas.cend(); ++It)
            if (It.value() == NumLojas)
                FResumo.UltimoDiaCompleto = It.key();
    }

private:
    static void Soma(const TCupomDemo& Cupom, TTotaisMR& Totais) {
        for (const TItemDemo& I : Cupom.Itens) {
            // Gross adds the discount back and removes the surcharge. For an item with total 9000,
            // discount 1000 and surcharge 0, gross is 10000 and 1000 goes to discounts.
            const qint64 Bruto = I.Total() + I.Desconto - I.Acrescimo;
            Totais.VendaBruta += Bruto;
            // A cancelled ticket adds its gross to both VendaBruta and Cancelamentos and adds
            // nothing to discounts, so its net contribution is zero.
            if (Cupom.Cancelado)
                Totais.Cancelamentos += Bruto;
            else
                Totais.Descontos += I.Desconto - I.Acrescimo;
        }
    }

    // Whether the day's fiscal summary exists and agrees with the tills to the hundred.
    bool MRConfere(int CodLoja, const QDate& Dia) const {
        // The small-difference day is not tested here; it passes because its gap disappears in the
        // check's rounding.
        const auto E = [&](int Loja, const QDate& D) { return CodLoja == Loja && Dia == D; };
        return !E(FResumo.LojaSemMR, FResumo.DiaSemMR) &&
               !E(FResumo.LojaDivergente, FResumo.DiaDivergente);
    }

    void InsereMR(int CodLoja, const QDate& Dia, const QMap<int, TTotaisMR>& Totais) {
        // The missing-summary day writes no rows at all, for any till.
        if (CodLoja == FResumo.LojaSemMR && Dia == FResumo.DiaSemMR)
            return;
        qint64 Diferenca = 0;
        if (CodLoja == FResumo.LojaDivergente && Dia == FResumo.DiaDivergente)
            Diferenca = KDiferencaDivergente;
        else if (CodLoja == FResumo.LojaDiferencaPequena && Dia == FResumo.DiaDiferencaPequena)
            Diferenca = DiferencaPequena(Totais);
        // The gap goes to the first till in ascending till order only; zeroing it afterwards keeps
        // the day's total gap at one amount.
        for (auto It = Totais.cbegin(); It != Totais.cend(); ++It) {
            const TTotaisMR& T = It.value();
            FMR.Insere(
                {CodLoja, Dia, It.key(), T.VendaBruta + Diferenca, T.Descontos, T.Cancelamentos});
            Diferenca = 0;
        }
    }

    // The summary of a day equals its till total; this moves it 30.00 towards the
    // hundred the till total rounds to (ties to the even hundred), or past it.
    static qint64 DiferencaPequena(const QMap<int, TTotaisMR>& Totais) {
        // Net total of all tills, in thousandths, before any gap is applied.
        qint64 Total = 0;
        for (const TTotaisMR& T : Totais)
            Total += T.VendaBruta - T.Descontos - T.Cancelamentos;
        constexpr qint64 KCentena = 100000;
        // In thousandths a hundred is 100000. With total 1234567 the remainder is 34567, which is
        // below half, so the gap is -30000.
        const qint64 Resto = Total % KCentena;
        // 1234567 becomes 1204567, both rounding to 1200000. At a tie the quotient's parity
        // decides: 1250000 has quotient 12, even, so it moves down to 1220000, which also rounds
        // to 1200000.
        const bool Sobe = Resto > KCentena / 2 || (Resto == KCentena / 2 && (Total / KCentena) % 2);
        return Sobe ? KDiferencaPequena : -KDiferencaPequena;
    }

private:
    const TOpcoesDemoErp& FOpcoes;
    TResumoDemoErp& FResumo;
    TGravadorCupons FCupons;
    TInsercaoLote FMR;
    QMap<QDate, int> FLojasCompletas; // stores whose day has sales and an agreeing summary
};

// The note row exists only when DiasEspeciais placed a day without sales, that is, when NumDias is
// at least 3.
void InsereNotasEPendencias(QSqlDatabase& Banco, const QList<TLojaDemo>& Lojas,
                            const TResumoDemoErp& Resumo) {
    if (Resumo.LojaSemVendas) {
        TInsercaoLote Nota(Banco, QStringLiteral("TAB_LOG_VENDA"),
                           {{"COD_LOJA"}, {"DTA_VENDA"}, {"DES_OBSERVACAO"}});
        Nota.Insere({Resumo.LojaSemVendas, Resumo.DiaSemVendas, KMotivoSemVendas});
    }
    TInsercaoLote Envio(Banco, QStringLiteral("TAB_QUORVANTA_ENVIO"),
                        {{"COD_LOJA"}, {"DTA_ENVIO"}, {"DTA_ATUALIZADO"}, {"FLG_CONCLUIDO"}});
    // Each active store gets one unfinished send row starting at the first sales day at 00:00,
    // marked updated at 06:00 the next day.
    for (const TLojaDemo& L : Lojas)
        if (!L.Desativada)
            Envio.Insere({L.CodLoja, QDateTime(Resumo.PrimeiroDia, QTime(0, 0)),
                          QDateTime(Resumo.PrimeiroDia.addDays(1), QTime(6, 0)),
                          QStringLiteral("N")});
}

} // namespace

// Column order here fixes the order of the values in each Insere call below.
TGravadorCupons::TGravadorCupons(QSqlDatabase& Banco)
    : FItem(Banco, QStringLiteral("TAB_PRODUTO_PDV"),
            {{"NUM_REGISTRO"},
             {"COD_LOJA"},
             {"NUM_PDV"},
             {"NUM_CUPOM_FISCAL"},
             {"DTA_SAIDA"},
             {"TIM_HORA"},
             {"COD_PRODUTO"},
             {"COD_EAN"},
             {"TIPO_SAIDA"},
             {"FLG_CUPOM_CANCELADO"},
             {"QTD_TOTAL_PRODUTO", TEscala::Milesimos},
             {"VAL_PRECO_VENDA", TEscala::Centesimos},
             {"VAL_VENDA_PDV", TEscala::Milesimos},
             {"VAL_TOTAL_PRODUTO", TEscala::Milesimos},
             {"VAL_DESCONTO", TEscala::Milesimos},
             {"VAL_DESCONTO_QUORVANTA", TEscala::Milesimos},
             {"VAL_ACRESCIMO", TEscala::Milesimos},
             {"QTD_TOTAL_PROMOCAO", TEscala::Milesimos},
             {"COD_QUORVANTA"}}),
      FPagamento(Banco, QStringLiteral("TAB_CUPOM_FINALIZADORA"),
                 {{"COD_LOJA"},
                  {"NUM_PDV"},
                  {"NUM_CUPOM_FISCAL"},
                  {"DTA_VENDA"},
                  {"COD_FINALIZADORA"},
                  {"VAL_LIQUIDO", TEscala::Centesimos}}) {}

void TGravadorCupons::Insere(int CodLoja, int Pdv, int Numero, const QDate& Dia,
                             const TCupomDemo& Cupom) {
    // Item times start at the ticket's hour and step 9 seconds per item, so the third item is
    // stamped 18 seconds later.
    int Segundos = 0;
    for (const TItemDemo& I : Cupom.Itens) {
        // An item with service code 0 has no promotion. Its promotion quantity and code are
        // written as typed nulls rather than zeros.
        const bool SemPromocao = I.CodQuorvanta == 0;
        // FNumRegistro is shared by all tickets of this writer, so record numbers keep increasing
        // across stores and days.
        FItem.Insere({++FNumRegistro, CodLoja, Pdv, Numero, Dia, Cupom.Hora.addSecs(Segundos),
                      I.Produto->Codigo, I.Ean, 0,
                      Cupom.Cancelado ? QStringLiteral("S") : QStringLiteral("N"), I.Quantidade,
                      I.PrecoCentavos, I.Unitario(), I.Total(), I.Desconto, I.DescontoQuorvanta,
                      I.Acrescimo, Nulo(SemPromocao, qint64(I.QtdPromocao)),
                      Nulo(SemPromocao, I.CodQuorvanta)});
        Segundos += 9;
    }
    // The till key depends on the store, so the same entity writes different COD_FINALIZADORA
    // values in different stores.
    for (const TPagamentoDemo& P : Cupom.Pagamentos)
        FPagamento.Insere(
            {CodLoja, Pdv, Numero, Dia, FinalizadoraDemo(P.Entidade, CodLoja), P.Centavos});
}

// With reference R and NumDias 5, sales run from R-5 to R-1. With NumDias 0 the first day falls
// after the last, and no day is generated.
void DiasEspeciais(int NumDias, const QDate& Referencia, TResumoDemoErp& Resumo) {
    Resumo.Referencia = Referencia;
    Resumo.PrimeiroDia = Referencia.addDays(-NumDias);
    Resumo.UltimoDia = Referencia.addDays(-1);
    const auto Dia = [&](int DiasAntes, int& Loja, QDate& Data) {
        // With NumDias 3, the no-summary, divergent and no-sales days exist. The small-difference
        // day (4 before) gets store 0 and an invalid date.
        const bool Existe = DiasAntes <= NumDias;
        Loja = Existe ? 1 : 0;
        Data = Existe ? Referencia.addDays(-DiasAntes) : QDate();
    };
    Dia(1, Resumo.LojaSemMR, Resumo.DiaSemMR);
    Dia(2, Resumo.LojaDivergente, Resumo.DiaDivergente);
    Dia(3, Resumo.LojaSemVendas, Resumo.DiaSemVendas);
    Dia(4, Resumo.LojaDiferencaPequena, Resumo.DiaDiferencaPequena);
}

void InsereVendas(QSqlDatabase& Banco, const TOpcoesDemoErp& Opcoes, const QList<TLojaDemo>& Lojas,
                  const QList<TProdutoDemo>& Produtos, const QDate& Referencia,
                  TResumoDemoErp& Resumo) {
    // Must precede the generator: TGeradorVendas::Loja reads the first and last days and the
    // special days from Resumo.
    DiasEspeciais(Opcoes.NumDias, Referencia, Resumo);
    TGeradorVendas Gerador(Banco, Opcoes, Resumo);
    // Counts only the stores actually generated, so Conclui demands completion from active stores
    // alone.
    int Ativas = 0;
    for (const TLojaDemo& L : Lojas)
        if (!L.Desativada) {
            Gerador.Loja(L, Produtos);
            ++Ativas;
        }
    Gerador.Conclui(Ativas);
    InsereNotasEPendencias(Banco, Lojas, Resumo);
}
