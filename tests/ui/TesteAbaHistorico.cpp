// The history tab in the window on the offscreen platform, after real sales runs against
// the simulator: its settings, its store list, the search, the day's rows and their
// count, reopening a day, viewing a body and the export.
#include "AbridorTeste.h"
#include "JanelaTeste.h"
#include "DiaDeVendasTeste.h"
#include "data/DMDados.h"
#include "engine/ListaProcessos.h"
#include "ui/AbaHistorico.h"
#include "ui/AbrirNoShell.h"
#include "ui/EscolhaPasta.h"
#include "ui/FrmPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace {

// Stands in for the folder dialog while it exists. It registers itself, records each title it is
// asked with and answers with Pasta. The destructor unregisters it, so no later call reaches a
// destroyed object.
class TEscolhaPastaTeste : public IEscolhaPasta {
public:
    TEscolhaPastaTeste() { TEscolhaPasta::Definir(this); }
    ~TEscolhaPastaTeste() override { TEscolhaPasta::Definir(nullptr); }
    QString Escolher(QWidget*, const QString& Titulo) override {
        Titulos << Titulo;
        return Pasta;
    }
    QString Pasta; // empty: cancelled
    QStringList Titulos;
};

class AbaHistorico : public JanelaTeste<DiaDeVendasTeste> {
protected:
    // The window is destroyed before the process list is cleared. The list is cleared so the next
    // test starts without this test's processes.
    ~AbaHistorico() override {
        Janela.reset();
        TListaProcessos::Limpa();
    }

    // Controls are found by object name. A missing control fails the test and yields null.
    TAbaHistorico* Aba() const { return C<TAbaHistorico>("TabHistorico"); }
    QListWidget* Lojas() const { return C<QListWidget>("CklHistLojas"); }
    QTableView* Grade(const char* Nome) const { return C<QTableView>(Nome); }

    // The shown texts of a grid's visible columns, "caption=text" joined by "|" per row.
    static QStringList Linhas(QTableView* G) {
        QStringList R;
        auto* M = G->model();
        for (int L = 0; L < M->rowCount(); ++L) {
            QStringList Celulas;
            // Hidden columns are skipped, so a row holds only what the user sees, e.g.
            // PDV=7|Produto=P1|...
            for (int Col = 0; Col < M->columnCount(); ++Col)
                if (!G->isColumnHidden(Col))
                    Celulas << M->headerData(Col, Qt::Horizontal).toString() + u'=' +
                                   M->index(L, Col).data().toString();
            R << Celulas.join(u'|');
        }
        return R;
    }
    static QStringList Legendas(QTableView* G) {
        QStringList R;
        for (int Col = 0; Col < G->model()->columnCount(); ++Col)
            if (!G->isColumnHidden(Col))
                R << G->model()->headerData(Col, Qt::Horizontal).toString();
        return R;
    }
    static QString Celula(QTableView* G, int Linha, const QString& Legenda) {
        // Looks only at captions, hidden columns included, and the first match wins. An unknown
        // caption fails the test and gives an empty string.
        for (int Col = 0; Col < G->model()->columnCount(); ++Col)
            if (G->model()->headerData(Col, Qt::Horizontal).toString() == Legenda)
                return G->model()->index(Linha, Col).data().toString();
        ADD_FAILURE() << "no column " << Legenda.toStdString();
        return {};
    }

    // Checks store 1 in the history's list, ignores both dates and searches.
    void PesquisaTudo() {
        // Item 0 is store 1, the only store the list holds in these tests.
        Lojas()->item(0)->setCheckState(Qt::Checked);
        C<QCheckBox>("CkbHistIgnorarInicio")->setChecked(true);
        C<QCheckBox>("CkbHistIgnorarFim")->setChecked(true);
        // The idle-time update, not the checks themselves, sets whether the search button is
        // enabled, so it runs before the button is checked.
        Janela->AtualizaTela();
        // An ASSERT here ends only this helper; the calling test goes on.
        ASSERT_TRUE(C<QPushButton>("BtnHistPesquisar")->isEnabled());
        C<QPushButton>("BtnHistPesquisar")->click();
    }
};

} // namespace

TEST_F(AbaHistorico, SettingsAreReadAtStartAndWrittenAtOnceOnChange) {
    {
        // No settings file: the pickers' built-in date, "Todos", nothing ignored.
        Abre();
        // Without a file, the dates, status and boxes keep the values the controls start with.
        EXPECT_EQ(C<QDateEdit>("DtaHistInicio")->date(), QDate(2016, 4, 5));
        EXPECT_EQ(C<QDateEdit>("DtaHistFim")->date(), QDate(2016, 4, 5));
        EXPECT_TRUE(C<QRadioButton>("RdgHistStatus_0")->isChecked());
        for (const char* Nome : {"CkbHistIgnorarInicio", "CkbHistIgnorarFim"})
            EXPECT_FALSE(C<QCheckBox>(Nome)->isChecked()) << Nome;
        EXPECT_TRUE(C<QDateEdit>("DtaHistInicio")->isEnabled());
        EXPECT_TRUE(C<QDateEdit>("DtaHistFim")->isEnabled());
        Janela.reset();
    }
    // An unreadable date leaves that picker at its starting date. Store 2's key has no effect
    // because store 2 is not in the list.
    EscreveIni("[conf]\nDtaHistInicio=01/12/2026\nDtaHistFim=lixo\nRdgHistStatus=2\n"
               "CkbHistIgnorarFim=1\n[lojas_historico]\n1=0\n2=1\n");
    Abre();
    EXPECT_EQ(C<QDateEdit>("DtaHistInicio")->date(), QDate(2026, 12, 1));
    EXPECT_EQ(C<QDateEdit>("DtaHistFim")->date(), QDate(2016, 4, 5));
    EXPECT_TRUE(C<QRadioButton>("RdgHistStatus_2")->isChecked());
    EXPECT_TRUE(C<QCheckBox>("CkbHistIgnorarFim")->isChecked());
    EXPECT_TRUE(C<QDateEdit>("DtaHistInicio")->isEnabled());
    EXPECT_FALSE(C<QDateEdit>("DtaHistFim")->isEnabled());
    // The list holds the participating stores, with their own marks, not the run's.
    ASSERT_EQ(Lojas()->count(), 1);
    EXPECT_EQ(Lojas()->item(0)->text(), "1");
    EXPECT_EQ(Lojas()->item(0)->checkState(), Qt::Unchecked);

    // Clicking a box enables or disables its date at once. Each change below is written to the
    // file right away, so the section can be read while the window is still open.
    C<QCheckBox>("CkbHistIgnorarInicio")->click();
    EXPECT_FALSE(C<QDateEdit>("DtaHistInicio")->isEnabled());
    C<QCheckBox>("CkbHistIgnorarFim")->click();
    EXPECT_TRUE(C<QDateEdit>("DtaHistFim")->isEnabled());
    C<QDateEdit>("DtaHistFim")->setDate(QDate(2026, 12, 31));
    C<QRadioButton>("RdgHistStatus_1")->click();
    Lojas()->item(0)->setCheckState(Qt::Checked);
    // Dates are written as dd/MM/yyyy and boxes as 1 or 0, e.g. DtaHistFim=31/12/2026 after the
    // setDate above.
    const QStringList Conf = Secao("conf");
    for (const char* Linha :
         {"CkbHistIgnorarInicio=1", "CkbHistIgnorarFim=0", "DtaHistFim=31/12/2026",
          "DtaHistInicio=01/12/2026", "RdgHistStatus=1"})
        EXPECT_TRUE(Conf.contains(QLatin1String(Linha))) << Linha << "\n"
                                                         << Conf.join(u'\n').toStdString();
    // Every listed store is written; a key of a store no longer listed stays as it was.
    EXPECT_EQ(Secao("lojas_historico"), (QStringList{"1=1", "2=1"}));

    // A second showing keeps the list and its marks.
    Lojas()->item(0)->setCheckState(Qt::Unchecked);
    // Hiding and showing the window runs the show-time filling a second time.
    Janela->hide();
    Janela->show();
    QApplication::processEvents();
    ASSERT_EQ(Lojas()->count(), 1);
    EXPECT_EQ(Lojas()->item(0)->checkState(), Qt::Unchecked);
}

TEST_F(AbaHistorico, SearchShowsTheDaysAndReopeningKeepsTheRowCurrent) {
    // Besides the run's day, a concluded day with no sales is written, so the search finds two
    // days.
    EnviaVendas();
    Executa({"INSERT INTO TAB_QUORVANTA_ENVIO (COD_LOJA, DTA_ENVIO, FLG_CONCLUIDO) VALUES "
             "(1, '2026-12-10', 'S')"});
    Abre();
    // No store checked: no search.
    Janela->AtualizaTela();
    // Reopening is disabled too, because there is no row yet.
    EXPECT_FALSE(C<QPushButton>("BtnHistPesquisar")->isEnabled());
    EXPECT_FALSE(C<QPushButton>("BtnReabrirDia")->isEnabled());
    PesquisaTudo();
    QTableView* G = Grade("GridHistorico");
    EXPECT_EQ(Legendas(G), (QStringList{"Loja", "Data do Envio", "Data de execução", "Concluído",
                                        "Log", "Logs", "Logs de Venda", "Sucesso", "Erros", "Total",
                                        "Último Log", "Último Log de Venda"}));
    // Rows come in date order, and the day with no sales has a total of 0.
    ASSERT_EQ(G->model()->rowCount(), 2);
    EXPECT_EQ(Celula(G, 0, "Data do Envio"), "10/12/2026");
    EXPECT_EQ(Celula(G, 1, "Data do Envio"), "11/12/2026");
    EXPECT_EQ(Celula(G, 1, "Concluído"), "Sim");
    EXPECT_EQ(Celula(G, 1, "Total"), "5");
    EXPECT_EQ(Celula(G, 1, "Sucesso"), "5");
    EXPECT_EQ(Celula(G, 1, "Erros"), "0");
    EXPECT_EQ(Celula(G, 0, "Total"), "0");
    // The search makes the first row current.
    EXPECT_EQ(Aba()->LinhaAtual(), 0);

    // The run's day: reopened after one question.
    G->setCurrentIndex(G->model()->index(1, 1));
    // Making row 1 current and running the idle update is what enables the reopen button.
    Janela->AtualizaTela();
    ASSERT_TRUE(C<QPushButton>("BtnReabrirDia")->isEnabled());
    C<QPushButton>("BtnReabrirDia")->click();
    EXPECT_EQ(Ambiente.Dialogos().Perguntas(), QStringList{"Deseja realmente reabrir esse dia?"});
    EXPECT_EQ(Ambiente.Dialogos().Mensagens(),
              QStringList{"O dia 11/12/2026 foi reaberto com sucesso!"});
    // After the refresh, the reopened row is still current and now reads Não. The button is then
    // disabled, because a day that is not concluded cannot be reopened.
    EXPECT_EQ(Aba()->LinhaAtual(), 1);
    EXPECT_EQ(Celula(G, 1, "Data do Envio"), "11/12/2026");
    EXPECT_EQ(Celula(G, 1, "Concluído"), "Não");
    Janela->AtualizaTela();
    EXPECT_FALSE(C<QPushButton>("BtnReabrirDia")->isEnabled());
    // Declined: nothing changes.
    G->setCurrentIndex(G->model()->index(0, 1));
    Janela->AtualizaTela();
    // Only the question is asked, and the message count stays at one.
    Ambiente.Dialogos().Responde(false);
    C<QPushButton>("BtnReabrirDia")->click();
    EXPECT_EQ(Celula(G, 0, "Concluído"), "Sim");
    EXPECT_EQ(Ambiente.Dialogos().Mensagens().size(), 1);
}

TEST_F(AbaHistorico, TheDayLogsFollowTheCurrentRowAndTheCountLabelTheirTab) {
    EnviaVendas();
    Abre();
    auto* Pgc = C<QTabWidget>("PgcHistorico");
    auto* PgcLogs = C<QTabWidget>("PgcLogs");
    auto* Rotulo = C<QLabel>("lblQtdLogs");
    // No history row: the day logs stay as they were, then the label says so.
    Pgc->setCurrentIndex(1);
    // Switching the outer tab while there is no history row leaves the label blank; the label is
    // set only when a log tab is chosen.
    EXPECT_EQ(Rotulo->text(), "");
    PgcLogs->setCurrentIndex(1);
    EXPECT_EQ(Rotulo->text(), "Nenhum dia selecionado");
    PgcLogs->setCurrentIndex(0);
    Pgc->setCurrentIndex(0);

    PesquisaTudo();
    Pgc->setCurrentIndex(1);
    // The label counts the rows of the current log tab and names the tab: two tickets, one
    // promotion closing and two till closings.
    EXPECT_EQ(Rotulo->text(), "2 Cupons");
    PgcLogs->setCurrentIndex(2);
    EXPECT_EQ(Rotulo->text(), "1 Fechamentos das Promocões");
    PgcLogs->setCurrentIndex(1);
    EXPECT_EQ(Rotulo->text(), "2 Fechamentos dos PDVs");
    EXPECT_EQ(PgcLogs->tabText(0), "Cupons");

    EXPECT_EQ(Legendas(Grade("gridLogsCupons")),
              (QStringList{"Cupom", "PDV", "Enviado?", "Status HTTP", "Data de Envio",
                           "Data de Cadastro"}));
    EXPECT_EQ(Legendas(Grade("gridLogsPDVs")),
              (QStringList{"PDV", "Enviado?", "Status HTTP", "Data de Envio", "Data de Cadastro"}));
    EXPECT_EQ(Legendas(Grade("gridLogsPromocoes")),
              (QStringList{"PDV", "Produto", "EAN", "Data", "Cód. Promoção", "Enviado?",
                           "Status HTTP", "Data de Envio", "Data de Cadastro"}));
    const QStringList Promocoes = Linhas(Grade("gridLogsPromocoes"));
    ASSERT_EQ(Promocoes.size(), 1);
    // Only the start of the row is checked; the send and registration dates that follow are not
    // fixed by the test.
    EXPECT_TRUE(Promocoes[0].startsWith("PDV=7|Produto=P1|EAN=7891234567895|Data=11/12/2026|Cód. "
                                        "Promoção=900|Enviado?=Sim|Status HTTP=200|"))
        << Promocoes[0].toStdString();
}

TEST_F(AbaHistorico, ViewButtonsOpenTheRowsBodyAndTheExportWritesToTheChosenFolder) {
    EnviaVendas();
    TAbridorTeste Abridor;
    TEscolhaPastaTeste Escolha;
    Abre();
    PesquisaTudo();
    C<QTabWidget>("PgcHistorico")->setCurrentIndex(1);

    // The promotion closing's returned body.
    C<QTabWidget>("PgcLogs")->setCurrentIndex(2);
    // The body is written to temp.txt in the JSON folder, and that path is handed to the opener.
    // The file is then compared byte for byte with the stored column.
    C<QPushButton>("btnAbrirJSONRetorno")->click();
    const QString Temp = QDir(TLog::GetPathJSONs()).filePath("temp.txt");
    // The opener records paths instead of launching a program.
    EXPECT_EQ(Abridor.Abertos, QStringList{Temp});
    QFile F(Temp);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    TQuery Q(TDMDados::CnxGestao(), "SELECT DES_JSON_RETORNO FROM TAB_QUORVANTA_FECH_PROM");
    Q.Open();
    EXPECT_EQ(F.readAll(), Q.Valor(0, "DES_JSON_RETORNO").toByteArray());

    // Cancelled folder dialog: nothing.
    C<QCheckBox>("CkbJSONEnvio")->setChecked(true);
    C<QCheckBox>("CkbLogsCupons")->setChecked(true);
    // The chooser is asked once, with this title, and then no file is written and no message is
    // shown.
    C<QPushButton>("Button8")->click();
    EXPECT_EQ(Escolha.Titulos,
              QStringList{"Selecione o local aonde serão gravados os arquivos .json:"});
    EXPECT_TRUE(Ambiente.Dialogos().Mensagens().isEmpty());

    // "NÃO" by default: every ticket was sent, so nothing is written.
    QTemporaryDir Pasta;
    Escolha.Pasta = Pasta.path();
    EXPECT_TRUE(C<QRadioButton>("RdgTipoEnviados_1")->isChecked());
    // By default only unsent rows are exported. All rows were sent, yet the run still reports
    // success.
    C<QPushButton>("Button8")->click();
    EXPECT_TRUE(QDir(Pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Ambiente.Dialogos().Mensagens(), QStringList{"Processo concluído com sucesso!"});

    C<QRadioButton>("RdgTipoEnviados_2")->click();
    // RdgTipoEnviados_2 exports the sent bodies too: one file per ticket, and the label shows the
    // files written over the total.
    C<QPushButton>("Button8")->click();
    EXPECT_EQ(QDir(Pasta.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"FECH_CUPOM 2026.12.11 CUPOM 30 PDV 3 ENVIO.json",
                           "FECH_CUPOM 2026.12.11 CUPOM 70 PDV 7 ENVIO.json"}));
    EXPECT_EQ(C<QLabel>("LblStatusLogsHistorico")->text(), "2/2");

    // A failure is an error message naming what was written.
    QTemporaryDir Outra;
    Escolha.Pasta = Outra.path();
    // The tickets' block comes before the till closings'.
    ASSERT_TRUE(QDir(Outra.path()).mkdir("FECH_PDV 2026.12.11 PDV 7 ENVIO.json"));
    // A directory that already holds the till closing's file name makes that write fail once till
    // closings are exported.
    C<QCheckBox>("CkbLogsPDVs")->setChecked(true);
    C<QPushButton>("Button8")->click();
    // There are three dialogs: the two success messages before, then this error, which lists the
    // ticket files already written.
    ASSERT_EQ(Ambiente.Dialogos().Tipos().size(), 3);
    EXPECT_EQ(Ambiente.Dialogos().Tipos().last(), TTipoDialogo::Erro);
    for (const char* Gravado : {"FECH_CUPOM 2026.12.11 CUPOM 30 PDV 3 ENVIO.json",
                                "FECH_CUPOM 2026.12.11 CUPOM 70 PDV 7 ENVIO.json"})
        EXPECT_TRUE(Ambiente.Dialogos().Mensagens().last().contains(QLatin1String(Gravado)))
            << Ambiente.Dialogos().Mensagens().last().toStdString();
}

TEST_F(AbaHistorico, AFailedReopeningIsAnErrorMessageAndTheListShowsWhatStays) {
    EnviaVendas();
    // A trigger makes every update of the ticket closings fail with a known text.
    Executa({"CREATE EXCEPTION E_RECUSA 'cupons bloqueados'",
             "CREATE TRIGGER T_RECUSA FOR TAB_QUORVANTA_FECH_CUPOM BEFORE UPDATE AS BEGIN "
             "EXCEPTION E_RECUSA; END"});
    Abre();
    PesquisaTudo();
    Janela->AtualizaTela();
    C<QPushButton>("BtnReabrirDia")->click();
    // The failure is one error dialog. It carries the database's text and ends with what was
    // already done.
    ASSERT_EQ(Ambiente.Dialogos().Tipos(), QList<TTipoDialogo>{TTipoDialogo::Erro});
    const QString Mensagem = Ambiente.Dialogos().Mensagens().value(0);
    EXPECT_TRUE(Mensagem.contains("cupons bloqueados")) << Mensagem.toStdString();
    EXPECT_TRUE(Mensagem.endsWith("Já feito e mantido: o dia foi marcado como pendente "
                                  "(TAB_QUORVANTA_ENVIO)."))
        << Mensagem.toStdString();
    // The first statement stays in effect, and the list says so.
    QTableView* G = Grade("GridHistorico");
    // The list is reloaded. Row 0 stays current and reads Não, so reopening stays disabled.
    EXPECT_EQ(Aba()->LinhaAtual(), 0);
    EXPECT_EQ(Celula(G, 0, "Concluído"), "Não");
    EXPECT_FALSE(C<QPushButton>("BtnReabrirDia")->isEnabled());
}
