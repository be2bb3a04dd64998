// A sales day as an operator sends it: the demo ERP's last complete day of one store,
// through the program run as a process, to the simulator; then once more.
#include "DemoTeste.h"
#include "engine/TiposEnvio.h"

namespace {

class VendasDemo : public TDemoTeste, public ::testing::WithParamInterface<TDemoTeste::TModoBanco> {
protected:
    // Four sales days: the last complete one is then the first, so that a run for it has
    // no earlier pending day to note and logs only what it does with the day itself.
    VendasDemo() : TDemoTeste([](TOpcoesDemoErp& O) { O.NumDias = 4; }, GetParam()) {}

    // The store's rows of a table on the day, "FROM ... WHERE ..." for a count.
    QString DoDia(const QString& Tabela, const QString& ColunaDia = QStringLiteral("DTA_SAIDA")) {
        return QStringLiteral(" FROM %1 WHERE COD_LOJA = %2 AND %3 = '%4'")
            .arg(Tabela)
            .arg(KLoja)
            .arg(ColunaDia, Resumo.UltimoDiaCompleto.toString(Qt::ISODate));
    }

    // Store 1: company 10, so its tickets hold lines under the service's promotions.
    static constexpr int KLoja = 1;
};

} // namespace

TEST_P(VendasDemo, AStoresLastCompleteDayGoesWholeOnceAndIsConcluded) {
    const QDate Dia = Resumo.UltimoDiaCompleto;
    ASSERT_EQ(Dia, Resumo.PrimeiroDia);
    // The day whose fiscal summary differs from the tills by less than 50 goes as well.
    ASSERT_EQ(Resumo.DiaDiferencaPequena, Dia);

    // What the ERP holds for the store and day, counted apart from the agent's queries.
    const QString Vendido =
        DoDia(QStringLiteral("TAB_PRODUTO_PDV")) + QStringLiteral(" AND FLG_CUPOM_CANCELADO = 'N'");
    const qint64 Cupons = Conta(QStringLiteral("SELECT COUNT(*) N FROM (SELECT DISTINCT NUM_PDV, "
                                               "NUM_CUPOM_FISCAL") +
                                Vendido + QStringLiteral(")"));
    const qint64 Pdvs = Conta(QStringLiteral("SELECT COUNT(DISTINCT NUM_PDV) N") + Vendido);
    const qint64 Promocoes = Conta(
        QStringLiteral("SELECT COUNT(*) N FROM (SELECT DISTINCT NUM_PDV, COD_PRODUTO, "
                       "COD_EAN, COD_QUORVANTA") +
        Vendido + QStringLiteral(" AND COD_QUORVANTA IS NOT NULL AND QTD_TOTAL_PROMOCAO > 0)"));
    ASSERT_GT(Cupons, 0);
    ASSERT_GT(Pdvs, 0);
    ASSERT_GT(Promocoes, 0);

    const QStringList Argumentos{
        "--run", "vendas", "--loja", QString::number(KLoja), "--data", Dia.toString(Qt::ISODate)};
    QString Saida;
    // A sales run also downloads the store's promotions (none here): every routine is
    // there and every record goes.
    ASSERT_EQ(Executa(Argumentos, &Saida), 0) << Saida.toStdString();

    const struct {
        const char* Endpoint;
        const char* Tabela;
        TIndiceRotina Rotina;
        qint64 Esperado;
    } KTipos[] = {
        {"movimientos", "TAB_QUORVANTA_FECH_CUPOM", TIndiceRotina::irCupons, Cupons},
        {"cierresDiarios", "TAB_QUORVANTA_FECH_PDV", TIndiceRotina::irFechamentosDiario, Pdvs},
        {"cierresPromociones", "TAB_QUORVANTA_FECH_PROM", TIndiceRotina::irFechamentosPromocao,
         Promocoes},
    };
    for (const auto& T : KTipos) {
        SCOPED_TRACE(T.Endpoint);
        EXPECT_EQ(Simulador->Contagem(T.Endpoint).Recebidas, T.Esperado);
        EXPECT_EQ(Simulador->Contagem(T.Endpoint).Aceitas, T.Esperado);
        const QString Status = DoDia(QString::fromLatin1(T.Tabela));
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) N") + Status), T.Esperado);
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) N") + Status +
                        QStringLiteral(" AND TIPO_STATUS_ENVIO = 0 AND TIPO_HTTP_STATUS = 200")),
                  T.Esperado);
        // The routine's result for the store and day: all sent, none failed.
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) N") +
                        DoDia(QStringLiteral("TAB_QUORVANTA_LOG"), QStringLiteral("DTA_ENVIO")) +
                        QStringLiteral(" AND TIPO_ROTINA = %1 AND NUM_TOTAL = %2 AND "
                                       "NUM_TOTAL_EXECUTADO = %2 AND NUM_TOTAL_ERRO = 0 AND "
                                       "FLG_CONCLUIDO = 'S'")
                            .arg(Codigo(T.Rotina))
                            .arg(T.Esperado)),
                  1);
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT FLG_CONCLUIDO") +
                    DoDia(QStringLiteral("TAB_QUORVANTA_ENVIO"), QStringLiteral("DTA_ENVIO"))),
              "S");

    // The day is concluded: a second run sends nothing and logs nothing about it.
    const auto Envios = {"articulos",   "precios",        "barras",
                         "movimientos", "cierresDiarios", "cierresPromociones"};
    const auto Enviados = Recebidas(Envios);
    const QString Registros =
        QStringLiteral("SELECT COUNT(*) N") +
        DoDia(QStringLiteral("TAB_QUORVANTA_LOG"), QStringLiteral("DTA_ENVIO"));
    const qint64 RegistrosAntes = Conta(Registros);
    EXPECT_EQ(Executa(Argumentos, &Saida), 0) << Saida.toStdString();
    EXPECT_EQ(Recebidas(Envios), Enviados) << Saida.toStdString();
    EXPECT_EQ(Conta(Registros), RegistrosAntes) << Saida.toStdString();
    EXPECT_EQ(Texto(QStringLiteral("SELECT FLG_CONCLUIDO") +
                    DoDia(QStringLiteral("TAB_QUORVANTA_ENVIO"), QStringLiteral("DTA_ENVIO"))),
              "S");
}

INSTANTIATE_TEST_SUITE_P(Banco, VendasDemo,
                         ::testing::Values(TDemoTeste::TModoBanco::Embarcado,
                                           TDemoTeste::TModoBanco::Servidor),
                         TDemoTeste::NomeModo);
