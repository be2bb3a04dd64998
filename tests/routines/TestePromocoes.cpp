// The service's promotions of a store written into the ERP: the lists asked for, the
// per-ticket limit of each promotion, the header of each kind, its life from created
// to cancelled and back, and what a promotion that cannot be read does to the rest.
#include "PromocoesTeste.h"

#include <clocale>

namespace {

// The helpers return store 1's rows for one service promotion id as "COLUMN=value" joined by '|'.
// Several rows would be joined by ',', and no row gives "".
class Promocoes : public PromocoesTeste {
protected:
    // TIPO_PROGRAMACAO|QTD_PRECO_DIF|QTD_BRINDES|TIPO_PRECO_DIF|VAL_PRECO_DIF|
    // TIPO_APLIC_PRECO_DIF|QTD_LIMITE of the service promotion Id of store 1.
    QString Mecanica(int Id) {
        return Linhas(QStringLiteral("SELECT TIPO_PROGRAMACAO, QTD_PRECO_DIF, QTD_BRINDES, "
                                     "TIPO_PRECO_DIF, VAL_PRECO_DIF, TIPO_APLIC_PRECO_DIF, "
                                     "QTD_LIMITE FROM TAB_PROGRAMACAO WHERE COD_QUORVANTA = %1 "
                                     "AND COD_LOJA = 1")
                          .arg(Id))
            .join(u',');
    }
    // COD_PROG|DES_PROGRAMACAO|DTA_FINAL|HOR_FINAL|FLG_QUORVANTA_ACEITA of it.
    QString Cabecalho(int Id) {
        return Linhas(QStringLiteral("SELECT COD_PROG, DES_PROGRAMACAO, DTA_FINAL, HOR_FINAL, "
                                     "FLG_QUORVANTA_ACEITA FROM TAB_PROGRAMACAO WHERE "
                                     "COD_QUORVANTA = %1 AND COD_LOJA = 1")
                          .arg(Id))
            .join(u',');
    }
    // Counts rows of every store, so it shows any promotion written anywhere.
    int Programacoes() {
        return Linhas(QStringLiteral("SELECT COD_PROG FROM TAB_PROGRAMACAO")).size();
    }
};

} // namespace

TEST_F(Promocoes, EachKindGetsItsMechanicsAndTheUnknownOnesAreSkipped) {
    // A variable discount of 20 that carries its own benefit block of one item.
    json ComBeneficio = {{"descuento", 20}};
    ComBeneficio["beneficios"]["items"] = json::array({json{{"cantidad", 1}}});
    json Lista = json::array();
    // Buy 3 pay 2: this gives QTD_PRECO_DIF 2 and QTD_BRINDES 1, the one article given away.
    Lista.push_back(Promocao(501, "LLEVA_PAGA", {"7891234567895"}, {{"paga", 2}}, 3));
    // REGALO is a kind the routine does not handle, so nothing is written for it and no limit is
    // asked for it.
    Lista.push_back(Promocao(502, "REGALO", {"7890000000017"}));
    Lista.push_back(Promocao(503, "DESCUENTO_VARIABLE", {"7890000000017"}, ComBeneficio, 2));
    // A fixed price is stored as a price per unit: 10.5 for 3 gives VAL_PRECO_DIF 3.5. For 505 the
    // string "7.5" for 2 gives 3.75.
    Lista.push_back(Promocao(504, "PRECIO_FIJO", {"7890000000024"}, {{"precio", 10.5}}, 3));
    Lista.push_back(Promocao(505, "PRECIO_FIJO", {"0000007891234"}, {{"precio", "7.5"}}, 2));
    // The limit arrives as the string "5" and is stored as the integer 5. It is the only limit set
    // explicitly.
    json Limite504 = {{"limitePromocionesPorTicket", "5"}};
    DefineListas(Lista, json::array(), {{"504", Limite504}});
    Envia(1, 1);

    // The rejected list first, then the accepted one, then one limit per promotion of
    // a known kind.
    std::vector<std::string> Alvos;
    for (const auto& R : Simulador.Requisicoes()) {
        EXPECT_EQ(R.Metodo, "GET");
        EXPECT_EQ(R.Status, 200) << R.Alvo;
        Alvos.push_back(R.Alvo);
    }
    const std::string Base = "/pmkt-rest-api/minoristas/10/locales/3/promociones";
    // Store 1 is addressed as company 10 and service store 3. 502 has no limit request because its
    // kind is skipped.
    EXPECT_EQ(Alvos, (std::vector<std::string>{
                         Base + "?estado=rechazada", Base + "?estado=aceptada",
                         Base + "/501/promocionesXTicket", Base + "/503/promocionesXTicket",
                         Base + "/504/promocionesXTicket", Base + "/505/promocionesXTicket"}));

    EXPECT_EQ(Mecanica(501), "TIPO_PROGRAMACAO=1|QTD_PRECO_DIF=2|QTD_BRINDES=1|TIPO_PRECO_DIF=0|"
                             "VAL_PRECO_DIF=0.0000|TIPO_APLIC_PRECO_DIF=0|QTD_LIMITE=2");
    EXPECT_EQ(Mecanica(502), "");
    EXPECT_EQ(Mecanica(503), "TIPO_PROGRAMACAO=2|QTD_PRECO_DIF=2|QTD_BRINDES=0|TIPO_PRECO_DIF=1|"
                             "VAL_PRECO_DIF=20.0000|TIPO_APLIC_PRECO_DIF=2|QTD_LIMITE=2");
    EXPECT_EQ(Mecanica(504), "TIPO_PROGRAMACAO=2|QTD_PRECO_DIF=3|QTD_BRINDES=0|TIPO_PRECO_DIF=0|"
                             "VAL_PRECO_DIF=3.5000|TIPO_APLIC_PRECO_DIF=2|QTD_LIMITE=5");
    EXPECT_EQ(Mecanica(505), "TIPO_PROGRAMACAO=2|QTD_PRECO_DIF=2|QTD_BRINDES=0|TIPO_PRECO_DIF=0|"
                             "VAL_PRECO_DIF=3.7500|TIPO_APLIC_PRECO_DIF=2|QTD_LIMITE=2");
    // The condition's articles are gifts too when the promotion has no benefit block.
    const QStringList Lidos = Linhas(
        "SELECT P.COD_QUORVANTA, I.COD_PRODUTO, I.FLG_CARGA_PDV, "
        "(SELECT COUNT(*) FROM TAB_PRODUTO_PROG_BRINDES B WHERE B.COD_PROG = I.COD_PROG) B, "
        "(SELECT COUNT(*) FROM TAB_PROGRAMACAO_BRINDES_EAN B WHERE B.COD_PROG = I.COD_PROG) BE, "
        "(SELECT LIST(E.COD_EAN) FROM TAB_PROGRAMACAO_EAN E WHERE E.COD_PROG = I.COD_PROG) E "
        "FROM TAB_PRODUTO_PROG I JOIN TAB_PROGRAMACAO P ON P.COD_PROG = I.COD_PROG "
        "ORDER BY P.COD_QUORVANTA");
    // 503 has a benefit block, so its condition article gets no gift rows (B=0, BE=0). The other
    // three take their condition article as a gift. Each barcode resolves to an ERP product (for
    // example 7890000000017 to A3), and new items start with FLG_CARGA_PDV N.
    EXPECT_EQ(Lidos,
              (QStringList{
                  "COD_QUORVANTA=501|COD_PRODUTO=A1|FLG_CARGA_PDV=N|B=1|BE=1|E=7891234567895",
                  "COD_QUORVANTA=503|COD_PRODUTO=A3|FLG_CARGA_PDV=N|B=0|BE=0|E=7890000000017",
                  "COD_QUORVANTA=504|COD_PRODUTO=A4|FLG_CARGA_PDV=N|B=1|BE=1|E=7890000000024",
                  "COD_QUORVANTA=505|COD_PRODUTO=A2|FLG_CARGA_PDV=N|B=1|BE=1|E=0000007891234",
              }));
    // The first promotion written gets code 1. Its hours run from 1 to 23 and it is flagged as
    // accepted.
    EXPECT_EQ(Linhas("SELECT COD_PROG, DES_PROGRAMACAO, DTA_INICIAL, DTA_FINAL, FLG_INICIO, "
                     "HOR_INICIO, HOR_FINAL, COD_LOJA, FLG_QUORVANTA_ACEITA FROM TAB_PROGRAMACAO "
                     "WHERE COD_QUORVANTA = 501"),
              QStringList{"COD_PROG=1|DES_PROGRAMACAO=PROMOCAO 501|DTA_INICIAL=" + Data(Inicio()) +
                          "|DTA_FINAL=" + Data(Fim()) +
                          "|FLG_INICIO=S|HOR_INICIO=1|HOR_FINAL=23|COD_LOJA=1|"
                          "FLG_QUORVANTA_ACEITA=S"});
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join(u'\n').toStdString();
}

// Under pt_BR the decimal separator is a comma, so a locale-aware parse of "10.5" would not give
// 10.5.
TEST_F(Promocoes, AFixedPriceIsReadWithAPointWhateverTheMachinesLocale) {
    const std::string Anterior = std::setlocale(LC_ALL, nullptr);
    const QLocale LocaleAnterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    std::setlocale(LC_ALL, "pt_BR.UTF-8");
    DefineListas(
        json::array({Promocao(504, "PRECIO_FIJO", {"7890000000024"}, {{"precio", "10.5"}}, 3),
                     Promocao(505, "PRECIO_FIJO", {"7891234567895"}, {{"precio", 12.9}}, 1)}));
    Envia(1, 1);
    // Both locales are restored before the assertions, so a failing check cannot leave them
    // changed for later tests.
    std::setlocale(LC_ALL, Anterior.c_str());
    QLocale::setDefault(LocaleAnterior);
    // "10.5" for 3 gives 3.5, and 12.9 for 1 stays 12.9.
    EXPECT_EQ(Linhas("SELECT VAL_PRECO_DIF FROM TAB_PROGRAMACAO ORDER BY COD_QUORVANTA"),
              (QStringList{"VAL_PRECO_DIF=3.5000", "VAL_PRECO_DIF=12.9000"}));
}

// The code taken is the counter when it is above the highest existing code, otherwise the highest
// plus one. Counter 500 with highest 120 uses 500 and leaves 501. Counter 100 with highest 120
// uses 121 and leaves 122.
TEST_F(Promocoes, ThePromotionCodeIsTheCounterOrTheNextAfterTheHighest) {
    struct {
        int Contador;
        int Maior;
        const char* Codigo;
        const char* ContadorDepois;
    } Casos[] = {{500, 120, "COD_PROG=500", "PROXIMO_VALOR=501"},
                 {100, 120, "COD_PROG=121", "PROXIMO_VALOR=122"}};
    int Id = 700;
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Codigo);
        Ambiente.Banco().Executa(QStringList{
            "DELETE FROM TAB_PROGRAMACAO",
            QStringLiteral("UPDATE TAB_PROXIMO_CODIGO SET PROXIMO_VALOR = %1").arg(C.Contador)});
        // An ERP promotion that ended 20 days ago holds code C.Maior, the highest in the table.
        ProgramacaoErp(C.Maior, Hoje.addDays(-30), 1, Hoje.addDays(-20), 23, {});
        // The id is incremented so each case writes a new service promotion instead of updating
        // the last one.
        DefineListas(json::array({Promocao(++Id, "LLEVA_PAGA", {"7891234567895"}, {{"paga", 2}})}));
        Envia(1, 1);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COD_PROG FROM TAB_PROGRAMACAO WHERE "
                                        "COD_QUORVANTA = %1")
                             .arg(Id)),
                  QStringList{C.Codigo});
        EXPECT_EQ(Linhas("SELECT PROXIMO_VALOR FROM TAB_PROXIMO_CODIGO"),
                  QStringList{C.ContadorDepois});
    }
}

TEST_F(Promocoes, APromotionLivesFromCreatedToCancelledAndBack) {
    // 60 characters; accented letters are not upper-cased.
    json P = Promocao(601, "LLEVA_PAGA", {"7891234567895"}, {{"paga", 2}});
    P["titulo"] = "leve três pague dois em todos os refrigerantes de dois litros";
    const std::string Titulo = P["titulo"];
    // The built title has 61 characters and is cut to 60 before it is sent.
    ASSERT_EQ(QString::fromStdString(Titulo).size(), 61);
    P["titulo"] = Titulo.substr(0, Titulo.size() - 1);

    // Refused before it was ever accepted: nothing is created.
    DefineListas(json::array(), json::array({P}));
    // A refusal for a promotion the ERP does not know creates nothing.
    Envia(1, 1);
    EXPECT_EQ(Programacoes(), 0);

    DefineListas(json::array({P}));
    Envia(1, 1);
    // The stored description is cut to 50 characters: "LEVE TRêS ... REFRIGERANTES DE " ends on
    // the space. The lower-case ê shows that accented letters escape upper-casing.
    EXPECT_EQ(Cabecalho(601), "COD_PROG=1|DES_PROGRAMACAO=LEVE TRêS PAGUE DOIS EM TODOS OS "
                              "REFRIGERANTES DE |DTA_FINAL=" +
                                  Data(Fim()) +
                                  "|HOR_FINAL=23|"
                                  "FLG_QUORVANTA_ACEITA=S");

    // Refused: it ends today at 01:00 and says so in its description.
    Ambiente.Banco().Executa(QStringList{"UPDATE TAB_PRODUTO_PROG SET FLG_CARGA_PDV = 'S'"});
    DefineListas(json::array(), json::array({P}));
    Envia(1, 1);
    // The suffix replaces the tail so the length stays 50: 39 characters of the title plus the 11
    // of "[CANCELADA]".
    EXPECT_EQ(Cabecalho(601), "COD_PROG=1|DES_PROGRAMACAO=LEVE TRêS PAGUE DOIS EM TODOS OS "
                              "REFRIG[CANCELADA]|DTA_FINAL=" +
                                  Hoje.toString(QStringLiteral("dd/MM/yyyy")) +
                                  "|HOR_FINAL=1|FLG_QUORVANTA_ACEITA=N");
    // A cancelled promotion's articles are not marked to be loaded again.
    EXPECT_EQ(Linhas("SELECT FLG_CARGA_PDV FROM TAB_PRODUTO_PROG"), QStringList{"FLG_CARGA_PDV=S"});

    // Refused and accepted in the same download: it ends accepted.
    DefineListas(json::array({P}), json::array({P}));
    Envia(1, 1);
    EXPECT_EQ(Cabecalho(601), "COD_PROG=1|DES_PROGRAMACAO=LEVE TRêS PAGUE DOIS EM TODOS OS "
                              "REFRIGERANTES DE |DTA_FINAL=" +
                                  Data(Fim()) +
                                  "|HOR_FINAL=23|"
                                  "FLG_QUORVANTA_ACEITA=S");
    EXPECT_EQ(Linhas("SELECT FLG_CARGA_PDV FROM TAB_PRODUTO_PROG"), QStringList{"FLG_CARGA_PDV=N"});
    EXPECT_EQ(Programacoes(), 1);
}

TEST_F(Promocoes, AStoreWithoutItsParametersAsksNothingAndAnEmptyListChangesNothing) {
    Ambiente.Banco().Executa(
        QStringList{"INSERT INTO TAB_LOJA (COD_LOJA, FLG_DESATIVADA) VALUES (9, 'N')"});
    // Store 9 has only a TAB_LOJA row, so no store record is read and no request is made.
    Envia(9, 1);
    EXPECT_EQ(Fonte->RecordCount(), 0);
    EXPECT_TRUE(Simulador.Requisicoes().empty());

    ProgramacaoErp(601, Hoje, 1, Hoje.addDays(5), 23, {"A1"}, 1, "601");
    DefineListas(json::array());
    Envia(1, 1);
    // The two requests are the two lists; with no promotion listed, no limit is asked.
    EXPECT_EQ(Simulador.Requisicoes().size(), 2u);
    // An empty accepted list leaves the existing ERP promotion and its item in place.
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG"), QStringList{"601:A1"});
}

TEST_F(Promocoes, APromotionThatCannotBeReadEndsItsListAndKeepsTheEarlierOnes) {
    struct {
        const char* Caso;
        json Falha; // the second promotion of the list
        const char* Erro;
    } Casos[] = {
        {"a fraction where an integer is read",
         Promocao(802, "LLEVA_PAGA", {"7890000000017"}, {{"paga", 2.5}}), "paga"},
        {"a fixed price for a quantity 0",
         Promocao(802, "PRECIO_FIJO", {"7890000000017"}, {{"precio", 10}}, 0), "Quantidade 0"},
        {"a validity that is not a date",
         [] {
             // The date is given as dd/MM/yyyy rather than in ISO form.
             json P = Promocao(802, "LLEVA_PAGA", {"7890000000017"}, {{"paga", 2}});
             P["vigenciaHasta"] = "31/12/2026";
             return P;
         }(),
         "vigenciaHasta"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        // The child tables are emptied before TAB_PROGRAMACAO so each case starts with no
        // promotion.
        Ambiente.Banco().Executa(
            QStringList{"DELETE FROM TAB_PRODUTO_PROG", "DELETE FROM TAB_PROGRAMACAO_EAN",
                        "DELETE FROM TAB_PRODUTO_PROG_BRINDES",
                        "DELETE FROM TAB_PROGRAMACAO_BRINDES_EAN", "DELETE FROM TAB_PROGRAMACAO"});
        DefineListas(
            json::array({Promocao(801, "LLEVA_PAGA", {"7891234567895"}, {{"paga", 2}}), C.Falha,
                         Promocao(803, "LLEVA_PAGA", {"7890000000024"}, {{"paga", 2}})}));
        Envia(1, 1);
        // 801 is kept, and 803 is missing because the bad 802 ends the list.
        EXPECT_EQ(Linhas("SELECT COD_QUORVANTA FROM TAB_PROGRAMACAO"),
                  QStringList{"COD_QUORVANTA=801"});
        ASSERT_EQ(Erros().size(), 1);
        EXPECT_TRUE(Erros()[0].contains(QString::fromLatin1(C.Erro))) << Erros()[0].toStdString();
    }
}

TEST_F(Promocoes, TheLimitIsAskedAgainWhileTheServiceGivesNoAnswer) {
    struct {
        int Quedas;
        bool Importada;
    } Casos[] = {{3, true}, {4, false}};
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Quedas);
        Ambiente.Banco().Executa(
            QStringList{"DELETE FROM TAB_PRODUTO_PROG", "DELETE FROM TAB_PROGRAMACAO_EAN",
                        "DELETE FROM TAB_PRODUTO_PROG_BRINDES",
                        "DELETE FROM TAB_PROGRAMACAO_BRINDES_EAN", "DELETE FROM TAB_PROGRAMACAO"});
        // The simulator is reset so the requests counted below are only this case's.
        Simulador.Reinicia();
        DefineListas(json::array({Promocao(901, "LLEVA_PAGA", {"7891234567895"}, {{"paga", 2}}),
                                  Promocao(902, "LLEVA_PAGA", {"7890000000024"}, {{"paga", 2}})}),
                     json::array(), {{"901", {{"limitePromocionesPorTicket", 4}}}});
        TFalha Queda;
        Queda.Tipo = TTipoFalha::Queda;
        Queda.Quantidade = C.Quedas;
        Simulador.DefineFalha("promocionesXTicket", Queda);
        Envia(1, 1);
        int Pedidos = 0;
        for (const auto& R : Simulador.Requisicoes())
            Pedidos += R.Alvo.find("/901/promocionesXTicket") != std::string::npos;
        // Four attempts either way: three lost and the fourth answered, or all four lost.
        EXPECT_EQ(Pedidos, 4);
        if (C.Importada) {
            EXPECT_EQ(
                Linhas("SELECT COD_QUORVANTA, QTD_LIMITE FROM TAB_PROGRAMACAO ORDER BY 1"),
                (QStringList{"COD_QUORVANTA=901|QTD_LIMITE=4", "COD_QUORVANTA=902|QTD_LIMITE=2"}));
            EXPECT_TRUE(Erros().isEmpty());
        } else {
            // Without its limit the promotion cannot be written: the list stops there.
            EXPECT_EQ(Programacoes(), 0);
            EXPECT_EQ(Erros().size(), 1);
        }
    }
}

TEST_F(Promocoes, AnAcceptedPromotionPastItsEndKeepsItsArticlesAndTheListGoesOn) {
    // The service still lists a promotion that ended yesterday: its articles are no
    // longer found by the look-up of running promotions, yet they are its items.
    json Vencida = Promocao(951, "LLEVA_PAGA", {"7891234567895"}, {{"paga", 2}});
    // ISO form, which the routine reads, set to yesterday.
    Vencida["vigenciaHasta"] = Hoje.addDays(-1).toString(Qt::ISODate).toStdString();
    json Seguinte = Promocao(952, "LLEVA_PAGA", {"7890000000024"}, {{"paga", 2}});
    for (int Download = 1; Download <= 2; ++Download) {
        SCOPED_TRACE(Download);
        DefineListas(json::array({Vencida, Seguinte}));
        // The change comes after DefineListas copied the promotion, so the first download sends
        // the old title and the second the new one.
        Seguinte["titulo"] = "Promocao 952 renovada";
        Envia(1, 1);
        EXPECT_TRUE(Erros().isEmpty()) << Erros().join(u'\n').toStdString();
    }
    // 951's item survives both downloads, and 952's description follows the second download's
    // title.
    EXPECT_EQ(Linhas("SELECT P.COD_QUORVANTA, I.COD_PRODUTO, P.DES_PROGRAMACAO FROM "
                     "TAB_PRODUTO_PROG I JOIN TAB_PROGRAMACAO P ON P.COD_PROG = I.COD_PROG "
                     "ORDER BY 1"),
              (QStringList{"COD_QUORVANTA=951|COD_PRODUTO=A1|DES_PROGRAMACAO=PROMOCAO 951",
                           "COD_QUORVANTA=952|COD_PRODUTO=A4|DES_PROGRAMACAO=PROMOCAO 952 "
                           "RENOVADA"}));
}

TEST_F(Promocoes, ABarcodeCannotForgeLinesInTheRunLog) {
    // The barcode holds a CR LF followed by text shaped like a log line.
    DefineListas(json::array({Promocao(
        961, "LLEVA_PAGA", {"789\r\n2026-12-12 10:00:00 Envio concluido"}, {{"paga", 2}})}));
    Envia(1, 1);
    ASSERT_EQ(Avisos().size(), 1);
    // The CR and LF of the barcode appear as the four characters \r\n, so the warning ends only at
    // its own CR LF.
    EXPECT_TRUE(Avisos()[0].contains(
        QStringLiteral("Código de barras = 789\\r\\n2026-12-12 10:00:00 Envio concluido\r\n")))
        << Avisos()[0].toStdString();
}
