// The worked-out parts of a ticket document: its moment, the lines of a sales item
// with their discounts, and the payments cut to the ticket's total.
#include "routines/DocumentoCupom.h"

#include "util/Excecao.h"

#include <gtest/gtest.h>

// FechaOperacion prints the day and time with milliseconds and the zone's offset as +hhmm or
// -hhmm, or Z for UTC; the offset is the one in force at that moment, so New York gives -0400 in
// July and -0500 in January.
TEST(FechaOperacion, TheDayAndTimeCarryTheZonesOffsetAtThatMoment) {
    const QTimeZone SaoPaulo("America/Sao_Paulo");
    const QTimeZone Kolkata("Asia/Kolkata");
    const QTimeZone NovaYork("America/New_York");
    ASSERT_TRUE(SaoPaulo.isValid() && Kolkata.isValid() && NovaYork.isValid());
    struct {
        QDate Dia;
        const char* Hora;
        QTimeZone Fuso;
        const char* Esperado;
    } Casos[] = {
        {{2020, 5, 22}, "14:03:09", SaoPaulo, "2020-05-22T14:03:09.000-0300"},
        {{2020, 5, 22}, "14:03:09", Kolkata, "2020-05-22T14:03:09.000+0530"},
        {{2020, 5, 22}, "14:03:09", QTimeZone::utc(), "2020-05-22T14:03:09.000Z"},
        // the offset of the ticket's own moment, summer or winter
        {{2026, 7, 1}, "10:00:00", NovaYork, "2026-07-01T10:00:00.000-0400"},
        {{2026, 1, 15}, "10:00:00", NovaYork, "2026-01-15T10:00:00.000-0500"},
        {{2026, 12, 11}, "00:00:00", SaoPaulo, "2026-12-11T00:00:00.000-0300"},
        {{2026, 12, 11}, "23:59:59", QTimeZone::utc(), "2026-12-11T23:59:59.000Z"},
        // the time column read as text keeps only its first eight characters
        {{2026, 12, 11}, "08:15:30.1234", QTimeZone::utc(), "2026-12-11T08:15:30.000Z"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Esperado);
        EXPECT_EQ(FechaOperacion(C.Dia, QString::fromLatin1(C.Hora), C.Fuso),
                  QString::fromLatin1(C.Esperado));
    }
}

// Empty text, non-digits and a time without seconds all throw EConversao, so the time text must
// carry hours, minutes and seconds.
TEST(FechaOperacion, ATimeThatIsNotATimeIsAnError) {
    for (const char* Hora : {"", "ab:cd:ef", "14:03"}) {
        SCOPED_TRACE(Hora);
        EXPECT_THROW(FechaOperacion({2026, 12, 11}, QString::fromLatin1(Hora), QTimeZone::utc()),
                     EConversao);
    }
}

namespace {

// Builds an item with product "123" and description "ARROZ 5KG"; arguments in order: quantity,
// unit price, line total, discount, surcharge, promotion quantity, promotion id, the promotion's
// own discount, barcode.
TItemCupom Item(double Q, double V, double T, double D = 0, double Acrescimo = 0, double P = 0,
                qint64 Promocao = 0, double DQ = 0, const char* Ean = "7891234567895") {
    TItemCupom I;
    I.CodProduto = QStringLiteral("123");
    I.CodEan = QString::fromLatin1(Ean);
    I.DesProduto = QStringLiteral("ARROZ 5KG");
    I.Quantidade = Q;
    I.VendaPdv = V;
    I.Total = T;
    I.Desconto = D;
    I.Acrescimo = Acrescimo;
    I.QtdPromocao = P;
    I.CodQuorvanta = Promocao;
    I.DescontoQuorvanta = DQ;
    return I;
}

// Runs AdicionaDetalhesItem on an empty array and prints it, so a split item shows as two
// elements.
QString Detalhes(const TItemCupom& I) {
    TJsonValor D = TJsonValor::Array();
    AdicionaDetalhesItem(I, D);
    return D.ToJSON();
}

// Prefix of every detail line; Descricao follows it only on an item's first line, never on the
// rest line of a split.
const QString Cabeca = QStringLiteral(
    R"({"codigoTipoDetalle":4,"codigoArticulo":"123","codigoBarras":"7891234567895",)");
const QString Descricao = QStringLiteral(R"("descripcionArticulo":"ARROZ 5KG",)");

} // namespace

// Worked split: Item(3, 5, 14.5, 1, 0.5, 2, 900) gives 2 units at 2 x 5 - 1 = 9 with the promotion
// entry, then 1 unit at 5 + 0.5 = 5.5 whose surcharge shows as discount -0.5.
TEST(DetalhesCupom, EachKindOfSalesLine) {
    // With promotion discount 1.5 of a discount of 2, the promotion entry takes 1.5 and the 0.5
    // left is a manual entry numbered 2; a discount of -2 on total 12 gives amount 10 and no
    // entry; in the rounding case 0.125 is an exact tie and goes to 0.12.
    struct {
        const char* Caso;
        TItemCupom Item;
        QString Esperado;
    } Casos[] = {
        {"a plain line", Item(2, 4.5, 9),
         "[" + Cabeca + Descricao +
             R"("cantidad":2,"importeUnitario":4.5,"importe":9,"descuento":0}])"},
        {"part of the quantity under the promotion: main line and the rest",
         Item(3, 5, 14.5, 1, 0.5, 2, 900),
         "[" + Cabeca + Descricao +
             R"("cantidad":2,"importeUnitario":5,"importe":9,"descuento":1,)"
             R"("descuentos":[{"idDescuento":1,"idPromocion":900,"importeDescuento":1,)"
             R"("tipoDescuento":"DescXLineaCombo"}]},)" +
             Cabeca + R"("cantidad":1,"importeUnitario":5,"importe":5.5,"descuento":-0.5}])"},
        {"whole quantity under the promotion, the promotion's part and a manual one",
         Item(2, 5, 8, 2, 0, 2, 900, 1.5),
         "[" + Cabeca + Descricao +
             R"("cantidad":2,"importeUnitario":5,"importe":8,"descuento":2,"descuentos":[)"
             R"({"idDescuento":1,"idPromocion":900,"importeDescuento":1.5,)"
             R"("tipoDescuento":"DescXLineaCombo"},)"
             R"({"idDescuento":2,"importeDescuento":0.5,"tipoDescuento":"BonifImporteManual"}]}])"},
        {"promotion without its own part: the whole discount is the promotion's",
         Item(2, 5, 8, 2, 0, 2, 900, 0),
         "[" + Cabeca + Descricao +
             R"("cantidad":2,"importeUnitario":5,"importe":8,"descuento":2,"descuentos":[)"
             R"({"idDescuento":1,"idPromocion":900,"importeDescuento":2,)"
             R"("tipoDescuento":"DescXLineaCombo"}]}])"},
        {"a promotion id without promotion quantity gives no discount entry",
         Item(2, 5, 8, 2, 0, 0, 900),
         "[" + Cabeca + Descricao +
             R"("cantidad":2,"importeUnitario":5,"importe":8,"descuento":2}])"},
        {"a manual discount outside promotions", Item(1, 10, 9, 1),
         "[" + Cabeca + Descricao +
             R"("cantidad":1,"importeUnitario":10,"importe":9,"descuento":1,"descuentos":[)"
             R"({"idDescuento":1,"importeDescuento":1,"tipoDescuento":"BonifImporteManual"}]}])"},
        {"a negative discount outside promotions is a surcharge", Item(1, 10, 12, -2),
         "[" + Cabeca + Descricao +
             R"("cantidad":1,"importeUnitario":10,"importe":10,"descuento":-2}])"},
        {"a surcharge comes off the line's amount", Item(1, 10, 10.5, 0, 0.5),
         "[" + Cabeca + Descricao +
             R"("cantidad":1,"importeUnitario":10,"importe":10,"descuento":0}])"},
        {"quantity to 3 decimals, unit price to 3, amounts to 2 with ties to even",
         Item(1.2345, 2.0005, 2.465, 0.125),
         "[" + Cabeca + Descricao +
             R"("cantidad":1.234,"importeUnitario":2,"importe":2.46,"descuento":0.12,"descuentos":[)"
             R"({"idDescuento":1,"importeDescuento":0.12,"tipoDescuento":"BonifImporteManual"}]}])"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        EXPECT_EQ(Detalhes(C.Item), C.Esperado);
    }
}

// A 13-digit code stored as zeros before eight digits goes out as those eight; a full 13-digit
// code, a 14-digit code and a plain eight-digit code go out unchanged.
TEST(DetalhesCupom, AnEan8KeptPaddedGoesOutAsItsEightDigits) {
    struct {
        const char* Ean;
        const char* Enviado;
    } Casos[] = {
        {"0000078912345", "78912345"},
        {"7891234567895", "7891234567895"},
        {"17891234567892", "17891234567892"},
        {"78912345", "78912345"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Ean);
        // The split item is used so both detail lines must carry the same sent barcode.
        const QString Doc = Detalhes(Item(3, 5, 14.5, 1, 0.5, 2, 900, 0, C.Ean));
        // both lines of a split item carry it
        EXPECT_EQ(
            Doc.count(QStringLiteral(R"("codigoBarras":")") + QLatin1String(C.Enviado) + u'"'), 2)
            << Doc.toStdString();
    }
}

// Payments are walked in order: each is cut to what is still owed, one rounding to 0.00 is
// skipped, once the total is covered later ones are dropped, and any rest is added as kind 9
// without a description.
TEST(PagosCupom, PaymentsAreCutToTheTotalAndTheRestIsDeclared) {
    // Kind defaults to 9 and name to DINHEIRO, so most cases vary only the amount.
    const auto Pagto = [](double Valor, const char* Nome = "DINHEIRO", qint64 Tipo = 9) {
        return TPagamentoCupom{Tipo, QString::fromLatin1(Nome), Valor};
    };
    // Worked: 30 then 50 against 70 gives 30 and 70 - 30 = 40; 50 against 70 leaves 20 as kind 9;
    // 0.1 and 0.2 against 0.3 leave no rest to declare.
    struct {
        const char* Caso;
        double Total;
        QList<TPagamentoCupom> Pagamentos;
        const char* Esperado;
    } Casos[] = {
        {"the second payment cut to what was left",
         70,
         {Pagto(30), Pagto(50, "CARTAO", 10)},
         R"([{"importe":30,"codigoTipoPago":9,"descripcionFormaPago":"DINHEIRO"},)"
         R"({"importe":40,"codigoTipoPago":10,"descripcionFormaPago":"CARTAO"}])"},
        {"what no payment covers goes out as kind 9",
         70,
         {Pagto(50, "CARTAO", 13)},
         R"([{"importe":50,"codigoTipoPago":13,"descripcionFormaPago":"CARTAO"},)"
         R"({"importe":20,"codigoTipoPago":9}])"},
        {"no payment at all", 70, {}, R"([{"importe":70,"codigoTipoPago":9}])"},
        {"a payment rounding to 0.00 is skipped and the scan goes on",
         70,
         {Pagto(0.004, "TROCO"), Pagto(70)},
         R"([{"importe":70,"codigoTipoPago":9,"descripcionFormaPago":"DINHEIRO"}])"},
        {"change given is left out, later payments ignored",
         70,
         {Pagto(100), Pagto(5, "VALE")},
         R"([{"importe":70,"codigoTipoPago":9,"descripcionFormaPago":"DINHEIRO"}])"},
        {"cents add up exactly",
         0.3,
         {Pagto(0.1), Pagto(0.2)},
         R"([{"importe":0.1,"codigoTipoPago":9,"descripcionFormaPago":"DINHEIRO"},)"
         R"({"importe":0.2,"codigoTipoPago":9,"descripcionFormaPago":"DINHEIRO"}])"},
        {"a ticket of 0 declares nothing", 0, {}, "[]"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        EXPECT_EQ(PagosCupom(C.Total, C.Pagamentos).ToJSON(), QString::fromLatin1(C.Esperado));
    }
}
