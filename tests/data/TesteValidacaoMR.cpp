/*
 * Tests TDMDados::ValidacaoMR against a test database of two stores. SetUp writes sconf.xml to the
 * base folder before calling Conectar, and TearDown removes that file and restores the regional
 * settings. Each case first empties TAB_MR, TAB_PRODUTO_PDV and TAB_LOG_VENDA. It then inserts
 * summary rows, till items and a note as the case requires, and checks the returned status, the
 * warning text, and that both queries are closed afterwards.
 */
#include "BancoTeste.h"
#include "data/DMDados.h"
#include "util/Caminhos.h"
#include "util/CicloVida.h"
#include "util/ConfigRegional.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The same day as the "2024-05-14" strings used by the cases and the "14/05/2024" in the expected
// warnings.
const QDate KDia(2024, 5, 14);

// A summary total split over two tills, so that the sum of the lines and each line's
// discounts and cancellations count.
QStringList MR(const QString& Dia, const QString& Bruta2, const QString& Desc2) {
    // The summary adds up to 7900 + Bruta2 - Desc2 - 250. For Bruta2 4700.000 and Desc2 0.010 that
    // is 12349.99.
    return {QStringLiteral("INSERT INTO TAB_MR VALUES (1, '%1', 1, 8000.000, 100.000, 0)").arg(Dia),
            QStringLiteral("INSERT INTO TAB_MR VALUES (1, '%1', 2, %2, %3, 250.000)")
                .arg(Dia, Bruta2, Desc2)};
}

// Till items of store 1 on Dia adding up to Total, among items that must not count:
// a cancelled ticket, an exit that is no sale, a zero quantity, another store and day.
QStringList Itens(const QString& Dia, const QString& Total) {
    // Registro numbers the items and is also written as each item's ticket number.
    int Registro = 0;
    const auto Item = [&](int Loja, const QString& Data, int Tipo, const char* Cancelado,
                          const char* Qtd, const QString& Valor) {
        ++Registro;
        return QStringLiteral("INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, "
                              "NUM_CUPOM_FISCAL, DTA_SAIDA, TIPO_SAIDA, FLG_CUPOM_CANCELADO, "
                              "QTD_TOTAL_PRODUTO, VAL_TOTAL_PRODUTO) VALUES (%1, %2, 1, %1, '%3', "
                              "%4, '%5', %6, %7)")
            .arg(Registro)
            .arg(Loja)
            .arg(Data)
            .arg(Tipo)
            .arg(QLatin1String(Cancelado), QLatin1String(Qtd), Valor);
    };
    const QString Mil = QStringLiteral("1000.000");
    // Only the first two items count. Their values are 1000 and the SQL expression "Total - 1000",
    // which the database evaluates, so together they give Total.
    return {Item(1, Dia, 0, "N", "1.000", QStringLiteral("1000.000")),
            Item(1, Dia, 3, "N", "2.500", QStringLiteral("%1 - 1000.000").arg(Total)),
            Item(1, Dia, 0, "S", "1.000", Mil),
            Item(1, Dia, 4, "N", "1.000", Mil),
            Item(1, Dia, 0, "N", "0.000", Mil),
            Item(2, Dia, 0, "N", "1.000", Mil),
            Item(1, QStringLiteral("2024-05-13"), 0, "N", "1.000", Mil)};
}

class ValidacaoMRTest : public ::testing::Test {
protected:
    void SetUp() override {
        Banco = std::make_unique<TBancoTeste>();
        Banco->InsereLojas({{.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 1},
                            {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 2}});
        Banco->GravaSCONF(TCaminhos::Base());
        TDMDados::Conectar();
    }
    void TearDown() override {
        TCicloVida::Finalizar();
        TConfigRegional::Restaura();
        QFile::remove(QDir(TCaminhos::Base()).filePath(QStringLiteral("sconf.xml")));
    }

    std::unique_ptr<TBancoTeste> Banco;
};

const QString KNota = QStringLiteral("Loja fechada para inventário.");

// The totals are passed already formatted, with a comma in the first test and a period once the
// separator is changed.
QString Divergente(const char* Pdv, const char* Mr) {
    return QStringLiteral("Loja: 1. Valores totais das vendas do dia(14/05/2024) não batem com o "
                          "MR(Total PDV: %1, Total MR: %2 ). ")
        .arg(QLatin1String(Pdv), QLatin1String(Mr));
}

} // namespace

// Both totals are rounded to the hundred, with ties going to the even hundred. 12349.99 gives
// 12300 and 12350.01 gives 12400, so those two diverge. 12250 and 12150 both give 12200, so they
// match. The warning still shows the unrounded values.
TEST_F(ValidacaoMRTest, TotalsAreComparedToTheNearestHundredAndTheGapReportedUnrounded) {
    const QString Dia = QStringLiteral("2024-05-14");
    // Summary lines: 8000 - 100 and Bruta2 - Desc2 - 250.
    const struct {
        const char* Caso;
        QString Bruta2, Desc2; // empty Bruta2: no summary
        QString Pdv;           // empty: no till item
        bool Nota;
        int Status;
        QString Aviso;
    } KCasos[] = {
        {"12 349.99 e 12 301.00 dão 12 300", "4700.000", "0.010", "12301.000", false, 0, ""},
        {"12 350.01 e 12 349.99: 12 400 e 12 300", "4700.010", "0.000", "12349.990", false, -104,
         Divergente("12349,990", "12350,010")},
        {"a soma das linhas conta", "4700.000", "0.010", "12401.000", false, -104,
         Divergente("12401,000", "12349,990")},
        {"12 250.00 e 12 150.00: empate vai à centena par", "4650.000", "50.000", "12150.000",
         false, 0, ""},
        {"sem itens, 49.99 bate", "-7600.000", "0.010", "", false, 0, ""},
        {"sem itens, 50.01 diverge", "-7600.000", "-0.010", "", false, -104,
         Divergente("0,000", "50,010")},
        {"a nota não conta quando há MR", "4700.000", "0.010", "12301.000", true, 0, ""},
        {"nem MR nem nota", "", "", "12301.000", false, -103,
         "Loja: 1. Envio de vendas do dia(14/05/2024) pendente, ainda existem vendas a serem "
         "totalizadas. "},
        {"nota sem MR", "", "", "", true, -105,
         "Loja: 1. Não existem vendas no dia(14/05/2024), motivo: " + KNota + ". "},
    };
    // Statuses seen here: 0 for a match, -104 for a divergence, -103 when there is neither a
    // summary nor a note, and -105 for a note without a summary.
    for (const auto& C : KCasos) {
        SCOPED_TRACE(C.Caso);
        Banco->Executa(QStringList{"DELETE FROM TAB_MR", "DELETE FROM TAB_PRODUTO_PDV",
                                   "DELETE FROM TAB_LOG_VENDA"});
        // Another day's summary and note never stand in for the day checked.
        Banco->Executa(MR(QStringLiteral("2024-05-13"), "4700.000", "0.010"));
        // This note is dated the 15th, outside the day checked.
        Banco->Executa(QStringLiteral("INSERT INTO TAB_LOG_VENDA VALUES (1, '2024-05-15', 'x')"));
        if (!C.Bruta2.isEmpty())
            Banco->Executa(MR(Dia, C.Bruta2, C.Desc2));
        if (!C.Pdv.isEmpty())
            Banco->Executa(Itens(Dia, C.Pdv));
        if (C.Nota)
            Banco->Executa(
                QStringLiteral("INSERT INTO TAB_LOG_VENDA VALUES (1, '%1', '%2')").arg(Dia, KNota));

        const TFuncRetValidacaoMR R = TDMDados::ValidacaoMR(1, KDia);
        EXPECT_EQ(R.TipoStatus, C.Status);
        // Sucesso is true exactly when the status is 0.
        EXPECT_EQ(R.Sucesso, C.Status == 0);
        EXPECT_EQ(R.Aviso, C.Aviso);
        EXPECT_TRUE(R.Avisos.isEmpty());
        EXPECT_TRUE(R.ListaExcPdvs.isEmpty());
        // ValidacaoMR leaves neither of its queries open once it returns.
        EXPECT_FALSE(TDMDados::FQryConferenciaMR().Ativa());
        EXPECT_FALSE(TDMDados::FQryLogVenda().Ativa());
    }
}

TEST_F(ValidacaoMRTest, TotalsFollowTheDecimalSeparatorInForce) {
    Banco->Executa(MR(QStringLiteral("2024-05-14"), "4700.010", "0.000"));
    Banco->Executa(Itens(QStringLiteral("2024-05-14"), QStringLiteral("12349.990")));
    // The separator is changed after the rows are written, and the warning's numbers follow it.
    TConfigRegional::SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_EQ(TDMDados::ValidacaoMR(1, KDia).Aviso, Divergente("12349.990", "12350.010"));
}
