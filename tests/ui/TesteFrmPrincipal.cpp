// The main window over a started program (database, log, frozen clock) beside the
// simulator: its settings file, its start-up and showing, the switches and the close
// question, the idle-time update and a manual run from the send button.
#include "AbridorTeste.h"
#include "AguardaTeste.h"
#include "JanelaTeste.h"
#include "ProcessoTeste.h"
#include "ProcessosTeste.h"
#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/ListaProcessos.h"
#include "engine/Processo.h"
#include "log/Log.h"
#include "routines/Rotinas.h"
#include "ui/AbrirNoShell.h"
#include "ui/FrmPrincipal.h"
#include "ui/ToggleSwitch.h"
#include "util/Excecao.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QSystemTrayIcon>
#include <QMouseEvent>
#include <QTimeEdit>
#include <QTimer>

#include <memory>

namespace {

// Two stores of company 10 and one of company 20, all with the simulator's user.
const QList<TLojaTeste> Lojas = {
    {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3, .Usuario = "loja", .Senha = "senha"},
    {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5, .Usuario = "loja", .Senha = "senha"},
    {.CodLoja = 3, .Empresa = 20, .LojaQuorvanta = 1, .Usuario = "loja", .Senha = "senha"},
};

// Fixture over the three stores above; the base supplies the window (Abre, Janela), controls by
// object name (C), the settings file helpers (Ini, EscreveIni, Secao), the environment with its
// clock, database and dialog answers, and the simulator.
class FrmPrincipal : public JanelaTeste<ProcessoTeste> {
protected:
    FrmPrincipal() : JanelaTeste(Lojas) {
        // Done in the constructor so every test has the routines registered and the store list
        // defined before its first Abre.
        RegistraRotinas();
        TListaLojas::Definir();
    }
    ~FrmPrincipal() override {
        // The window is destroyed first; then the class-wide run flags and the process list go
        // back to idle, since they outlive the test and a simulated run left here would otherwise
        // be seen by the next test.
        Janela.reset();
        TExecProcesso::Iniciando = false;
        TExecProcesso::Executando = false;
        TProcesso::Abortado = false;
        TListaProcessos::Limpa();
    }

    // Looks the control up through C on each call rather than keeping a pointer.
    TToggleSwitch* Chave(const char* Nome) const { return C<TToggleSwitch>(Nome); }
    QListWidget* CklLojas() const { return C<QListWidget>("CklLojas"); }
    QPushButton* BtnEnviar() const { return C<QPushButton>("BtnEnviar"); }
    // Snapshot of the store list as item text plus a mark, + for checked and - otherwise; with
    // only the third of stores 1, 2, 3 checked it gives {"1-", "2-", "3+"}.
    QStringList Marcas() const {
        QStringList R;
        for (int I = 0; I < CklLojas()->count(); ++I)
            R << CklLojas()->item(I)->text() +
                     (CklLojas()->item(I)->checkState() == Qt::Checked ? "+" : "-");
        return R;
    }
    // Takes a row of the list, not a store code; in these tests row 0 holds store 1.
    void Marca(int Indice, bool Marcado) {
        CklLojas()->item(Indice)->setCheckState(Marcado ? Qt::Checked : Qt::Unchecked);
    }
    // A run of the given list type as the driver holds it while running, started from
    // the window (the button offers the cancellation).
    void SimulaExecucao(TTipoEnvio Tipo) {
        // Nothing reaches the simulator; the test sees only what a running start leaves in the
        // process list, the executing flag and the button.
        TListaProcessos::AddProcessos(Tipo);
        TExecProcesso::Executando = true;
        BtnEnviar()->setText(QStringLiteral("&Cancelar"));
    }
};

} // namespace

TEST_F(FrmPrincipal, FirstStartWithoutSettingsFileUsesTheDefaultsAndWritesTheSwitches) {
    // The fixture must start without a file, or the values checked below would be ones read rather
    // than the defaults.
    ASSERT_FALSE(QFile::exists(Ini()));
    TFrmPrincipal& J = Abre();
    EXPECT_EQ(J.windowTitle(), QStringLiteral("dozezuvo E.R.P. - Integração Quorvanta"));
    EXPECT_FALSE(J.isMaximized());
    for (const char* Nome :
         {"TglwSincronizacaoAutomatica", "TglwEnvioAutomatico", "TglwDesligarAutomatico"}) {
        SCOPED_TRACE(Nome);
        EXPECT_FALSE(Chave(Nome)->isChecked());
        // The state text is prefixed with [OFF] while off; once on it shows [ON] instead.
        EXPECT_TRUE(Chave(Nome)->TextoEstado().startsWith(QStringLiteral("[OFF] ")));
        EXPECT_EQ(Chave(Nome)->CorPolegar(), QColor(200, 0, 0));
    }
    EXPECT_EQ(Chave("TglwEnvioAutomatico")->TextoEstado(),
              QStringLiteral("[OFF] Envio automático total"));
    EXPECT_EQ(C<QTimeEdit>("DtaIntervalo")->time(), QTime(2, 0));
    EXPECT_EQ(C<QTimeEdit>("DtaHorario")->time(), QTime(8, 0));
    EXPECT_EQ(C<QTimeEdit>("DtaHorarioDesligar")->time(), QTime(22, 0));
    EXPECT_EQ(C<QTimeEdit>("DtaIntervalo")->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_EQ(C<QDateEdit>("DtaEnvio")->date(), QDate(2016, 4, 5));
    EXPECT_TRUE(C<QRadioButton>("RdgEnvioManual_0")->isChecked());
    EXPECT_EQ(Marcas(), (QStringList{"1-", "2-", "3-"}));
    // The clock is frozen, so both default times equal Agora exactly, not just approximately.
    EXPECT_EQ(J.DtaUltExecucao(), Ambiente.Relogio().Agora());
    EXPECT_EQ(J.DtaProxTentativa(), Ambiente.Relogio().Agora());
    EXPECT_EQ(BtnEnviar()->text(), QStringLiteral("&Enviar"));
    EXPECT_EQ(C<QLabel>("LblProcessos")->text(), QStringLiteral("0/0"));
    // Applying each switch at start writes its state.
    const QStringList Conf = Secao(QStringLiteral("conf"));
    for (const char* Linha :
         {"TglwSincronizacaoAutomatica=0", "TglwEnvioAutomatico=0", "TglwDesligarAutomatico=0"})
        EXPECT_TRUE(Conf.contains(QLatin1String(Linha))) << Linha << "\n"
                                                         << Conf.join(u'\n').toStdString();
    // The status bar: server, database and kind, log folder and file.
    EXPECT_EQ(C<QLabel>("StsPrincipal_1")->text(),
              QStringLiteral("Gestão: %1, Tipo: Firebird").arg(TDMDados::Config().NomeBD));
    EXPECT_EQ(C<QLabel>("StsPrincipal_2")->text(),
              QStringLiteral("Pasta de LOGs: %1, Últ. Gerado: %2")
                  .arg(TLog::GetPathName(), TLog::GetFileName()));
}

TEST_F(FrmPrincipal, EarlierCheckBoxKeysAreTheDefaultsOfTheSwitches) {
    struct TCaso {
        const char* Ini;
        const char* Ligada;
    };
    // Each row writes one earlier key set to 1 and expects only its switch on, with the switch's
    // own key then written.
    const TCaso Casos[] = {
        {"[conf]\nCkbEnvioAutomatico=1\n", "TglwEnvioAutomatico"},
        {"[conf]\nCkbSincronizacaoAutomatica=1\n", "TglwSincronizacaoAutomatica"},
        // The shut-down's earlier key has a leading v.
        {"[conf]\nvCkbDesligarAutomatico=1\n", "TglwDesligarAutomatico"},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Ini);
        EscreveIni(Caso.Ini);
        Abre(false);
        for (const char* Nome :
             {"TglwSincronizacaoAutomatica", "TglwEnvioAutomatico", "TglwDesligarAutomatico"}) {
            // Only the row's switch is on; the other two find no key and fall back to off.
            const bool Ligada = QLatin1String(Nome) == QLatin1String(Caso.Ligada);
            EXPECT_EQ(Chave(Nome)->isChecked(), Ligada) << Nome;
            EXPECT_EQ(Chave(Nome)->CorPolegar(), Ligada ? QColor(0, 160, 0) : QColor(200, 0, 0));
            // The value taken from the earlier key is written back under the switch's own key at
            // start, so Name=1 for the row's switch and Name=0 for the other two.
            EXPECT_TRUE(Secao(QStringLiteral("conf"))
                            .contains(QStringLiteral("%1=%2").arg(QLatin1String(Nome)).arg(Ligada)))
                << Nome;
        }
        // Destroys the window so the next row's Abre builds one that reads the newly written file.
        Janela.reset();
    }
    // The switch's own key wins over the earlier one.
    EscreveIni("[conf]\nCkbEnvioAutomatico=1\nTglwEnvioAutomatico=0\n");
    TFrmPrincipal& J = Abre(false);
    EXPECT_FALSE(Chave("TglwEnvioAutomatico")->isChecked());

    // The earlier boxes stay out of sight with the earlier values; the total-send one
    // still writes its own key, and the promotions switch acts through the screen's action.
    auto* CkbEnvio = C<QCheckBox>("CkbEnvioAutomatico");
    EXPECT_TRUE(CkbEnvio->isHidden());
    EXPECT_TRUE(C<QCheckBox>("CkbSincronizacaoAutomatica")->isHidden());
    // The hidden box still holds the earlier value 1, so the click below turns it off and writes
    // 0.
    EXPECT_TRUE(CkbEnvio->isChecked());
    CkbEnvio->click();
    EXPECT_TRUE(Secao(QStringLiteral("conf")).contains(QStringLiteral("CkbEnvioAutomatico=0")));
    auto* ActTela = J.findChild<QAction*>(QStringLiteral("ActTela"));
    // Stops the test here if the action is absent, before it is dereferenced.
    ASSERT_NE(ActTela, nullptr);
    EXPECT_EQ(ActTela->text(), QStringLiteral("Sincronização automática de produtos e promoções"));
    // Off at start in this file, so one click turns the switch on and writes 1.
    Chave("TglwSincronizacaoAutomatica")->click();
    EXPECT_TRUE(
        Secao(QStringLiteral("conf")).contains(QStringLiteral("TglwSincronizacaoAutomatica=1")));
}

TEST_F(FrmPrincipal, SettingsAreReadBackAndEachChangeIsWrittenAtOnce) {
    // Times are read as HH:mm:ss and dates day first: 11/12/2026 is 11 December 2026, and the last
    // run is 10 December at 18:30:05.
    EscreveIni("[conf]\nDtaIntervalo=01:30:00\nDtaHorario=07:15:00\nDtaHorarioDesligar=23:45:00\n"
               "DtaEnvio=11/12/2026\nDtaUltExecucao=10/12/2026 18:30:05\n"
               "DtaProxTentativa=lixo\nwsMaximized=1\n");
    TFrmPrincipal& J = Abre(false);
    EXPECT_EQ(C<QTimeEdit>("DtaIntervalo")->time(), QTime(1, 30));
    EXPECT_EQ(C<QTimeEdit>("DtaHorario")->time(), QTime(7, 15));
    EXPECT_EQ(C<QTimeEdit>("DtaHorarioDesligar")->time(), QTime(23, 45));
    EXPECT_EQ(C<QDateEdit>("DtaEnvio")->date(), QDate(2026, 12, 11));
    EXPECT_EQ(J.DtaUltExecucao(), QDateTime(QDate(2026, 12, 10), QTime(18, 30, 5)));
    // A malformed value is the default.
    EXPECT_EQ(J.DtaProxTentativa(), Ambiente.Relogio().Agora());
    // wsMaximized=1 reopens the window maximised.
    EXPECT_TRUE(J.windowState().testFlag(Qt::WindowMaximized));

    // Each change must be in the file right after the call, with no close or save step: 06:05
    // becomes 06:05:00 and 1 December becomes 01/12/2026.
    C<QTimeEdit>("DtaHorario")->setTime(QTime(6, 5));
    C<QDateEdit>("DtaEnvio")->setDate(QDate(2026, 12, 1));
    Chave("TglwDesligarAutomatico")->click();
    const QStringList Conf = Secao(QStringLiteral("conf"));
    EXPECT_TRUE(Conf.contains(QStringLiteral("DtaHorario=06:05:00")))
        << Conf.join(u'\n').toStdString();
    EXPECT_TRUE(Conf.contains(QStringLiteral("DtaEnvio=01/12/2026")));
    EXPECT_TRUE(Conf.contains(QStringLiteral("TglwDesligarAutomatico=1")));
    EXPECT_EQ(Chave("TglwDesligarAutomatico")->TextoEstado(),
              QStringLiteral("[ON] Desligar automaticamente após às"));
}

TEST_F(FrmPrincipal, CheckingAStoreRewritesTheWholeStoreSectionAndTheMarksComeBack) {
    // Only store 3 has a key; stores 1 and 2 open unchecked.
    EscreveIni("[lojas]\n3=1\n");
    Abre();
    EXPECT_EQ(Marcas(), (QStringList{"1-", "2-", "3+"}));
    Marca(1, true);
    // Checking row 1 (store 2) writes all three stores, including store 1, which had no key
    // before.
    EXPECT_EQ(Secao(QStringLiteral("lojas")), (QStringList{"1=0", "2=1", "3=1"}));
    Marca(2, false);
    EXPECT_EQ(Secao(QStringLiteral("lojas")), (QStringList{"1=0", "2=1", "3=0"}));
    // A fresh window reads the last written section back.
    Janela.reset();
    Abre();
    EXPECT_EQ(Marcas(), (QStringList{"1-", "2+", "3-"}));
}

TEST_F(FrmPrincipal, ASecondShowingKeepsTheStoreListAndItsMarks) {
    TFrmPrincipal& J = Abre();
    Marca(0, true);
    J.hide();
    // Neither a new store nor a changed file reaches the list shown before.
    Ambiente.Banco().InsereLojas({{.CodLoja = 4, .Empresa = 20, .LojaQuorvanta = 9}});
    EscreveIni("[lojas]\n1=0\n2=1\n");
    // Showing again does not rebuild the list: store 4 stays absent and row 0 stays checked,
    // although the file now says otherwise.
    J.show();
    // Lets what the showing queued run before the marks are read.
    QApplication::processEvents();
    EXPECT_EQ(Marcas(), (QStringList{"1+", "2-", "3-"}));
}

TEST_F(FrmPrincipal, TheIdleUpdateAppliesTheRuleToControlsAndTimers) {
    TFrmPrincipal& J = Abre();
    // Called directly instead of waiting for idle time, so the checks follow at once from the
    // current controls.
    J.AtualizaTela();
    // No store checked: nothing to send.
    EXPECT_FALSE(BtnEnviar()->isEnabled());
    EXPECT_FALSE(C<QDateEdit>("DtaEnvio")->isEnabled());
    EXPECT_FALSE(C<QTimer>("TimPrincipal")->isActive());
    EXPECT_TRUE(C<QTimer>("TimSincronizacaoRegraEmpresa")->isActive());
    EXPECT_FALSE(C<QTimer>("TimConexao")->isActive()) << "connected";
    Marca(0, true);
    // Manual index 2 is the one the rule gives the send date to.
    C<QRadioButton>("RdgEnvioManual_2")->setChecked(true);
    J.AtualizaTela();
    EXPECT_TRUE(BtnEnviar()->isEnabled());
    EXPECT_TRUE(C<QDateEdit>("DtaEnvio")->isEnabled());

    // Total send on locks the manual choice, the stores and DtaHorario, leaves DtaIntervalo free
    // and, being connected, starts TimPrincipal.
    Chave("TglwEnvioAutomatico")->click();
    J.AtualizaTela();
    EXPECT_FALSE(BtnEnviar()->isEnabled());
    EXPECT_FALSE(CklLojas()->isEnabled());
    EXPECT_FALSE(C<QWidget>("RdgEnvioManual")->isEnabled());
    EXPECT_FALSE(C<QTimeEdit>("DtaHorario")->isEnabled());
    EXPECT_TRUE(C<QTimeEdit>("DtaIntervalo")->isEnabled());
    EXPECT_TRUE(C<QTimer>("TimPrincipal")->isActive());
    EXPECT_FALSE(C<QTimer>("TimDesligar")->isActive());
    // Shut-down on starts its timer and locks its own time.
    Chave("TglwDesligarAutomatico")->click();
    J.AtualizaTela();
    EXPECT_TRUE(C<QTimer>("TimDesligar")->isActive());
    EXPECT_FALSE(C<QTimeEdit>("DtaHorarioDesligar")->isEnabled());
}

TEST_F(FrmPrincipal, AConnectionLostWhileHiddenIsNoticedOnlyOnceTheWindowShowsAgain) {
    // Total send is on from the file, so while connected the idle update starts TimPrincipal,
    // which the wait confirms.
    EscreveIni("[conf]\nTglwEnvioAutomatico=1\n");
    TFrmPrincipal& J = Abre();
    auto* TimPrincipal = C<QTimer>("TimPrincipal");
    auto* TimConexao = C<QTimer>("TimConexao");
    ASSERT_TRUE(AguardaEventos([&] { return TimPrincipal->isActive(); }, 2000));
    EXPECT_FALSE(TimConexao->isActive());
    J.hide();
    // Drops the connection while the window is hidden, so only the idle update could notice it.
    TDMDados::FechaConexoes();
    // Hidden (in the notification area): the idle update is frozen.
    QElapsedTimer Espera;
    Espera.start();
    while (Espera.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(TimPrincipal->isActive());
    EXPECT_FALSE(TimConexao->isActive());
    J.show();
    // Once shown, the idle update sees the drop, stops TimPrincipal and runs reconnection every
    // 10000 ms.
    EXPECT_TRUE(AguardaEventos([&] { return !TimPrincipal->isActive(); }, 2000));
    EXPECT_TRUE(TimConexao->isActive());
    EXPECT_EQ(TimConexao->interval(), 10000);
    EXPECT_FALSE(C<QTimer>("TimSincronizacaoRegraEmpresa")->isActive());
    // Reopening the connection brings the reverse: TimPrincipal back on and TimConexao off.
    TDMDados::CnxGestao().Abrir();
    EXPECT_TRUE(
        AguardaEventos([&] { return TimPrincipal->isActive() && !TimConexao->isActive(); }, 2000));
}

TEST_F(FrmPrincipal, WithoutANotificationAreaMinimisingKeepsAnOrdinaryMinimisedWindow) {
    // The checks expect minimising to leave a visible minimised window, which holds only where
    // there is no notification area.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a notification area";
    TFrmPrincipal& J = Abre();
    J.showMinimized();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(J.isVisible());
    EXPECT_TRUE(J.isMinimized());
    // Minimised writes nothing; back to normal writes the state.
    EXPECT_FALSE(Secao(QStringLiteral("conf")).contains(QStringLiteral("wsMaximized=1")));
    // Maximising writes wsMaximized=1 and returning to normal writes 0; each state is checked
    // after processEvents has delivered it.
    J.showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(Secao(QStringLiteral("conf")).contains(QStringLiteral("wsMaximized=1")));
    J.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(Secao(QStringLiteral("conf")).contains(QStringLiteral("wsMaximized=0")));
}

TEST_F(FrmPrincipal, SwitchingAScheduleOffCancelsTheRunsOfItsKindOnly) {
    struct TCaso {
        const char* Chave;
        TTipoEnvio Tipo;
        bool Cancela;
    };
    // TglwEnvioAutomatico cancels tePromocoes and teVendas runs but not teProdutos,
    // TglwSincronizacaoAutomatica only teProdutos, and TglwDesligarAutomatico cancels none of
    // those tried.
    const TCaso Casos[] = {
        {"TglwEnvioAutomatico", TTipoEnvio::tePromocoes, true},
        {"TglwSincronizacaoAutomatica", TTipoEnvio::tePromocoes, false},
        {"TglwSincronizacaoAutomatica", TTipoEnvio::teProdutos, true},
        {"TglwEnvioAutomatico", TTipoEnvio::teProdutos, false},
        {"TglwEnvioAutomatico", TTipoEnvio::teVendas, true},
        {"TglwDesligarAutomatico", TTipoEnvio::teVendas, false},
    };
    // One window for all rows; each row puts the run state back itself.
    Abre();
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(QStringLiteral("%1, list type %2")
                         .arg(Caso.Chave)
                         .arg(Codigo(Caso.Tipo))
                         .toStdString());
        Chave(Caso.Chave)->click(); // on, before the run
        SimulaExecucao(Caso.Tipo);
        Chave(Caso.Chave)->click(); // off, while it runs
        // A cancel sets the class-wide abort flag and returns the button to its send text; a
        // switch of another kind leaves both as SimulaExecucao set them.
        EXPECT_EQ(TProcesso::Abortado.load(), Caso.Cancela);
        EXPECT_EQ(BtnEnviar()->text(),
                  Caso.Cancela ? QStringLiteral("&Enviar") : QStringLiteral("&Cancelar"));
        // Reset by hand so the next row starts idle, since the window is not reopened.
        TProcesso::Abortado = false;
        TExecProcesso::Executando = false;
        BtnEnviar()->setText(QStringLiteral("&Enviar"));
    }
}

TEST_F(FrmPrincipal, ClosingAsksFirstAndAYesCancelsTheRunningRun) {
    TFrmPrincipal& J = Abre();
    SimulaExecucao(TTipoEnvio::tePromocoes);
    // Preloads No as the answer to the next question.
    Ambiente.Dialogos().Responde(false);
    // close returns false when the close is refused, and the window stays visible.
    EXPECT_FALSE(J.close());
    EXPECT_TRUE(J.isVisible());
    EXPECT_FALSE(TProcesso::Abortado.load()) << "a No leaves the run going";
    EXPECT_EQ(BtnEnviar()->text(), QStringLiteral("&Cancelar"));
    // Exactly one question was asked, with the text below.
    ASSERT_EQ(Ambiente.Dialogos().Perguntas().size(), 1);
    EXPECT_EQ(Ambiente.Dialogos().Perguntas()[0],
              QStringLiteral("Você está tentando fechar uma aplicação que sincroniza dados "
                             "cruciais para o funcionamento da integração do Clube de "
                             "Promoções(Quorvanta), ao fechar a aplicação, a sincronização será "
                             "pausada e só voltará a funcionar quando esta voltar a ser "
                             "executada.\r\nDeseja realmente fechar a aplicação?"));

    // Yes lets the window close and aborts the running run.
    Ambiente.Dialogos().Responde(true);
    EXPECT_TRUE(J.close());
    EXPECT_FALSE(J.isVisible());
    EXPECT_TRUE(TProcesso::Abortado.load());
    EXPECT_EQ(BtnEnviar()->text(), QStringLiteral("&Enviar"));
}

TEST_F(FrmPrincipal, ClosingDuringARealRunCancelsItAndTheRunEndsCancelled) {
    QStringList Insercoes;
    // Forty products priced in store 1, so a full products run would send 40 to articulos.
    for (int I = 1; I <= 40; ++I) {
        Insercoes << QStringLiteral("INSERT INTO TAB_PRODUTO VALUES ('P%1', 'Produto %1', 'N', "
                                    "NULL, 0, '2026-12-01 08:00:00')")
                         .arg(I)
                  << QStringLiteral("INSERT INTO TAB_PRODUTO_LOJA (COD_PRODUTO, COD_LOJA, "
                                    "VAL_VENDA) VALUES ('P%1', 1, 1.50)")
                         .arg(I);
    }
    Ambiente.Banco().Executa(Insercoes);
    // Each articulos request is delayed 300 ms, so the run is still going when the close arrives.
    Simulador.DefineFalha("articulos", {.Tipo = TTipoFalha::Latencia, .AtrasoMs = 300});
    TFrmPrincipal& J = Abre();
    Marca(0, true);
    J.AtualizaTela();
    BtnEnviar()->click();
    // Waits for the first request, so the close falls in the middle of the run.
    ASSERT_TRUE(
        AguardaEventos([&] { return Simulador.Contagem("articulos").Recebidas >= 1; }, 10000));
    Ambiente.Dialogos().Responde(true);
    EXPECT_TRUE(J.close());
    // The run still ends and reports a result, marked cancelled.
    ASSERT_TRUE(AguardaEventos([&] { return J.UltimoResultado().has_value(); }, 30000));
    EXPECT_TRUE(J.UltimoResultado()->Cancelado);
    // Fewer than all 40 arrived: the cancel stopped the run early.
    EXPECT_LT(Simulador.Contagem("articulos").Recebidas, 40);
    // After the cancelled run the driver accepts a new start.
    EXPECT_TRUE(AguardaEventos([] { return TExecProcesso::CanExecute(); }, 5000));
    EXPECT_EQ(BtnEnviar()->text(), QStringLiteral("&Enviar"));
}

TEST_F(FrmPrincipal, RepaintProcessesEventsAtMostOnceEvery200Milliseconds) {
    TFrmPrincipal& J = Abre();
    int Processados = 0;
    // Queues one call on the window's event queue; it runs only when Repaint processes events.
    auto Posta = [&] {
        QMetaObject::invokeMethod(
            &J, [&] { ++Processados; }, Qt::QueuedConnection);
    };
    Posta();
    J.Repaint(); // the showing has just set the last pass
    EXPECT_EQ(Processados, 0);
    // On the frozen clock 200 ms after the last pass is not enough and 201 is; the pass at 201
    // becomes the new base, so a call at the same instant waits another 201 ms.
    Ambiente.Relogio().Avanca(200);
    J.Repaint();
    EXPECT_EQ(Processados, 0) << "200 ms is not past the limit";
    Ambiente.Relogio().Avanca(1);
    J.Repaint();
    EXPECT_EQ(Processados, 1);
    Posta();
    // Same instant as the pass just made, so the new call stays queued.
    J.Repaint();
    EXPECT_EQ(Processados, 1);
    Ambiente.Relogio().Avanca(201);
    J.Repaint();
    EXPECT_EQ(Processados, 2);
}

TEST_F(FrmPrincipal, LogFolderAndFileOpenThroughTheShell) {
    // Records the paths handed to the shell instead of opening them.
    TAbridorTeste Abridor;
    Abre();
    C<QPushButton>("BtnAbrirPastaLogs")->click();
    C<QPushButton>("BtnAbrirUltimoArquivo")->click();
    // A double-click on the first status label opens the current log file, the same path as the
    // last-file button.
    QMouseEvent Duplo(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(C<QLabel>("StsPrincipal_0"), &Duplo);
    const QString Arquivo = TLog::GetPathName() + TLog::GetFileName();
    // In click order: the folder, the file from the button, the file from the label.
    EXPECT_EQ(Abridor.Abertos, (QStringList{TLog::GetPathName(), Arquivo, Arquivo}));
}

TEST_F(FrmPrincipal, AManualSendRunsToItsEndAndShowsItsProgress) {
    // Two products priced in store 1, so the products run counts 2 and the simulator accepts 2.
    Ambiente.Banco().Executa(QStringList{
        "INSERT INTO TAB_PRODUTO VALUES ('P1', 'Arroz 5kg', 'N', '7891234567895', 0, "
        "'2026-12-01 08:00:00')",
        "INSERT INTO TAB_PRODUTO_LOJA (COD_PRODUTO, COD_LOJA, VAL_VENDA) VALUES ('P1', 1, 12.30)",
        "INSERT INTO TAB_PRODUTO VALUES ('P2', 'Feijão', 'N', NULL, 0, '2026-12-05 08:00:00')",
        "INSERT INTO TAB_PRODUTO_LOJA (COD_PRODUTO, COD_LOJA, VAL_VENDA) VALUES ('P2', 1, 8.10)",
    });
    TFrmPrincipal& J = Abre();
    Marca(0, true);
    J.AtualizaTela();
    ASSERT_TRUE(BtnEnviar()->isEnabled());
    // One hour on the frozen clock before the click: the window opened at 10:00 on 12 December
    // 2026, so the run ends at 11:00.
    Ambiente.Relogio().Avanca(3600 * 1000);
    BtnEnviar()->click();
    // The button turns to cancel as soon as the run starts, before it ends.
    EXPECT_EQ(BtnEnviar()->text(), QStringLiteral("&Cancelar"));
    ASSERT_TRUE(AguardaEventos([&] { return J.UltimoResultado().has_value(); }, 30000));
    // Also waits for the driver to be released, so the checks below see the final state.
    ASSERT_TRUE(AguardaEventos([] { return TExecProcesso::CanExecute(); }, 5000));

    const TResultadoEnvio& R = *J.UltimoResultado();
    EXPECT_TRUE(R.Sucesso());
    ASSERT_FALSE(R.Rotinas.empty());
    EXPECT_EQ(R.Rotinas[0].Total, 2);
    EXPECT_EQ(Simulador.Contagem("articulos").Aceitas, 2);
    EXPECT_EQ(BtnEnviar()->text(), QStringLiteral("&Enviar"));
    EXPECT_EQ(C<QLabel>("LblStatus")->text(),
              QStringLiteral("Fim do envio manual: Sincronização de Produtos"));
    EXPECT_EQ(C<QLabel>("LblProcessos")->text(), QStringLiteral("4/4"));
    // The last routine's progress, complete.
    const QProgressBar* Barra = C<QProgressBar>("PgbProgressoProcesso");
    // The bar shows the last routine complete, and the label repeats that maximum on both sides.
    EXPECT_EQ(Barra->value(), Barra->maximum());
    EXPECT_EQ(C<QLabel>("LblProgressoProcesso")->text(),
              QStringLiteral("%1/%1").arg(Barra->maximum()));
    EXPECT_EQ(C<QLabel>("lblErros")->text(), QStringLiteral("0"));
    // The end of the run is the base of the promotions interval.
    EXPECT_EQ(J.DtaUltExecucao(), QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
    // The same time is written to the file day first, with seconds.
    EXPECT_TRUE(Secao(QStringLiteral("conf"))
                    .contains(QStringLiteral("DtaUltExecucao=12/12/2026 11:00:00")));
}

TEST_F(FrmPrincipal, ARefusedStartLeavesTheButtonOnSendAndBringsTheLogTabForward) {
    // The consistency check fails for store 2 only, which decides the third row.
    TInicioEnvio::SetVerificaConsistencia([](int CodLoja, const QDate&) { return CodLoja != 2; });
    TFrmPrincipal& J = Abre();
    auto* Abas = C<QTabWidget>("PgcPrincipal");
    struct TCaso {
        const char* Nome;
        QStringList Marcadas;
        bool Executando;
        TTipoEnvio Tipo;
        TRetornoEnvio Esperado;
    };
    // Nothing checked gives trFiltrosInvalidos, a run flagged active gives trExecutando, and a
    // sales run with store 2 checked gives trMR.
    const TCaso Casos[] = {
        {"no store checked", {}, false, TTipoEnvio::teProdutos, TRetornoEnvio::trFiltrosInvalidos},
        {"a run already active", {"1"}, true, TTipoEnvio::teProdutos, TRetornoEnvio::trExecutando},
        {"a sales day that disagrees",
         {"1", "2"},
         false,
         TTipoEnvio::teVendas,
         TRetornoEnvio::trMR},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        // Checks a row when its text is among the row's stores, so each case starts from its own
        // marks.
        for (int I = 0; I < CklLojas()->count(); ++I)
            Marca(I, Caso.Marcadas.contains(CklLojas()->item(I)->text()));
        TExecProcesso::Executando = Caso.Executando;
        // Tab 1 is selected first, so landing on tab 0 shows the refusal brought the log tab
        // forward.
        Abas->setCurrentIndex(1);
        EXPECT_EQ(J.Enviar(Caso.Tipo, QDateTime(QDate(2026, 12, 11), QTime(0, 0)),
                           TMetodosEnvio::tmtAutomatico, 0),
                  Caso.Esperado);
        EXPECT_EQ(Abas->currentIndex(), 0);
        EXPECT_EQ(BtnEnviar()->text(), QStringLiteral("&Enviar"));
        // Clears the flag this row may have set; CanExecute then confirms the refusal held
        // nothing.
        TExecProcesso::Executando = false;
        EXPECT_TRUE(TExecProcesso::CanExecute());
    }
}

TEST_F(FrmPrincipal, AStartThatFailsIsLoggedAsTheRoutinesInitialisationError) {
    // Makes the pending-work check throw, so the start fails before any run begins.
    TInicioEnvio::SetVerificaPendencias(
        [](int, const QDate&) -> bool { throw TExcecao(QStringLiteral("consulta falhou")); });
    TFrmPrincipal& J = Abre();
    Marca(0, true);
    C<QRadioButton>("RdgEnvioManual_2")->setChecked(true);
    J.AtualizaTela();
    // Count before the click, so the new entry's index is Antes.
    const int Antes = TLog::MemLogs().Count();
    BtnEnviar()->click();
    // Exactly one entry is added for the failure.
    ASSERT_EQ(TLog::MemLogs().Count(), Antes + 1);
    const TRegistroLog& E = TLog::MemLogs().Registro(Antes);
    EXPECT_EQ(E.DesRotina, QStringLiteral("Erro ao inicializar a rotina"));
    EXPECT_EQ(E.DesLog, QStringLiteral("Erro: consulta falhou"));
    // No routine type (-1), not concluded (N), and no store, with store 0 counting as none.
    EXPECT_EQ(E.TipoRotina, -1);
    EXPECT_EQ(E.FlgConcluido, QStringLiteral("N"));
    EXPECT_FALSE(E.CodLoja.has_value() && *E.CodLoja != 0);
    EXPECT_EQ(BtnEnviar()->text(), QStringLiteral("&Enviar"));
    EXPECT_TRUE(TExecProcesso::CanExecute()) << "a failed start keeps nothing out";
}

namespace {

// A timer's tick, at once.
void Dispara(QTimer* Timer) {
    // ASSERT_NE returns from the helper early on a null timer.
    ASSERT_NE(Timer, nullptr);
    // Emits timeout by name through the meta-object, so the connected slot runs now whatever the
    // timer's interval.
    ASSERT_TRUE(QMetaObject::invokeMethod(Timer, "timeout"));
}

// The shut-downs end every copy of the program's executable, this one last, after
// closing the ERP connections, without a question.
TEST_F(FrmPrincipal, TheShutDownTimersEndTheProgramWithoutAskingAtTheirTime) {
    struct TCaso {
        const char* Timer;
        QTime Hora;
        bool Fecha;
    };
    // The window starts at 10:00:00; the shut-down time is 22:00.
    const TCaso Casos[] = {
        {"TimDesligar", QTime(21, 59, 59), false},
        {"TimDesligar", QTime(22, 0, 0), true},
        {"TimFechaAutomatico", QTime(23, 58, 59), false},
        {"TimFechaAutomatico", QTime(23, 59, 0), true},
    };
    const QString Executavel = QCoreApplication::applicationFilePath();
    const QDateTime Inicio = Ambiente.Relogio().Agora();
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(std::string(Caso.Timer) + " " + Caso.Hora.toString().toStdString());
        // A fresh process table per row: this program, a copy of the same executable in another
        // folder at pid 200, and an unrelated program at 300 that must be left alone.
        TProcessosTeste Processos;
        Processos.Processos = {
            {TProcessosTeste::KPidProprio, Executavel},
            {200, QStringLiteral("/outra/pasta/") + QFileInfo(Executavel).fileName()},
            {300, QStringLiteral("/usr/bin/outro")}};
        // Records whether the ERP connection is still open when an action runs; no such entry
        // proves the connections were closed first.
        Processos.AoAgir = [&Processos] {
            if (TDMDados::CnxGestao().Aberta())
                Processos.Eventos << QStringLiteral("conexão aberta");
        };
        // Every row starts from the same moment, so each window opens at 10:00.
        Ambiente.Relogio().Definir(Inicio);
        Abre();
        Chave("TglwDesligarAutomatico")->click();
        // Same date, with the row's time of day.
        Ambiente.Relogio().Definir(QDateTime(Inicio.date(), Caso.Hora));
        Dispara(C<QTimer>(Caso.Timer));
        // Lets what the tick queued run before the events are checked.
        QApplication::processEvents();
        // On a closing tick pid 200 is ended, then this program exits with 0; pid 300 never
        // appears.
        const QStringList Esperados =
            Caso.Fecha ? QStringList{"termina 200", "encerra com 0"} : QStringList();
        EXPECT_EQ(Processos.Eventos, Esperados);
        EXPECT_TRUE(Ambiente.Dialogos().Perguntas().isEmpty());
    }
}

TEST_F(FrmPrincipal, TheMainTimerStartsTheAutomaticPromotionsRunOneIntervalAfterTheLastRun) {
    TFrmPrincipal& J = Abre();
    const QDateTime Inicio = Ambiente.Relogio().Agora();
    Marca(0, true);
    // One-hour interval before the switch arms the automatic promotions schedule.
    C<QTimeEdit>("DtaIntervalo")->setTime(QTime(1, 0));
    Chave("TglwSincronizacaoAutomatica")->click();
    // The base is the last-run time, which on a first start equals the window's now; 3599 s later
    // is one second short.
    Ambiente.Relogio().Definir(Inicio.addSecs(3599));
    Dispara(C<QTimer>("TimPrincipal"));
    // No run started: the driver is free and there is no result.
    EXPECT_TRUE(TExecProcesso::CanExecute());
    EXPECT_FALSE(J.UltimoResultado().has_value());

    // Exactly one interval after the base, the tick starts the run.
    Ambiente.Relogio().Definir(Inicio.addSecs(3600));
    Dispara(C<QTimer>("TimPrincipal"));
    ASSERT_TRUE(AguardaEventos([&] { return J.UltimoResultado().has_value(); }, 30000));
    ASSERT_TRUE(AguardaEventos([] { return TExecProcesso::CanExecute(); }, 5000));
    EXPECT_EQ(TExecProcesso::Metodo, TMetodosEnvio::tmtAutomatico);
    // The clock stays frozen, so the run's end, stored as the new last run, is the tick's time.
    EXPECT_EQ(J.DtaUltExecucao(), Inicio.addSecs(3600));
}

} // namespace
