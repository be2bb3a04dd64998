/*
 * Builds the send-history tab. It has a search box with period, status and a store checklist; a
 * history grid with day reopening; and a day-log page with three grids, JSON viewing and an export
 * with progress. Dates, status, "Ignorar" boxes and store marks are written to TConfigLocal as
 * they change, and LeConfiguracoes reads them back with signals blocked. The THistoricoEnvios
 * object and its queries are created on the first search, which attaches the grid models to them.
 * The day's logs load when "Logs do Dia" is shown with a history row selected.
 */
#include "AbaHistorico.h"

#include "data/DMDados.h"
#include "ui/AbrirNoShell.h"
#include "util/ConfigLocal.h"
#include "ui/EscolhaPasta.h"
#include "ui/ModeloQuery.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Settings sections: "conf" holds the search's dates, status and "Ignorar" boxes;
// "lojas_historico" holds one boolean per store code.
const QString SecaoConf = QStringLiteral("conf");
const QString SecaoLojasHistorico = QStringLiteral("lojas_historico");
// The built-in date of the pickers, the default of the dates never saved.
const QDate DataPadraoSeletor(2016, 4, 5);

QString Sim(const QVariant& V) {
    // FLG_CONCLUIDO is trimmed before it becomes display text, the same trim PodeReabrir applies
    // before comparing it with "S".
    return THistoricoEnvios::TextoConcluido(V.toString().trimmed());
}
QString Enviado(const QVariant& V) {
    return THistoricoEnvios::TextoEnviado(V);
}

// Columns of the history grid, in grid order.
std::vector<TColunaGrid> ColunasHistorico() {
    // Only FLG_CONCLUIDO sets a visibility and a text function; the other entries give just the
    // field and its caption.
    return {{"COD_LOJA", "Loja"},
            {"DTA_ENVIO", "Data do Envio"},
            {"DTA_ATUALIZADO", "Data de execução"},
            {"FLG_CONCLUIDO", "Concluído", true, Sim},
            {"DES_LOG", "Log"},
            {"NUM_TOTAL_LOG", "Logs"},
            {"NUM_TOTAL_LOG_VDA", "Logs de Venda"},
            {"NUM_TOTAL_EXECUTADO", "Sucesso"},
            {"NUM_TOTAL_ERRO", "Erros"},
            {"NUM_TOTAL", "Total"},
            {"DTA_ULT_LOG", "Último Log"},
            {"DTA_ULT_LOG_VDA", "Último Log de Venda"}};
}

TColunaGrid Coluna(const QString& Campo, bool Visivel) {
    // A field missing from this map uses its own name as the caption; TIPO_STATUS_ENVIO alone gets
    // a text function, shared by all three log grids.
    static const QMap<QString, QString> Legendas = {
        {"NUM_CUPOM_FISCAL", "Cupom"},
        {"NUM_PDV", "PDV"},
        {"COD_LOJA", "Loja"},
        {"DTA_SAIDA", "Data"},
        {"TIPO_STATUS_ENVIO", "Enviado?"},
        {"TIPO_HTTP_STATUS", "Status HTTP"},
        {"DES_JSON_ERRO", "JSON Erro"},
        {"DTA_ENVIO", "Data de Envio"},
        {"DTA_CADASTRO", "Data de Cadastro"},
        {"COD_PRODUTO", "Produto"},
        {"COD_EAN", "EAN"},
        {"COD_QUORVANTA", "Cód. Promoção"},
        {"DES_NOME_ARQ_ENVIO", "Nome do Arquivo de Envio"},
        {"DES_NOME_ARQ_RETORNO", "Nome do Arquivo de Retorno"}};
    TColunaGrid C{Campo, Legendas.value(Campo, Campo), Visivel};
    if (Campo == u"TIPO_STATUS_ENVIO")
        C.Texto = Enviado;
    return C;
}

// Columns of a day-log grid: the query's columns in order, the listed ones visible.
std::vector<TColunaGrid> ColunasLogs(const QStringList& Campos, const QStringList& Visiveis) {
    std::vector<TColunaGrid> R;
    for (const QString& C : Campos)
        R.push_back(Coluna(C, Visiveis.contains(C)));
    return R;
}

QTableView* Grade(const QString& Nome, TModeloQuery* Modelo, QWidget* Pai) {
    auto* G = new QTableView(Pai);
    G->setObjectName(Nome);
    G->setModel(Modelo);
    G->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G->setSelectionBehavior(QAbstractItemView::SelectRows);
    G->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each row is the font height plus 4 pixels.
    G->verticalHeader()->setDefaultSectionSize(G->fontMetrics().height() + 4);
    G->verticalHeader()->hide();
    // Room for a date and time; the other columns keep the grid's default width.
    const int LarguraData =
        G->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12;
    for (int I = 0; I < int(Modelo->Colunas().size()); ++I) {
        const TColunaGrid& C = Modelo->Colunas()[size_t(I)];
        G->setColumnHidden(I, !C.Visivel);
        if (C.Campo.startsWith(QStringLiteral("DTA_")))
            G->setColumnWidth(I, LarguraData);
    }
    return G;
}

QButtonGroup* GrupoRadio(QGroupBox* Caixa, const QStringList& Itens, int Selecionado) {
    auto* Grupo = new QButtonGroup(Caixa);
    auto* L = new QHBoxLayout(Caixa); // the items side by side: one column each
    for (int I = 0; I < Itens.size(); ++I) {
        auto* B = new QRadioButton(Itens[I], Caixa);
        // Each button is named after its box plus its index, for example RdgHistStatus_0, and the
        // index is also its id in the group.
        B->setObjectName(Caixa->objectName() + QStringLiteral("_%1").arg(I));
        Grupo->addButton(B, I);
        L->addWidget(B);
    }
    // Selecionado must be the index of an existing item, because button() returns null for an
    // unknown id.
    Grupo->button(Selecionado)->setChecked(true);
    return Grupo;
}

QCheckBox* Caixa(const QString& Texto, const QString& Nome, QWidget* Pai) {
    auto* C = new QCheckBox(Texto, Pai);
    C->setObjectName(Nome);
    return C;
}

QPushButton* Botao(const QString& Texto, const QString& Nome, QWidget* Pai) {
    auto* B = new QPushButton(Texto, Pai);
    B->setObjectName(Nome);
    return B;
}

QDateEdit* SeletorData(const QString& Nome, QWidget* Pai) {
    // Unlike the correction tab, these pickers start on DataPadraoSeletor, which LeConfiguracoes
    // then passes as the fallback for a date never saved.
    auto* S = new QDateEdit(DataPadraoSeletor, Pai);
    S->setObjectName(Nome);
    S->setDisplayFormat(QLatin1String(TConfigLocal::KFormatoData));
    S->setCalendarPopup(true);
    return S;
}

// Three columns of stores, each a third of the list's width.
class TAjusteColunas : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        // Each resize of the viewport sets the cell width to a third of it less 4 pixels, with a
        // minimum of 50, and the height to a text line plus 6. For example, a 300-pixel viewport
        // gives 96-pixel cells. Returning false lets the resize go on as usual.
        if (Evento->type() == QEvent::Resize)
            if (auto* Lista = qobject_cast<QListWidget*>(Objeto->parent()))
                Lista->setGridSize(QSize(std::max(50, Lista->viewport()->width() / 3 - 4),
                                         Lista->fontMetrics().height() + 6));
        return false;
    }
};

} // namespace

const QString TAbaHistorico::KPromptPasta =
    QStringLiteral("Selecione o local aonde serão gravados os arquivos .json:");

TAbaHistorico::TAbaHistorico(TConfigLocal& Config, QWidget* Pai) : QWidget(Pai), FConfig(Config) {
    setObjectName(QStringLiteral("TabHistorico"));
    // Controls are made before the settings are read, since LeConfiguracoes writes into them.
    CriaControles();
    LeConfiguracoes();
}

TAbaHistorico::~TAbaHistorico() {
    // The grids' models point at the history's queries.
    FModeloHistorico->DefineQuery(nullptr);
    for (TModeloQuery* M : FModelosLogs)
        M->DefineQuery(nullptr);
}

void TAbaHistorico::CriaControles() {
    auto* Principal = new QVBoxLayout(this);

    // The search and its stores.
    auto* Topo = new QHBoxLayout();
    auto* GpxPesquisa = new QGroupBox(QStringLiteral("Pesquisa"), this);
    GpxPesquisa->setObjectName(QStringLiteral("GpxHistPesquisa"));
    auto* LPesquisa = new QGridLayout(GpxPesquisa);
    // Each end of the period: its label, its picker and the box that ignores it.
    const auto Extremo = [&](int Linha, const QString& Rotulo, const QString& Nome,
                             QDateEdit*& Data, QCheckBox*& Ignorar) {
        LPesquisa->addWidget(new QLabel(Rotulo, GpxPesquisa), Linha, 0);
        Data = SeletorData(QStringLiteral("DtaHist") + Nome, GpxPesquisa);
        LPesquisa->addWidget(Data, Linha, 1);
        Ignorar =
            Caixa(QStringLiteral("Ignorar"), QStringLiteral("CkbHistIgnorar") + Nome, GpxPesquisa);
        LPesquisa->addWidget(Ignorar, Linha, 2);
    };
    Extremo(0, QStringLiteral("Início"), QStringLiteral("Inicio"), FDtaHistInicio,
            FCkbHistIgnorarInicio);
    Extremo(1, QStringLiteral("Fim"), QStringLiteral("Fim"), FDtaHistFim, FCkbHistIgnorarFim);
    auto* RdgStatus = new QGroupBox(QStringLiteral("Status"), GpxPesquisa);
    RdgStatus->setObjectName(QStringLiteral("RdgHistStatus"));
    // Status ids are 0 all, 1 pending and 2 sent; the id is passed unchanged as Filtro.Status.
    FRdgHistStatus = GrupoRadio(
        RdgStatus, {QStringLiteral("Todos"), QStringLiteral("Pendente"), QStringLiteral("Enviado")},
        0);
    LPesquisa->addWidget(RdgStatus, 2, 0, 1, 3);
    FBtnHistPesquisar =
        Botao(QStringLiteral("&Pesquisar"), QStringLiteral("BtnHistPesquisar"), GpxPesquisa);
    LPesquisa->addWidget(FBtnHistPesquisar, 3, 0, 1, 3);
    Topo->addWidget(GpxPesquisa);

    auto* GpxLojas = new QGroupBox(QStringLiteral("Lojas"), this);
    GpxLojas->setObjectName(QStringLiteral("GpxHistLojas"));
    auto* LLojas = new QVBoxLayout(GpxLojas);
    FCklHistLojas = new QListWidget(GpxLojas);
    FCklHistLojas->setObjectName(QStringLiteral("CklHistLojas"));
    FCklHistLojas->setFlow(QListView::LeftToRight);
    FCklHistLojas->setWrapping(true);
    FCklHistLojas->setResizeMode(QListView::Adjust);
    FCklHistLojas->setUniformItemSizes(true);
    // The filter object is parented to the list, so it is deleted with it, and it watches the
    // viewport, whose width sets the cells.
    FCklHistLojas->viewport()->installEventFilter(new TAjusteColunas(FCklHistLojas));
    LLojas->addWidget(FCklHistLojas);
    Topo->addWidget(GpxLojas, 1);
    Principal->addLayout(Topo);

    FPgcHistorico = new QTabWidget(this);
    FPgcHistorico->setObjectName(QStringLiteral("PgcHistorico"));

    // "Envios": the history and the reopening.
    auto* TabEnvio = new QWidget(FPgcHistorico);
    TabEnvio->setObjectName(QStringLiteral("TabHistEnvio"));
    auto* LEnvio = new QVBoxLayout(TabEnvio);
    FModeloHistorico = new TModeloQuery(ColunasHistorico(), this);
    FModeloHistorico->setObjectName(QStringLiteral("DsHistorico"));
    FGridHistorico = Grade(QStringLiteral("GridHistorico"), FModeloHistorico, TabEnvio);
    LEnvio->addWidget(FGridHistorico, 1);
    FBtnReabrirDia =
        Botao(QStringLiteral("&Reabrir dia de venda"), QStringLiteral("BtnReabrirDia"), TabEnvio);
    // The button starts disabled and is enabled only through AplicaHabilitacao.
    FBtnReabrirDia->setEnabled(false);
    LEnvio->addWidget(FBtnReabrirDia, 0, Qt::AlignLeft);
    FPgcHistorico->addTab(TabEnvio, QStringLiteral("Envios"));

    // "Logs do Dia": export choices, the day's rows, inspection and progress.
    auto* TabLogs = new QWidget(FPgcHistorico);
    TabLogs->setObjectName(QStringLiteral("TabHistLogs"));
    auto* LLogs = new QVBoxLayout(TabLogs);
    auto* Exportacao = new QHBoxLayout();
    auto* GpxTiposJSON = new QGroupBox(QStringLiteral("Tipos de JSONs:"), TabLogs);
    GpxTiposJSON->setObjectName(QStringLiteral("GpxTiposJSON"));
    auto* LTipos = new QHBoxLayout(GpxTiposJSON);
    FCkbJSONEnvio = Caixa(QStringLiteral("ENVIO"), QStringLiteral("CkbJSONEnvio"), GpxTiposJSON);
    FCkbJSONRetorno =
        Caixa(QStringLiteral("RETORNO"), QStringLiteral("CkbJSONRetorno"), GpxTiposJSON);
    LTipos->addWidget(FCkbJSONEnvio);
    LTipos->addWidget(FCkbJSONRetorno);
    Exportacao->addWidget(GpxTiposJSON);
    auto* GpxTiposLogs = new QGroupBox(QStringLiteral("Tipos de JSONs:"), TabLogs);
    GpxTiposLogs->setObjectName(QStringLiteral("GpxTiposLogs"));
    auto* LTiposLogs = new QHBoxLayout(GpxTiposLogs);
    const char* NomesCkb[] = {"CkbLogsCupons", "CkbLogsPDVs", "CkbLogsPromocoes"};
    const QString TextosCkb[] = {QStringLiteral("Cupons"), QStringLiteral("Fechamentos dos PDVs"),
                                 QStringLiteral("Fechamentos dos Promoções")};
    for (int I = 0; I < 3; ++I) {
        FCkbLogs[I] = Caixa(TextosCkb[I], QLatin1String(NomesCkb[I]), GpxTiposLogs);
        LTiposLogs->addWidget(FCkbLogs[I]);
    }
    Exportacao->addWidget(GpxTiposLogs);
    auto* RdgEnviados = new QGroupBox(QStringLiteral("Enviado?"), TabLogs);
    RdgEnviados->setObjectName(QStringLiteral("RdgTipoEnviados"));
    FRdgTipoEnviados = GrupoRadio(
        RdgEnviados, {QStringLiteral("SIM"), QStringLiteral("NÃO"), QStringLiteral("TODOS")}, 1);
    Exportacao->addWidget(RdgEnviados);
    auto* Button8 = Botao(QStringLiteral("Exportar"), QStringLiteral("Button8"), TabLogs);
    Exportacao->addWidget(Button8);
    Exportacao->addStretch();
    LLogs->addLayout(Exportacao);

    FPgcLogs = new QTabWidget(TabLogs);
    FPgcLogs->setObjectName(QStringLiteral("PgcLogs"));
    const char* NomesTab[] = {"TabLogsCupons", "TabLogsPDVs", "TabLogsPromocoes"};
    const char* NomesGrid[] = {"gridLogsCupons", "gridLogsPDVs", "gridLogsPromocoes"};
    const char* NomesDs[] = {"FQryLogsCupons", "FQryLogsPDVs", "FQryLogsPromocoes"};
    // Per tab, Campos holds the model's fields and Visiveis the ones shown; the three arrays
    // follow TTipoLogDia's order, as HistoricoAberto and BtnAbrirJSONClick assume.
    const QStringList Campos[] = {
        {"DES_NOME_ARQ_ENVIO", "DES_NOME_ARQ_RETORNO", "NUM_CUPOM_FISCAL", "NUM_PDV", "COD_LOJA",
         "DTA_SAIDA", "TIPO_STATUS_ENVIO", "TIPO_HTTP_STATUS", "DES_JSON_ERRO", "DTA_ENVIO",
         "DTA_CADASTRO"},
        {"DES_NOME_ARQ_ENVIO", "DES_NOME_ARQ_RETORNO", "NUM_PDV", "COD_LOJA", "DTA_SAIDA",
         "TIPO_STATUS_ENVIO", "TIPO_HTTP_STATUS", "DES_JSON_ERRO", "DTA_ENVIO", "DTA_CADASTRO"},
        {"DES_NOME_ARQ_ENVIO", "DES_NOME_ARQ_RETORNO", "COD_LOJA", "NUM_PDV", "COD_PRODUTO",
         "COD_EAN", "DTA_SAIDA", "COD_QUORVANTA", "TIPO_STATUS_ENVIO", "TIPO_HTTP_STATUS",
         "DES_JSON_ERRO", "DTA_ENVIO", "DTA_CADASTRO"}};
    const QStringList Visiveis[] = {
        {"NUM_CUPOM_FISCAL", "NUM_PDV", "TIPO_STATUS_ENVIO", "TIPO_HTTP_STATUS", "DTA_ENVIO",
         "DTA_CADASTRO"},
        {"NUM_PDV", "TIPO_STATUS_ENVIO", "TIPO_HTTP_STATUS", "DTA_ENVIO", "DTA_CADASTRO"},
        {"NUM_PDV", "COD_PRODUTO", "COD_EAN", "DTA_SAIDA", "COD_QUORVANTA", "TIPO_STATUS_ENVIO",
         "TIPO_HTTP_STATUS", "DTA_ENVIO", "DTA_CADASTRO"}};
    for (int I = 0; I < 3; ++I) {
        auto* Tab = new QWidget(FPgcLogs);
        Tab->setObjectName(QLatin1String(NomesTab[I]));
        auto* L = new QVBoxLayout(Tab);
        // Each model gets its query only when HistoricoAberto first runs; until then the grids
        // have none.
        FModelosLogs[I] = new TModeloQuery(ColunasLogs(Campos[I], Visiveis[I]), this);
        FModelosLogs[I]->setObjectName(QLatin1String(NomesDs[I]));
        FGridsLogs[I] = Grade(QLatin1String(NomesGrid[I]), FModelosLogs[I], Tab);
        L->addWidget(FGridsLogs[I]);
        FPgcLogs->addTab(Tab, THistoricoEnvios::KLegendasLogsDia[I]);
    }
    LLogs->addWidget(FPgcLogs, 1);

    auto* Rodape = new QHBoxLayout();
    FLblQtdLogs = new QLabel(TabLogs);
    FLblQtdLogs->setObjectName(QStringLiteral("lblQtdLogs"));
    FLblQtdLogs->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    Rodape->addWidget(FLblQtdLogs);
    Rodape->addStretch();
    auto* BtnEnvio = Botao(QStringLiteral("Visualizar JSON enviado"),
                           QStringLiteral("btnAbrirJSONEnvio"), TabLogs);
    auto* BtnRetorno = Botao(QStringLiteral("Visualizar JSON retornado"),
                             QStringLiteral("btnAbrirJSONRetorno"), TabLogs);
    Rodape->addWidget(BtnEnvio);
    Rodape->addWidget(BtnRetorno);
    FLblStatusLogsHistorico = new QLabel(QStringLiteral("0/0"), TabLogs);
    FLblStatusLogsHistorico->setObjectName(QStringLiteral("LblStatusLogsHistorico"));
    Rodape->addWidget(FLblStatusLogsHistorico);
    FPgbLogsHistorico = new QProgressBar(TabLogs);
    FPgbLogsHistorico->setObjectName(QStringLiteral("PgbLogsHistorico"));
    // The 0 to 100 range lasts only until the first export callback sets the real maximum.
    FPgbLogsHistorico->setRange(0, 100);
    FPgbLogsHistorico->setValue(0);
    FPgbLogsHistorico->setTextVisible(false);
    Rodape->addWidget(FPgbLogsHistorico);
    LLogs->addLayout(Rodape);
    FPgcHistorico->addTab(TabLogs, QStringLiteral("Logs do Dia"));
    Principal->addWidget(FPgcHistorico, 1);

    // The settings' handlers, connected before the settings are read with signals blocked.
    connect(FDtaHistInicio, &QDateEdit::dateChanged, this,
            [this](QDate D) { FConfig.GravaData(SecaoConf, QStringLiteral("DtaHistInicio"), D); });
    connect(FDtaHistFim, &QDateEdit::dateChanged, this,
            [this](QDate D) { FConfig.GravaData(SecaoConf, QStringLiteral("DtaHistFim"), D); });
    connect(FRdgHistStatus, &QButtonGroup::idClicked, this,
            [this](int Id) { FConfig.GravaInt(SecaoConf, QStringLiteral("RdgHistStatus"), Id); });
    // Each "Ignorar" box also enables its picker: a checked box disables the date it ignores. The
    // box's object name is its settings key.
    const std::pair<QCheckBox*, QDateEdit*> Ignorar[] = {{FCkbHistIgnorarInicio, FDtaHistInicio},
                                                         {FCkbHistIgnorarFim, FDtaHistFim}};
    for (const auto& [Ckb, Dta] : Ignorar)
        connect(Ckb, &QCheckBox::toggled, this, [this, Ckb = Ckb, Dta = Dta](bool Marcado) {
            FConfig.GravaBool(SecaoConf, Ckb->objectName(), Marcado);
            Dta->setEnabled(!Marcado);
        });
    // itemChanged fires for any item change, and the handler passes every item's current mark on
    // each call.
    connect(FCklHistLojas, &QListWidget::itemChanged, this, [this] { CklHistLojasClickCheck(); });
    connect(FBtnHistPesquisar, &QPushButton::clicked, this, [this] { BtnHistPesquisarClick(); });
    // Changing pages reloads the day logs when page 1 comes forward with a history row selected.
    connect(FPgcHistorico, &QTabWidget::currentChanged, this, [this] { PgcHistoricoChange(); });
    connect(FPgcLogs, &QTabWidget::currentChanged, this, [this] { PgcLogsChange(); });
    connect(FBtnReabrirDia, &QPushButton::clicked, this, [this] { BtnReabrirDiaClick(); });
    connect(BtnEnvio, &QPushButton::clicked, this, [this] { BtnAbrirJSONClick(true); });
    connect(BtnRetorno, &QPushButton::clicked, this, [this] { BtnAbrirJSONClick(false); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
}

void TAbaHistorico::LeConfiguracoes() {
    // Reading a value is not a change: nothing is written back.
    const QSignalBlocker B1(FDtaHistInicio), B2(FDtaHistFim), B3(FCkbHistIgnorarInicio),
        B4(FCkbHistIgnorarFim);
    FDtaHistInicio->setDate(
        FConfig.LeData(SecaoConf, QStringLiteral("DtaHistInicio"), FDtaHistInicio->date()));
    FDtaHistFim->setDate(
        FConfig.LeData(SecaoConf, QStringLiteral("DtaHistFim"), FDtaHistFim->date()));
    const int Status = FConfig.LeInt(SecaoConf, QStringLiteral("RdgHistStatus"), 0);
    if (QAbstractButton* B = FRdgHistStatus->button(Status))
        B->setChecked(true);
    const std::pair<QCheckBox*, QDateEdit*> Ignorar[] = {{FCkbHistIgnorarInicio, FDtaHistInicio},
                                                         {FCkbHistIgnorarFim, FDtaHistFim}};
    for (const auto& [Ckb, Dta] : Ignorar) {
        // The picker is enabled by hand here because the blocked toggled signal does not run its
        // handler.
        Ckb->setChecked(FConfig.LeBool(SecaoConf, Ckb->objectName(), false));
        Dta->setEnabled(!Ckb->isChecked());
    }
}

void TAbaHistorico::PreencheLojas(const QStringList& Lojas) {
    // The list is filled once; later calls keep the items and their marks.
    if (FCklHistLojas->count() > 0)
        return;
    // Signals are blocked so that setting the saved marks does not write them back through
    // CklHistLojasClickCheck.
    const QSignalBlocker Bloqueio(FCklHistLojas);
    for (const QString& Loja : Lojas) {
        auto* Item = new QListWidgetItem(Loja, FCklHistLojas);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        // Each store's mark is read under its own code as the key, unchecked by default.
        Item->setCheckState(FConfig.LeBool(SecaoLojasHistorico, Loja, false) ? Qt::Checked
                                                                             : Qt::Unchecked);
    }
}

void TAbaHistorico::CklHistLojasClickCheck() {
    std::vector<std::pair<QString, bool>> Itens;
    for (int I = 0; I < FCklHistLojas->count(); ++I)
        Itens.emplace_back(FCklHistLojas->item(I)->text(),
                           FCklHistLojas->item(I)->checkState() == Qt::Checked);
    FConfig.GravaMarcas(SecaoLojasHistorico, Itens);
}

int TAbaHistorico::NumLojasMarcadas() const {
    int N = 0;
    for (int I = 0; I < FCklHistLojas->count(); ++I)
        N += FCklHistLojas->item(I)->checkState() == Qt::Checked;
    return N;
}

THistoricoEnvios& TAbaHistorico::HistoricoAberto() {
    // The history is created once, on the management connection, and all four models are pointed
    // at its queries; later searches reuse those same queries.
    if (!FHistorico) {
        FHistorico = std::make_unique<THistoricoEnvios>(TDMDados::CnxGestao());
        FModeloHistorico->DefineQuery(&FHistorico->Historico());
        for (int I = 0; I < 3; ++I)
            FModelosLogs[I]->DefineQuery(&FHistorico->LogsDia(TTipoLogDia(I)));
    }
    return *FHistorico;
}

int TAbaHistorico::LinhaAtual() const {
    const QModelIndex I = FGridHistorico->currentIndex();
    // The result is -1 with no current cell, or when the cell lies past the model's rows after a
    // reload shrank it.
    return I.isValid() && I.row() < FModeloHistorico->rowCount() ? I.row() : -1;
}

int TAbaHistorico::LinhaLogAtual(TTipoLogDia Tipo) const {
    const QTableView* G = FGridsLogs[int(Tipo)];
    const QModelIndex I = G->currentIndex();
    return I.isValid() && I.row() < FModelosLogs[int(Tipo)]->rowCount() ? I.row() : -1;
}

bool TAbaHistorico::PodeReabrir() const {
    const int Linha = LinhaAtual();
    // Only a concluded day (FLG_CONCLUIDO "S" after trimming) can be reopened. FHistorico exists
    // whenever a valid row does, because the model gets its query only in HistoricoAberto.
    return Linha >= 0 &&
           FHistorico->Historico().Texto(Linha, QStringLiteral("FLG_CONCLUIDO")).trimmed() == u"S";
}

void TAbaHistorico::AplicaHabilitacao(bool BtnHistPesquisar, bool BtnReabrirDia) {
    FBtnHistPesquisar->setEnabled(BtnHistPesquisar);
    FBtnReabrirDia->setEnabled(BtnReabrirDia);
}

void TAbaHistorico::PosicionaPrimeira(QTableView* Grid) {
    // As a data set just opened, the grid stands on its first row.
    if (Grid->model()->rowCount() > 0)
        Grid->setCurrentIndex(Grid->model()->index(0, 1));
}

void TAbaHistorico::BtnHistPesquisarClick() {
    // A call while the button is disabled does nothing, and the button stays disabled for the
    // whole search.
    if (!FBtnHistPesquisar->isEnabled())
        return;
    FBtnHistPesquisar->setEnabled(false);
    TFiltroHistorico Filtro;
    for (int I = 0; I < FCklHistLojas->count(); ++I)
        if (FCklHistLojas->item(I)->checkState() == Qt::Checked)
            Filtro.Lojas << FCklHistLojas->item(I)->text().toInt();
    Filtro.Inicio = FDtaHistInicio->date();
    Filtro.Fim = FDtaHistFim->date();
    Filtro.IgnorarInicio = FCkbHistIgnorarInicio->isChecked();
    Filtro.IgnorarFim = FCkbHistIgnorarFim->isChecked();
    Filtro.Status = FRdgHistStatus->checkedId();
    try {
        HistoricoAberto().Pesquisar(Filtro);
        FModeloHistorico->Recarrega();
        PosicionaPrimeira(FGridHistorico);
    } catch (const std::exception& E) {
        // The model reloads after a failure too, so the grid matches whatever state the query was
        // left in.
        FModeloHistorico->Recarrega();
        TDialogos::Erro(QStringLiteral("Erro ao pesquisar o histórico de envio: ") + MensagemDe(E));
    }
    FBtnHistPesquisar->setEnabled(true);
}

void TAbaHistorico::PgcHistoricoChange() {
    const int Linha = LinhaAtual();
    // Only page 1 with a selected history row loads; otherwise the log grids keep what they showed
    // before.
    if (FPgcHistorico->currentIndex() != 1 || Linha < 0)
        return;
    TQuery& H = FHistorico->Historico();
    try {
        // The day's logs are keyed by the store and the date part of DTA_ENVIO.
        FHistorico->CarregaLogsDia(int(H.Inteiro(Linha, QStringLiteral("COD_LOJA"))),
                                   H.Valor(Linha, QStringLiteral("DTA_ENVIO")).toDate());
    } catch (const std::exception& E) {
        TDialogos::Erro(QStringLiteral("Erro ao carregar os logs do dia: ") + MensagemDe(E));
    }
    // The models reload even after a load error, so the grids show whatever the queries now hold.
    for (int I = 0; I < 3; ++I) {
        FModelosLogs[I]->Recarrega();
        PosicionaPrimeira(FGridsLogs[I]);
    }
    AtualizarQtdLogs();
}

void TAbaHistorico::AtualizarQtdLogs() {
    if (LinhaAtual() < 0) {
        FLblQtdLogs->setText(QStringLiteral("Nenhum dia selecionado"));
        return;
    }
    // The count follows the log page in front; its index picks both the model and the caption.
    const int Tab = FPgcLogs->currentIndex();
    FLblQtdLogs->setText(QStringLiteral("%1 %2")
                             .arg(FModelosLogs[Tab]->rowCount())
                             .arg(THistoricoEnvios::KLegendasLogsDia[Tab]));
}

QString TAbaHistorico::TituloJanela() const {
    // window() returns the top-level ancestor, or the widget itself when it has none.
    return window() ? window()->windowTitle() : QString();
}

void TAbaHistorico::ReabreHistorico(int CodLoja, const QDateTime& DtaEnvio) {
    TQuery& H = FHistorico->Historico();
    // Close and Open re-run the history query, and the model is reloaded after each so it never
    // keeps rows of the closed query.
    H.Close();
    FModeloHistorico->Recarrega();
    H.Open();
    FModeloHistorico->Recarrega();
    // The reopened day is found again by store and full DTA_ENVIO timestamp; when none matches,
    // the first row is selected.
    for (int I = 0; I < H.RecordCount(); ++I)
        if (H.Inteiro(I, QStringLiteral("COD_LOJA")) == CodLoja &&
            H.Valor(I, QStringLiteral("DTA_ENVIO")).toDateTime() == DtaEnvio) {
            FGridHistorico->setCurrentIndex(FModeloHistorico->index(I, 1));
            return;
        }
    PosicionaPrimeira(FGridHistorico);
}

void TAbaHistorico::BtnReabrirDiaClick() {
    const int Linha = LinhaAtual();
    if (Linha < 0)
        return;
    TQuery& H = FHistorico->Historico();
    // These values are read before the reopen, because the reload replaces the rows that Linha
    // points into.
    const int CodLoja = int(H.Inteiro(Linha, QStringLiteral("COD_LOJA")));
    const QDateTime DtaEnvio = H.Valor(Linha, QStringLiteral("DTA_ENVIO")).toDateTime();
    const QString TextoData = H.Texto(Linha, QStringLiteral("DTA_ENVIO"));
    try {
        // On false, the method returns with the grid and the button untouched.
        if (!THistoricoEnvios::ReabrirDia(FHistorico->Historico().Conexao(), CodLoja, DtaEnvio))
            return;
    } catch (const std::exception& E) {
        // What did run stays in effect: the list shows it as it now is.
        FBtnReabrirDia->setEnabled(false);
        // A reload failure here is dropped so that the reopen's own error is the one shown.
        try {
            ReabreHistorico(CodLoja, DtaEnvio);
        } catch (const std::exception&) {
        }
        TDialogos::Erro(MensagemDe(E));
        return;
    }
    FBtnReabrirDia->setEnabled(false);
    // Repaints are off so the close, reopen and reselect show as one change; both ways out turn
    // them back on.
    FGridHistorico->setUpdatesEnabled(false);
    try {
        ReabreHistorico(CodLoja, DtaEnvio);
    } catch (const std::exception& E) {
        FGridHistorico->setUpdatesEnabled(true);
        TDialogos::Erro(QStringLiteral("O dia foi reaberto, mas o histórico não pôde ser "
                                       "recarregado: ") +
                        MensagemDe(E));
        return;
    }
    FGridHistorico->setUpdatesEnabled(true);
    TDialogos::ShowMessage(QStringLiteral("O dia ") + TextoData +
                           QStringLiteral(" foi reaberto com sucesso!"));
}

void TAbaHistorico::BtnAbrirJSONClick(bool Envio) {
    if (!FHistorico)
        return;
    // The log page in front decides the kind: the tab index is the TTipoLogDia value.
    const auto Tipo = TTipoLogDia(FPgcLogs->currentIndex());
    const int Linha = LinhaLogAtual(Tipo);
    if (Linha < 0)
        return;
    QString Arquivo;
    try {
        Arquivo = FHistorico->GravaJSONTemporario(Tipo, Linha, Envio);
    } catch (const std::exception& E) {
        TDialogos::Erro(QStringLiteral("Erro ao buscar o JSON: ") + MensagemDe(E));
        return;
    }
    // An empty file name opens nothing and shows no message.
    if (!Arquivo.isEmpty())
        TAbrirNoShell::Abrir(Arquivo);
}

void TAbaHistorico::Button8Click() {
    const int Linha = LinhaAtual();
    // The export lets the window answer while it writes: a second click waits for it.
    if (Linha < 0 || FExportando)
        return;
    TQuery& H = FHistorico->Historico();
    const int CodLoja = int(H.Inteiro(Linha, QStringLiteral("COD_LOJA")));
    const QDate Dia = H.Valor(Linha, QStringLiteral("DTA_ENVIO")).toDate();
    // An empty folder from the chooser ends the method before FExportando is set.
    const QString Pasta = TEscolhaPasta::Escolher(this, KPromptPasta);
    if (Pasta.isEmpty())
        return;
    TOpcoesExportacao Opcoes;
    Opcoes.Envio = FCkbJSONEnvio->isChecked();
    Opcoes.Retorno = FCkbJSONRetorno->isChecked();
    Opcoes.Cupons = FCkbLogs[0]->isChecked();
    Opcoes.PDVs = FCkbLogs[1]->isChecked();
    Opcoes.Promocoes = FCkbLogs[2]->isChecked();
    Opcoes.Enviados = FRdgTipoEnviados->checkedId();
    FExportando = true;
    // The guard clears FExportando on every exit, including the return after an error.
    const auto Fim = qScopeGuard([this] { FExportando = false; });
    try {
        FHistorico->Exportar(CodLoja, Dia, Pasta, Opcoes, [this](int Posicao, int Maximo) {
            // The maximum is kept at least 1 so an export with nothing to write still has a valid
            // range, and the value is capped at the maximum. For example, position 7 of 5 shows a
            // full bar but the label reads "7/5".
            FPgbLogsHistorico->setRange(0, std::max(Maximo, 1));
            FPgbLogsHistorico->setValue(std::min(Posicao, Maximo));
            FLblStatusLogsHistorico->setText(QStringLiteral("%1/%2").arg(Posicao).arg(Maximo));
            // FRepaint may be empty; when it is set, it runs after every progress update.
            if (FRepaint)
                FRepaint();
        });
    } catch (const std::exception& E) {
        TDialogos::Erro(MensagemDe(E));
        return;
    }
    // The message is shown only when Exportar returned without raising.
    TDialogos::ShowMessage(QStringLiteral("Processo concluído com sucesso!"));
}
