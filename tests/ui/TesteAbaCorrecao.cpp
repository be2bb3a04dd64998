// The correction tool's tab on the offscreen platform over a started program whose
// sconf.xml also names a till concentrator: the common frame around a process, the log
// memo, the result grid, its sorting and "Datas p/ filtro", and the tab in the window.
#include "AmbienteTeste.h"
#include "CorrecaoTeste.h"
#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "ui/AbaCorrecao.h"
#include "ui/AtualizacaoTela.h"
#include "ui/FrmPrincipal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

using namespace CorrecaoTeste;

namespace {

// The line of 109 underscores that the tab's memo ends each process with; every test below finds
// it last.
const QString KSeparador(109, QLatin1Char('_'));
// The timestamp prefix of each timed memo line. Because it is constant, the tests run with a fixed
// clock.
const QString KMomento = QStringLiteral("12/12/2026 10:00:00.000   -   ");

class AbaCorrecao : public ::testing::Test {
protected:
    // Both databases are filled before sconf.xml is written and the connection is opened, so
    // Conectar already sees the concentrator named in the file.
    AbaCorrecao() : Concentrador(TBancoTeste::EsquemaConcentrador()) {
        InsereErp(Ambiente.Banco());
        InsereConcentrador(Concentrador);
        // The program's own path: the concentrator named in sconf.xml.
        Ambiente.Banco().GravaSCONF(Ambiente.Home(), {{"CAMPO_44", "tavix"},
                                                      {"CAMPO_45", Concentrador.Caminho()},
                                                      {"CAMPO_47", "SYSDBA"},
                                                      {"CAMPO_48", "masterkey"}});
        // Conectar reads the file as it is at the time of the call. The test without a
        // concentrator rewrites the file and calls Conectar again.
        TDMDados::Conectar();
    }
    // The tab and the window go before Ambiente and the databases. ExibeCorrecao is static, so it
    // is reset for the tests that follow.
    ~AbaCorrecao() override {
        Janela.reset();
        Aba.reset();
        TFrmPrincipal::ExibeCorrecao = false;
    }

    void CriaAba(TAbaCorrecao::TFabricaCorrecao Fabrica = {}) {
        // With an empty factory the processes still run end to end, as the tests that call
        // CriaAba() show. The combo starts with store 1 selected.
        Aba = std::make_unique<TAbaCorrecao>(nullptr, std::move(Fabrica));
        Aba->PreencheLojas({"1", "2"});
    }
    template <typename T> T* Controle(const char* Nome) const {
        T* C = Aba->findChild<T*>(QString::fromLatin1(Nome));
        EXPECT_NE(C, nullptr) << Nome;
        return C;
    }
    void Executa(int Processo) {
        // The radio buttons count from 0, so process 8 checks RdgS73Tipo_7. The click runs the
        // whole process before it returns, so callers can read its results at once.
        Controle<QRadioButton>(QStringLiteral("RdgS73Tipo_%1").arg(Processo - 1).toLatin1())
            ->setChecked(true);
        Controle<QPushButton>("BtnS73Executar")->click();
    }
    QStringList Memo() const {
        return Controle<QPlainTextEdit>("MemoS73")->toPlainText().split(QLatin1Char('\n'));
    }
    QTableView* Grade() const { return Controle<QTableView>("DBGrid2"); }
    // Reads the model row by row, so after a title click it sees the sorted order; the sort acts
    // on the model, not only on the view.
    QStringList ColunaGrade(int Coluna) const {
        QStringList R;
        const QAbstractItemModel* M = Grade()->model();
        for (int I = 0; I < M->rowCount(); ++I)
            R << M->index(I, Coluna).data().toString();
        return R;
    }
    QString PaginaAtual() const {
        const QTabWidget* P = Controle<QTabWidget>("PgcS73");
        return P->tabText(P->currentIndex());
    }

    TAmbienteTeste Ambiente;
    // Declared after Ambiente, so it is built after the program's environment and destroyed before
    // it.
    TBancoTeste Concentrador;
    std::unique_ptr<TAbaCorrecao> Aba;
    std::unique_ptr<TFrmPrincipal> Janela;
};

} // namespace

TEST_F(AbaCorrecao, StartsWithTheFirstProcessBothDatesIgnoredAndTheLogPage) {
    CriaAba();
    EXPECT_EQ(Aba->objectName(), "TabCorrecaoTavix73_76");
    EXPECT_TRUE(Controle<QRadioButton>("RdgS73Tipo_0")->isChecked());
    EXPECT_EQ(Controle<QRadioButton>("RdgS73Tipo_7")->text(), "8 - DROP TABLE TAB_PRODUTO_PDV_AUX");
    EXPECT_TRUE(Controle<QCheckBox>("CkbS73IgnorarInicio")->isChecked());
    EXPECT_TRUE(Controle<QCheckBox>("CkbS73IgnorarFim")->isChecked());
    EXPECT_EQ(Controle<QPushButton>("BtnS73DtasFiltros")->text(), "Datas p/ filtro");
    EXPECT_EQ(Controle<QPushButton>("BtnS73Executar")->text(), "Executar");
    EXPECT_EQ(Controle<QComboBox>("CmbS73Lojas")->currentText(), "1");
    EXPECT_EQ(PaginaAtual(), "Logs");
    EXPECT_TRUE(Controle<QPlainTextEdit>("MemoS73")->isReadOnly());
}

TEST_F(AbaCorrecao, Process1ShowsTheAffectedDaysWithTheClosingLinesAndTheResultPage) {
    std::vector<bool> BotoesDuranteProcesso;
    // The factory wraps the tab's log. Each line the process logs first records whether either
    // button was enabled, and is then passed on.
    CriaAba([&](TLogCorrecao Log) {
        return std::make_unique<TCorrecaoTavix>(
            TDMDados::CnxGestao(), [] { return TDMDados::ParamsConcentrador(); },
            QStringLiteral("SYSDBA"),
            [&, Log](const QString& Texto, bool ComHora) {
                BotoesDuranteProcesso.push_back(
                    Controle<QPushButton>("BtnS73Executar")->isEnabled() ||
                    Controle<QPushButton>("BtnS73DtasFiltros")->isEnabled());
                Log(Texto, ComHora);
            });
    });
    Executa(1);
    // There is one entry: the process logged through the callback once, and both buttons were
    // disabled at that moment. They are enabled again when it ends.
    EXPECT_EQ(BotoesDuranteProcesso, std::vector<bool>{false});
    EXPECT_TRUE(Controle<QPushButton>("BtnS73Executar")->isEnabled());
    EXPECT_TRUE(Controle<QPushButton>("BtnS73DtasFiltros")->isEnabled());
    EXPECT_EQ(Memo(), QStringList({KMomento + "Executando query para exibição na grade...",
                                   KMomento + "Query executada com sucesso(2 registro(s)), "
                                              "exibindo resultados na grade.",
                                   KSeparador}));
    EXPECT_EQ(PaginaAtual(), "Resultados");
    // Process 1 switches to the result page and shows one row per affected day, here 01/12 and
    // 03/12.
    EXPECT_EQ(ColunaGrade(0), QStringList({"01/12/2026", "03/12/2026"}));
    EXPECT_EQ(Grade()->model()->headerData(0, Qt::Horizontal).toString(), "DTA_SAIDA");
}

TEST_F(AbaCorrecao, ProcessesTwoToEightRunEndToEndFromTheButton) {
    CriaAba();
    // Every confirmation these processes ask for is answered yes.
    Ambiente.Dialogos().Responde(true);
    struct TPasso {
        int Processo;
        QString Pagina;
        int Linhas; // of the grid
    };
    // Process 8 drops the auxiliary table, so the log page stays current and the grid is empty.
    const TPasso Passos[] = {{2, "Resultados", 5}, {3, "Resultados", 5}, {4, "Resultados", 5},
                             {5, "Resultados", 3}, {6, "Resultados", 2}, {7, "Resultados", 2},
                             {8, "Logs", 0}};
    for (const TPasso& P : Passos) {
        SCOPED_TRACE(P.Processo);
        Executa(P.Processo);
        EXPECT_EQ(PaginaAtual(), P.Pagina);
        EXPECT_EQ(Grade()->model()->rowCount(), P.Linhas);
        EXPECT_EQ(Memo().last(), KSeparador);
    }
    EXPECT_TRUE(Ambiente.Dialogos().Mensagens().isEmpty())
        << Ambiente.Dialogos().Mensagens().join('\n').toStdString();

    // Again: the table is gone, and the database's own error is logged.
    Executa(8);
    const QStringList L = Memo();
    ASSERT_GE(L.size(), 4);
    // The error block is a blank line, a heading, the database's own message and the separator.
    // None of it reaches a dialog.
    EXPECT_EQ(L[L.size() - 4], "");
    EXPECT_EQ(L[L.size() - 3], "Erro ao executar o processo de eliminar a TAB_PRODUTO_PDV_AUX:");
    EXPECT_FALSE(L[L.size() - 2].isEmpty());
    EXPECT_TRUE(Ambiente.Dialogos().Mensagens().isEmpty());
}

TEST_F(AbaCorrecao, DatesForTheFilterTakeTheFirstAndLastDayOfTheGridInItsOrder) {
    CriaAba();
    Executa(1);
    // The button unchecks both ignore boxes and copies the grid's first and last day into the
    // start and end dates.
    Controle<QPushButton>("BtnS73DtasFiltros")->click();
    EXPECT_FALSE(Controle<QCheckBox>("CkbS73IgnorarInicio")->isChecked());
    EXPECT_FALSE(Controle<QCheckBox>("CkbS73IgnorarFim")->isChecked());
    EXPECT_EQ(Controle<QDateEdit>("DtaS73Inicio")->date(), D1);
    EXPECT_EQ(Controle<QDateEdit>("DtaS73Fim")->date(), D2);

    // Sorted descending, the first row is the last day.
    Aba->DBGrid2TitleClick(0);
    Aba->DBGrid2TitleClick(0);
    // Two title clicks sort ascending and then descending. The start date becomes the later day
    // D2, even though it comes after the end date.
    Controle<QPushButton>("BtnS73DtasFiltros")->click();
    EXPECT_EQ(Controle<QDateEdit>("DtaS73Inicio")->date(), D2);
    EXPECT_EQ(Controle<QDateEdit>("DtaS73Fim")->date(), D1);
}

TEST_F(AbaCorrecao, ClickingAColumnTitleSortsAscendingThenDescending) {
    CriaAba();
    Executa(2);
    // Column 6 is the promotion quantity, 3 2 4 1 1 in the concentrator's order.
    Grade()->horizontalHeader()->sectionClicked(6);
    EXPECT_EQ(ColunaGrade(6), QStringList({"1", "1", "2", "3", "4"}));
    // The first click also makes row 0 current.
    EXPECT_EQ(Grade()->currentIndex().row(), 0);
    Grade()->horizontalHeader()->sectionClicked(6);
    EXPECT_EQ(ColunaGrade(6), QStringList({"4", "3", "2", "1", "1"}));
    // A new process starts in the query's own order.
    Executa(2);
    EXPECT_EQ(ColunaGrade(6), QStringList({"3", "2", "4", "1", "1"}));
}

TEST_F(AbaCorrecao, Process5AnsweredNoChangesNothingAndEndsWithTheSeparator) {
    CriaAba();
    // Declining process 5's question logs the cancellation and leaves the log page current.
    Ambiente.Dialogos().Responde(false);
    Executa(5);
    const QStringList L = Memo();
    ASSERT_GE(L.size(), 2);
    EXPECT_EQ(L[L.size() - 2], KMomento + "Processo cancelado pelo usuário.");
    EXPECT_EQ(L.last(), KSeparador);
    EXPECT_EQ(PaginaAtual(), "Logs");
}

TEST_F(AbaCorrecao, AStoreThatIsNotANumberRunsNothingAndIsReportedAfterTheFrame) {
    CriaAba();
    // The new list leaves the non-numeric store selected. The conversion fails before any process
    // line is logged, yet the separator is still written and the buttons are enabled again.
    Aba->PreencheLojas({"loja"});
    Executa(1);
    EXPECT_EQ(Memo(), QStringList{KSeparador});
    EXPECT_EQ(Ambiente.Dialogos().Mensagens(),
              QStringList{"'loja' não é um valor inteiro válido."});
    EXPECT_TRUE(Controle<QPushButton>("BtnS73Executar")->isEnabled());
}

TEST(AtualizacaoCorrecao, DatesAndTheirBoxesOnlyForTheFirstThreeProcesses) {
    struct TCaso {
        TEstadoCorrecao Estado;
        THabilitacaoCorrecao Esperado;
    };
    // The fields follow the checks: the process index, then whether the start and the end are
    // ignored. For indexes 0 to 2 each date is enabled exactly when its box is unchecked, and the
    // boxes are enabled. For example, {1, true, false} gives start off and end on. From index 3
    // on, everything is disabled.
    const TCaso Casos[] = {
        {{0, true, true}, {false, false, true}},    {{0, false, true}, {true, false, true}},
        {{1, true, false}, {false, true, true}},    {{2, false, false}, {true, true, true}},
        {{3, false, false}, {false, false, false}}, {{7, false, false}, {false, false, false}},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Estado.IdxProcesso);
        const THabilitacaoCorrecao H = AtualizacaoCorrecao(C.Estado);
        EXPECT_EQ(H.DtaS73Inicio, C.Esperado.DtaS73Inicio);
        EXPECT_EQ(H.DtaS73Fim, C.Esperado.DtaS73Fim);
        EXPECT_EQ(H.CkbS73Ignorar, C.Esperado.CkbS73Ignorar);
    }
}

TEST_F(AbaCorrecao, TheWindowHidesTheTabUnlessAskedAndFillsItsStoresWhenShown) {
    TListaLojas::Definir();
    for (const bool Exibe : {false, true}) {
        SCOPED_TRACE(Exibe);
        // The static flag is read when the window is built. The tab exists either way; only its
        // visibility changes.
        TFrmPrincipal::ExibeCorrecao = Exibe;
        Janela = std::make_unique<TFrmPrincipal>();
        auto* Pgc = Janela->findChild<QTabWidget*>(QStringLiteral("PgcPrincipal"));
        auto* Tab = Janela->findChild<QWidget*>(QStringLiteral("TabCorrecaoTavix73_76"));
        ASSERT_NE(Tab, nullptr);
        EXPECT_EQ(Pgc->tabText(Pgc->indexOf(Tab)), "Correção Tavix 73_76");
        EXPECT_EQ(Pgc->isTabVisible(Pgc->indexOf(Tab)), Exibe);
        auto* Combo = Janela->findChild<QComboBox*>(QStringLiteral("CmbS73Lojas"));
        EXPECT_EQ(Combo->count(), 0);
        // Showing the window fills the store combo from TListaLojas, which is why the combo has no
        // items before show.
        Janela->show();
        EXPECT_EQ(Combo->count(), 2);
        EXPECT_EQ(Combo->currentText(), "1");

        // The idle-time update: the dates follow their boxes for processes 1 to 3.
        auto* Inicio = Janela->findChild<QDateEdit*>(QStringLiteral("DtaS73Inicio"));
        auto* Ignorar = Janela->findChild<QCheckBox*>(QStringLiteral("CkbS73IgnorarInicio"));
        Janela->AtualizaTela();
        EXPECT_FALSE(Inicio->isEnabled());
        Ignorar->setChecked(false);
        Janela->AtualizaTela();
        EXPECT_TRUE(Inicio->isEnabled());
        // Process 4 is not one of the first three, so the date and its box are both disabled.
        Janela->findChild<QRadioButton*>(QStringLiteral("RdgS73Tipo_3"))->setChecked(true);
        Janela->AtualizaTela();
        EXPECT_FALSE(Inicio->isEnabled());
        EXPECT_FALSE(Ignorar->isEnabled());
        Janela->hide();
        Janela.reset();
    }
}

TEST_F(AbaCorrecao, WithoutAConcentratorInTheFileProcess2ReportsItAndProcess3LogsIt) {
    // Rewrites sconf.xml without the concentrator fields, then reconnects so the program reads the
    // new file.
    Ambiente.Banco().GravaSCONF(Ambiente.Home());
    TDMDados::Conectar();
    CriaAba();
    const QString Mensagem = QStringLiteral(
        "O banco de dados do CONCENTRADOR não está configurado no sconf.xml (CAMPO_44 servidor, "
        "CAMPO_45 banco, CAMPO_47 usuário, CAMPO_48 senha).");
    Executa(2);
    EXPECT_EQ(Ambiente.Dialogos().Mensagens(), QStringList{Mensagem});
    EXPECT_EQ(Ambiente.Dialogos().Tipos(), QList<TTipoDialogo>{TTipoDialogo::Erro});
    // Process 3 reports the same text in the memo's error block instead of in a dialog, so the
    // dialog count stays at 1.
    Executa(3);
    const QStringList L = Memo();
    ASSERT_GE(L.size(), 4);
    EXPECT_EQ(L.mid(L.size() - 4),
              QStringList({"", "Erro ao executar o processo de carga de informações:", Mensagem,
                           KSeparador}));
    EXPECT_EQ(Ambiente.Dialogos().Mensagens().size(), 1);
    EXPECT_EQ(PaginaAtual(), "Logs");
}
