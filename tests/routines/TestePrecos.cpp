#include "RotinaTeste.h"
#include "ServidorFirebird.h"
#include "data/Dialeto.h"
#include "routines/Precos.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <map>

namespace {

// Company 10: store 7 (service store 2) and store 1 (service store 3).
const QList<TLojaTeste> Lojas = {
    {.CodLoja = 7, .Empresa = 10, .LojaQuorvanta = 2},
    {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3},
};

class Precos : public RotinaTeste<TPrecos> {
protected:
    explicit Precos(const TServidorFirebird* Servidor = nullptr)
        : RotinaTeste(Lojas, TPrecos::KSqlPrecos, Servidor) {
        Ambiente.Banco().Executa(QStringList{
            "INSERT INTO TAB_PRODUTO VALUES ('P1', 'Arroz', 'N', NULL, 0, NULL)",
            "INSERT INTO TAB_PRODUTO VALUES ('P2', 'Feijão', 'N', NULL, 0, NULL)",
            "INSERT INTO TAB_PRODUTO VALUES ('P3', 'Sal', 'N', NULL, 0, NULL)",
            "INSERT INTO TAB_PRODUTO VALUES ('P4', 'Serviço', 'N', NULL, 1, NULL)",
            // never sent
            "INSERT INTO TAB_PRODUTO_LOJA VALUES ('P1', 7, 12.30, '2026-12-01 08:00:00', NULL)",
            // sent after its last change
            "INSERT INTO TAB_PRODUTO_LOJA VALUES ('P2', 7, 5.00, '2026-12-01 08:00:00', "
            "'2026-12-02 08:00:00')",
            // changed after it was sent
            "INSERT INTO TAB_PRODUTO_LOJA VALUES ('P3', 7, 1.99, '2026-12-05 08:00:00', "
            "'2026-12-02 08:00:00')",
            // not a product of kind 0
            "INSERT INTO TAB_PRODUTO_LOJA VALUES ('P4', 7, 50.00, NULL, NULL)",
            // another store's price
            "INSERT INTO TAB_PRODUTO_LOJA VALUES ('P1', 1, 13.00, NULL, NULL)",
        });
    }

    // "product/store" -> DTA_ENVIO_QUORVANTA as text.
    std::map<QString, QString> Envios() {
        TQuery Q(Ambiente.Banco().Cnx(), QStringLiteral("SELECT * FROM TAB_PRODUTO_LOJA"));
        Q.Open();
        std::map<QString, QString> R;
        for (int I = 0; I < Q.RecordCount(); ++I)
            R[Q.Texto(I, "COD_PRODUTO") + "/" + Q.Texto(I, "COD_LOJA")] =
                Q.Texto(I, "DTA_ENVIO_QUORVANTA");
        return R;
    }
};

} // namespace

// Oracle cannot run here, so its form of the status write is checked as text.
TEST(PrecosOracle, TheStatusWriteTakesTheDatabaseTimeFromSysdate) {
    EXPECT_EQ(TPrecos::SqlUpd(KTipoBDOracle),
              "UPDATE TAB_PRODUTO_LOJA SET  DTA_ENVIO_QUORVANTA = SYSDATE WHERE  COD_PRODUTO = "
              ":COD_PRODUTO AND  COD_LOJA = :COD_LOJA ");
}

TEST_F(Precos, ChangedPricesOfTheStoreAreSentUnderItsErpCodeAndMarked) {
    Envia(7);
    EXPECT_EQ(Fonte->RecordCount(), 2); // P1 and P3
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 2);
    EXPECT_EQ(TPrecos::NumListaQry(), 2);

    std::map<std::string, std::string> Corpos;
    for (const auto& Req : Simulador.Requisicoes()) {
        EXPECT_EQ(Req.Metodo, "PUT");
        EXPECT_EQ(Req.Status, 200);
        Corpos[Req.Alvo] = Req.Corpo;
    }
    const std::string Base = "/products.apibackend.rest.server/api/minoristas/10/articulos/";
    ASSERT_EQ(Corpos.size(), 2u);
    // Store 7 is named by its ERP code, not by its service store code 2.
    EXPECT_EQ(Corpos.at(Base + "P1/precios"),
              R"({"descuento":false,"precioVenta":12.3,"truncamiento":false,)"
              R"("locales":[{"codigoLocal":7}]})");
    EXPECT_EQ(Corpos.at(Base + "P3/precios"),
              R"({"descuento":false,"precioVenta":1.99,"truncamiento":false,)"
              R"("locales":[{"codigoLocal":7}]})");

    const auto E = Envios();
    EXPECT_FALSE(E.at("P1/7").isEmpty());
    EXPECT_NE(E.at("P3/7"), QStringLiteral("02/12/2026 08:00:00"));
    EXPECT_EQ(E.at("P2/7"), QStringLiteral("02/12/2026 08:00:00"));
    EXPECT_TRUE(E.at("P4/7").isEmpty());
    EXPECT_TRUE(E.at("P1/1").isEmpty()); // the other store's price waits for its own turn
}

TEST_F(Precos, AnAcceptedPriceIsSelectedAgainOnlyWhenChangedAfterTheAcceptance) {
    Ambiente.Banco().Executa(
        QStringLiteral("DELETE FROM TAB_PRODUTO_LOJA WHERE COD_PRODUTO <> 'P1'"));
    Envia(7);
    ASSERT_EQ(Fonte->RecordCount(), 1);
    ASSERT_EQ(TProcesso::TotalSucesso.load(), 1);

    // The acceptance moment is the database's own time, so the change is placed
    // relative to it.
    const struct {
        const char* Caso;
        int SegundosAposAceite;
        int Selecionados;
    } Casos[] = {
        {"changed before the acceptance", -1, 0},
        {"changed at the acceptance", 0, 0},
        {"changed after the acceptance", 1, 1},
    };
    for (const auto& C : Casos) {
        Ambiente.Banco().Executa(QStringLiteral("UPDATE TAB_PRODUTO_LOJA SET DTA_ALTERACAO_PRECO = "
                                                "DATEADD(%1 SECOND TO DTA_ENVIO_QUORVANTA) "
                                                "WHERE COD_PRODUTO = 'P1' AND COD_LOJA = 7")
                                     .arg(C.SegundosAposAceite));
        Fonte->Close();
        Fonte->Open();
        EXPECT_EQ(Fonte->RecordCount(), C.Selecionados) << C.Caso;
    }
}

TEST_F(Precos, APriceTheServiceRefusesIsNotMarked) {
    Simulador.DefineFalha("precios", {.Tipo = TTipoFalha::Erro500, .Quantidade = -1});
    Envia(7);
    EXPECT_EQ(TProcesso::TotalErro.load(), 2);
    const auto E = Envios();
    EXPECT_TRUE(E.at("P1/7").isEmpty());
    EXPECT_EQ(E.at("P3/7"), QStringLiteral("02/12/2026 08:00:00"));

    Simulador.LimpaFalhas();
    Envia(7);
    EXPECT_EQ(Fonte->RecordCount(), 2); // both are tried again
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 2);
}

TEST_F(Precos, AFailingStatusWriteIsSwallowed) {
    Ambiente.Banco().Executa(QStringList{
        "CREATE EXCEPTION E_RECUSA 'gravação recusada'",
        "CREATE TRIGGER T_RECUSA FOR TAB_PRODUTO_LOJA BEFORE UPDATE AS BEGIN EXCEPTION E_RECUSA; "
        "END",
    });
    Envia(7);
    EXPECT_EQ(TProcesso::TotalSucesso.load(), 2);
    EXPECT_EQ(TProcesso::TotalErro.load(), 0);
    EXPECT_TRUE(Envios().at("P1/7").isEmpty());
    for (const auto& Slot : TProcesso::Threads())
        EXPECT_TRUE(Slot->Erros.isEmpty());
    EXPECT_TRUE(Ambiente.Dialogos().Mensagens().isEmpty());
}

namespace {

// The server exists before the fixture's database and goes after it.
struct TComServidor {
    TServidorFirebird Servidor;
};

// The ERP on a Firebird server, which can go away while the workers use it. (The
// embedded engine, in the test's own process, cannot be taken away from under them.)
class PrecosNoServidor : protected TComServidor, public Precos {
protected:
    PrecosNoServidor() : Precos(&Servidor) {}
};

} // namespace

TEST_F(PrecosNoServidor, ALostDatabaseConnectionStopsTheSendingWithEveryAcceptedPriceMarked) {
    constexpr int Total = 3000;
    Ambiente.Banco().Executa(QStringList{
        "DELETE FROM TAB_PRODUTO_LOJA",
        QStringLiteral(
            "INSERT INTO TAB_PRODUTO SELECT FIRST %1 'M' || ROW_NUMBER() OVER (), 'Item', 'N', "
            "NULL, 0, NULL FROM RDB$TYPES A CROSS JOIN RDB$TYPES B")
            .arg(Total),
        "INSERT INTO TAB_PRODUTO_LOJA SELECT COD_PRODUTO, 7, 1.50, NULL, NULL FROM TAB_PRODUTO "
        "WHERE COD_PRODUTO STARTING WITH 'M'",
    });
    // Slow enough that the run is far from its end when the connections go, however
    // long the shut-down takes on a busy machine.
    Simulador.DefineFalha("precios",
                          {.Tipo = TTipoFalha::Latencia, .Quantidade = -1, .AtrasoMs = 20});
    Abre(7);
    ASSERT_EQ(Fonte->RecordCount(), Total);
    TPrecos::Execute(5, Total, *Fonte, [this] { ++Apos; });

    // Once a few hundred are through, the server goes away under the workers, as a
    // crash of the ERP's server would; it comes back for the count.
    QElapsedTimer Espera;
    Espera.start();
    while (Simulador.Contagem("precios").Aceitas < 200 && Espera.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Servidor.Derrubar();
    ASSERT_TRUE(TProcesso::AguardaConclusao(60000));
    EXPECT_TRUE(TProcesso::Abortado.load());
    Servidor.Iniciar();

    const int Aceitos = Simulador.Contagem("precios").Aceitas;
    TConexao Nova(QStringLiteral("conta"), Ambiente.Banco().Cnx().Params());
    TQuery Marcados(
        Nova, QStringLiteral(
                  "SELECT COUNT(*) N FROM TAB_PRODUTO_LOJA WHERE DTA_ENVIO_QUORVANTA IS NOT NULL"));
    Marcados.Open();
    const int Marcas = int(Marcados.Inteiro(0, QStringLiteral("N")));
    EXPECT_LT(Aceitos, Total - 100) << "the workers went on sending";
    // At most two prices per worker are accepted but unmarked: the one on the wire and
    // the one whose status row was committing.
    EXPECT_LE(Aceitos - Marcas, 10) << Aceitos << " accepted, " << Marcas << " marked";
    EXPECT_GE(Aceitos, Marcas);
}
