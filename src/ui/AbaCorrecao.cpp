/*
 * Builds and drives the correction tool's tab. CriaControles lays out the process radio group, the
 * date filters, the store combo, the log memo and the result grid, and connects the buttons. The
 * TCorrecaoTavix tool comes from the factory on the first run only, with a log callback that
 * appends to the memo and repaints it. A run disables both buttons, detaches the grid and executes
 * the chosen process. Conclui then logs, reattaches the grid to the tool's Tavix or Gestao query
 * and re-enables the buttons.
 */
#include "AbaCorrecao.h"

#include "data/DMDados.h"
#include "util/ConfigLocal.h"
#include "ui/ModeloConsulta.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Ends every process's lines in the memo.
const QString KSeparador(109, QLatin1Char('_'));

// This is the default factory. The tool gets the management connection, a lambda that reads the
// concentrator parameters only when the tool calls it, the configured database user and the tab's
// log callback.
std::unique_ptr<TCorrecaoTavix> CorrecaoDoPrograma(TLogCorrecao Log) {
    return std::make_unique<TCorrecaoTavix>(
        TDMDados::CnxGestao(), [] { return TDMDados::ParamsConcentrador(); },
        TDMDados::Config().UsuarioBD, std::move(Log));
}

// These pickers start on TRelogio's today, so a run with the "Ignorar" boxes cleared and the dates
// untouched filters on the current day.
QDateEdit* SeletorData(const QString& Nome, QWidget* Pai) {
    auto* S = new QDateEdit(TRelogio::Hoje(), Pai);
    S->setObjectName(Nome);
    S->setDisplayFormat(QLatin1String(TConfigLocal::KFormatoData));
    S->setCalendarPopup(true);
    return S;
}

} // namespace

TAbaCorrecao::TAbaCorrecao(QWidget* Pai, TFabricaCorrecao Fabrica)
    : QWidget(Pai), FFabrica(Fabrica ? std::move(Fabrica) : TFabricaCorrecao(CorrecaoDoPrograma)) {
    setObjectName(QStringLiteral("TabCorrecaoTavix73_76"));
    CriaControles();
}

TAbaCorrecao::~TAbaCorrecao() {
    // The grid lets go of the queries before the tool frees them.
    FDsS73->SetQuery(nullptr);
}

void TAbaCorrecao::CriaControles() {
    auto* Principal = new QVBoxLayout(this);
    auto* Topo = new QHBoxLayout();

    auto* Rdg = new QGroupBox(QStringLiteral("Tipo do processo:"), this);
    Rdg->setObjectName(QStringLiteral("RdgS73Tipo"));
    FRdgS73Tipo = new QButtonGroup(Rdg);
    auto* LRdg = new QGridLayout(Rdg);
    // Two columns, filled down the first and then the second.
    const int PorColuna = int((TCorrecaoTavix::KProcessos.size() + 1) / 2);
    for (int I = 0; I < TCorrecaoTavix::KProcessos.size(); ++I) {
        auto* B = new QRadioButton(TCorrecaoTavix::KProcessos[I], Rdg);
        B->setObjectName(QStringLiteral("RdgS73Tipo_%1").arg(I));
        // The button id is its index in KProcessos; BtnS73ExecutarClick passes id + 1 as the
        // process number, while EstadoCorrecao reports the bare id.
        FRdgS73Tipo->addButton(B, I);
        LRdg->addWidget(B, I % PorColuna, I / PorColuna);
    }
    // The first process starts checked, so checkedId() gives a real index from the first click on.
    FRdgS73Tipo->button(0)->setChecked(true);
    Topo->addWidget(Rdg, 1);

    auto* Filtros = new QGridLayout();
    FDtaS73Inicio = SeletorData(QStringLiteral("DtaS73Inicio"), this);
    FDtaS73Fim = SeletorData(QStringLiteral("DtaS73Fim"), this);
    FCkbS73IgnorarInicio = new QCheckBox(QStringLiteral("Ignorar"), this);
    FCkbS73IgnorarInicio->setObjectName(QStringLiteral("CkbS73IgnorarInicio"));
    FCkbS73IgnorarFim = new QCheckBox(QStringLiteral("Ignorar"), this);
    FCkbS73IgnorarFim->setObjectName(QStringLiteral("CkbS73IgnorarFim"));
    // Both ends start ignored; BtnS73DtasFiltrosClick clears both boxes when it copies the grid's
    // days into the pickers.
    FCkbS73IgnorarInicio->setChecked(true);
    FCkbS73IgnorarFim->setChecked(true);
    FCmbS73Lojas = new QComboBox(this);
    FCmbS73Lojas->setObjectName(QStringLiteral("CmbS73Lojas"));
    FCmbS73Lojas->setEditable(false);
    Filtros->addWidget(new QLabel(QStringLiteral("Início"), this), 0, 0);
    Filtros->addWidget(FDtaS73Inicio, 0, 1);
    Filtros->addWidget(FCkbS73IgnorarInicio, 0, 2);
    Filtros->addWidget(new QLabel(QStringLiteral("Fim"), this), 1, 0);
    Filtros->addWidget(FDtaS73Fim, 1, 1);
    Filtros->addWidget(FCkbS73IgnorarFim, 1, 2);
    Filtros->addWidget(new QLabel(QStringLiteral("Loja"), this), 2, 0);
    Filtros->addWidget(FCmbS73Lojas, 2, 1);
    FBtnS73DtasFiltros = new QPushButton(QStringLiteral("Datas p/ filtro"), this);
    FBtnS73DtasFiltros->setObjectName(QStringLiteral("BtnS73DtasFiltros"));
    FBtnS73Executar = new QPushButton(QStringLiteral("Executar"), this);
    FBtnS73Executar->setObjectName(QStringLiteral("BtnS73Executar"));
    Filtros->addWidget(FBtnS73DtasFiltros, 3, 1);
    Filtros->addWidget(FBtnS73Executar, 3, 2);
    // Row 4 takes the spare height, keeping the filter rows packed at the top.
    Filtros->setRowStretch(4, 1);
    Topo->addLayout(Filtros);
    Principal->addLayout(Topo);

    FPgcS73 = new QTabWidget(this);
    FPgcS73->setObjectName(QStringLiteral("PgcS73"));
    auto* TabLog = new QWidget(FPgcS73);
    TabLog->setObjectName(QStringLiteral("TabS73Log"));
    auto* LLog = new QVBoxLayout(TabLog);
    FMemoS73 = new QPlainTextEdit(TabLog);
    FMemoS73->setObjectName(QStringLiteral("MemoS73"));
    FMemoS73->setReadOnly(true);
    FMemoS73->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemoS73->setLineWrapMode(QPlainTextEdit::NoWrap);
    LLog->addWidget(FMemoS73);
    FPgcS73->addTab(TabLog, QStringLiteral("Logs"));
    auto* TabResultado = new QWidget(FPgcS73);
    TabResultado->setObjectName(QStringLiteral("TabS73Resultado"));
    auto* LResultado = new QVBoxLayout(TabResultado);
    FDBGrid2 = new QTableView(TabResultado);
    FDBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // The model is a child of the tab, not of the grid; Qt deletes children after the members, so
    // the model outlives FCorrecao, which is why the destructor detaches it first.
    FDsS73 = new TModeloConsulta(this);
    FDsS73->setObjectName(QStringLiteral("DsS73"));
    FDBGrid2->setModel(FDsS73);
    FDBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FDBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Clickable headers emit sectionClicked, which the connection below turns into
    // DBGrid2TitleClick.
    FDBGrid2->horizontalHeader()->setSectionsClickable(true);
    LResultado->addWidget(FDBGrid2);
    FPgcS73->addTab(TabResultado, QStringLiteral("Resultados"));
    Principal->addWidget(FPgcS73, 1);

    connect(FBtnS73Executar, &QPushButton::clicked, this, [this] { BtnS73ExecutarClick(); });
    connect(FBtnS73DtasFiltros, &QPushButton::clicked, this, [this] { BtnS73DtasFiltrosClick(); });
    connect(FDBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int Coluna) { DBGrid2TitleClick(Coluna); });
}

void TAbaCorrecao::PreencheLojas(const QStringList& Lojas) {
    FCmbS73Lojas->clear();
    FCmbS73Lojas->addItems(Lojas);
    // An empty list leaves the combo without text, which then fails the integer conversion in
    // BtnS73ExecutarClick.
    if (!Lojas.isEmpty())
        FCmbS73Lojas->setCurrentIndex(0);
}

TCorrecaoTavix& TAbaCorrecao::Correcao() {
    // The tool is built on first use only, so the factory's connection and parameter work waits
    // for the first run; the callback captures this, and the unique_ptr member ends the tool with
    // the tab.
    if (!FCorrecao)
        FCorrecao = FFabrica([this](const QString& Texto, bool ComHora) {
            AddLogCorrecao(Texto, ComHora);
            // A long load stays visible line by line, without handing the event loop
            // timers or clicks in the middle of the database work.
            FMemoS73->repaint();
        });
    return *FCorrecao;
}

TFiltroCorrecao TAbaCorrecao::Filtro() const {
    TFiltroCorrecao F;
    F.Inicio = FDtaS73Inicio->date();
    F.Fim = FDtaS73Fim->date();
    F.IgnorarInicio = FCkbS73IgnorarInicio->isChecked();
    F.IgnorarFim = FCkbS73IgnorarFim->isChecked();
    return F;
}

TQuery* TAbaCorrecao::QueryDaGrade() const {
    // Null before the first process that chose a grid, or while the tool does not exist.
    if (!FGrade || !FCorrecao)
        return nullptr;
    // FGrade chooses which of the tool's two queries the grid shows.
    return *FGrade == TGradeCorrecao::Tavix ? FCorrecao->QryTavix() : FCorrecao->QryGestao();
}

void TAbaCorrecao::BtnS73ExecutarClick() {
    const QString TextoLoja = FCmbS73Lojas->currentText();
    FBtnS73DtasFiltros->setEnabled(false);
    FBtnS73Executar->setEnabled(false);
    FPgcS73->setCurrentIndex(0);
    // The processes make their queries anew: the grid lets go of them first.
    FDsS73->SetQuery(nullptr);
    FDsS73->SetOrdenacao(QString());
    // processEvents lets the disabled buttons, the log page and the emptied grid paint before the
    // blocking database work starts.
    QApplication::processEvents();

    QString Erro;
    try {
        bool Ok = false;
        // Only an integer store code passes: " 12 " gives 12, while an empty combo or non-numeric
        // text raises EConversao inside the try and is reported like a process error.
        const int CodLoja = TextoLoja.trimmed().toInt(&Ok);
        if (!Ok)
            throw EConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(TextoLoja));
        const TGradeCorrecao Grade =
            Correcao().Executa(FRdgS73Tipo->checkedId() + 1, CodLoja, Filtro());
        // Inalterada keeps FGrade, so Conclui reattaches the grid to the same query it showed
        // before the run.
        if (Grade != TGradeCorrecao::Inalterada)
            FGrade = Grade;
    } catch (const std::exception& E) {
        // Only the message is kept here, so Conclui still runs before any dialog appears.
        Erro = MensagemDe(E);
    }
    Conclui();
    // What a process did not handle itself is reported once its frame has closed.
    if (!Erro.isEmpty())
        TDialogos::Erro(Erro);
}

void TAbaCorrecao::Conclui() {
    TQuery* Query = QueryDaGrade();
    // A query that exists but is not active gets no success line, and the log page stays in front.
    const bool Aberta = Query && Query->Ativa();
    if (Aberta)
        AddLogCorrecao(QStringLiteral("Query executada com sucesso(%1 registro(s)), exibindo "
                                      "resultados na grade.")
                           .arg(Query->RecordCount()),
                       true);
    AddLogCorrecao(KSeparador, false);
    // This also attaches a null query, which leaves the grid empty.
    FDsS73->SetQuery(Query);
    // The results page (1) comes forward only for an active query; otherwise the log page (0)
    // stays.
    FPgcS73->setCurrentIndex(Aberta ? 1 : 0);
    FBtnS73DtasFiltros->setEnabled(true);
    FBtnS73Executar->setEnabled(true);
}

void TAbaCorrecao::BtnS73DtasFiltrosClick() {
    // Repaints are off so the date copy and the restore of the current cell show as one change.
    FDBGrid2->setUpdatesEnabled(false);
    const QModelIndex Atual = FDBGrid2->currentIndex();
    try {
        // Both boxes are cleared even when the grid is empty, in which case the pickers keep their
        // dates and those now apply.
        FCkbS73IgnorarInicio->setChecked(false);
        FCkbS73IgnorarFim->setChecked(false);
        if (FDsS73->rowCount() > 0) {
            const QString Campo = QStringLiteral("DTA_SAIDA");
            // The first and last rows are taken in the grid's current order, whatever sorting
            // DBGrid2TitleClick set.
            FDtaS73Inicio->setDate(FDsS73->Valor(0, Campo).toDate());
            FDtaS73Fim->setDate(FDsS73->Valor(FDsS73->rowCount() - 1, Campo).toDate());
        }
    } catch (const std::exception&) {
        // A grid without sales days leaves the dates as they are.
    }
    // This puts the grid back on the cell it stood on before the copy.
    FDBGrid2->setCurrentIndex(Atual);
    FDBGrid2->setUpdatesEnabled(true);
}

void TAbaCorrecao::DBGrid2TitleClick(int Coluna) {
    // A closed source has no columns to sort by.
    if (!FDsS73->Aberta())
        return;
    const QString Campo = FDsS73->Campo(Coluna);
    if (Campo.isEmpty())
        return;
    // The sort key is the field name, with ":D" appended for descending. The first click on
    // DTA_SAIDA sorts ascending and the next gives "DTA_SAIDA:D". A third click sees
    // "DTA_SAIDA:D", which is not the bare name, and goes back to ascending.
    FDsS73->SetOrdenacao(FDsS73->Ordenacao() == Campo ? Campo + QStringLiteral(":D") : Campo);
    if (FDsS73->rowCount() > 0)
        FDBGrid2->setCurrentIndex(FDsS73->index(0, Coluna));
}

// Static, with the moment passed in (AddLogCorrecao gives TRelogio::Agora()). The stamp is
// day/month/year, hours, minutes, seconds and milliseconds, then "   -   " and the text; without
// ComHora the text stands alone.
QString TAbaCorrecao::TextoLog(const QDateTime& Momento, const QString& Texto, bool ComHora) {
    if (!ComHora)
        return Texto;
    return Momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")) + QStringLiteral("   -   ") +
           Texto;
}

void TAbaCorrecao::AddLogCorrecao(const QString& Texto, bool ComHora) {
    FMemoS73->appendPlainText(TextoLog(TRelogio::Agora(), Texto, ComHora));
    // Scrolling to the maximum after each line keeps the newest line in view.
    FMemoS73->verticalScrollBar()->setValue(FMemoS73->verticalScrollBar()->maximum());
}

TEstadoCorrecao TAbaCorrecao::EstadoCorrecao() const {
    TEstadoCorrecao E;
    // This is the bare radio id, one less than the process number that Executa receives.
    E.IdxProcesso = FRdgS73Tipo->checkedId();
    E.IgnorarInicio = FCkbS73IgnorarInicio->isChecked();
    E.IgnorarFim = FCkbS73IgnorarFim->isChecked();
    return E;
}

void TAbaCorrecao::AplicaHabilitacao(const THabilitacaoCorrecao& H) {
    FDtaS73Inicio->setEnabled(H.DtaS73Inicio);
    FDtaS73Fim->setEnabled(H.DtaS73Fim);
    // One flag governs both "Ignorar" boxes, while each picker has its own.
    FCkbS73IgnorarInicio->setEnabled(H.CkbS73Ignorar);
    FCkbS73IgnorarFim->setEnabled(H.CkbS73Ignorar);
}
