/*
 * Turns the catalogue and stores into the ERP's own promotion rows and into the JSON fixture of
 * promotions the simulated service offers. InserePromocoesErp collects TProgramacaoErp records,
 * InsereProgramacoes writes each one to three tables through TInsercaoLote batches, and the
 * COD_PROG counter is then set above the highest code. PromocoesServicoDemo turns product codes
 * into barcode lists and wraps them in promotion objects through Detalhes and Promocao. It then
 * files those objects under a key per active store of company 10. Every lookup goes through
 * Produto, so a product the catalogue lacks drops its promotion or its barcode instead of failing.
 */
#include "PromocoesDemo.h"

#include "CodigosDemo.h"
#include "InsercaoLote.h"

#include <QJsonArray>

namespace {

// The product of a code with its main barcode; null when the catalogue is too small.
const TProdutoDemo* Produto(const QList<TProdutoDemo>& Produtos, const QString& Codigo) {
    // Product codes are 1-based positions in the catalogue: code "3" maps to index 2, and a code
    // toInt cannot read gives 0 and so index -1, which is rejected below.
    const qsizetype Indice = Codigo.toInt() - 1;
    // A product without barcodes counts as missing, so every caller may take Barras.first()
    // without checking.
    if (Indice < 0 || Indice >= Produtos.size() || Produtos.at(Indice).Barras.isEmpty())
        return nullptr;
    return &Produtos.at(Indice);
}

// Only an active store is returned; a deactivated store or an absent code gives null, which
// InserePromocoesErp uses to leave out store 2's offer.
const TLojaDemo* Loja(const QList<TLojaDemo>& Lojas, int CodLoja) {
    for (const TLojaDemo& L : Lojas)
        if (L.CodLoja == CodLoja && !L.Desativada)
            return &L;
    return nullptr;
}

// A promotion of the ERP with one article.
struct TProgramacaoErp {
    int CodProg;
    QString Descricao;
    QDate Inicio;
    QDate Fim;
    qint64 PrecoCentavos;
    QVariant CodQuorvanta; // null: the ERP's own
    int CodLoja;
    // Points into the caller's product list, which must outlive the record until
    // InsereProgramacoes has run.
    const TProdutoDemo* Artigo;
};

// Each record becomes one row in each of the three tables, and each row's values follow the column
// order declared in its TInsercaoLote.
void InsereProgramacoes(QSqlDatabase& Banco, const QList<TProgramacaoErp>& Programacoes) {
    // Prices are given in whole cents (1399 for 13.99) to columns declared with the Centesimos
    // scale.
    TInsercaoLote Programacao(Banco, QStringLiteral("TAB_PROGRAMACAO"),
                              {{"COD_PROG"},
                               {"DES_PROGRAMACAO"},
                               {"DTA_INICIAL"},
                               {"DTA_FINAL"},
                               {"FLG_INICIO"},
                               {"HOR_INICIO"},
                               {"HOR_FINAL"},
                               {"TIPO_PROGRAMACAO"},
                               {"QTD_BRINDES"},
                               {"TIPO_PRECO_DIF"},
                               {"VAL_PRECO_DIF", TEscala::Centesimos},
                               {"TIPO_APLIC_PRECO_DIF"},
                               {"QTD_PRECO_DIF"},
                               {"COD_QUORVANTA"},
                               {"COD_LOJA"},
                               {"QTD_LIMITE"},
                               {"FLG_QUORVANTA_ACEITA"}});
    // VAL_PROG carries the price only for the ERP's own offers; rows of a service promotion get 0.
    TInsercaoLote Item(Banco, QStringLiteral("TAB_PRODUTO_PROG"),
                       {{"COD_PROG"},
                        {"COD_PRODUTO"},
                        {"COD_LOJA"},
                        {"VAL_PROG", TEscala::Centesimos},
                        {"FLG_CARGA_PDV"}});
    // The ERP keeps the padded barcode here, unlike the fixture, which strips the padding from
    // EAN-8 codes.
    TInsercaoLote Ean(Banco, QStringLiteral("TAB_PROGRAMACAO_EAN"),
                      {{"COD_PROG"}, {"COD_PRODUTO"}, {"COD_LOJA"}, {"COD_EAN"}});
    for (const TProgramacaoErp& P : Programacoes) {
        // A non-null service code makes the row the service's. Such a row gets QTD_LIMITE 1 and
        // FLG_QUORVANTA_ACEITA "S". The ERP's own row gets 0 and a null string.
        const bool DoServico = !P.CodQuorvanta.isNull();
        // A fixed price for one unit, from 01:00 of the first day to 23:00 of the last.
        Programacao.Insere(
            {P.CodProg, P.Descricao, P.Inicio, P.Fim, QStringLiteral("S"), 1, 23, 2, 0, 0,
             P.PrecoCentavos, 2, 1, P.CodQuorvanta, P.CodLoja,
             DoServico ? QVariant(1) : QVariant(0),
             DoServico ? QVariant(QStringLiteral("S")) : QVariant(QMetaType::fromType<QString>())});
        // Column values in order: program, product, store, price (0 for service rows) and the
        // till-load flag "S".
        Item.Insere({P.CodProg, P.Artigo->Codigo, P.CodLoja,
                     DoServico ? qint64(0) : P.PrecoCentavos, QStringLiteral("S")});
        Ean.Insere({P.CodProg, P.Artigo->Codigo, P.CodLoja, P.Artigo->Barras.first()});
    }
}

// Timestamps as the service writes them.
QString Desde(const QDate& Dia) {
    // Both bounds use a fixed -03:00 offset; with Ate, a promotion covers its first day from
    // midnight to its last day at 23:59:59.
    return Dia.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000-0300");
}
QString Ate(const QDate& Dia) {
    return Dia.toString(Qt::ISODate) + QStringLiteral("T23:59:59.000-0300");
}

// An empty list gives an empty array, as in the gift promotion, whose condition names no article.
QJsonArray Artigos(const QStringList& Barras) {
    QJsonArray A;
    for (const QString& B : Barras)
        A.append(QJsonObject{{QStringLiteral("codigoBarras"), B}});
    return A;
}

// The first condition item (and, when Beneficio, the same articles as the benefit).
QJsonObject Detalhes(int Cantidad, const QStringList& Barras, bool Beneficio) {
    // The benefit block either repeats the same articles with quantity 1 or is an explicit JSON
    // null. Callers add the kind-specific field (paga, descuento, precio) afterwards.
    const QJsonObject Item{{QStringLiteral("cantidad"), Cantidad},
                           {QStringLiteral("articulos"), Artigos(Barras)}};
    return {
        {QStringLiteral("condiciones"), QJsonObject{{QStringLiteral("items"), QJsonArray{Item}}}},
        {QStringLiteral("beneficios"),
         Beneficio ? QJsonValue(QJsonObject{
                         {QStringLiteral("items"),
                          QJsonArray{QJsonObject{{QStringLiteral("cantidad"), 1},
                                                 {QStringLiteral("articulos"), Artigos(Barras)}}}}})
                   : QJsonValue(QJsonValue::Null)}};
}

// The id is written as a string. The type is read as Latin-1 and the title as UTF-8, so accented
// titles come through.
QJsonObject Promocao(int Id, const char* Tipo, const char* Titulo, const QDate& Inicio,
                     const QDate& Fim, const QJsonObject& Detalhes) {
    return {{QStringLiteral("id"), QString::number(Id)},
            {QStringLiteral("tipo"), QString::fromLatin1(Tipo)},
            {QStringLiteral("titulo"), QString::fromUtf8(Titulo)},
            {QStringLiteral("vigenciaDesde"), Desde(Inicio)},
            {QStringLiteral("vigenciaHasta"), Ate(Fim)},
            {QStringLiteral("detalles"), Detalhes}};
}

} // namespace

QString EanDesconhecidoDemo() {
    // Generated codes under 789 never reach 7899...: the catalogue has at most 999999.
    return ComDigitoGtin(QStringLiteral("789999000001"));
}

void InserePromocoesErp(QSqlDatabase& Banco, const QList<TProdutoDemo>& Produtos,
                        const QList<TLojaDemo>& Lojas, const QDate& Referencia) {
    // Entries are added only for products the catalogue has, so a small catalogue can leave this
    // list short or empty.
    QList<TProgramacaoErp> Programacoes;
    if (const TProdutoDemo* Cafe = Produto(Produtos, KProdCafe)) {
        // The ERP's own offer, running today whenever the demo is built: at store 1 since
        // ten days before, at store 2 since the day before.
        const QString Oferta = QStringLiteral("OFERTA DA CASA CAFE 500G");
        // Same price and same end date at both stores; only the start differs. Store 1's offer
        // started ten days before, store 2's the day before.
        Programacoes << TProgramacaoErp{KProgCafeLoja1,
                                        Oferta,
                                        Referencia.addDays(-10),
                                        Referencia.addDays(30),
                                        1399,
                                        {},
                                        1,
                                        Cafe};
        // Store 2's offer needs an active store 2; store 1's is written without any store check.
        if (Loja(Lojas, 2))
            Programacoes << TProgramacaoErp{KProgCafeLoja2,
                                            Oferta,
                                            Referencia.addDays(-1),
                                            Referencia.addDays(30),
                                            1399,
                                            {},
                                            2,
                                            Cafe};
    }
    // Rice carries the service's refused code. Its dates (20 days before to 10 after) match the
    // refused entry of the fixture.
    if (const TProdutoDemo* Arroz = Produto(Produtos, KProdArroz))
        Programacoes << TProgramacaoErp{KProgRecusada,
                                        QStringLiteral("ARROZ 5KG POR 19,90"),
                                        Referencia.addDays(-20),
                                        Referencia.addDays(10),
                                        1990,
                                        KPromoRecusada,
                                        1,
                                        Arroz};
    InsereProgramacoes(Banco, Programacoes);

    // The counter is one above the highest code written: with all three offers it is 4, and with
    // none it stays 1.
    int Proximo = 1;
    for (const TProgramacaoErp& P : std::as_const(Programacoes))
        Proximo = std::max(Proximo, P.CodProg + 1);
    TInsercaoLote Contador(Banco, QStringLiteral("TAB_PROXIMO_CODIGO"),
                           {{"CAMPO"}, {"PROXIMO_VALOR"}});
    Contador.Insere({QStringLiteral("COD_PROG"), Proximo});
}

QJsonObject PromocoesServicoDemo(const QList<TProdutoDemo>& Produtos, const QList<TLojaDemo>& Lojas,
                                 const QDate& PrimeiroDia, const QDate& Referencia) {
    // Barcodes as the service writes them: EAN-8 without the ERP's padding.
    const auto Barras = [&Produtos](std::initializer_list<const QString*> Codigos) {
        // Codes whose product is missing are skipped, so the list may be shorter than asked for or
        // empty. A padded EAN-8 such as 0000012345670 becomes 12345670 (mid(5) of 13 digits leaves
        // 8).
        QStringList B;
        for (const QString* C : Codigos)
            if (const TProdutoDemo* P = Produto(Produtos, *C))
                B << (P->Barras.first().startsWith(QStringLiteral("00000"))
                          ? P->Barras.first().mid(5)
                          : P->Barras.first());
        return B;
    };
    // The unknown barcode keeps this list non-empty, so buy 3 pay 2 is offered even when cola and
    // guaraná are both missing.
    const QStringList Refrigerantes = Barras({&KProdCola, &KProdGuarana}) << EanDesconhecidoDemo();
    const QStringList Biscoito = Barras({&KProdBiscoito});
    const QStringList Cafe = Barras({&KProdCafe});
    const QStringList Arroz = Barras({&KProdArroz});

    // The paga field is added to the detail object built in place, so this promotion has
    // conditions but no benefit block.
    QJsonArray Aceitas{Promocao(KPromoLevaPaga, "LLEVA_PAGA", "Leve 3 pague 2 refrigerante",
                                PrimeiroDia, Referencia.addDays(30), [&] {
                                    QJsonObject D = Detalhes(3, Refrigerantes, false);
                                    D.insert(QStringLiteral("paga"), 2);
                                    return D;
                                }())};
    // Each of these promotions is appended only when its product exists; the service list
    // therefore shrinks with the catalogue.
    if (!Biscoito.isEmpty()) {
        QJsonObject D = Detalhes(2, Biscoito, true);
        D.insert(QStringLiteral("descuento"), 20);
        Aceitas.append(Promocao(KPromoDesconto, "DESCUENTO_VARIABLE",
                                "Biscoito 20% na segunda unidade", PrimeiroDia,
                                Referencia.addDays(60), D));
    }
    if (!Cafe.isEmpty()) {
        QJsonObject D = Detalhes(1, Cafe, true);
        // The fixture writes prices as decimals, so the cents constant is divided by 100.0.
        D.insert(QStringLiteral("precio"), KPrecoFixoCafeCentavos / 100.0);
        Aceitas.append(Promocao(KPromoPrecoFixo, "PRECIO_FIJO", "Cafe 500g por 12,90", PrimeiroDia,
                                Referencia.addDays(90), D));
    }
    // Always present, with no articles, so the agent always meets one promotion kind it does not
    // import.
    Aceitas.append(Promocao(KPromoNaoSuportada, "REGALO", "Brinde na compra acima de 100",
                            PrimeiroDia, Referencia.addDays(30), Detalhes(1, {}, false)));
    QJsonArray Recusadas;
    // Without rice the refused list stays an empty array, but it is still written for every store.
    if (!Arroz.isEmpty()) {
        QJsonObject D = Detalhes(1, Arroz, true);
        D.insert(QStringLiteral("precio"), 19.9);
        Recusadas.append(Promocao(KPromoRecusada, "PRECIO_FIJO", "Arroz 5kg por 19,90",
                                  Referencia.addDays(-20), Referencia.addDays(10), D));
    }

    QJsonObject Listas;
    QJsonObject Limites;
    // Only active stores of company 10 get lists; stores of company 20 and deactivated ones are
    // absent from the fixture.
    for (const TLojaDemo& L : Lojas) {
        if (L.Empresa != 10 || L.Desativada)
            continue;
        // Keys have the form company/service store/, e.g. "10/3/" for store 1. The list name or
        // the promotion id is appended to that prefix.
        const QString Chave = QStringLiteral("%1/%2/").arg(L.Empresa).arg(L.LojaQuorvanta);
        Listas.insert(Chave + QStringLiteral("aceptada"),
                      QJsonObject{{QStringLiteral("results"), Aceitas}});
        Listas.insert(Chave + QStringLiteral("rechazada"),
                      QJsonObject{{QStringLiteral("results"), Recusadas}});
        // Limits are written only for buy 3 pay 2 and fixed price, even when coffee is missing.
        // The discount promotion gets no limit entry.
        for (const auto& [Id, Limite] :
             {std::pair{KPromoLevaPaga, KLimiteLevaPaga}, {KPromoPrecoFixo, KLimitePrecoFixo}})
            Limites.insert(Chave + QString::number(Id),
                           QJsonObject{{QStringLiteral("limitePromocionesPorTicket"), Limite}});
    }
    // Two maps for the simulator: the store lists under "promociones" and the per-ticket limits
    // under "promocionesXTicket".
    return {{QStringLiteral("promociones"), Listas},
            {QStringLiteral("promocionesXTicket"), Limites}};
}
