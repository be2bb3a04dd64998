/*
 * The main window builds the settings, run log, history, status and progress controls, loads their
 * saved values and drives the scheduler through timers. Each timer tick first copies the controls'
 * current values into the scheduler's config through AgendadorAtualizado, then calls the matching
 * tick. A 100 ms timer recomputes from AtualizacaoTela which controls and timers are enabled.
 * Manual and scheduled sends both go through Enviar, which turns the send button into a cancel
 * button until Concluir reports the end. The constructor's order matters: the scheduler, timers
 * and handlers exist before LeConfiguracoes, which loads with signals blocked so nothing is
 * written back. While the window exists it is the global progress target, and minimising hides it
 * to the tray.
 */
#include "FrmPrincipal.h"

#include "data/DMDados.h"
#include "engine/AgendadorPrograma.h"
#include "engine/ListaProcessos.h"
#include "engine/Processo.h"
#include "log/Log.h"
#include "ui/AbaHistorico.h"
#include "ui/AbaCorrecao.h"
#include "ui/AbrirNoShell.h"
#include "ui/ToggleSwitch.h"
#include "util/Relogio.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"

#include <QApplication>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Section of the window's own values; the store marks live in their own section, keyed by each
// store's text.
const QString SecaoConf = QStringLiteral("conf");
const QString SecaoLojas = QStringLiteral("lojas");
// The send button's two captions. EmCancelar tells the button's mode only by comparing its caption
// with LegendaEnviar, case aside, so the captions must stay distinct.
const QString LegendaEnviar = QStringLiteral("&Enviar");
const QString LegendaCancelar = QStringLiteral("&Cancelar");
// Used by both speed labels.
const QString LegendaVelocidade = QStringLiteral("registro(s) por segundo");
// The built-in date of the pickers, the default of the dates never saved.
const QDate DataPadraoSeletor(2016, 4, 5);

// An empty Nome leaves the label's object name unset.
QLabel* Rotulo(const QString& Texto, const QString& Nome, QWidget* Pai) {
    auto* L = new QLabel(Texto, Pai);
    if (!Nome.isEmpty())
        L->setObjectName(Nome);
    return L;
}

// Hours and minutes only, so seconds are neither shown nor edited.
QTimeEdit* SeletorHora(const QString& Nome, const QTime& Valor, QWidget* Pai) {
    auto* S = new QTimeEdit(Valor, Pai);
    S->setObjectName(Nome);
    S->setDisplayFormat(QStringLiteral("HH:mm"));
    S->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return S;
}

// Created stopped; CriaTimers or AtualizaTela starts each one.
QTimer* Timer(const QString& Nome, int Intervalo, QObject* Pai) {
    auto* T = new QTimer(Pai);
    T->setObjectName(Nome);
    T->setInterval(Intervalo);
    return T;
}

} // namespace

// closeEvent asks this before a close the user starts; Encerrar skips the question.
const QString TFrmPrincipal::KTextoFechar = QStringLiteral(
    "Você está tentando fechar uma aplicação que sincroniza dados cruciais para o funcionamento "
    "da integração do Clube de Promoções(Quorvanta), ao fechar a aplicação, a sincronização será "
    "pausada e só voltará a funcionar quando esta voltar a ser executada.\r\n"
    "Deseja realmente fechar a aplicação?");

// FCriado is set last so that a resize during construction, such as one from the saved maximised
// state, does not write that state back.
TFrmPrincipal::TFrmPrincipal(QWidget* Pai) : QMainWindow(Pai) {
    setObjectName(QStringLiteral("FrmPrincipal"));
    setWindowTitle(QStringLiteral("dozezuvo E.R.P. - Integração Quorvanta"));
    QFont Fonte(QStringLiteral("Tahoma"));
    Fonte.setPointSize(8);
    setFont(Fonte);
    // No run can be starting or running while the window comes up.
    TExecProcesso::Iniciando = false;
    TExecProcesso::Executando = false;
    // CriaAgendador hands this moment to the scheduler.
    FDtaInicioPrograma = TRelogio::Agora();
    FConfig = std::make_unique<TConfigLocal>();
    CriaControles();
    CriaAbaCorrecao();
    CriaAgendador();
    CriaTimers();
    LeConfiguracoes();
    PreencheBarraStatus();
    // From here on, progress reports go to this window.
    TProgresso::Definir(this);
    FCriado = true;
}

// The global target is cleared only while it still points here, so a target registered later
// survives this window's destruction.
TFrmPrincipal::~TFrmPrincipal() {
    if (TProgresso::Atual() == this)
        TProgresso::Definir(nullptr);
}

// Builds every control under the object names that the settings keys and the handlers look up,
// then connects the handlers. The hidden legacy boxes and FActTela are created just before the
// connections because those connections refer to them.
void TFrmPrincipal::CriaControles() {
    auto* Central = new QWidget(this);
    auto* Principal = new QVBoxLayout(Central);
    setCentralWidget(Central);

    // Settings of the automatic runs, the manual send and the stores.
    auto* GpxParametrizacoes = new QGroupBox(QStringLiteral("Parametrizações"), Central);
    GpxParametrizacoes->setObjectName(QStringLiteral("GpxParametrizacoes"));
    auto* LinhaParam = new QHBoxLayout(GpxParametrizacoes);

    auto* PagParametrizacoesAuto = new QTabWidget(GpxParametrizacoes);
    PagParametrizacoesAuto->setObjectName(QStringLiteral("PagParametrizacoesAuto"));
    // Adds one tab holding a switch and its time picker, returns both through the reference
    // parameters, and hands back the tab's layout so the caller can append widgets before the
    // closing stretch.
    auto Pagina = [&](const QString& Titulo, TToggleSwitch*& Chave, const QString& NomeChave,
                      const QString& Legenda, const QString& TextoHora, QTimeEdit*& Seletor,
                      const QString& NomeSeletor, const QTime& Hora) {
        auto* P = new QWidget(PagParametrizacoesAuto);
        auto* L = new QVBoxLayout(P);
        Chave = new TToggleSwitch(Legenda, P);
        Chave->setObjectName(NomeChave);
        L->addWidget(Chave);
        auto* Linha = new QHBoxLayout();
        Linha->addWidget(Rotulo(TextoHora, {}, P));
        Seletor = SeletorHora(NomeSeletor, Hora, P);
        Linha->addWidget(Seletor);
        Linha->addStretch();
        L->addLayout(Linha);
        PagParametrizacoesAuto->addTab(P, Titulo);
        return L;
    };
    Pagina(QStringLiteral("Promoção"), FTglwSincronizacaoAutomatica,
           QStringLiteral("TglwSincronizacaoAutomatica"),
           QStringLiteral("Sincronização automática de promoções"), QStringLiteral("Intervalo"),
           FDtaIntervalo, QStringLiteral("DtaIntervalo"), TAgendadorPrograma::KIntervaloPadrao)
        ->addStretch();
    // The total-send tab gets a note under its picker, so its stretch is added after the note, not
    // at once.
    auto* LEnvio = Pagina(
        QStringLiteral("Envio total"), FTglwEnvioAutomatico, QStringLiteral("TglwEnvioAutomatico"),
        QStringLiteral("Envio automático total"), QStringLiteral("Horário"), FDtaHorario,
        QStringLiteral("DtaHorario"), TAgendadorPrograma::KHorarioPadrao);
    // FDtaHorario's parent is the total-send tab page, the widget whose layout is LEnvio.
    auto* Info = Rotulo(QStringLiteral("Envio feito do dia anterior."),
                        QStringLiteral("PanInfoEnvioTotal"), FDtaHorario->parentWidget());
    Info->setFrameShape(QFrame::StyledPanel);
    LEnvio->addWidget(Info);
    LEnvio->addStretch();
    Pagina(QStringLiteral("Desligar "), FTglwDesligarAutomatico,
           QStringLiteral("TglwDesligarAutomatico"),
           QStringLiteral("Desligar automaticamente após às"), QStringLiteral("Horário"),
           FDtaHorarioDesligar, QStringLiteral("DtaHorarioDesligar"),
           TAgendadorPrograma::KHorarioDesligarPadrao)
        ->addStretch();
    LinhaParam->addWidget(PagParametrizacoesAuto);

    auto* Manual = new QVBoxLayout();
    auto* Rdg = new QGroupBox(QStringLiteral("Envio manual "), GpxParametrizacoes);
    Rdg->setObjectName(QStringLiteral("RdgEnvioManual"));
    FRdgEnvioManual = Rdg;
    FGrupoEnvioManual = new QButtonGroup(Rdg);
    auto* LRdg = new QVBoxLayout(Rdg);
    const QStringList Itens{QStringLiteral("Sincronização de Produtos"),
                            QStringLiteral("Sincronização de Promoções"),
                            QStringLiteral("Envio de Vendas")};
    // Button ids equal the item indexes, so checkedId() gives 0 products, 1 promotions or 2 sales,
    // the value TEstadoTela::IdxEnvioManual reads and BtnEnviarClick casts straight to TTipoEnvio.
    for (int I = 0; I < Itens.size(); ++I) {
        auto* B = new QRadioButton(Itens[I], Rdg);
        B->setObjectName(QStringLiteral("RdgEnvioManual_%1").arg(I));
        FGrupoEnvioManual->addButton(B, I);
        LRdg->addWidget(B);
    }
    // The exclusive group starts with products checked and keeps one button checked, so
    // checkedId() is not -1.
    FGrupoEnvioManual->button(0)->setChecked(true);
    Manual->addWidget(Rdg);
    auto* LinhaEnviar = new QHBoxLayout();
    // Keeps the built-in date until LeConfiguracoes loads a saved one.
    FDtaEnvio = new QDateEdit(DataPadraoSeletor, GpxParametrizacoes);
    FDtaEnvio->setObjectName(QStringLiteral("DtaEnvio"));
    FDtaEnvio->setDisplayFormat(QLatin1String(TConfigLocal::KFormatoData));
    FDtaEnvio->setCalendarPopup(true);
    LinhaEnviar->addWidget(FDtaEnvio);
    FBtnEnviar = new QPushButton(LegendaEnviar, GpxParametrizacoes);
    FBtnEnviar->setObjectName(QStringLiteral("BtnEnviar"));
    LinhaEnviar->addWidget(FBtnEnviar);
    Manual->addLayout(LinhaEnviar);
    Manual->addStretch();
    LinhaParam->addLayout(Manual);

    auto* GpxLojas = new QGroupBox(QStringLiteral("Lojas"), GpxParametrizacoes);
    GpxLojas->setObjectName(QStringLiteral("GpxLojas"));
    auto* LLojas = new QVBoxLayout(GpxLojas);
    FCklLojas = new QListWidget(GpxLojas);
    FCklLojas->setObjectName(QStringLiteral("CklLojas"));
    // Two columns: items side by side, each half the list's width (see AjustaColunasLojas).
    FCklLojas->setFlow(QListView::LeftToRight);
    FCklLojas->setWrapping(true);
    FCklLojas->setResizeMode(QListView::Adjust);
    // Viewport resizes reach eventFilter, which recomputes the two-column grid size.
    FCklLojas->viewport()->installEventFilter(this);
    FCklLojas->setUniformItemSizes(true);
    LLojas->addWidget(FCklLojas);
    LinhaParam->addWidget(GpxLojas, 1);
    Principal->addWidget(GpxParametrizacoes);

    // The run log.
    FPgcPrincipal = new QTabWidget(Central);
    FPgcPrincipal->setObjectName(QStringLiteral("PgcPrincipal"));
    auto* TabLogs = new QWidget(FPgcPrincipal);
    TabLogs->setObjectName(QStringLiteral("TabLogs"));
    auto* LLogs = new QVBoxLayout(TabLogs);
    FGridLogs = new QTableView(TabLogs);
    FGridLogs->setObjectName(QStringLiteral("GridLogs"));
    // The grid shows the shared in-memory log model; the Count of that same model feeds
    // TEstadoTela::Logs, which enables the log grid.
    FGridLogs->setModel(&TLog::MemLogs());
    FGridLogs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGridLogs->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Row height is one text line plus 4 pixels.
    FGridLogs->verticalHeader()->setDefaultSectionSize(FGridLogs->fontMetrics().height() + 4);
    FGridLogs->verticalHeader()->hide();
    FGridLogs->setColumnHidden(TMemLogs::TIPO_RESULTADO, true);
    FGridLogs->setColumnHidden(TMemLogs::TIPO_ROTINA, true);
    // Room for the texts; the numbers and flags keep a narrow column.
    const QFontMetrics Medida(FGridLogs->font());
    // A column is as wide as the sample text in the grid's font, plus 12 pixels of margin.
    const auto Largura = [&](const char* Amostra) {
        return Medida.horizontalAdvance(QLatin1String(Amostra)) + 12;
    };
    // The number and flag columns all take the width of the same sample word.
    for (int Coluna : {TMemLogs::COD_LOG, TMemLogs::COD_LOJA, TMemLogs::NUM_TOTAL_EXECUTADO,
                       TMemLogs::NUM_TOTAL_ERRO, TMemLogs::NUM_TOTAL, TMemLogs::FLG_CONCLUIDO})
        FGridLogs->setColumnWidth(Coluna, Largura("Concluído"));
    FGridLogs->setColumnWidth(TMemLogs::DTA_ENVIO, Largura("00/00/0000"));
    FGridLogs->setColumnWidth(TMemLogs::DES_ROTINA, Largura("Manual: Início do Envio"));
    FGridLogs->setColumnWidth(TMemLogs::DES_LOG,
                              Largura("Envio de Código de barras(Loja matriz: 000)"));
    for (int Coluna : {TMemLogs::DTA_INICIO, TMemLogs::DTA_FIM})
        FGridLogs->setColumnWidth(Coluna, Largura("00/00/0000 00:00:00"));
    LLogs->addWidget(FGridLogs);
    FPgcPrincipal->addTab(TabLogs, QStringLiteral("Logs"));
    // The history tab shares this window's settings object, and its export calls back Repaint to
    // keep the window answering.
    FAbaHistorico = new TAbaHistorico(*FConfig, FPgcPrincipal);
    FAbaHistorico->SetRepaint([this] { Repaint(); });
    FPgcPrincipal->addTab(FAbaHistorico, QStringLiteral("Histórico de envio de vendas"));
    Principal->addWidget(FPgcPrincipal, 1);

    // Status and progress of the run.
    auto* PanStatus = new QFrame(Central);
    PanStatus->setObjectName(QStringLiteral("PanStatus"));
    PanStatus->setFrameShape(QFrame::StyledPanel);
    PanStatus->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; }"));
    auto* LStatus = new QHBoxLayout(PanStatus);
    FLblStatus = Rotulo({}, QStringLiteral("LblStatus"), PanStatus);
    // Stays 0/0 until SetStatus writes the current step and the step count of a run.
    FLblProcessos = Rotulo(QStringLiteral("0/0"), QStringLiteral("LblProcessos"), PanStatus);
    LStatus->addWidget(FLblStatus, 1);
    LStatus->addWidget(FLblProcessos);
    Principal->addWidget(PanStatus);

    auto* LProgresso = new QHBoxLayout();
    FLblVelocidade = Rotulo(QStringLiteral("0"), QStringLiteral("LblVelocidade"), Central);
    FLblVelocidadeTotal =
        Rotulo(QStringLiteral("0"), QStringLiteral("LblVelocidadeTotal"), Central);
    FLblErros = Rotulo(QStringLiteral("0"), QStringLiteral("lblErros"), Central);
    auto* LegendaErros = Rotulo(QStringLiteral("erros(s)"), {}, Central);
    FLblErros->setStyleSheet(QStringLiteral("color: red;"));
    LegendaErros->setStyleSheet(QStringLiteral("color: red;"));
    FLblProgressoProcesso =
        Rotulo(QStringLiteral("0/0"), QStringLiteral("LblProgressoProcesso"), Central);
    FPgbProgressoProcesso = new QProgressBar(Central);
    FPgbProgressoProcesso->setObjectName(QStringLiteral("PgbProgressoProcesso"));
    FPgbProgressoProcesso->setRange(0, 0);
    FPgbProgressoProcesso->setValue(0);
    FPgbProgressoProcesso->setTextVisible(false);
    // Stays a 0 to 100 scale until SetProgresso sets the real maximum.
    FPgbProgressoProcesso->setRange(0, 100);
    LProgresso->addWidget(FLblVelocidade);
    LProgresso->addWidget(Rotulo(LegendaVelocidade, {}, Central));
    LProgresso->addSpacing(12);
    LProgresso->addWidget(FLblVelocidadeTotal);
    LProgresso->addWidget(Rotulo(LegendaVelocidade, {}, Central));
    LProgresso->addSpacing(12);
    LProgresso->addWidget(FLblErros);
    LProgresso->addWidget(LegendaErros);
    LProgresso->addSpacing(12);
    LProgresso->addWidget(FLblProgressoProcesso);
    LProgresso->addWidget(FPgbProgressoProcesso, 1);
    Principal->addLayout(LProgresso);

    // Where the full logs are.
    auto* PanObservacao = new QFrame(Central);
    PanObservacao->setObjectName(QStringLiteral("PanObservacaoLogs"));
    auto* LObs = new QHBoxLayout(PanObservacao);
    LObs->setContentsMargins(0, 0, 0, 0);
    auto* Observacao = Rotulo(QStringLiteral("Observação:"), {}, PanObservacao);
    Observacao->setStyleSheet(
        QStringLiteral("color: red; font-weight: bold; text-decoration: underline;"));
    LObs->addWidget(Observacao);
    LObs->addWidget(
        Rotulo(QStringLiteral("Os logs completos de envio estão dentro da pasta de logs."), {},
               PanObservacao));
    LObs->addStretch();
    auto* BtnPasta = new QPushButton(QStringLiteral("Abrir pasta"), PanObservacao);
    BtnPasta->setObjectName(QStringLiteral("BtnAbrirPastaLogs"));
    auto* BtnUltimo = new QPushButton(QStringLiteral("Abrir último arquivo"), PanObservacao);
    BtnUltimo->setObjectName(QStringLiteral("BtnAbrirUltimoArquivo"));
    LObs->addWidget(BtnPasta);
    LObs->addWidget(BtnUltimo);
    Principal->addWidget(PanObservacao);

    // Where the program is connected and logs.
    auto* Sts = statusBar();
    Sts->setObjectName(QStringLiteral("StsPrincipal"));
    // Three panels: the server, the database name with its type, and the log folder. Only the last
    // panel stretches to fill the bar.
    for (int I = 0; I < 3; ++I) {
        FPaineisStatus[I] = Rotulo({}, QStringLiteral("StsPrincipal_%1").arg(I), Sts);
        Sts->addWidget(FPaineisStatus[I], I == 2 ? 1 : 0);
    }
    // Double-clicks on the bar or any of its panels reach eventFilter, which opens the latest log
    // file.
    Sts->installEventFilter(this);
    for (QLabel* P : FPaineisStatus)
        P->installEventFilter(this);

    FTrayIcon = new QSystemTrayIcon(this);
    FTrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    // A standard icon is used when the window has none, since the tray shows nothing without an
    // icon.
    FTrayIcon->setIcon(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                             : windowIcon());
    connect(FTrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason Motivo) {
                // A single click (Trigger) or a double click restores the window.
                if (Motivo == QSystemTrayIcon::DoubleClick || Motivo == QSystemTrayIcon::Trigger)
                    RestauraDaBandeja();
            });

    // Earlier versions kept the switches' states in two check boxes, now hidden: their keys
    // still give the switches' defaults, and the total-send one still writes its own.
    FCkbSincronizacaoAutomatica = new QCheckBox(QString(), GpxParametrizacoes);
    FCkbSincronizacaoAutomatica->setObjectName(QStringLiteral("CkbSincronizacaoAutomatica"));
    FCkbSincronizacaoAutomatica->setVisible(false);
    FCkbEnvioAutomatico =
        new QCheckBox(QStringLiteral("Envio automático total"), GpxParametrizacoes);
    FCkbEnvioAutomatico->setObjectName(QStringLiteral("CkbEnvioAutomatico"));
    FCkbEnvioAutomatico->setVisible(false);

    // The promotions switch acts through the screen's action, as its legacy box did.
    FActTela =
        new QAction(QStringLiteral("Sincronização automática de produtos e promoções"), this);
    FActTela->setObjectName(QStringLiteral("ActTela"));
    addAction(FActTela);

    // The handlers; connected after the controls exist, before the settings are read
    // with signals blocked.
    connect(FTglwSincronizacaoAutomatica, &QAbstractButton::toggled, FActTela, &QAction::trigger);
    connect(FCkbSincronizacaoAutomatica, &QAbstractButton::clicked, FActTela, &QAction::trigger);
    connect(FActTela, &QAction::triggered, this,
            [this] { ToggleSwitchParametrizacoesClick(FTglwSincronizacaoAutomatica); });
    // The other two switches call the handler directly, passing themselves.
    for (TToggleSwitch* Chave : {FTglwEnvioAutomatico, FTglwDesligarAutomatico})
        connect(Chave, &QAbstractButton::toggled, this,
                [this, Chave] { ToggleSwitchParametrizacoesClick(Chave); });
    // Only a click on the hidden total-send box writes its legacy key; the setChecked calls in
    // LeConfiguracoes do not emit clicked.
    connect(FCkbEnvioAutomatico, &QAbstractButton::clicked, this, [this](bool Marcado) {
        FConfig->GravaBool(SecaoConf, QStringLiteral("CkbEnvioAutomatico"), Marcado);
    });
    // Each picker writes its value under its own object name as soon as it changes;
    // LeConfiguracoes blocks these signals while loading.
    connect(FDtaIntervalo, &QTimeEdit::timeChanged, this,
            [this](QTime H) { FConfig->GravaHora(SecaoConf, QStringLiteral("DtaIntervalo"), H); });
    connect(FDtaHorario, &QTimeEdit::timeChanged, this,
            [this](QTime H) { FConfig->GravaHora(SecaoConf, QStringLiteral("DtaHorario"), H); });
    connect(FDtaHorarioDesligar, &QTimeEdit::timeChanged, this, [this](QTime H) {
        FConfig->GravaHora(SecaoConf, QStringLiteral("DtaHorarioDesligar"), H);
    });
    connect(FDtaEnvio, &QDateEdit::dateChanged, this,
            [this](QDate D) { FConfig->GravaData(SecaoConf, QStringLiteral("DtaEnvio"), D); });
    // Any check change rewrites every store's mark; PreencheLojas blocks this signal while filling
    // the list.
    connect(FCklLojas, &QListWidget::itemChanged, this, [this] { CklLojasClickCheck(); });
    connect(FBtnEnviar, &QPushButton::clicked, this, [this] { BtnEnviarClick(); });
    // The folder alone; the next button appends the current log file's name to it.
    connect(BtnPasta, &QPushButton::clicked, this, [this] { AbrirArquivo(TLog::GetPathName()); });
    connect(BtnUltimo, &QPushButton::clicked, this,
            [this] { AbrirArquivo(TLog::GetPathName() + TLog::GetFileName()); });
}

void TFrmPrincipal::CriaAbaCorrecao() {
    // A maintenance tool: only support, starting the program with --correcao, sees it.
    FAbaCorrecao = new TAbaCorrecao(FPgcPrincipal);
    FPgcPrincipal->addTab(FAbaCorrecao, QStringLiteral("Correção Tavix 73_76"));
    // The tab is always added but shown only when ExibeCorrecao is set, so AtualizaTela updates
    // its controls either way.
    FPgcPrincipal->setTabVisible(FPgcPrincipal->indexOf(FAbaCorrecao), ExibeCorrecao);
}

void TFrmPrincipal::CriaTimers() {
    // Each tick hands the controls' values to the schedulers' decisions; the idle-time
    // update switches the timers on and off.
    FTimPrincipal = Timer(QStringLiteral("TimPrincipal"), 1000, this);
    // Intervals are in milliseconds: the main and shut-down checks run every second, the
    // company-rule request every 10 s and the connection check every 60 s, until AtualizaTela
    // shortens it.
    FTimSincronizacaoRegraEmpresa =
        Timer(QStringLiteral("TimSincronizacaoRegraEmpresa"), 10000, this);
    FTimConexao = Timer(QStringLiteral("TimConexao"), 60000, this);
    FTimDesligar = Timer(QStringLiteral("TimDesligar"), 1000, this);
    FTimFechaAutomatico = Timer(QStringLiteral("TimFechaAutomatico"), 1000, this);
    // The connection timer is the only one started here. AtualizaTela later sets it to
    // IntervaloTimConexao and keeps it on while disconnected, and stops it once connected.
    FTimConexao->start();
    // Each tick goes through AgendadorAtualizado, so the scheduler decides on the controls' values
    // at that moment.
    connect(FTimPrincipal, &QTimer::timeout, this,
            [this] { AgendadorAtualizado().TickPrincipal(); });
    connect(FTimSincronizacaoRegraEmpresa, &QTimer::timeout, this,
            [this] { AgendadorAtualizado().TickRequisicaoErp(); });
    connect(FTimConexao, &QTimer::timeout, this, [this] { AgendadorAtualizado().TickConexao(); });
    connect(FTimDesligar, &QTimer::timeout, this, [this] { AgendadorAtualizado().TickDesligar(); });
    connect(FTimFechaAutomatico, &QTimer::timeout, this,
            [this] { AgendadorAtualizado().TickFechaAutomatico(); });

    // The idle-time update runs while the window is visible and not behind a modal
    // dialog; a short timer stands in for the idle moments of the event loop.
    FTimAtualizacao = Timer(QStringLiteral("TimAtualizacao"), 100, this);
    connect(FTimAtualizacao, &QTimer::timeout, this, [this] {
        if (isVisible() && isEnabled() && !QApplication::activeModalWidget())
            AtualizaTela();
    });
    FTimAtualizacao->start();
}

void TFrmPrincipal::CriaAgendador() {
    // The shut-downs end the program and any other copy of it (FinalizarProcessos).
    TAcoesAgendador A = TAgendadorPrograma::Acoes(*FConfig);
    // Scheduled sends come back into Enviar, the same path as the manual button, so they also
    // switch the button to its cancel caption.
    A.Enviar = [this](TTipoEnvio Tipo, const QDateTime& Dta, TMetodosEnvio Metodo, int CodLoja) {
        return Enviar(Tipo, Dta, Metodo, CodLoja);
    };
    FAgendador = std::make_unique<TAgendador>(std::move(A), FDtaInicioPrograma);
}

// Copies the controls into the scheduler's config on every tick, so the config is only as fresh as
// the last tick. The focus flags report whether the user is inside a time picker, and DtaEnvio is
// the picker's date at midnight.
TAgendador& TFrmPrincipal::AgendadorAtualizado() {
    TConfigAgendador& C = FAgendador->Config();
    C.SincronizacaoAutomatica = FTglwSincronizacaoAutomatica->isChecked();
    C.Intervalo = FDtaIntervalo->time();
    C.IntervaloComFoco = FDtaIntervalo->hasFocus();
    C.EnvioAutomatico = FTglwEnvioAutomatico->isChecked();
    C.Horario = FDtaHorario->time();
    C.HorarioComFoco = FDtaHorario->hasFocus();
    C.TemLojaMarcada = NumLojasMarcadas() > 0;
    C.DtaEnvio = QDateTime(FDtaEnvio->date(), QTime(0, 0));
    C.HorarioDesligar = FDtaHorarioDesligar->time();
    return *FAgendador;
}

// Loads, in this order, the scheduler's moments, the window state, the pickers, the hidden legacy
// boxes and the switches. It then runs the switch handler once per switch.
void TFrmPrincipal::LeConfiguracoes() {
    TAgendadorPrograma::LeMomentos(*FAgendador, *FConfig, TRelogio::Agora());
    // A saved maximised flag reopens maximised; anything else opens in the normal state.
    setWindowState(FConfig->LeBool(SecaoConf, QStringLiteral("wsMaximized"), false)
                       ? Qt::WindowMaximized
                       : Qt::WindowNoState);

    // Reading a value is not a change: nothing is written back.
    for (QObject* O : std::initializer_list<QObject*>{FDtaIntervalo, FDtaHorario,
                                                      FDtaHorarioDesligar, FDtaEnvio})
        O->blockSignals(true);
    // Each picker's key is its object name, and its current value is the default, so a missing key
    // keeps the built-in time.
    for (QTimeEdit* S : {FDtaIntervalo, FDtaHorario, FDtaHorarioDesligar})
        S->setTime(FConfig->LeHora(SecaoConf, S->objectName(), S->time()));
    FDtaEnvio->setDate(FConfig->LeData(SecaoConf, QStringLiteral("DtaEnvio"), FDtaEnvio->date()));
    for (QObject* O : std::initializer_list<QObject*>{FDtaIntervalo, FDtaHorario,
                                                      FDtaHorarioDesligar, FDtaEnvio})
        O->blockSignals(false);

    // The switches' earlier keys are the defaults of their own; the earlier boxes, hidden,
    // keep the earlier values.
    const std::pair<TToggleSwitch*, TAgendadorPrograma::TChave> Chaves[] = {
        {FTglwSincronizacaoAutomatica, TAgendadorPrograma::KSincronizacaoAutomatica},
        {FTglwEnvioAutomatico, TAgendadorPrograma::KEnvioAutomatico},
        {FTglwDesligarAutomatico, TAgendadorPrograma::KDesligarAutomatico}};
    // The hidden boxes take the legacy keys with off as the default; the blocker keeps their
    // signals, and so FActTela, from firing.
    for (auto [Caixa, Chave] :
         {std::pair{FCkbSincronizacaoAutomatica, TAgendadorPrograma::KSincronizacaoAutomatica},
          std::pair{FCkbEnvioAutomatico, TAgendadorPrograma::KEnvioAutomatico}}) {
        const QSignalBlocker Bloqueio(Caixa);
        Caixa->setChecked(FConfig->LeBool(SecaoConf, Chave.ChaveAnterior, false));
    }
    // With signals blocked, loading a switch neither triggers FActTela nor calls the handler
    // directly; the handler runs below instead.
    for (const auto& [Chave, Nome] : Chaves) {
        Chave->blockSignals(true);
        Chave->setChecked(TAgendadorPrograma::LeChave(*FConfig, Nome));
        Chave->blockSignals(false);
        // Refreshes the caption the blocked signal did not.
        Chave->setText(Chave->TextoEstado());
    }
    // The handler writes each loaded state under the switch's object name and repaints the switch.
    // Its cancel branch runs only for a switch that is off while a run is going.
    for (const auto& [Chave, Nome] : Chaves)
        ToggleSwitchParametrizacoesClick(Chave);
}

// If reading the database settings throws, the panels show an empty server and name, with the
// label for type 0.
void TFrmPrincipal::PreencheBarraStatus() {
    QString Servidor, Nome;
    int Tipo = 0;
    try {
        const TConfigBD& C = TDMDados::Config();
        Servidor = C.ServidorBD;
        Nome = C.NomeBD;
        Tipo = C.TipoBD;
    } catch (const std::exception&) {
        // Not connected: the panels show what is known.
    }
    FPaineisStatus[0]->setText(QStringLiteral("IP: ") + Servidor);
    FPaineisStatus[1]->setText(
        QStringLiteral("Gestão: %1, Tipo: %2")
            .arg(Nome, Tipo == 0 ? QStringLiteral("Firebird") : QStringLiteral("Oracle")));
    // The folder and the latest file of the log, the same pair that the open buttons and the
    // double-click use.
    FPaineisStatus[2]->setText(QStringLiteral("Pasta de LOGs: %1, Últ. Gerado: %2")
                                   .arg(TLog::GetPathName(), TLog::GetFileName()));
}

void TFrmPrincipal::showEvent(QShowEvent* Evento) {
    QMainWindow::showEvent(Evento);
    // Resets the repaint baseline, so the first Repaint after showing waits a full interval.
    FUltRepaint = TRelogio::TickCount();
    PreencheLojas();
}

void TFrmPrincipal::PreencheLojas() {
    // Filled once per run of the program; later showings keep the list and its marks.
    if (FCklLojas->count() > 0)
        return;
    // On a failed read the error is logged and the list stays empty, so the next showing tries
    // again.
    QStringList Lojas;
    try {
        TDMDados::SetListLojas(&Lojas);
    } catch (const std::exception& E) {
        TLog::AddLogFalha(QStringLiteral("Lojas"), QStringLiteral("Erro: ") + MensagemDe(E));
        return;
    }
    // Without the blocker, itemChanged would rewrite every mark once for each item added.
    const QSignalBlocker Bloqueio(FCklLojas);
    for (const QString& Loja : Lojas) {
        auto* Item = new QListWidgetItem(Loja, FCklLojas);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        // Each store's saved mark is read under the store's text, unchecked by default.
        Item->setCheckState(FConfig->LeBool(SecaoLojas, Loja, false) ? Qt::Checked : Qt::Unchecked);
    }
    // The correction and history tabs receive the same list of store texts.
    FAbaCorrecao->PreencheLojas(Lojas);
    AjustaColunasLojas();
    FAbaHistorico->PreencheLojas(Lojas);
}

// Each grid cell is half the viewport's width minus 8 pixels, at least 60, so two items fit side
// by side. For example, a 400-pixel viewport gives 192-pixel cells. The height is one text line
// plus 6 pixels.
void TFrmPrincipal::AjustaColunasLojas() {
    FCklLojas->setGridSize(QSize(std::max(60, FCklLojas->viewport()->width() / 2 - 8),
                                 FCklLojas->fontMetrics().height() + 6));
}

// Writes every store's mark in one call, in list order, not just the one that changed.
void TFrmPrincipal::CklLojasClickCheck() {
    std::vector<std::pair<QString, bool>> Itens;
    for (int I = 0; I < FCklLojas->count(); ++I)
        Itens.emplace_back(FCklLojas->item(I)->text(),
                           FCklLojas->item(I)->checkState() == Qt::Checked);
    FConfig->GravaMarcas(SecaoLojas, Itens);
}

int TFrmPrincipal::NumLojasMarcadas() const {
    return static_cast<int>(LojasMarcadas().size());
}

// Texts of the checked items in list order; Enviar passes them when no single store is given.
QStringList TFrmPrincipal::LojasMarcadas() const {
    QStringList R;
    for (int I = 0; I < FCklLojas->count(); ++I)
        if (FCklLojas->item(I)->checkState() == Qt::Checked)
            R << FCklLojas->item(I)->text();
    return R;
}

// Runs for user toggles, for FActTela triggers and once per switch at load. It saves the new
// state. When a switch is off and a run is going (CanExecute false), the branch below may end that
// run through the send button.
void TFrmPrincipal::ToggleSwitchParametrizacoesClick(TToggleSwitch* Chave) {
    Chave->update(); // the thumb's colour follows the state
    FConfig->GravaBool(SecaoConf, Chave->objectName(), Chave->isChecked());
    if (Chave->isChecked() || TExecProcesso::CanExecute())
        return;
    // Switching a schedule off stops the run of its kind: the promotions schedule a
    // catalogue run, the total send anything beyond it. The shut-down never cancels.
    const int Tipo = Codigo(TListaProcessos::GetTipo());
    // Code 0 is stopped by the promotions switch and any higher code by the total send. For
    // example, a run of code 2 keeps going when only the promotions switch goes off.
    if ((Chave == FTglwSincronizacaoAutomatica && Tipo == 0) ||
        (Chave == FTglwEnvioAutomatico && Tipo > 0)) {
        // AtualizaTela may have disabled the button while a schedule was on, and click() does
        // nothing on a disabled button.
        FBtnEnviar->setEnabled(true);
        // The click goes through BtnEnviarClick, which cancels only while the caption is not
        // Enviar.
        FBtnEnviar->click();
    }
}

// Gathers what AtualizacaoTela reads. It checks the connections on every call, which is every 100
// ms while the window is visible and no modal dialog is open.
TEstadoTela TFrmPrincipal::EstadoTela() const {
    TEstadoTela E;
    E.SincronizacaoAutomatica = FTglwSincronizacaoAutomatica->isChecked();
    E.EnvioAutomatico = FTglwEnvioAutomatico->isChecked();
    E.DesligarAutomatico = FTglwDesligarAutomatico->isChecked();
    E.IdxEnvioManual = FGrupoEnvioManual->checkedId();
    E.Conectado = VerificaConexoes();
    E.LojasMarcadas = NumLojasMarcadas();
    E.Logs = TLog::MemLogs().Count();
    E.LojasHistMarcadas = FAbaHistorico->NumLojasMarcadas();
    E.HistConcluido = FAbaHistorico->PodeReabrir();
    return E;
}

bool TFrmPrincipal::VerificaConexoes() {
    return TAgendadorPrograma::VerificaConexoes();
}

// Applies AtualizacaoTela's result to the controls and timers, then hands the history and
// correction tabs their parts.
void TFrmPrincipal::AtualizaTela() {
    const THabilitacaoTela H = AtualizacaoTela(EstadoTela());
    FDtaIntervalo->setEnabled(H.DtaIntervalo);
    FDtaHorario->setEnabled(H.DtaHorario);
    FDtaHorarioDesligar->setEnabled(H.DtaHorarioDesligar);
    FDtaEnvio->setEnabled(H.DtaEnvio);
    FRdgEnvioManual->setEnabled(H.EnvioManualELojas);
    FCklLojas->setEnabled(H.EnvioManualELojas);
    FBtnEnviar->setEnabled(H.BtnEnviar);
    // Only starts a stopped timer. start() on an active timer restarts its countdown, so with this
    // update running every 100 ms a 1 s timer would never fire.
    auto Liga = [](QTimer* T, bool Ligado) {
        if (Ligado && !T->isActive())
            T->start();
        else if (!Ligado && T->isActive())
            T->stop();
    };
    Liga(FTimPrincipal, H.TimPrincipal);
    Liga(FTimSincronizacaoRegraEmpresa, H.TimSincronizacaoRegraEmpresa);
    Liga(FTimDesligar, H.TimDesligar);
    // The interval is changed once, before starting, so retries come every IntervaloTimConexao
    // instead of every 60 s; it stays changed afterwards.
    if (H.TimConexao && FTimConexao->interval() != THabilitacaoTela::IntervaloTimConexao)
        FTimConexao->setInterval(THabilitacaoTela::IntervaloTimConexao);
    Liga(FTimConexao, H.TimConexao);
    FAbaHistorico->AplicaHabilitacao(H.BtnHistPesquisar, H.BtnReabrirDia);
    FAbaCorrecao->AplicaHabilitacao(AtualizacaoCorrecao(FAbaCorrecao->EstadoCorrecao()));
}

// Runs pending events at most once per IntervaloRepaintMs. If the last run was at tick 1000, every
// call up to 1000 + IntervaloRepaintMs returns at once.
void TFrmPrincipal::Repaint() {
    const qint64 Agora = TRelogio::TickCount();
    if (Agora <= FUltRepaint + IntervaloRepaintMs)
        return;
    FUltRepaint = Agora;
    // Delivers events from inside a long task, so handlers such as the send button's cancel can
    // run inside this call.
    QApplication::processEvents();
}

void TFrmPrincipal::DefineLegendaEnviar(bool Cancelar) {
    FBtnEnviar->setText(Cancelar ? LegendaCancelar : LegendaEnviar);
}

// Any caption other than Enviar, case aside, counts as cancel mode.
bool TFrmPrincipal::EmCancelar() const {
    return FBtnEnviar->text().toLower() != LegendaEnviar.toLower();
}

// Shows the log tab, then starts the run through TInicioEnvio with two callbacks, Concluir at the
// end and SetStatus for progress. A store code above 0 replaces the store list; 0 sends for the
// checked stores.
TRetornoEnvio TFrmPrincipal::Enviar(TTipoEnvio Tipo, const QDateTime& DtaVenda,
                                    TMetodosEnvio Metodo, int CodLoja) {
    FPgcPrincipal->setCurrentIndex(0);
    const TRetornoEnvio Retorno = TInicioEnvio::Enviar(
        Tipo, DtaVenda, Metodo, CodLoja, CodLoja > 0 ? QStringList() : LojasMarcadas(),
        [this](const TResultadoEnvio& Resultado) { Concluir(Resultado); },
        [this](const QString& Status, int NumAtual, int NumTotal) {
            SetStatus(Status, NumAtual, NumTotal);
        });
    // A run that has not already ended while starting can now be cancelled from the
    // button, whoever started it.
    if ((Retorno == TRetornoEnvio::trOK || Retorno == TRetornoEnvio::trPendencias) &&
        !TExecProcesso::CanExecute())
        DefineLegendaEnviar(true);
    return Retorno;
}

// In cancel mode the button cancels the run. Otherwise it starts a manual send of the chosen type,
// dated at the start of the picker's day, for the checked stores.
void TFrmPrincipal::BtnEnviarClick() {
    if (EmCancelar()) {
        Cancelar();
        return;
    }
    const QDateTime Inicio = TRelogio::Agora();
    try {
        Enviar(static_cast<TTipoEnvio>(FGrupoEnvioManual->checkedId()),
               FDtaEnvio->date().startOfDay(), TMetodosEnvio::tmtManual, 0);
    } catch (const std::exception& E) {
        TLog::AddLog(0, QDateTime(), Inicio, TRelogio::Agora(), QStringLiteral("N"),
                     QStringLiteral("Erro ao inicializar a rotina"),
                     QStringLiteral("Erro: ") + MensagemDe(E), 0, 0, 0, 0, -1, false);
    }
}

// Aborts the running process and resets the caption. closeEvent calls it on every accepted close,
// whether or not a run is going.
void TFrmPrincipal::Cancelar() {
    TProcesso::Abortar();
    DefineLegendaEnviar(false);
}

// End callback of every run: keeps the result, puts the button back to Enviar and saves the last
// execution moment for the scheduler.
void TFrmPrincipal::Concluir(const TResultadoEnvio& Resultado) {
    FUltimoResultado = Resultado;
    DefineLegendaEnviar(false);
    SetDtaUltExecucao();
}

void TFrmPrincipal::SetDtaUltExecucao() {
    TAgendadorPrograma::GravaUltExecucao(*FAgendador, *FConfig, TRelogio::Agora());
}

void TFrmPrincipal::SetStatus(const QString& Status, int NumAtual, int NumTotal) {
    FLblStatus->setText(Status);
    FLblProcessos->setText(QStringLiteral("%1/%2").arg(NumAtual).arg(NumTotal));
    Repaint();
}

void TFrmPrincipal::SetVelocidade(const QString& Texto) {
    FLblVelocidade->setText(Texto);
}

void TFrmPrincipal::SetVelocidadeTotal(const QString& Texto) {
    FLblVelocidadeTotal->setText(Texto);
}

// A negative Maximo collapses the range to 0..0, and Posicao is capped at Maximo. For example,
// (150, 100) shows a full bar.
void TFrmPrincipal::SetProgresso(int Posicao, int Maximo) {
    FPgbProgressoProcesso->setRange(0, std::max(Maximo, 0));
    FPgbProgressoProcesso->setValue(std::min(Posicao, Maximo));
}

void TFrmPrincipal::SetTextoProgresso(const QString& Texto) {
    FLblProgressoProcesso->setText(Texto);
}

void TFrmPrincipal::AbrirArquivo(const QString& Caminho) {
    TAbrirNoShell::Abrir(Caminho);
}

// FEncerrando is set first, so closeEvent closes without asking.
void TFrmPrincipal::Encerrar() {
    FEncerrando = true;
    close();
}

// A close the user starts asks first and is ignored on No. Every accepted close cancels any run
// and hides the tray icon.
void TFrmPrincipal::closeEvent(QCloseEvent* Evento) {
    if (!FEncerrando && !TDialogos::Confirma(KTextoFechar)) {
        Evento->ignore();
        return;
    }
    Cancelar();
    if (FTrayIcon->isVisible())
        FTrayIcon->hide();
    Evento->accept();
}

void TFrmPrincipal::resizeEvent(QResizeEvent* Evento) {
    QMainWindow::resizeEvent(Evento);
    // Skips the construction phase and the minimised states, so minimising, which also hides to
    // the tray, does not overwrite the saved maximised flag.
    if (!FCriado || (windowState() & Qt::WindowMinimized))
        return;
    FConfig->GravaBool(SecaoConf, QStringLiteral("wsMaximized"),
                       windowState().testFlag(Qt::WindowMaximized));
}

void TFrmPrincipal::changeEvent(QEvent* Evento) {
    QMainWindow::changeEvent(Evento);
    if (Evento->type() != QEvent::WindowStateChange)
        return;
    const auto* Mudanca = static_cast<QWindowStateChangeEvent*>(Evento);
    // Only the change into the minimised state counts. The earlier state is kept for
    // RestauraDaBandeja, and hiding waits for the event loop.
    if ((windowState() & Qt::WindowMinimized) && !(Mudanca->oldState() & Qt::WindowMinimized)) {
        FEstadoJanelaAnterior = Mudanca->oldState();
        // Hiding from inside the state change confuses some window managers.
        QTimer::singleShot(0, this, [this] { MinimizaParaBandeja(); });
    }
}

void TFrmPrincipal::MinimizaParaBandeja() {
    // Without a tray the window simply stays minimised. When called while not minimised, it
    // records the current state to restore later.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // minimised as any window
    if (!(windowState() & Qt::WindowMinimized))
        FEstadoJanelaAnterior = windowState();
    hide();
    FTrayIcon->show();
    // A 3-second balloon with the window's title tells the user where the window went.
    FTrayIcon->showMessage(windowTitle(), QString(), QSystemTrayIcon::Information, 3000);
}

void TFrmPrincipal::RestauraDaBandeja() {
    FTrayIcon->hide();
    // Restores the state kept at minimising, without the minimised flag; for example, a maximised
    // window comes back maximised.
    setWindowState(FEstadoJanelaAnterior & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Viewport resizes refit the store grid and still pass on to the base filter. Double-clicks on the
// status bar or any of its panels open the current log file and are consumed there.
bool TFrmPrincipal::eventFilter(QObject* Objeto, QEvent* Evento) {
    if (Evento->type() == QEvent::Resize && FCklLojas && Objeto == FCklLojas->viewport())
        AjustaColunasLojas();
    if (Evento->type() == QEvent::MouseButtonDblClick &&
        (Objeto == statusBar() || Objeto == FPaineisStatus[0] || Objeto == FPaineisStatus[1] ||
         Objeto == FPaineisStatus[2])) {
        AbrirArquivo(TLog::GetPathName() + TLog::GetFileName());
        return true;
    }
    return QMainWindow::eventFilter(Objeto, Evento);
}
