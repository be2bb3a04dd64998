/*
 * Checks the scheduler's ERP flag statements against a real test database. Each case wipes
 * TAB_PARAMETRO_EMPRESA and inserts one row, then checks what LeFlagSincronizacao reads and
 * whether FlagRequisita treats it as a request. A last step checks that LimpaFlagSincronizacao
 * rewrites every row to 'N'.
 */
#include "BancoTeste.h"
#include "data/Query.h"
#include "engine/Agendador.h"

#include <gtest/gtest.h>

namespace {

// The ERP's request flag read and cleared through the scheduler's statements on a
// real database.
TEST(TesteAgendadorFlag, LeOPrimeiroValorComoEstaELimpaTodasAsLinhas) {
    TBancoTeste Banco;
    // The table starts with no row, so the reader gives nullopt. A NULL column below gives the
    // same answer.
    EXPECT_EQ(TAgendador::LeFlagSincronizacao(Banco.Cnx()), std::nullopt); // no row

    struct TCaso {
        const char* Valor; // SQL literal
        std::optional<QString> Lido;
        bool Requisita;
    };
    // Case matters: 's' is read back as "s" but is not a request, and only 'S' requests. Valor is
    // spliced into the SQL as written, so NULL stays unquoted.
    const TCaso Casos[] = {
        {"'S'", QStringLiteral("S"), true},
        {"'s'", QStringLiteral("s"), false},
        {"'N'", QStringLiteral("N"), false},
        {"NULL", std::nullopt, false},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Valor);
        // Each case deletes before inserting, so the single row it inserts is the only one the
        // reader can see.
        Banco.Executa(QStringLiteral("DELETE FROM TAB_PARAMETRO_EMPRESA"));
        Banco.Executa(
            QStringLiteral(
                "INSERT INTO TAB_PARAMETRO_EMPRESA (COD_EMPRESA, FLG_SINCRONIZA_QUORVANTA) "
                "VALUES (10, %1)")
                .arg(QLatin1String(C.Valor)));
        const std::optional<QString> Lido = TAgendador::LeFlagSincronizacao(Banco.Cnx());
        EXPECT_EQ(Lido, C.Lido);
        EXPECT_EQ(TAgendador::FlagRequisita(Lido), C.Requisita);
    }

    Banco.Executa(QStringLiteral("DELETE FROM TAB_PARAMETRO_EMPRESA"));
    // These inserts have no column list, so the table must have exactly these two columns in this
    // order.
    Banco.Executa(QStringList{
        QStringLiteral("INSERT INTO TAB_PARAMETRO_EMPRESA VALUES (10, 'S')"),
        QStringLiteral("INSERT INTO TAB_PARAMETRO_EMPRESA VALUES (20, 'S')"),
        QStringLiteral("INSERT INTO TAB_PARAMETRO_EMPRESA VALUES (30, NULL)"),
    });
    TAgendador::LimpaFlagSincronizacao(Banco.Cnx());
    TQuery Qry(Banco.Cnx(), QStringLiteral("SELECT COUNT(*) AS N FROM TAB_PARAMETRO_EMPRESA "
                                           "WHERE FLG_SINCRONIZA_QUORVANTA = 'N'"));
    Qry.Open();
    // All three rows count, including the NULL one. This shows the clear touches every row, not
    // only the rows flagged 'S'.
    EXPECT_EQ(Qry.Inteiro(0, QStringLiteral("N")), 3);
    EXPECT_EQ(TAgendador::LeFlagSincronizacao(Banco.Cnx()), QStringLiteral("N"));
}

} // namespace
