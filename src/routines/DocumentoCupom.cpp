/*
 * Works out the computed parts of a ticket document without the database. FechaOperacion turns the
 * sales day and a "hh:mm:ss" time into a zoned ISO 8601 stamp. AdicionaDetalhesItem turns one
 * sales line into its "detalles" entries and their discounts. PagosCupom builds the payments array
 * capped at the ticket total. The anonymous helpers build the opening members shared by every line
 * and one discount object. Quantities and unit prices are rounded to 3 places, money to 2.
 */
#include "DocumentoCupom.h"

#include "routines/CodigoEan.h"
#include "util/Arredondamento.h"
#include "util/Excecao.h"
#include "util/Utilidades.h"

#include <QDateTime>

namespace {

int ParteHora(const QString& Hora, int Inicio) {
    bool Ok = false;
    // Reads the two characters at Inicio, so "14:03:09" gives 14, 3 and 9 at offsets 0, 3 and 6. A
    // blank or non-numeric pair raises EConversao.
    const int N = Hora.mid(Inicio, 2).trimmed().toInt(&Ok);
    if (!Ok)
        throw EConversao(QStringLiteral("'%1' não é uma hora válida").arg(Hora));
    return N;
}

TJsonValor Desconto(int Id, qint64 IdPromocao, double Valor, const char* Tipo) {
    TJsonValor D = TJsonValor::Objeto();
    D.Add(QStringLiteral("idDescuento"), Id);
    // Manual discounts pass 0, and then idPromocion is left out of the object rather than sent as
    // 0.
    if (IdPromocao != 0)
        D.Add(QStringLiteral("idPromocion"), IdPromocao);
    D.Add(QStringLiteral("importeDescuento"), Arredonda(Valor, 2))
        .Add(QStringLiteral("tipoDescuento"), Tipo);
    return D;
}

// The members every line of an item starts with.
TJsonValor InicioLinha(const TItemCupom& Item, const QString& CodBarras, bool ComDescricao) {
    TJsonValor L = TJsonValor::Objeto();
    L.Add(QStringLiteral("codigoTipoDetalle"), Item.CodTipo)
        .Add(QStringLiteral("codigoArticulo"), Item.CodProduto)
        .Add(QStringLiteral("codigoBarras"), CodBarras);
    if (ComDescricao)
        L.Add(QStringLiteral("descripcionArticulo"), Item.DesProduto);
    return L;
}

} // namespace

QString FechaOperacion(const QDate& Dia, const QString& Hora, const QTimeZone& Fuso) {
    // "14:03:09" gives 14*3600 + 3*60 + 9 = 50589 seconds.
    const qint64 Segundos =
        ParteHora(Hora, 0) * 3600 + ParteHora(Hora, 3) * 60 + ParteHora(Hora, 6);
    // The day plus the seconds as wall-clock time, then placed in the zone.
    const QDateTime Parede = QDateTime(Dia, QTime(0, 0), Qt::UTC).addSecs(Segundos);
    return DataHoraISO8601(QDateTime(Parede.date(), Parede.time(), Fuso));
}

void AdicionaDetalhesItem(const TItemCupom& Item, TJsonValor& Detalhes) {
    const QString CodBarras = ReduzEan8(Item.CodEan);
    const double P = Item.QtdPromocao;
    const double Q = Item.Quantidade;
    const double V = Item.VendaPdv;
    const double D = Item.Desconto;
    const double T = Item.Total;
    // A negative discount outside any promotion is a surcharge, like VAL_ACRESCIMO.
    double Acr = 0;
    if (Item.CodQuorvanta == 0 && D < 0)
        Acr += -D;
    if (Item.Acrescimo > 0)
        Acr += Item.Acrescimo;
    // With Q=5 and P=3, the line splits into a promotion line of 3 and a rest line of 2. When P
    // equals Q, or P is 0, the item stays as one line.
    const bool Dividido = P > 0 && Q > P;

    TJsonValor Linha = InicioLinha(Item, CodBarras, true);
    // On a split, the first importe is P*V - D: P=3, V=2.50 and D=1.00 give 6.50. Otherwise it is
    // the total minus the surcharges in Acr.
    Linha.Add(QStringLiteral("cantidad"), Arredonda(Dividido ? P : Q, 3))
        .Add(QStringLiteral("importeUnitario"), Arredonda(V, 3))
        .Add(QStringLiteral("importe"), Arredonda(Dividido ? P * V - D : T - Acr, 2))
        .Add(QStringLiteral("descuento"), Arredonda(D, 2));

    TJsonValor Descontos = TJsonValor::Array();
    // Without a promotion, only a positive discount is listed, as manual. With a promotion, DQ > 0
    // splits D into a promotion part DQ and a manual part D - DQ: D=1.50 and DQ=1.00 give 1.00 and
    // 0.50. A promotion code with P at 0 lists no discounts.
    if (Item.CodQuorvanta == 0) {
        if (D > 0)
            Descontos.Append(Desconto(1, 0, D, "BonifImporteManual"));
    } else if (P > 0) {
        const double DQ = Item.DescontoQuorvanta;
        const double Promocao = DQ > 0 ? DQ : D;
        const double Manual = DQ > 0 ? D - DQ : 0;
        Descontos.Append(Desconto(1, Item.CodQuorvanta, Promocao, "DescXLineaCombo"));
        if (Manual > 0)
            Descontos.Append(Desconto(2, 0, Manual, "BonifImporteManual"));
    }
    if (Descontos.Count() > 0)
        Linha.Add(QStringLiteral("descuentos"), Descontos);
    Detalhes.Append(Linha);

    if (!Dividido)
        return;
    // The rest of the quantity, outside the promotion, carries the surcharge as a
    // negative discount.
    TJsonValor Resto = InicioLinha(Item, CodBarras, false);
    // The rest's importe is T minus the first line's importe, so the two lines add up to T:
    // T=11.50 with a first line of 6.50 leaves 5.00.
    Resto.Add(QStringLiteral("cantidad"), Arredonda(Q - P, 3))
        .Add(QStringLiteral("importeUnitario"), Arredonda(V, 3))
        .Add(QStringLiteral("importe"), Arredonda(T - (P * V - D), 2))
        .Add(QStringLiteral("descuento"), Arredonda(-Item.Acrescimo, 2));
    Detalhes.Append(Resto);
}

TJsonValor PagosCupom(double TotalCupom, const QList<TPagamentoCupom>& Pagamentos) {
    TJsonValor Pagos = TJsonValor::Array();
    // Both terms are whole cents, so rounding each step to cents keeps the rest exact.
    double Restante = Arredonda(TotalCupom, 2);
    for (const TPagamentoCupom& Pagto : Pagamentos) {
        const double Valor = qMin(Pagto.ValLiquido, Restante);
        // A payment that rounds to zero is skipped and does not reduce Restante.
        if (Arredonda(Valor, 2) != 0) {
            Pagos.Append(TJsonValor::Objeto()
                             .Add(QStringLiteral("importe"), Arredonda(Valor, 2))
                             .Add(QStringLiteral("codigoTipoPago"), Pagto.CodTipo)
                             .Add(QStringLiteral("descripcionFormaPago"), Pagto.DesEntidade));
            Restante = Arredonda(Restante - Arredonda(Pagto.ValLiquido, 2), 2);
        }
        if (!(Restante > 0))
            break;
    }
    Restante = Arredonda(Restante, 2);
    if (Restante > 0)
        Pagos.Append(TJsonValor::Objeto()
                         .Add(QStringLiteral("importe"), Restante)
                         .Add(QStringLiteral("codigoTipoPago"), qint64(9)));
    return Pagos;
}
