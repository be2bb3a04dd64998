/*
 * Drives the schedulers the program builds. Each test writes kelquorvanta.ini in the environment's
 * home, builds a TAgendador through Inicia, then calls its tick methods while Em moves the clock.
 * The Enviar action is wrapped: it first records each start in Envios as "tipo T loja L dia
 * dd/MM", then hands it to TInicioEnvio::Enviar. That run's completion writes the last execution
 * time back to the settings file. Runs finish asynchronously, so tests wait with AguardaFimDoEnvio
 * before moving the clock or checking results. The log, the flag table and the simulator's
 * counters show what each tick did.
 */
#include "ProcessoTeste.h"
#include "data/ListaLojas.h"
#include "data/ListaPendencias.h"
#include "data/Query.h"
#include "engine/AgendadorPrograma.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/ListaProcessos.h"
#include "log/Log.h"
#include "routines/Rotinas.h"
#include "util/ConfigLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

namespace {

// Stores 1 and 2 of company 10, both with the simulator's user.
const QList<TLojaTeste> Lojas = {
    {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3, .Usuario = "loja", .Senha = "senha"},
    {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5, .Usuario = "loja", .Senha = "senha"},
};

// The schedulers as the program builds them (settings file, pending list, ERP flag, run
// start with the real routines) against the database and the simulator; the clock is
// pinned at 12/12/2026 10:00:00 and moved by the test.
class AgendadorPrograma : public ProcessoTeste {
protected:
    AgendadorPrograma() : ProcessoTeste(Lojas) {
        // Routines and the store list are set up before any test starts a run through Inicia.
        RegistraRotinas();
        TListaLojas::Definir();
        // What the sales pre-checks decide is theirs to test: every day may go.
        TInicioEnvio::SetVerificaPendencias([](int, const QDate&) { return false; });
        TInicioEnvio::SetVerificaConsistencia([](int, const QDate&) { return true; });
    }
    // The completion lambda captures this and dereferences Agendador and Config, so any active run
    // is waited for before those members go. The static flags and process list are then reset even
    // if the wait gave up after 60 s, so the next test can start a run.
    ~AgendadorPrograma() override {
        AguardaFimDoEnvio();
        TExecProcesso::Iniciando = false;
        TExecProcesso::Executando = false;
        TListaProcessos::Limpa();
    }

    void Ini(const QString& Texto) {
        // Truncate makes each call replace the whole file, so each test starts from only the text
        // it writes.
        QFile F(QDir(Ambiente.Home()).filePath(QStringLiteral("kelquorvanta.ini")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Texto.toUtf8());
    }
    // A key is given as "section/name", e.g. "conf/DtaUltExecucao". A key that is absent yields an
    // empty QString, which the second test uses as "no attempt yet".
    QString LeIni(const QString& Chave) const {
        return QSettings(QDir(Ambiente.Home()).filePath(QStringLiteral("kelquorvanta.ini")),
                         QSettings::IniFormat)
            .value(Chave)
            .toString();
    }

    // A program start: the pending list built, the schedulers made from the settings
    // file with Marcadas checked.
    TAgendador& Inicia(const QStringList& Marcadas) {
        // A fresh TConfigLocal is made on each call, so settings written by Ini, or saved by an
        // earlier scheduler, are read again.
        TListaPendencias::Start();
        Config = std::make_unique<TConfigLocal>();
        TAcoesAgendador A = TAgendadorPrograma::Acoes(*Config);
        // Envios is appended before TInicioEnvio::Enviar decides, so a start that is refused still
        // counts here.
        A.Enviar = [this, Marcadas](TTipoEnvio Tipo, const QDateTime& Dta, TMetodosEnvio Metodo,
                                    int CodLoja) {
            Envios << QStringLiteral("tipo %1 loja %2 dia %3")
                          .arg(Codigo(Tipo))
                          .arg(CodLoja)
                          .arg(Dta.toString(QStringLiteral("dd/MM")));
            // A CodLoja above 0 is a single-store run and gets an empty checked list. A CodLoja of
            // 0 runs over the checked stores.
            return TInicioEnvio::Enviar(
                Tipo, Dta, Metodo, CodLoja, CodLoja > 0 ? QStringList() : Marcadas,
                [this](const TResultadoEnvio&) {
                    // The completion writes the clock's time when the run ends. The clock only
                    // moves through Em, so the first test reads back 10:00:00.
                    TAgendadorPrograma::GravaUltExecucao(*Agendador, *Config, TRelogio::Agora());
                },
                nullptr);
        };
        // Shutdown is only counted, so the test process keeps running.
        A.Desligar = [this] { ++Desligamentos; };
        Agendador = std::make_unique<TAgendador>(std::move(A), TRelogio::Agora());
        // Saved moments are read after construction and before the config. This is how a restarted
        // scheduler picks up a wait stored in the settings file.
        TAgendadorPrograma::LeMomentos(*Agendador, *Config, TRelogio::Agora());
        Agendador->Config() = TAgendadorPrograma::LeConfig(*Config, Dia);
        // An empty Marcadas leaves no store checked; the ERP cases rely on this.
        Agendador->Config().TemLojaMarcada = !Marcadas.isEmpty();
        return *Agendador;
    }

    // Events are processed in 20 ms slices so queued continuations of the run can execute. Returns
    // false if the run is still active after 60 s.
    bool AguardaFimDoEnvio() {
        QElapsedTimer T;
        T.start();
        while (!TExecProcesso::CanExecute()) {
            if (T.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    void Em(const QString& Hora) {
        // The time must be given as HH:mm:ss, e.g. "10:00:01", and it is set on Dia.
        Ambiente.Relogio().Definir(
            QDateTime(Dia, QTime::fromString(Hora, QStringLiteral("HH:mm:ss"))));
    }

    // The log's entries of one event code.
    int Entradas(int TipoRotina) const {
        int N = 0;
        for (int I = 0; I < TLog::MemLogs().Count(); ++I)
            N += TLog::MemLogs().Registro(I).TipoRotina == TipoRotina;
        return N;
    }

    QString Flag() {
        TQuery Q(Ambiente.Banco().Cnx(),
                 QStringLiteral("SELECT FLG_SINCRONIZA_QUORVANTA FROM TAB_PARAMETRO_EMPRESA"));
        Q.Open();
        // The tests insert a single row, so row 0 is the one that row's flag reads from.
        return Q.Texto(0, QStringLiteral("FLG_SINCRONIZA_QUORVANTA"));
    }

    // The clock is pinned to this day, so "yesterday" in the total-send runs is 11/12.
    const QDate Dia{2026, 12, 12};
    std::unique_ptr<TConfigLocal> Config;
    std::unique_ptr<TAgendador> Agendador;
    QStringList Envios;
    int Desligamentos = 0;
};

// With interval 00:00, the first tick starts promotions (tipo 1) for the checked stores (loja 0).
// A second tick while that run is active starts nothing. Once the run ends, the tick one second
// later starts the next run.
TEST_F(AgendadorPrograma, AZeroIntervalStartsTheNextPromotionsRunAtTheNextFreeTick) {
    Ini(QStringLiteral("[conf]\nTglwSincronizacaoAutomatica=1\nDtaIntervalo=00:00\n"));
    TAgendador& Ag = Inicia({"1", "2"});
    Ag.TickPrincipal();
    EXPECT_EQ(Envios, QStringList{"tipo 1 loja 0 dia 12/12"});
    Ag.TickPrincipal(); // the run is still active
    EXPECT_EQ(Envios.size(), 1);
    ASSERT_TRUE(AguardaFimDoEnvio());
    EXPECT_GT(Simulador.Contagem("promociones").Recebidas, 0);
    EXPECT_EQ(LeIni(QStringLiteral("conf/DtaUltExecucao")), QStringLiteral("12/12/2026 10:00:00"));

    Em(QStringLiteral("10:00:01"));
    Ag.TickPrincipal();
    EXPECT_EQ(Envios.size(), 2);
    ASSERT_TRUE(AguardaFimDoEnvio());
}

TEST_F(AgendadorPrograma, BothSwitchesAtTheSetTimeTheTotalSendWaitsForTheTickAfterThePromotions) {
    // The last run was at 09:00 and the interval is 01:00, so promotions are due at 10:00, and the
    // total send at 10:00 is due too. The first tick takes only promotions; the total send for
    // store 1, day 11/12, comes on the tick after.
    Ini(QStringLiteral("[conf]\nTglwSincronizacaoAutomatica=1\nDtaIntervalo=01:00\n"
                       "DtaUltExecucao=12/12/2026 09:00:00\n"
                       "TglwEnvioAutomatico=1\nDtaHorario=10:00\n"));
    TAgendador& Ag = Inicia({"1"});
    Ag.TickPrincipal();
    EXPECT_EQ(Envios, QStringList{"tipo 1 loja 0 dia 12/12"});
    EXPECT_EQ(LeIni(QStringLiteral("conf/DtaUltTentativa")), QString()) << "no attempt yet";
    ASSERT_TRUE(AguardaFimDoEnvio());
    Em(QStringLiteral("10:00:01"));
    Ag.TickPrincipal();
    EXPECT_EQ(Envios, (QStringList{"tipo 1 loja 0 dia 12/12", "tipo 2 loja 1 dia 11/12"}));
    ASSERT_TRUE(AguardaFimDoEnvio());
}

// Yesterday of each store is pending: two runs of one store each, then the list is
// rebuilt, the next attempt waits half an hour in the settings file, and a program
// started again inside that wait still waits.
TEST_F(AgendadorPrograma, PendingItemsAreSentOneRunEachThenTheWaitSurvivesARestart) {
    // At 10:00 the total-send time of 08:00 has passed. Each tick starts one store's run for
    // yesterday: store 1 first, then store 2.
    Ini(QStringLiteral("[conf]\nTglwEnvioAutomatico=1\nDtaHorario=08:00\n"));
    TAgendador& Ag = Inicia({"1", "2"});
    Ag.TickEnvioTotal();
    EXPECT_EQ(Envios, QStringList{"tipo 2 loja 1 dia 11/12"});
    ASSERT_TRUE(AguardaFimDoEnvio());
    Em(QStringLiteral("10:00:05"));
    Ag.TickEnvioTotal();
    EXPECT_EQ(Envios, (QStringList{"tipo 2 loja 1 dia 11/12", "tipo 2 loja 2 dia 11/12"}));
    ASSERT_TRUE(AguardaFimDoEnvio());

    Em(QStringLiteral("10:00:10"));
    // The list is exhausted, so this tick sends nothing and returns false. It stores the attempt
    // at 10:00:10 and the next attempt at 10:00:10 + 30 min = 10:30:10.
    EXPECT_FALSE(Ag.TickEnvioTotal());
    EXPECT_EQ(Envios.size(), 2);
    EXPECT_EQ(LeIni(QStringLiteral("conf/DtaProxTentativa")),
              QStringLiteral("12/12/2026 10:30:10"));
    EXPECT_EQ(LeIni(QStringLiteral("conf/DtaUltTentativa")), QStringLiteral("12/12/2026 10:00:10"));
    EXPECT_TRUE(TListaPendencias::HasNext()) << "the rebuilt list has yesterday again";

    // Only the scheduler is destroyed; the settings file keeps DtaProxTentativa for the restart to
    // read.
    Agendador.reset();
    Em(QStringLiteral("10:20:00"));
    TAgendador& Reiniciado = Inicia({"1", "2"});
    EXPECT_FALSE(Reiniciado.TickEnvioTotal());
    // 10:30:09 is one second short and 10:30:10 sends, so the wait ends exactly at the stored
    // moment.
    Em(QStringLiteral("10:30:09"));
    EXPECT_FALSE(Reiniciado.TickEnvioTotal());
    EXPECT_EQ(Envios.size(), 2);
    Em(QStringLiteral("10:30:10"));
    EXPECT_TRUE(Reiniciado.TickEnvioTotal());
    EXPECT_EQ(Envios.size(), 3);
    ASSERT_TRUE(AguardaFimDoEnvio());
}

TEST_F(AgendadorPrograma, TheErpRequestFlag) {
    struct TCaso {
        const char* Nome;
        const char* Flag;
        QStringList Marcadas;
        int Envios;
        int Recusas; // -102 entries after two ticks
        const char* FlagDepois;
    };
    const TCaso Casos[] = {
        {"S without a store checked", "S", {}, 2, 2, "S"},
        {"lower-case s", "s", {"1"}, 0, 0, "s"},
        {"S", "S", {"1"}, 1, 0, "N"},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Envios.clear();
        TLog::MemLogs().Limpa();
        // The previous case's row is replaced, and Inicia builds a new scheduler on each pass.
        Ambiente.Banco().Executa(
            {QStringLiteral("DELETE FROM TAB_PARAMETRO_EMPRESA"),
             QStringLiteral("INSERT INTO TAB_PARAMETRO_EMPRESA VALUES (10, '%1')").arg(C.Flag)});
        Em(QStringLiteral("10:00:00"));
        TAgendador& Ag = Inicia(C.Marcadas);
        Ag.TickRequisicaoErp();
        ASSERT_TRUE(AguardaFimDoEnvio());
        Em(QStringLiteral("10:00:10"));
        Ag.TickRequisicaoErp();
        ASSERT_TRUE(AguardaFimDoEnvio());
        EXPECT_EQ(Envios.size(), C.Envios);
        EXPECT_EQ(Entradas(-102), C.Recusas);
        EXPECT_EQ(Flag(), QString::fromLatin1(C.FlagDepois));
    }
}

// The program is asked to stop at 22:00 while a run started at 21:59:59 is still active. The tick
// at 22:00:00 declines to stop. Once the run has ended, the next tick stops the program, and
// Desligar is called exactly once.
TEST_F(AgendadorPrograma, TheShutDownTimeReachedDuringARunEndsTheProgramAtTheFirstFreeSecond) {
    Ini(QStringLiteral("[conf]\nTglwSincronizacaoAutomatica=1\nDtaIntervalo=00:00\n"
                       "TglwDesligarAutomatico=1\nDtaHorarioDesligar=22:00\n"));
    TAgendador& Ag = Inicia({"1"});
    Em(QStringLiteral("21:59:59"));
    Ag.TickPrincipal();
    ASSERT_EQ(Envios.size(), 1);
    Em(QStringLiteral("22:00:00"));
    EXPECT_FALSE(Ag.TickDesligar());
    ASSERT_TRUE(AguardaFimDoEnvio());
    Em(QStringLiteral("22:00:03"));
    EXPECT_TRUE(Ag.TickDesligar());
    EXPECT_EQ(Desligamentos, 1);
}

} // namespace
