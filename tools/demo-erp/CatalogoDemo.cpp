/*
 * Builds the demo ERP's product catalogue and writes it to the database. CatalogoDemo makes
 * products 1 to NumProdutos: the first seven come from a fixed table, and the rest come from
 * Gerado, which picks name, size and price from a hash of the code, so the same code always gives
 * the same product. A barcode stays only on the first product that gets it. InsereCatalogo writes
 * each product, its barcodes and one price per store through three TInsercaoLote batches, then
 * copies the batch totals into the summary.
 */
#include "CatalogoDemo.h"

#include "CodigosDemo.h"
#include "InsercaoLote.h"

#include <QDateTime>
#include <QSet>

namespace {

// A null Barra means the barcode is computed from the product code.
struct TFixo {
    const char* Descricao;
    bool PorPeso;
    const char* Barra;
    int PrecoCentavos;
};

// Barcodes of products 1 to 3 are the EAN-13 the generator itself gives them.
const TFixo KFixos[] = {
    {"Biscoito Recheado Chocolate 140g", false, nullptr, 349},
    {"Café Torrado e Moído 500g", false, nullptr, 1549},
    {"Arroz Tipo 1 5kg", false, nullptr, 2490},
    {"Refrigerante Cola 2L", false, "7891234567895", 899},
    {"Refrigerante Guaraná Lata 350ml", false, "0000078912345", 379},
    {"Pão Francês kg", true, nullptr, 1499},
    {"Açúcar Refinado 1kg", false, nullptr, 459},
};
constexpr int KNumFixos = int(std::size(KFixos));

const char* const KNomes[] = {
    "Feijão Carioca", "Macarrão Espaguete", "Óleo de Soja",     "Leite Integral",
    "Sabão em Pó",    "Detergente Líquido", "Farinha de Trigo", "Molho de Tomate",
    "Achocolatado",   "Margarina",          "Iogurte Morango",  "Água Mineral",
    "Suco de Uva",    "Papel Higiênico",    "Creme Dental",     "Queijo Muçarela",
};
const char* const KVariantes[] = {"", " Light", " Premium", " Econômico", " Zero"};
const char* const KMedidas[] = {"200g", "500g", "1kg", "1L", "2L", "6un", "12 x 90g"};
const char* const KMedidasPeso[] = {"kg", "kg Granel", "Fatiado kg"};

// K is zero-padded so that prefix and number make twelve digits, and then the check digit is
// added: Ean13("789", 42) builds 789000000042 and appends its digit.
QString Ean13(const char* Prefixo, int K) {
    return ComDigitoGtin(
        QString::fromLatin1(Prefixo) +
        QStringLiteral("%1").arg(K, 12 - int(qstrlen(Prefixo)), 10, QLatin1Char('0')));
}

// EAN-8 as the ERP stores it: padded with zeros to 13 characters.
QString Ean8Preenchido(int K) {
    // "78" plus K in five places makes seven digits, the check digit makes eight, and five leading
    // zeros make thirteen. Gerado only calls this below 100000, so K fits in the five places.
    return QStringLiteral("00000") +
           ComDigitoGtin(QStringLiteral("78%1").arg(K, 5, 10, QLatin1Char('0')));
}

// The hash H of the code picks the name from its low bits, the variant or weight size from bits 8
// up, the measure from bits 16 up and the price from bits 24 up, giving 150 to 4999 cents. Kind
// and flags come from remainders of K instead: K=66 is kind 1, 58 is kind 2, 46 is sold by weight,
// and 38 returns before getting any barcode.
TProdutoDemo Gerado(int K) {
    TProdutoDemo P;
    const quint64 H = Mistura({1, quint64(K)});
    P.PorPeso = K % 10 == 6;
    P.TipoEspecie = K % 11 == 0 ? 1 : (K % 29 == 0 ? 2 : 0);
    const QString Nome = QString::fromUtf8(KNomes[H % std::size(KNomes)]);
    P.Descricao = P.PorPeso
                      ? Nome + QLatin1Char(' ') +
                            QString::fromUtf8(KMedidasPeso[(H >> 8) % std::size(KMedidasPeso)])
                      : Nome + QString::fromUtf8(KVariantes[(H >> 8) % std::size(KVariantes)]) +
                            QLatin1Char(' ') +
                            QString::fromUtf8(KMedidas[(H >> 16) % std::size(KMedidas)]);
    P.PrecoCentavos = 150 + int((H >> 24) % 4850);
    P.SemPrecoLoja1 = K % 23 == 0;
    if (K % 19 == 0)
        return P;
    // Weight products get a 2-prefixed EAN-13. Otherwise a remainder of 3 by 7 below 100000 gets
    // an EAN-8, and the rest get a 789 EAN-13. A remainder of 2 by 5 adds a 780 code, so K=17 has
    // an EAN-8 main code plus a 780 one.
    if (P.PorPeso)
        P.Barras << Ean13("2", K);
    else if (K % 7 == 3 && K < 100000)
        P.Barras << Ean8Preenchido(K);
    else
        P.Barras << Ean13("789", K);
    if (K % 5 == 2)
        P.Barras << Ean13("780", K);
    return P;
}

// K must be from 1 to KNumFixos. The last fixed product also gets a second 780 code.
TProdutoDemo Fixo(int K) {
    const TFixo& F = KFixos[K - 1];
    TProdutoDemo P;
    P.Descricao = QString::fromUtf8(F.Descricao);
    P.PorPeso = F.PorPeso;
    P.PrecoCentavos = F.PrecoCentavos;
    P.Barras << (F.Barra ? QString::fromLatin1(F.Barra) : Ean13(F.PorPeso ? "2" : "789", K));
    if (K == KNumFixos)
        P.Barras << Ean13("780", K);
    return P;
}

QDateTime Momento(const QDate& Dia, int Hora) {
    return QDateTime(Dia, QTime(Hora, 0));
}

} // namespace

QList<TProdutoDemo> CatalogoDemo(int NumProdutos) {
    QList<TProdutoDemo> Produtos;
    Produtos.reserve(NumProdutos);
    QSet<QString> Usadas;
    for (int K = 1; K <= NumProdutos; ++K) {
        TProdutoDemo P = K <= KNumFixos ? Fixo(K) : Gerado(K);
        P.Codigo = QString::number(K);
        // A generated code that meets one of the fixed ones is dropped, not repeated.
        QStringList Unicas;
        // Usadas spans all products, so a code already taken by an earlier product, or repeated
        // within this one, is dropped. The first code left becomes the main barcode, and because
        // fixed products come first, their codes win.
        for (const QString& B : std::as_const(P.Barras))
            if (!Usadas.contains(B)) {
                Usadas.insert(B);
                Unicas << B;
            }
        P.Barras = Unicas;
        Produtos << P;
    }
    return Produtos;
}

// Store 1 gets no price for flagged products. Elsewhere 20 cents are added when code plus store is
// a multiple of 3, so product 4 at store 2 costs 899 + 20 = 919.
int PrecoCentavos(const TProdutoDemo& Produto, const TLojaDemo& Loja) {
    if (Produto.SemPrecoLoja1 && Loja.CodLoja == 1)
        return -1;
    // Some stores charge a little more for some products.
    return Produto.PrecoCentavos + ((Produto.Codigo.toInt() + Loja.CodLoja) % 3 == 0 ? 20 : 0);
}

void InsereCatalogo(QSqlDatabase& Banco, const QList<TProdutoDemo>& Produtos,
                    const QList<TLojaDemo>& Lojas, const QDate& Referencia,
                    TResumoDemoErp& Resumo) {
    // Each Insere below passes its values in the order the columns are listed here. VAL_VENDA is
    // declared with TEscala::Centesimos and is given cents.
    TInsercaoLote Produto(Banco, QStringLiteral("TAB_PRODUTO"),
                          {{"COD_PRODUTO"},
                           {"DES_PRODUTO"},
                           {"IPV"},
                           {"COD_BARRA_PRINCIPAL"},
                           {"TIPO_ESPECIE"},
                           {"DTA_ALTERACAO"}});
    TInsercaoLote Barra(Banco, QStringLiteral("TAB_CODIGO_BARRA"), {{"COD_EAN"}, {"COD_PRODUTO"}});
    TInsercaoLote Preco(Banco, QStringLiteral("TAB_PRODUTO_LOJA"),
                        {{"COD_PRODUTO"},
                         {"COD_LOJA"},
                         {"VAL_VENDA", TEscala::Centesimos},
                         {"DTA_ALTERACAO_PRECO"}});
    // Products are dated as changed 30 days before the reference day at 09:00, and prices 15 days
    // before at 07:00.
    const QDateTime Alteracao = Momento(Referencia.addDays(-30), 9);
    const QDateTime AlteracaoPreco = Momento(Referencia.addDays(-15), 7);
    for (const TProdutoDemo& P : Produtos) {
        // A product without barcodes gets a null string as its main barcode, not an empty one.
        Produto.Insere({P.Codigo, P.Descricao,
                        P.PorPeso ? QStringLiteral("S") : QStringLiteral("N"),
                        P.Barras.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                           : QVariant(P.Barras.first()),
                        P.TipoEspecie, Alteracao});
        for (const QString& B : P.Barras)
            Barra.Insere({B, P.Codigo});
        for (const TLojaDemo& L : Lojas) {
            const int Centavos = PrecoCentavos(P, L);
            // A negative result means the store has no price row.
            if (Centavos >= 0)
                Preco.Insere({P.Codigo, L.CodLoja, qint64(Centavos), AlteracaoPreco});
        }
    }
    // The totals are read after the loop, once every row has gone through Insere.
    Resumo.Produtos = Produto.Total();
    Resumo.CodigosBarras = Barra.Total();
    Resumo.Precos = Preco.Total();
}
