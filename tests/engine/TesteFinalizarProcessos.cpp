/*
 * Tests how MesmoExecutavel matches a process's executable against a name, and the order in which
 * FinalizarProcessos closes the management connection, ends other matching processes and then
 * exits. TProcessosTeste supplies the process list and collects the actions taken as text in
 * Eventos.
 */
#include "AmbienteTeste.h"
#include "data/DMDados.h"
#include "engine/FinalizarProcessos.h"
#include "ProcessosTeste.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class FinalizarProcessosTeste : public ::testing::Test {
protected:
    FinalizarProcessosTeste() {
        // The hook writes the connection state into the same list as the terminations and the
        // exit, so the expected sequence shows whether the connection was already closed at each
        // point.
        Processos.AoAgir = [this] {
            Processos.Eventos << QStringLiteral("conexão %1")
                                     .arg(TDMDados::CnxGestao().Aberta() ? "aberta" : "fechada");
        };
    }

    TAmbienteTeste Ambiente;
    TProcessosTeste Processos;
};

TEST(MesmoExecutavel, ByFileNameOrWholeTextWithoutRegardToCase) {
    struct TCaso {
        const char* Executavel;
        bool Mesmo;
    };
    // A match needs the exact file name or the exact whole text, ignoring case. A prefix, a suffix
    // like ".bak", a directory with the name, or an empty path does not match.
    const TCaso Casos[] = {
        {"/opt/kq/kelquorvanta", true},
        {"/usr/local/bin/KelQuorvanta", true},
        {"kelquorvanta", true},
        {"/opt/kq/kelquorvanta-sim", false},
        {"/opt/kelquorvanta/outro", false},
        {"/opt/kq/kelquorvanta.bak", false},
        {"", false},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Executavel);
        EXPECT_EQ(MesmoExecutavel(QString::fromUtf8(C.Executavel), QStringLiteral("kelquorvanta")),
                  C.Mesmo);
    }
    EXPECT_FALSE(MesmoExecutavel(QStringLiteral("/opt/kq/x"), QString()));
}

TEST_F(FinalizarProcessosTeste, ClosesTheConnectionsEndsTheOtherCopiesThenItself) {
    Processos.Processos = {{1, QStringLiteral("/sbin/init")},
                           {100, QStringLiteral("/opt/kq/kelquorvanta")},
                           {200, QStringLiteral("/home/outro/KELQUORVANTA")},
                           {300, QStringLiteral("/opt/kq/kelquorvanta-sim")},
                           {400, QStringLiteral("/opt/kq2/kelquorvanta")}};
    ASSERT_TRUE(TDMDados::CnxGestao().Aberta());
    FinalizarProcessos(QStringLiteral("kelquorvanta"));
    // Process 1 and process 300 do not match by file name, so the expected events contain no
    // termination for them.
    EXPECT_EQ(Processos.Eventos, (QStringList{"conexão fechada", "termina 200", "termina 400",
                                              "conexão fechada", "encerra com 0"}));
}

TEST_F(FinalizarProcessosTeste, AnotherExecutableNameLeavesThisProcessRunning) {
    Processos.Processos = {{100, QStringLiteral("/opt/kq/kelquorvanta")},
                           {300, QStringLiteral("/opt/kq/kelquorvanta-sim")}};
    FinalizarProcessos(QStringLiteral("kelquorvanta-sim"));
    // No "encerra" event is expected here, so this process keeps running when the name differs.
    EXPECT_EQ(Processos.Eventos, (QStringList{"conexão fechada", "termina 300"}));
}

} // namespace
