// Tickets of a store's sales day sent to the service for real: the document built
// from the ERP's sales and payment rows, and the status row of every attempt.
#include "VendasTeste.h"
#include "data/Dialeto.h"
#include "routines/Cupons.h"
#include "util/Utilidades.h"

#include <QSet>

namespace {

// The sales day every ticket row is written on unless a test moves it, and the day each EnviaDia
// call is given, so a row on Dia.addDays(-1) lies outside the run.
const QDate Dia(2026, 12, 11);

// Store 1 of service company 10 is service store 3.
const QList<TLojaTeste> Lojas = {{.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3}};

// Reads every status row the ticket routine writes; the ORDER BY keeps the compared list stable
// when several tickets are recorded.
const QString KStatus =
    QStringLiteral("SELECT NUM_CUPOM_FISCAL, NUM_PDV, COD_LOJA, DTA_SAIDA, TIPO_STATUS_ENVIO, "
                   "TIPO_HTTP_STATUS, DES_JSON_ERRO FROM TAB_QUORVANTA_FECH_CUPOM "
                   "ORDER BY COD_LOJA, NUM_PDV, NUM_CUPOM_FISCAL");

// Fixture for the ticket routine: VendasTeste gets the store map and TCupons::KSqlCupons, and each
// test writes ERP rows through Venda, Pdv, Entidade and Pagto before calling EnviaDia, then reads
// Fonte, the simulator's requests and the status table.
class Cupons : public VendasTeste<TCupons> {
protected:
    // Till 7's serial is the numeroSerieEcf the first test expects; till 3 exists for the test
    // that leaves it out of the day.
    Cupons() : VendasTeste(Lojas, TCupons::KSqlCupons) {
        Pdv(1, 7, "BE0907SC5634");
        Pdv(1, 3, "BE0907SC0003");
        // Till keys 1 (cash) and 2 (debit card) of store 1.
        Entidade(1, "DINHEIRO", 0, "N", 1, "1");
        // Entity kind 0 goes out as payment kind 9, and kind 1 with debit flag S as kind 13, as
        // the first test's pagos show.
        Entidade(2, "CARTAO DEBITO", 1, "S", 1, "2");
    }

    // The fixture's source query is prepared by TCupons::FQryCuponsBeforeOpen rather than by test
    // code.
    void Prepara(TQuery& Q) override { TCupons::FQryCuponsBeforeOpen(Q); }

    // Writes an entity and its till key at one store; the entity is UPDATE OR INSERT, so a code
    // can be redefined, while the store link is a plain insert. A null Tecla becomes SQL NULL and
    // any other key is quoted text, so "07", "0" and "00" are stored as written.
    void Entidade(int Cod, const QString& Des, int Tipo, const QString& Debito, int Loja,
                  const QString& Tecla) {
        Executa({QStringLiteral("UPDATE OR INSERT INTO TAB_ENTIDADE VALUES (%1, '%2', %3, '%4')")
                     .arg(Cod)
                     .arg(Des)
                     .arg(Tipo)
                     .arg(Debito),
                 QStringLiteral("INSERT INTO TAB_ENTIDADE_LOJA VALUES (%1, %2, %3)")
                     .arg(Cod)
                     .arg(Loja)
                     .arg(Tecla.isNull() ? QStringLiteral("NULL") : u'\'' + Tecla + u'\'')});
    }

    // Adds one payment at store 1 on the sales day; Finalizadora is the till key matched through
    // TAB_ENTIDADE_LOJA, and Valor is spliced unquoted, so it must be a numeric literal such as
    // "10".
    void Pagto(int Cupom, int Finalizadora, const QString& Valor, int Pdv = 7) {
        Executa({QStringLiteral("INSERT INTO TAB_CUPOM_FINALIZADORA VALUES (1, %1, %2, '%3', %4, "
                                "%5)")
                     .arg(Pdv)
                     .arg(Cupom)
                     .arg(Dia.toString(Qt::ISODate))
                     .arg(Finalizadora)
                     .arg(Valor)});
    }

    // A ticket of one plain item of Valor on till 7.
    void CupomSimples(int Cupom, const QString& Valor = QStringLiteral("5")) {
        Venda({.Cupom = Cupom, .Venda = Valor, .Total = Valor});
    }
};

} // namespace

// Worked totals: P1's 14.5 plus P3's 5.5 give total 20; descuentoTotal 0.5 is P1's discount 1 less
// its surcharge 0.5; cantidadItems 3 equals the detail entries (P1 split in two, P3 one), not the
// 4 units.
TEST_F(Cupons, ATicketGoesOutWithItsItemsAndPaymentsAndIsMarkedSent) {
    // Part of the quantity under promotion 900, with a surcharge.
    Venda({.Cupom = 1001,
           .Hora = {9, 15},
           .Qtd = "3",
           .Venda = "5",
           .Total = "14.5",
           .Desconto = "1",
           .Acrescimo = "0.5",
           .QtdPromocao = "2",
           .CodQuorvanta = "900"});
    // The earliest item gives the ticket's time; an EAN-8 stored padded.
    Venda({.Cupom = 1001,
           .Hora = {9, 10, 5},
           .Produto = "P3",
           .Ean = "0000078912345",
           .Venda = "5.5",
           .Total = "5.5"});
    // Not part of the ticket: a return, a line of quantity 0, a cancelled ticket, another day.
    Venda({.Cupom = 1001, .Hora = {8, 0}, .Total = "99", .TipoSaida = 5});
    Venda({.Cupom = 1001, .Hora = {8, 0}, .Qtd = "0", .Total = "99"});
    Venda({.Cupom = 1002, .Total = "99", .Cancelado = "S"});
    Venda({.Cupom = 1003, .Dia = Dia.addDays(-1), .Total = "99"});
    // Payments 10 and 15 exceed the total of 20, so the debit card goes out cut to the 10 still
    // owed.
    Pagto(1001, 1, "10");
    Pagto(1001, 2, "15");

    EnviaDia(1, Dia);

    // Only ticket 1001 becomes a source row; the excluded 08:00 lines, though earlier, do not move
    // the ticket's moment from 09:10:05.
    ASSERT_EQ(Fonte->RecordCount(), 1);
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 1);
    const auto Reqs = Simulador.Requisicoes();
    ASSERT_EQ(Reqs.size(), 1u);
    EXPECT_EQ(Reqs[0].Metodo, "POST");
    // The path carries service company 10, service store 3 and till 7, taken from Lojas and the
    // sale.
    EXPECT_EQ(Reqs[0].Alvo,
              "/products.apibackend.rest.server/api/minoristas/10/locales/3/cajas/7/movimientos");
    EXPECT_EQ(Reqs[0].TipoConteudo.substr(0, 16), "application/json");
    const QString Momento = DataHoraISO8601(QDateTime(Dia, QTime(9, 10, 5)));
    const QString Cabeca =
        R"({"cnpjLocal":"00000000000001","fechaOperacion":")" + Momento +
        R"(","cantidadItems":3,"numeroSerieEcf":"BE0907SC5634","total":20,"descuentoTotal":0.5,)"
        R"("numeroCuponFiscal":"1001","numeroOperacionFiscal":1001,"detalles":[)";
    // P1 splits: 2 units under promotion 900 at 2 x 5 - 1 = 9 with the promotion entry, then the
    // third unit at 5 + 0.5 = 5.5 with the surcharge as discount -0.5; only the first line repeats
    // the description.
    const QString ItemP1 =
        R"({"codigoTipoDetalle":4,"codigoArticulo":"P1","codigoBarras":"7891234567895",)"
        R"("descripcionArticulo":"ARROZ 5KG","cantidad":2,"importeUnitario":5,"importe":9,)"
        R"("descuento":1,"descuentos":[{"idDescuento":1,"idPromocion":900,"importeDescuento":1,)"
        R"("tipoDescuento":"DescXLineaCombo"}]},)"
        R"({"codigoTipoDetalle":4,"codigoArticulo":"P1","codigoBarras":"7891234567895",)"
        R"("cantidad":1,"importeUnitario":5,"importe":5.5,"descuento":-0.5})";
    // The quotes in the product name are escaped, and the padded barcode goes out as its eight
    // digits.
    const QString ItemP3 =
        R"({"codigoTipoDetalle":4,"codigoArticulo":"P3","codigoBarras":"78912345",)"
        R"("descripcionArticulo":"OLEO \"SOJA\"","cantidad":1,"importeUnitario":5.5,)"
        R"("importe":5.5,"descuento":0})";
    const QString Pagos =
        R"(],"pagos":[{"importe":10,"codigoTipoPago":9,"descripcionFormaPago":"DINHEIRO"},)"
        R"({"importe":10,"codigoTipoPago":13,"descripcionFormaPago":"CARTAO DEBITO"}]})";
    // The items come in the order the database returns them.
    const QString Corpo = QString::fromStdString(Reqs[0].Corpo);
    EXPECT_TRUE(Corpo == Cabeca + ItemP1 + u',' + ItemP3 + Pagos ||
                Corpo == Cabeca + ItemP3 + u',' + ItemP1 + Pagos)
        << Corpo.toStdString();
    EXPECT_EQ(Reqs[0].Status, 200);

    // An accepted ticket leaves status 0, HTTP 200 and an empty error column, one row per ticket,
    // till, store and sale day.
    EXPECT_EQ(Linhas(KStatus),
              QStringList{"NUM_CUPOM_FISCAL=1001|NUM_PDV=7|COD_LOJA=1|DTA_SAIDA=11/12/2026|"
                          "TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=200|DES_JSON_ERRO="});
    // The request and the answer are kept whole; the row's dates come from the database.
    const QStringList Blobs =
        Linhas("SELECT DES_JSON_ENVIO, DES_JSON_RETORNO, "
               "CASE WHEN DTA_ENVIO IS NOT NULL AND DTA_CADASTRO = DTA_ENVIO THEN 'S' END D "
               "FROM TAB_QUORVANTA_FECH_CUPOM");
    // D=S needs both dates set and equal, which a first insert gives because both take the
    // database time.
    EXPECT_EQ(Blobs, QStringList{"DES_JSON_ENVIO=" + Corpo +
                                 R"(|DES_JSON_RETORNO={"mensaje":"OK"})"
                                 "|D=S"});

    // Sent: the next run of the day finds nothing.
    Simulador.Reinicia();
    // A second run with a reset simulator must read no source row, since the status row now marks
    // the ticket sent.
    EnviaDia(1, Dia);
    EXPECT_EQ(Fonte->RecordCount(), 0);
    EXPECT_TRUE(Simulador.Requisicoes().empty());
}

// 00:00:00 beats 00:00:01 as the earliest item; the second check spells the moment literally, so
// it holds even if DataHoraISO8601 itself were shifted.
TEST_F(Cupons, TheTicketTimeIsItsEarliestItemEvenAtMidnight) {
    Venda({.Cupom = 5, .Hora = {0, 0}});
    Venda({.Cupom = 5, .Hora = {0, 0, 1}, .Produto = "P2"});
    EnviaDia(1, Dia);
    const QStringList C = Corpos("movimientos");
    ASSERT_EQ(C.size(), 1);
    EXPECT_TRUE(C[0].contains(R"("fechaOperacion":")" +
                              DataHoraISO8601(QDateTime(Dia, QTime(0, 0))) + u'"'))
        << C[0].toStdString();
    EXPECT_TRUE(C[0].contains(QStringLiteral("2026-12-11T00:00:00.000"))) << C[0].toStdString();
}

TEST_F(Cupons, PaymentKindsFollowTheEntityFoundThroughTheTillKey) {
    // Keys 3 to 11 of store 1: each entity kind once. Key 12 belongs to two entities,
    // the lowest wins; key "07" is read as 7; key "0", "00" and none are no keys.
    struct {
        int Entidade;
        const char* Nome;
        int Tipo;
        const char* Debito;
        const char* Tecla;
    } Entidades[] = {
        {10, "CREDITO", 1, "N", "3"},   {11, "CHEQUE", 2, "N", "4"},
        {12, "CONVENIO3", 3, "N", "5"}, {13, "CONVENIO4", 4, "N", "6"},
        {14, "VALE5", 5, "N", "07"},    {15, "VALE7", 7, "N", "8"},
        {16, "OUTRO6", 6, "N", "9"},    {17, "OUTRO_NULO", -1, "N", "10"},
        {21, "PRIMEIRA", 2, "N", "12"}, {22, "SEGUNDA", 0, "N", "12"},
        {30, "SEM TECLA", 2, "N", "0"}, {31, "SEM TECLA 2", 2, "N", "00"},
    };
    // Every entity here goes to store 1 through Entidade, so each key is stored as quoted text.
    for (const auto& E : Entidades)
        Entidade(E.Entidade, E.Nome, E.Tipo, E.Debito, 1, E.Tecla);
    // Entity 17 is written with kind -1 and then set to NULL, since Entidade always writes the
    // kind as a number.
    Executa({"UPDATE TAB_ENTIDADE SET NUM_TIPO = NULL WHERE COD_ENTIDADE = 17"});
    // The same key at another store names another entity.
    Entidade(40, "OUTRA LOJA", 2, "N", 2, "13");

    Venda({.Cupom = 9, .Venda = "100", .Total = "100"});
    // Nine keys are read (3 to 10 and 12) at 1 each, so 9 is covered and 100 - 9 = 91 goes out as
    // kind 9 without a description, printed as "-".
    for (const int Tecla : {3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 0})
        Pagto(9, Tecla, "1");
    EnviaDia(1, Dia);

    const QStringList C = Corpos("movimientos");
    ASSERT_EQ(C.size(), 1);
    // A set, so the payments' order does not matter; mapping seen here: kind 1 to 10, 2 to 11, 3,
    // 4, 5 and 7 to 12, 6 and NULL to 9, key 12 to entity 21 and key 7 to entity 14 through "07".
    QSet<QString> Pagos;
    for (const QJsonValue P :
         QJsonDocument::fromJson(C[0].toUtf8()).object().value(QStringLiteral("pagos")).toArray())
        Pagos << QStringLiteral("%1=%2:%3")
                     .arg(P[QStringLiteral("descripcionFormaPago")].toString(QStringLiteral("-")))
                     .arg(P[QStringLiteral("codigoTipoPago")].toInt())
                     .arg(P[QStringLiteral("importe")].toDouble());
    // Keys 13 and 0 name no entity of this store: their payments are not read, and what
    // they leave uncovered goes out as kind 9.
    EXPECT_EQ(Pagos, (QSet<QString>{"CREDITO=10:1", "CHEQUE=11:1", "CONVENIO3=12:1",
                                    "CONVENIO4=12:1", "VALE5=12:1", "VALE7=12:1", "OUTRO6=9:1",
                                    "OUTRO_NULO=9:1", "PRIMEIRA=11:1", "-=9:91"}));
}

TEST_F(Cupons, TillsLeftOutOfTheDayAreNotSent) {
    Venda({.Pdv = 7, .Cupom = 1});
    Venda({.Pdv = 3, .Cupom = 2});
    // The extra condition joins the routine's query, so till 3's ticket never reaches Fonte and
    // gets no status row.
    EnviaDia(1, Dia, QStringLiteral(" AND TAB_PRODUTO_PDV.NUM_PDV NOT IN (3) "));
    ASSERT_EQ(Fonte->RecordCount(), 1);
    EXPECT_EQ(Linhas("SELECT NUM_PDV, NUM_CUPOM_FISCAL FROM TAB_QUORVANTA_FECH_CUPOM"),
              QStringList{"NUM_PDV=7|NUM_CUPOM_FISCAL=1"});
}

TEST_F(Cupons, TheAnswerDecidesTheStatusOfTheAttempt) {
    const std::string JaExiste = R"({"appErrorCode":"MOVIMIENTO_YA_EXISTE"})";
    // Over 4000 characters, so the cut of the error column shows.
    const std::string Longo = R"({"appErrorCode":"X","detalhe":")" + std::string(5000, 'x') + "\"}";
    struct {
        const char* Caso;
        int Status; // 0: no fault
        const char* TipoConteudo;
        std::string Corpo;
        int StatusEnvio;
    } Casos[] = {
        {"accepted", 0, "", "", 0},
        {"already held, as application/json", 409, "application/json", JaExiste, 0},
        {"already held, with a charset", 409, "application/json; charset=utf-8", JaExiste, 0},
        {"already held, but as text/plain", 409, "text/plain", JaExiste, 1},
        {"another routine's code", 409, "application/json",
         R"({"appErrorCode":"CIERRE_DIARIO_YA_EXISTE"})", 1},
        {"a JSON array", 409, "application/json", R"(["MOVIMIENTO_YA_EXISTE"])", 1},
        {"the code not a string", 409, "application/json", R"({"appErrorCode":1})", 1},
        {"a server error", 500, "application/json", R"({"mensaje":"falhou"})", 1},
        {"a long error body", 400, "application/json", Longo, 1},
    };
    CupomSimples(1);
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        // Each case starts with no status row and a fresh simulator, so every attempt is a first
        // insert for ticket 1.
        Executa({"DELETE FROM TAB_QUORVANTA_FECH_CUPOM"});
        Simulador.Reinicia();
        // Status 0 sets no fault, and the simulator answers 200 with {"mensaje":"OK"}.
        if (C.Status) {
            TFalha F;
            F.Tipo = TTipoFalha::Resposta;
            F.Status = C.Status;
            F.TipoConteudo = C.TipoConteudo;
            F.Corpo = C.Corpo;
            Simulador.DefineFalha("movimientos", F);
        }
        EnviaDia(1, Dia);
        const QString Corpo =
            C.Status ? QString::fromStdString(C.Corpo) : QStringLiteral(R"({"mensaje":"OK"})");
        EXPECT_EQ(Linhas("SELECT TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS FROM "
                         "TAB_QUORVANTA_FECH_CUPOM"),
                  QStringList{QStringLiteral("TIPO_STATUS_ENVIO=%1|TIPO_HTTP_STATUS=%2")
                                  .arg(C.StatusEnvio)
                                  .arg(C.Status ? C.Status : 200)});
        // The error column holds the answer of a failure, cut; the answer column all of it.
        EXPECT_EQ(Linhas("SELECT DES_JSON_ERRO, DES_JSON_RETORNO FROM TAB_QUORVANTA_FECH_CUPOM"),
                  QStringList{"DES_JSON_ERRO=" + (C.Status ? Corpo.left(4000) : QString()) +
                              "|DES_JSON_RETORNO=" + Corpo});
    }
}

// Ticket 1 has a refused row and is sent again, ticket 2 an accepted one and is skipped, ticket 3
// none; so Fonte holds 2 rows and the bodies name 1 and 3.
TEST_F(Cupons, ATicketNotYetAcceptedIsSentAgainAndItsRowKeepsItsFirstDate) {
    CupomSimples(1);
    CupomSimples(2);
    CupomSimples(3);
    Executa({// refused before: sent again
             "INSERT INTO TAB_QUORVANTA_FECH_CUPOM (NUM_CUPOM_FISCAL, NUM_PDV, COD_LOJA, "
             "DTA_SAIDA, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DES_JSON_ERRO, DTA_ENVIO, "
             "DTA_CADASTRO) VALUES (1, 7, 1, '2026-12-11', 1, 500, 'falhou', "
             "'2026-12-11 22:00:00', '2026-12-11 21:00:00')",
             // accepted before: never sent again
             "INSERT INTO TAB_QUORVANTA_FECH_CUPOM (NUM_CUPOM_FISCAL, NUM_PDV, COD_LOJA, "
             "DTA_SAIDA, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DTA_ENVIO, DTA_CADASTRO) VALUES "
             "(2, 7, 1, '2026-12-11', 0, 200, '2026-12-11 21:00:00', '2026-12-11 21:00:00')"});

    EnviaDia(1, Dia);

    EXPECT_EQ(Fonte->RecordCount(), 2);
    QStringList Cupons;
    for (const QString& C : Corpos("movimientos"))
        Cupons << QJsonDocument::fromJson(C.toUtf8())
                      .object()
                      .value(QStringLiteral("numeroCuponFiscal"))
                      .toString();
    Cupons.sort();
    EXPECT_EQ(Cupons, (QStringList{"1", "3"}));
    // CADASTRO shows whether the seeded time stayed ("primeiro") or was set this run, within a day
    // of DTA_ENVIO ("agora"); ENVIO shows whether DTA_ENVIO moved past the seeded times. Ticket
    // 1's update changes DTA_ENVIO but keeps DTA_CADASTRO.
    EXPECT_EQ(Linhas("SELECT NUM_CUPOM_FISCAL, TIPO_STATUS_ENVIO, TIPO_HTTP_STATUS, DES_JSON_ERRO, "
                     "CASE WHEN DTA_CADASTRO = '2026-12-11 21:00:00' THEN 'primeiro' "
                     "WHEN DTA_CADASTRO >= DTA_ENVIO - 1 THEN 'agora' END CADASTRO, "
                     "CASE WHEN DTA_ENVIO > '2026-12-12 00:00:00' THEN 'agora' ELSE 'antes' END "
                     "ENVIO FROM TAB_QUORVANTA_FECH_CUPOM ORDER BY NUM_CUPOM_FISCAL"),
              (QStringList{"NUM_CUPOM_FISCAL=1|TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=200|"
                           "DES_JSON_ERRO=|CADASTRO=primeiro|ENVIO=agora",
                           "NUM_CUPOM_FISCAL=2|TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=200|"
                           "DES_JSON_ERRO=|CADASTRO=primeiro|ENVIO=antes",
                           "NUM_CUPOM_FISCAL=3|TIPO_STATUS_ENVIO=0|TIPO_HTTP_STATUS=200|"
                           "DES_JSON_ERRO=|CADASTRO=agora|ENVIO=agora"}));
}

// Oracle cannot run here, so its form of the status statements is checked as text.
TEST(CuponsOracle, TheStatusRowTakesTheDatabaseTimeFromSysdate) {
    // Both insert forms end with the database clock written twice after DES_JSON_RETORNO: SYSDATE
    // on Oracle, CURRENT_TIMESTAMP on Firebird.
    EXPECT_TRUE(TCupons::SqlIns(KTipoBDOracle).endsWith(":DES_JSON_RETORNO, SYSDATE, SYSDATE) "));
    EXPECT_TRUE(TCupons::SqlIns(KTipoBDFirebird)
                    .endsWith(":DES_JSON_RETORNO, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) "));
    // The update refreshes DTA_ENVIO from the database clock and never names DTA_CADASTRO, which
    // keeps a row's first date across resends.
    EXPECT_TRUE(TCupons::SqlUpd(KTipoBDOracle).contains("DTA_ENVIO = SYSDATE WHERE"));
    EXPECT_FALSE(TCupons::SqlUpd(KTipoBDOracle).contains("DTA_CADASTRO"));
}
