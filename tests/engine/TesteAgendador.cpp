/*
 * Drives TAgendador one tick at a time against a fixture that stands in for the rest of the
 * program. Novo passes the scheduler a TAcoesAgendador whose lambdas read and write fixture
 * fields, recording sends, events, reconnections, shutdowns and saved times. SetUp fixes the clock
 * through TRelogio, and each test then sets the scheduler's configuration and the clock's time,
 * calls one Tick method and checks what was recorded. The lambdas read the fixture when they are
 * called, so changing Livre, Pendentes or Retorno after Novo still affects the next tick.
 */
#include "engine/Agendador.h"
#include "util/Relogio.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <deque>

#include <ctime>

namespace {

// The calendar day that every time passed to Em falls on, unless another date is given.
const QDate Dia(2026, 3, 10);

// Em("09:30:06") is 09:30:06 local time on Dia, or on Data when one is passed.
QDateTime Em(const QString& Hora, const QDate& Data = Dia) {
    return QDateTime(Data, QTime::fromString(Hora, QStringLiteral("HH:mm:ss")));
}

// One recorded call of the Enviar action, with its four arguments in order.
struct TEnvioFeito {
    TTipoEnvio Tipo;
    QDateTime Dta;
    TMetodosEnvio Metodo;
    int CodLoja;
};

// Records what the schedulers do and answers as the test sets it up.
class TesteAgendador : public ::testing::Test {
protected:
    // The scheduler reads "now" from Relogio until TearDown puts the real clock back, so a fixed
    // time cannot leak into other tests.
    void SetUp() override { TRelogio::Definir(&Relogio); }
    void TearDown() override { TRelogio::Restaura(); }

    // Assigning Agendador destroys any earlier scheduler, so each loop case gets a fresh one.
    // Fixture fields such as Envios, Eventos and Desligamentos survive, which is why the loops
    // clear them first.
    TAgendador& Novo(const QDateTime& Inicio) {
        TAcoesAgendador A;
        // A run may start only when no run is active and no start is under way.
        A.CanExecute = [this] { return Livre && !Iniciando; };
        // When IniciaOcupa is set, only a start that returns trOK marks the run as active. A
        // refused start leaves Livre as it was.
        A.Enviar = [this](TTipoEnvio Tipo, const QDateTime& Dta, TMetodosEnvio Metodo, int Loja) {
            // The starting flag must be down when the start is asked for.
            EXPECT_FALSE(Iniciando);
            Envios.append({Tipo, Dta, Metodo, Loja});
            if (IniciaOcupa && Retorno == TRetornoEnvio::trOK)
                Livre = false;
            return Retorno;
        };
        // Each change of the starting flag is logged, so a test can see whether a tick went as far
        // as a start.
        A.SetIniciando = [this](bool Valor) {
            Iniciando = Valor;
            Eventos << (Valor ? "iniciando" : "livre");
        };
        A.HasNext = [this] { return !Pendentes.empty(); };
        // Items come out in the order they were queued: the front item first.
        A.Proximo = [this] {
            TRetornoItemPendente Item = Pendentes.front();
            Pendentes.pop_front();
            return Item;
        };
        // Rebuilding moves Reconstruida into Pendentes and empties it, so a second rebuild yields
        // an empty queue.
        A.Reconstroi = [this] {
            Eventos << "reconstroi";
            Pendentes = Reconstruida;
            Reconstruida.clear();
        };
        A.VerificaConexoes = [this] { return Conectado; };
        A.LeFlagSincronizacao = [this] { return Flag; };
        // Clearing the flag writes "N", which is the value the ERP-request test checks after a
        // send.
        A.LimpaFlagSincronizacao = [this] { Flag = QStringLiteral("N"); };
        A.TentaReconectar = [this] { ++Reconexoes; };
        A.Desligar = [this] { ++Desligamentos; };
        A.GravaProxTentativa = [this](const QDateTime& D) { ProxGravada = D; };
        A.GravaUltTentativa = [this](const QDateTime& D) { UltGravada = D; };
        Agendador = std::make_unique<TAgendador>(std::move(A), Inicio);
        return *Agendador;
    }

    // The clock starts at 08:00:00 on Dia until a test sets it.
    TRelogioFixo Relogio{Em("08:00:00")};
    std::unique_ptr<TAgendador> Agendador;
    bool Livre = true;
    bool IniciaOcupa = false;
    bool Iniciando = false;
    bool Conectado = true;
    TRetornoEnvio Retorno = TRetornoEnvio::trOK;
    // Empty stands for a null flag or no row at all.
    std::optional<QString> Flag;
    std::deque<TRetornoItemPendente> Pendentes;
    std::deque<TRetornoItemPendente> Reconstruida;
    QList<TEnvioFeito> Envios;
    QStringList Eventos;
    int Reconexoes = 0;
    int Desligamentos = 0;
    QDateTime ProxGravada;
    QDateTime UltGravada;
};

// With the last run at 10:00:00 and an interval of 01:30, promotions are due from 11:30:00 on.
// They are also held back by an active run, by the switch being off or by the interval being
// edited. A send passes DtaEnvio as the date and store 0.
TEST_F(TesteAgendador, PromocoesNoIntervaloAposAUltimaExecucao) {
    struct TCaso {
        const char* Nome;
        QString Agora;
        bool Ligado;
        bool Foco;
        bool Livre;
        bool Envia;
    };
    // Last run ended 10:00:00, interval 01:30.
    const TCaso Casos[] = {
        {"um segundo antes", "11:29:59", true, false, true, false},
        {"no momento", "11:30:00", true, false, true, true},
        {"depois", "12:10:00", true, false, true, true},
        {"com um envio ativo", "11:30:00", true, false, false, false},
        {"chave desligada", "11:30:00", false, false, true, false},
        {"intervalo em edição", "11:30:00", true, true, true, false},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Envios.clear();
        TAgendador& Ag = Novo(Em("07:00:00"));
        Ag.SetDtaUltExecucao(Em("10:00:00"));
        Ag.Config().SincronizacaoAutomatica = C.Ligado;
        Ag.Config().IntervaloComFoco = C.Foco;
        Ag.Config().Intervalo = QTime(1, 30);
        Ag.Config().DtaEnvio = Em("00:00:00", Dia.addDays(-1));
        Livre = C.Livre;
        Relogio.Definir(Em(C.Agora));
        EXPECT_EQ(Ag.TickPromocoes(), C.Envia);
        ASSERT_EQ(Envios.size(), C.Envia ? 1 : 0);
        if (C.Envia) {
            EXPECT_EQ(Envios[0].Tipo, TTipoEnvio::tePromocoes);
            EXPECT_EQ(Envios[0].Metodo, TMetodosEnvio::tmtAutomatico);
            EXPECT_EQ(Envios[0].CodLoja, 0);
            EXPECT_EQ(Envios[0].Dta, Em("00:00:00", Dia.addDays(-1)));
        }
    }
}

// An interval of zero makes promotions due at the last run itself, so only a busy state holds them
// back.
TEST_F(TesteAgendador, IntervaloZeroEnviaNoPrimeiroTickLivreAposCadaExecucao) {
    TAgendador& Ag = Novo(Em("07:00:00"));
    Ag.Config().SincronizacaoAutomatica = true;
    Ag.Config().Intervalo = QTime(0, 0);
    Ag.SetDtaUltExecucao(Em("08:00:00"));
    Livre = false;
    EXPECT_FALSE(Ag.TickPromocoes());
    Livre = true;
    EXPECT_TRUE(Ag.TickPromocoes());
}

// At 09:00:00 the first queued item, store 1, goes out. The last attempt is saved as that tick's
// time. The next attempt is saved too, still with the start time given to Novo. When the queue is
// empty at 09:00:06, the queue is rebuilt and the next attempt becomes 09:00:06 plus 30 minutes,
// that is 09:30:06. Only from that moment does the rebuilt item for store 3 go out.
TEST_F(TesteAgendador, EnvioTotalComecaNoHorarioUmItemPorTick) {
    TAgendador& Ag = Novo(Em("07:00:00"));
    Ag.Config().EnvioAutomatico = true;
    Ag.Config().Horario = QTime(9, 0);
    Ag.Config().TemLojaMarcada = true;
    Pendentes = {{1, QDate(2026, 3, 8)}, {2, QDate(2026, 3, 9)}};
    Reconstruida = {{3, QDate(2026, 3, 9)}};

    Relogio.Definir(Em("08:59:59"));
    EXPECT_FALSE(Ag.TickEnvioTotal());
    EXPECT_TRUE(Envios.isEmpty());
    EXPECT_FALSE(ProxGravada.isValid());

    Relogio.Definir(Em("09:00:00"));
    EXPECT_TRUE(Ag.TickEnvioTotal());
    ASSERT_EQ(Envios.size(), 1);
    EXPECT_EQ(Envios[0].Tipo, TTipoEnvio::teVendas);
    EXPECT_EQ(Envios[0].Metodo, TMetodosEnvio::tmtAutomatico);
    EXPECT_EQ(Envios[0].CodLoja, 1);
    EXPECT_EQ(Envios[0].Dta.date(), QDate(2026, 3, 8));
    EXPECT_EQ(UltGravada, Em("09:00:00"));
    EXPECT_EQ(ProxGravada, Em("07:00:00")); // unchanged, but written

    // A run active: the next item waits.
    Relogio.Definir(Em("09:00:01"));
    Livre = false;
    EXPECT_FALSE(Ag.TickEnvioTotal());
    Livre = true;
    Relogio.Definir(Em("09:00:05"));
    EXPECT_TRUE(Ag.TickEnvioTotal());
    ASSERT_EQ(Envios.size(), 2);
    EXPECT_EQ(Envios[1].CodLoja, 2);
    EXPECT_EQ(Envios[1].Dta.date(), QDate(2026, 3, 9));

    // Exhausted: rebuilt, no run, 30 minutes' wait written.
    Relogio.Definir(Em("09:00:06"));
    EXPECT_FALSE(Ag.TickEnvioTotal());
    EXPECT_EQ(Envios.size(), 2);
    EXPECT_EQ(Eventos.count("reconstroi"), 1);
    EXPECT_EQ(Ag.DtaProxTentativa(), Em("09:30:06"));
    EXPECT_EQ(ProxGravada, Em("09:30:06"));
    EXPECT_EQ(UltGravada, Em("09:00:06"));
    // After a tick that found nothing to send, the starting flag is down again.
    EXPECT_FALSE(Iniciando);

    Relogio.Definir(Em("09:30:05"));
    EXPECT_FALSE(Ag.TickEnvioTotal());
    Relogio.Definir(Em("09:30:06"));
    EXPECT_TRUE(Ag.TickEnvioTotal());
    ASSERT_EQ(Envios.size(), 3);
    EXPECT_EQ(Envios[2].CodLoja, 3);
}

// An empty Eventos shows that these ticks neither raised the starting flag nor rebuilt the queue.
// An invalid UltGravada shows that no attempt was saved.
TEST_F(TesteAgendador, EnvioTotalNaoTentaSemChaveSemLojaOuComHorarioEmEdicao) {
    struct TCaso {
        const char* Nome;
        bool Ligado;
        bool Foco;
        bool Loja;
    };
    const TCaso Casos[] = {
        {"chave desligada", false, false, true},
        {"horário em edição", true, true, true},
        {"nenhuma loja marcada", true, false, false},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Eventos.clear();
        Pendentes = {{1, Dia}};
        TAgendador& Ag = Novo(Em("07:00:00"));
        Ag.Config().EnvioAutomatico = C.Ligado;
        Ag.Config().HorarioComFoco = C.Foco;
        Ag.Config().TemLojaMarcada = C.Loja;
        Ag.Config().Horario = QTime(9, 0);
        Relogio.Definir(Em("10:00:00"));
        EXPECT_FALSE(Ag.TickEnvioTotal());
        EXPECT_TRUE(Envios.isEmpty());
        EXPECT_TRUE(Eventos.isEmpty());
        EXPECT_FALSE(UltGravada.isValid());
    }
}

// A saved next attempt at 10:15:00 holds the send back even though the 09:00 start time has
// already passed.
TEST_F(TesteAgendador, EnvioTotalRespeitaAEsperaGuardadaEntreInicios) {
    TAgendador& Ag = Novo(Em("07:00:00"));
    Ag.SetDtaProxTentativa(Em("10:15:00"));
    Ag.Config().EnvioAutomatico = true;
    Ag.Config().Horario = QTime(9, 0);
    Ag.Config().TemLojaMarcada = true;
    Pendentes = {{1, Dia}};
    Relogio.Definir(Em("10:14:59"));
    EXPECT_FALSE(Ag.TickEnvioTotal());
    Relogio.Definir(Em("10:15:00"));
    EXPECT_TRUE(Ag.TickEnvioTotal());
}

// Promotions are tried first. Because the start marks the run active, the full send in the same
// tick finds the program busy and saves no attempt. Moving the last run to 09:00:01, with a
// one-hour interval, means promotions are not due on the next tick, which leaves that tick to the
// queued sales day.
TEST_F(TesteAgendador, TickPrincipalComPromocoesIniciadasDeixaOEnvioTotalParaOProximo) {
    TAgendador& Ag = Novo(Em("07:00:00"));
    Ag.Config().SincronizacaoAutomatica = true;
    Ag.Config().Intervalo = QTime(1, 0);
    Ag.Config().EnvioAutomatico = true;
    Ag.Config().Horario = QTime(9, 0);
    Ag.Config().TemLojaMarcada = true;
    Pendentes = {{1, Dia}};
    // A start that succeeds leaves its run active.
    IniciaOcupa = true;
    Relogio.Definir(Em("09:00:00"));
    Ag.TickPrincipal();
    ASSERT_EQ(Envios.size(), 1);
    EXPECT_EQ(Envios[0].Tipo, TTipoEnvio::tePromocoes);
    EXPECT_FALSE(UltGravada.isValid());
    // The run ended: the next tick sends the pending day (the interval counts from its end).
    Livre = true;
    Ag.SetDtaUltExecucao(Em("09:00:01"));
    Relogio.Definir(Em("09:00:01"));
    Ag.TickPrincipal();
    ASSERT_EQ(Envios.size(), 2);
    EXPECT_EQ(Envios[1].Tipo, TTipoEnvio::teVendas);
    EXPECT_EQ(Envios[1].CodLoja, 1);
}

// Only the exact string "S" starts a send. Lower case, "N", a trailing space and a missing value
// all leave the flag untouched. A send clears the flag to "N".
TEST_F(TesteAgendador, RequisicaoDoErpSoComFlagSMaiusculo) {
    struct TCaso {
        const char* Nome;
        std::optional<QString> Flag;
        bool Envia;
    };
    const TCaso Casos[] = {
        {"S", QStringLiteral("S"), true},           {"s minúsculo", QStringLiteral("s"), false},
        {"N", QStringLiteral("N"), false},          {"S com espaço", QStringLiteral("S "), false},
        {"nulo ou sem linha", std::nullopt, false},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Envios.clear();
        Flag = C.Flag;
        TAgendador& Ag = Novo(Em("07:00:00"));
        Ag.Config().DtaEnvio = Em("00:00:00");
        EXPECT_EQ(Ag.TickRequisicaoErp(), C.Envia);
        ASSERT_EQ(Envios.size(), C.Envia ? 1 : 0);
        if (C.Envia) {
            EXPECT_EQ(Envios[0].Tipo, TTipoEnvio::tePromocoes);
            EXPECT_EQ(Envios[0].Metodo, TMetodosEnvio::tmtRequisitadoERP);
            EXPECT_EQ(Envios[0].CodLoja, 0);
            EXPECT_EQ(Flag, QStringLiteral("N"));
        } else {
            EXPECT_EQ(Flag, C.Flag);
        }
    }
}

// When the program is busy or has no connection, Enviar is never called. When a start is refused,
// Enviar is called once but the flag stays "S", so the ERP request is tried again on a later tick.
TEST_F(TesteAgendador, RequisicaoDoErpMantemAFlagQuandoNaoInicia) {
    struct TCaso {
        const char* Nome;
        bool Livre;
        bool Conectado;
        TRetornoEnvio Retorno;
        int Envios;
    };
    const TCaso Casos[] = {
        {"envio ativo", false, true, TRetornoEnvio::trOK, 0},
        {"sem conexão ou lojas", true, false, TRetornoEnvio::trOK, 0},
        {"início recusado sem lojas", true, true, TRetornoEnvio::trFiltrosInvalidos, 1},
        {"início recusado por outro envio", true, true, TRetornoEnvio::trExecutando, 1},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Envios.clear();
        Flag = QStringLiteral("S");
        Livre = C.Livre;
        Conectado = C.Conectado;
        Retorno = C.Retorno;
        TAgendador& Ag = Novo(Em("07:00:00"));
        EXPECT_FALSE(Ag.TickRequisicaoErp());
        EXPECT_EQ(Envios.size(), C.Envios);
        EXPECT_EQ(Flag, QStringLiteral("S"));
    }
}

// Every tick asks for a reconnection, with no condition checked.
TEST_F(TesteAgendador, ReconexaoACadaTick) {
    TAgendador& Ag = Novo(Em("07:00:00"));
    Ag.TickConexao();
    Ag.TickConexao();
    EXPECT_EQ(Reconexoes, 2);
}

// The shutdown time is 22:00:00. It applies only when no run is active and the scheduler was
// started before that time on the same day. A start exactly at 22:00:00 does not count as before.
TEST_F(TesteAgendador, DesligarNoHorarioSemEnvioAtivoEDepoisDoInicio) {
    struct TCaso {
        const char* Nome;
        QString Inicio;
        QString Agora;
        bool Livre;
        bool Desliga;
    };
    // Target 22:00:00.
    const TCaso Casos[] = {
        {"um segundo antes", "08:00:00", "21:59:59", true, false},
        {"no horário", "08:00:00", "22:00:00", true, true},
        {"depois", "08:00:00", "22:30:00", true, true},
        {"com um envio ativo", "08:00:00", "22:00:00", false, false},
        {"iniciado depois do horário", "23:00:00", "23:30:00", true, false},
        {"iniciado exatamente no horário", "22:00:00", "22:00:01", true, false},
        {"iniciado um segundo antes", "21:59:59", "22:00:00", true, true},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Desligamentos = 0;
        Livre = C.Livre;
        TAgendador& Ag = Novo(Em(C.Inicio));
        Ag.Config().HorarioDesligar = QTime(22, 0);
        Relogio.Definir(Em(C.Agora));
        EXPECT_EQ(Ag.TickDesligar(), C.Desliga);
        EXPECT_EQ(Desligamentos, C.Desliga ? 1 : 0);
    }
}

// A scheduler started after the shutdown time waits until that time on the next day.
TEST_F(TesteAgendador, IniciadoDepoisDoHorarioDesligaNoDiaSeguinte) {
    TAgendador& Ag = Novo(Em("23:00:00"));
    Ag.Config().HorarioDesligar = QTime(22, 0);
    Relogio.Definir(Em("21:59:59", Dia.addDays(1)));
    EXPECT_FALSE(Ag.TickDesligar());
    Relogio.Definir(Em("22:00:00", Dia.addDays(1)));
    EXPECT_TRUE(Ag.TickDesligar());
}

// The automatic close acts from 23:59:00 even while a run is active (Livre is false). At 23:58:59
// it does not act.
TEST_F(TesteAgendador, FechaAutomaticoAs235900MesmoComEnvioAtivo) {
    struct TCaso {
        QString Agora;
        bool Desliga;
    };
    const TCaso Casos[] = {
        {"00:00:00", false}, {"23:58:59", false}, {"23:59:00", true}, {"23:59:59", true}};
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Agora.toStdString());
        Desligamentos = 0;
        Livre = false;
        TAgendador& Ag = Novo(Em("07:00:00"));
        Relogio.Definir(Em(C.Agora));
        EXPECT_EQ(Ag.TickFechaAutomatico(), C.Desliga);
        EXPECT_EQ(Desligamentos, C.Desliga ? 1 : 0);
    }
}

// The process's time zone for as long as the object lives.
class TFusoHorario {
public:
    // Saves whether TZ was set and its old value, then sets the new zone and calls tzset so that
    // local-time conversions use it.
    explicit TFusoHorario(const char* Tz)
        : FTinha(qEnvironmentVariableIsSet("TZ")), FAnterior(qgetenv("TZ")) {
        qputenv("TZ", Tz);
        tzset();
    }
    // Puts TZ back, or removes it if it was unset before, and calls tzset again so that later
    // tests see the earlier zone.
    ~TFusoHorario() {
        if (FTinha)
            qputenv("TZ", FAnterior);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Whether TZ existed before the constructor, which decides between restoring it and unsetting
    // it.
    bool FTinha;
    QByteArray FAnterior;
};

TEST_F(TesteAgendador, OnTheDaysTheClocksChangeTheSetTimesAreThoseOnTheWall) {
    TFusoHorario Fuso("Europe/Berlin");
    const QDate Primavera(2026, 3, 29); // 02:00 becomes 03:00
    const QDate Outono(2026, 10, 25);   // 03:00 becomes 02:00
    // On the spring day 22:00 comes only 21 hours after midnight. If midnight to 22:00 measured 21
    // hours, the zone really took effect.
    ASSERT_EQ(Primavera.startOfDay().secsTo(QDateTime(Primavera, QTime(22, 0))), 21 * 3600)
        << "the time zone was not taken";
    enum TRotina { Desligar, EnvioTotal };
    struct TCaso {
        const char* Nome;
        TRotina Rotina;
        QDate Data;
        QTime Horario;
        const char* Agora;
        bool Age;
    };
    const TCaso Casos[] = {
        {"desligar, primavera, antes", Desligar, Primavera, QTime(22, 0), "21:59:59", false},
        {"desligar, primavera, no horário", Desligar, Primavera, QTime(22, 0), "22:00:00", true},
        {"desligar, outono, antes", Desligar, Outono, QTime(22, 0), "21:59:59", false},
        {"desligar, outono, no horário", Desligar, Outono, QTime(22, 0), "22:00:00", true},
        {"envio total, primavera, antes", EnvioTotal, Primavera, QTime(8, 0), "07:59:59", false},
        {"envio total, primavera, no horário", EnvioTotal, Primavera, QTime(8, 0), "08:00:00",
         true},
        {"envio total, outono, antes", EnvioTotal, Outono, QTime(8, 0), "07:59:59", false},
        {"envio total, outono, no horário", EnvioTotal, Outono, QTime(8, 0), "08:00:00", true},
        // 02:30 does not exist that day: it comes two and a half hours after midnight.
        {"horário pulado, antes", Desligar, Primavera, QTime(2, 30), "03:29:59", false},
        {"horário pulado, depois", Desligar, Primavera, QTime(2, 30), "03:30:00", true},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Envios.clear();
        Desligamentos = 0;
        // One pending item for the previous day, so that a full send has something to send.
        Pendentes = {{1, C.Data.addDays(-1)}};
        // Starting at the start of the day puts the start before every set time, so the shutdown
        // is not deferred to the next day.
        TAgendador& Ag = Novo(C.Data.startOfDay());
        Ag.Config().HorarioDesligar = C.Horario;
        Ag.Config().EnvioAutomatico = true;
        Ag.Config().Horario = C.Horario;
        Ag.Config().TemLojaMarcada = true;
        Relogio.Definir(QDateTime(
            C.Data, QTime::fromString(QString::fromLatin1(C.Agora), QStringLiteral("HH:mm:ss"))));
        if (C.Rotina == Desligar)
            EXPECT_EQ(Ag.TickDesligar(), C.Age);
        else
            EXPECT_EQ(Ag.TickEnvioTotal(), C.Age);
    }
}

} // namespace
