#pragma once

#include "engine/Agendador.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/Progresso.h"
#include "ui/AtualizacaoTela.h"
#include "util/ConfigLocal.h"

#include <QDateTime>
#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QTimer;
class TAbaHistorico;
class TAbaCorrecao;
class TToggleSwitch;

// The program's only window: the automatic schedules and their times, the manual send,
// the stores of the runs, the run log, the run's status and progress, and the status
// bar. Owns the local settings file and the schedulers' timers. Main thread only.
// Controls and timers carry the names the settings and the tests know them by.
class TFrmPrincipal : public QMainWindow, public IProgresso {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget* Pai = nullptr);
    ~TFrmPrincipal() override;

    // The start of a run from the window or its schedulers. CodLoja > 0: that store;
    // 0: the checked stores.
    TRetornoEnvio Enviar(TTipoEnvio Tipo, const QDateTime& DtaVenda, TMetodosEnvio Metodo,
                         int CodLoja);
    // The send button: starts the chosen run, or cancels the running one.
    void BtnEnviarClick();
    void Cancelar();
    // Ends the program without asking (a termination signal, the automatic shut-down):
    // cancels the running run and closes the window.
    void Encerrar();

    // The idle-time update: enables controls and timers from the window's state.
    void AtualizaTela();
    TEstadoTela EstadoTela() const;
    // Whether the ERP's main connection is open.
    static bool VerificaConexoes();

    // Keeps the window answering during long work on the main thread: processes the
    // pending events at most once every IntervaloRepaintMs.
    void Repaint();
    static constexpr qint64 IntervaloRepaintMs = 200;

    // The result of the last run this window saw end.
    const std::optional<TResultadoEnvio>& UltimoResultado() const { return FUltimoResultado; }
    QDateTime DtaUltExecucao() const { return FAgendador->DtaUltExecucao(); }
    QDateTime DtaProxTentativa() const { return FAgendador->DtaProxTentativa(); }
    QDateTime DtaUltTentativa() const { return FAgendador->DtaUltTentativa(); }
    QDateTime DtaInicioPrograma() const { return FDtaInicioPrograma; }
    TConfigLocal& Config() { return *FConfig; }

    static const QString KTextoFechar;
    // Shows the correction tool's tab, hidden otherwise (the program's "--correcao").
    static inline bool ExibeCorrecao = false;

    // IProgresso: the engine's progress of the routine being sent.
    void SetVelocidade(const QString& Texto) override;
    void SetVelocidadeTotal(const QString& Texto) override;
    void SetProgresso(int Posicao, int Maximo) override;
    void SetTextoProgresso(const QString& Texto) override;
    void Repinta() override { Repaint(); }

    // Hides the window to the notification area (or minimises it where there is none);
    // RestauraDaBandeja brings it back as it was.
    void MinimizaParaBandeja();
    void RestauraDaBandeja();

protected:
    void showEvent(QShowEvent* Evento) override;
    void closeEvent(QCloseEvent* Evento) override;
    void resizeEvent(QResizeEvent* Evento) override;
    void changeEvent(QEvent* Evento) override;
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;

private:
    void CriaControles();
    void CriaAbaCorrecao();
    void CriaTimers();
    void CriaAgendador();
    TAgendador& AgendadorAtualizado();
    void LeConfiguracoes();
    void PreencheBarraStatus();
    void PreencheLojas();
    void AjustaColunasLojas();
    void ToggleSwitchParametrizacoesClick(TToggleSwitch* Chave);
    void CklLojasClickCheck();
    void Concluir(const TResultadoEnvio& Resultado);
    void SetStatus(const QString& Status, int NumAtual, int NumTotal);
    void SetDtaUltExecucao();
    void AbrirArquivo(const QString& Caminho);
    int NumLojasMarcadas() const;
    QStringList LojasMarcadas() const;
    void DefineLegendaEnviar(bool Cancelar);
    bool EmCancelar() const;

    std::unique_ptr<TConfigLocal> FConfig;
    QDateTime FDtaInicioPrograma;
    // The schedulers' decisions; the timers hand it the controls' values at each tick.
    std::unique_ptr<TAgendador> FAgendador;
    qint64 FUltRepaint = 0;
    bool FCriado = false;
    bool FEncerrando = false;
    Qt::WindowStates FEstadoJanelaAnterior = Qt::WindowNoState;
    std::optional<TResultadoEnvio> FUltimoResultado;

    TToggleSwitch* FTglwSincronizacaoAutomatica = nullptr;
    TToggleSwitch* FTglwEnvioAutomatico = nullptr;
    TToggleSwitch* FTglwDesligarAutomatico = nullptr;
    QCheckBox* FCkbSincronizacaoAutomatica = nullptr; // hidden, legacy
    QCheckBox* FCkbEnvioAutomatico = nullptr;         // hidden, legacy
    QAction* FActTela = nullptr;
    QTimeEdit* FDtaIntervalo = nullptr;
    QTimeEdit* FDtaHorario = nullptr;
    QTimeEdit* FDtaHorarioDesligar = nullptr;
    QWidget* FRdgEnvioManual = nullptr;
    QButtonGroup* FGrupoEnvioManual = nullptr;
    QDateEdit* FDtaEnvio = nullptr;
    QPushButton* FBtnEnviar = nullptr;
    QListWidget* FCklLojas = nullptr;
    QTabWidget* FPgcPrincipal = nullptr;
    QTableView* FGridLogs = nullptr;
    TAbaHistorico* FAbaHistorico = nullptr;
    TAbaCorrecao* FAbaCorrecao = nullptr;
    QLabel* FLblStatus = nullptr;
    QLabel* FLblProcessos = nullptr;
    QLabel* FLblVelocidade = nullptr;
    QLabel* FLblVelocidadeTotal = nullptr;
    QLabel* FLblErros = nullptr;
    QLabel* FLblProgressoProcesso = nullptr;
    QProgressBar* FPgbProgressoProcesso = nullptr;
    QLabel* FPaineisStatus[3] = {nullptr, nullptr, nullptr};
    QSystemTrayIcon* FTrayIcon = nullptr;

    QTimer* FTimAtualizacao = nullptr; // drives the idle-time update
    QTimer* FTimPrincipal = nullptr;
    QTimer* FTimSincronizacaoRegraEmpresa = nullptr;
    QTimer* FTimConexao = nullptr;
    QTimer* FTimDesligar = nullptr;
    QTimer* FTimFechaAutomatico = nullptr;
};
