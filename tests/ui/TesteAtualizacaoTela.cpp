// The idle-time rule alone: which controls and timers each state of the window enables.
#include "ui/AtualizacaoTela.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a readable name for SCOPED_TRACE, the window state fed to the rule and the
// enablement it must return.
struct TCaso {
    const char* Nome;
    TEstadoTela Estado;
    THabilitacaoTela Esperado;
};

} // namespace

// Lets gtest print a THabilitacaoTela field by field when EXPECT_EQ fails, so a mismatch shows
// which flag differs; it also prints the two history buttons, which the first test leaves at their
// defaults.
static void PrintTo(const THabilitacaoTela& H, std::ostream* S) {
    *S << "{DtaIntervalo=" << H.DtaIntervalo << " DtaHorario=" << H.DtaHorario
       << " DtaHorarioDesligar=" << H.DtaHorarioDesligar << " DtaEnvio=" << H.DtaEnvio
       << " EnvioManualELojas=" << H.EnvioManualELojas << " BtnEnviar=" << H.BtnEnviar
       << " DsLogs=" << H.DsLogs << " TimPrincipal=" << H.TimPrincipal
       << " TimSincronizacaoRegraEmpresa=" << H.TimSincronizacaoRegraEmpresa
       << " TimDesligar=" << H.TimDesligar << " TimConexao=" << H.TimConexao
       << " BtnHistPesquisar=" << H.BtnHistPesquisar << " BtnReabrirDia=" << H.BtnReabrirDia << '}';
}

// The rows encode the rule: DtaIntervalo locks with promotions on, DtaHorario with total send on,
// DtaHorarioDesligar and TimDesligar follow shut-down, either send switch locks the manual send
// and the stores, BtnEnviar also needs at least one store, DtaEnvio needs manual index 2, DsLogs
// needs a log, and TimPrincipal is on only in the row with promotions on and the connection up.
TEST(AtualizacaoTela, EnablesControlsAndTimersFromTheSwitchesTheStoresAndTheConnection) {
    // Fields: promotions, total send, shut-down, manual index, connected, stores, logs.
    const TCaso Casos[] = {
        {"all off, connected, one store, products",
         {false, false, false, 0, true, 1, 0},
         {.DtaIntervalo = true,
          .DtaHorario = true,
          .DtaHorarioDesligar = true,
          .DtaEnvio = false,
          .EnvioManualELojas = true,
          .BtnEnviar = true,
          .DsLogs = false,
          .TimPrincipal = false,
          .TimSincronizacaoRegraEmpresa = true,
          .TimDesligar = false,
          .TimConexao = false}},
        {"promotions index leaves the date off, no store leaves the button off",
         {false, false, false, 1, true, 0, 3},
         {.DtaIntervalo = true,
          .DtaHorario = true,
          .DtaHorarioDesligar = true,
          .DtaEnvio = false,
          .EnvioManualELojas = true,
          .BtnEnviar = false,
          .DsLogs = true,
          .TimPrincipal = false,
          .TimSincronizacaoRegraEmpresa = true,
          .TimDesligar = false,
          .TimConexao = false}},
        {"sales takes the date",
         {false, false, false, 2, true, 2, 1},
         {.DtaIntervalo = true,
          .DtaHorario = true,
          .DtaHorarioDesligar = true,
          .DtaEnvio = true,
          .EnvioManualELojas = true,
          .BtnEnviar = true,
          .DsLogs = true,
          .TimPrincipal = false,
          .TimSincronizacaoRegraEmpresa = true,
          .TimDesligar = false,
          .TimConexao = false}},
        {"promotions schedule on: its interval, the manual send and the stores are locked",
         {true, false, false, 2, true, 2, 0},
         {.DtaIntervalo = false,
          .DtaHorario = true,
          .DtaHorarioDesligar = true,
          .DtaEnvio = true,
          .EnvioManualELojas = false,
          .BtnEnviar = false,
          .DsLogs = false,
          .TimPrincipal = true,
          .TimSincronizacaoRegraEmpresa = true,
          .TimDesligar = false,
          .TimConexao = false}},
        {"total send on, connection down: no scheduler tick, reconnection on",
         {false, true, false, 0, false, 1, 0},
         {.DtaIntervalo = true,
          .DtaHorario = false,
          .DtaHorarioDesligar = true,
          .DtaEnvio = false,
          .EnvioManualELojas = false,
          .BtnEnviar = false,
          .DsLogs = false,
          .TimPrincipal = false,
          .TimSincronizacaoRegraEmpresa = false,
          .TimDesligar = false,
          .TimConexao = true}},
        {"shut-down alone locks only its time and runs its timer",
         {false, false, true, 0, true, 1, 0},
         {.DtaIntervalo = true,
          .DtaHorario = true,
          .DtaHorarioDesligar = false,
          .DtaEnvio = false,
          .EnvioManualELojas = true,
          .BtnEnviar = true,
          .DsLogs = false,
          .TimPrincipal = false,
          .TimSincronizacaoRegraEmpresa = true,
          .TimDesligar = true,
          .TimConexao = false}},
        {"everything on, disconnected",
         {true, true, true, 2, false, 3, 5},
         {.DtaIntervalo = false,
          .DtaHorario = false,
          .DtaHorarioDesligar = false,
          .DtaEnvio = true,
          .EnvioManualELojas = false,
          .BtnEnviar = false,
          .DsLogs = true,
          .TimPrincipal = false,
          .TimSincronizacaoRegraEmpresa = false,
          .TimDesligar = true,
          .TimConexao = true}},
    };
    // EXPECT_EQ does not stop the loop, so every row is checked even after a failure; across the
    // rows TimSincronizacaoRegraEmpresa is on exactly when connected and TimConexao exactly when
    // not.
    for (const TCaso& C : Casos) {
        // Names the failing row in the output, since all rows share one assertion.
        SCOPED_TRACE(C.Nome);
        // Compares whole structs, so the history members left out of each expected value must
        // equal what the rule gives for a state whose history fields were also left out.
        EXPECT_EQ(AtualizacaoTela(C.Estado), C.Esperado);
    }
}

// Search is on whenever at least one history store is checked and reopen exactly when the day is
// concluded, each independent of the other.
TEST(AtualizacaoTela, TheHistorySearchNeedsAStoreAndReopeningAConcludedDay) {
    // Count of checked history stores and whether the day is concluded, then the expected search
    // and reopen buttons.
    struct TCasoHistorico {
        int LojasHist;
        bool Concluido;
        bool Pesquisar;
        bool Reabrir;
    };
    const TCasoHistorico Casos[] = {
        {0, false, false, false},
        {1, false, true, false},
        {3, true, true, true},
        // A concluded row stays reopenable after the stores were unchecked.
        {0, true, false, true}};
    for (const TCasoHistorico& C : Casos) {
        // The schedules and the run's store list do not matter to the history.
        for (const bool Automatico : {false, true}) {
            // Starts from a default state, so only the fields set below differ between the two
            // passes.
            TEstadoTela E;
            E.SincronizacaoAutomatica = Automatico;
            E.EnvioAutomatico = Automatico;
            // With the schedules on no run store is checked and with them off two are, so any
            // dependency of the history buttons on those fields would fail one of the passes.
            E.LojasMarcadas = Automatico ? 0 : 2;
            E.LojasHistMarcadas = C.LojasHist;
            E.HistConcluido = C.Concluido;
            const THabilitacaoTela H = AtualizacaoTela(E);
            // The streamed values identify the row, as there is no SCOPED_TRACE in this test.
            EXPECT_EQ(H.BtnHistPesquisar, C.Pesquisar) << C.LojasHist << " " << C.Concluido;
            EXPECT_EQ(H.BtnReabrirDia, C.Reabrir) << C.LojasHist << " " << C.Concluido;
        }
    }
}
