#pragma once

#include "data/CorrecaoTavix.h"
#include "ui/AtualizacaoTela.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TModeloConsulta;

// The promotion-quantity correction tool's tab ("Correção Tavix 73_76"): the choice of
// process, its dates and store, the log memo and the result grid. The processes
// themselves are TCorrecaoTavix's; this page only wires the controls to them. Main
// thread only; controls carry the names the tests find them by.
class TAbaCorrecao : public QWidget {
    Q_OBJECT
public:
    // Makes the tool on first use; the default works on the data module's main
    // connection and the concentrator of sconf.xml.
    using TFabricaCorrecao = std::function<std::unique_ptr<TCorrecaoTavix>(TLogCorrecao)>;

    explicit TAbaCorrecao(QWidget* Pai = nullptr, TFabricaCorrecao Fabrica = {});
    ~TAbaCorrecao() override;

    // Fills the store combo with the codes and selects the first one.
    void PreencheLojas(const QStringList& Lojas);

    // Runs the selected process for the store of the combo inside the common frame.
    void BtnS73ExecutarClick();
    // Takes the first and last sales day of the grid into the date pickers.
    void BtnS73DtasFiltrosClick();
    // Sorts the grid by the column, ascending, or descending when it is already so.
    void DBGrid2TitleClick(int Coluna);
    // One line of the memo, stamped with the moment when ComHora.
    void AddLogCorrecao(const QString& Texto, bool ComHora);

    // The idle-time update of the dates and their "Ignorar" boxes.
    TEstadoCorrecao EstadoCorrecao() const;
    void AplicaHabilitacao(const THabilitacaoCorrecao& H);

    static QString TextoLog(const QDateTime& Momento, const QString& Texto, bool ComHora);

private:
    void CriaControles();
    TCorrecaoTavix& Correcao();
    TFiltroCorrecao Filtro() const;
    void Conclui();
    TQuery* QueryDaGrade() const;

    TFabricaCorrecao FFabrica;
    std::unique_ptr<TCorrecaoTavix> FCorrecao;
    // The query the grid's data source is on; none before the first process.
    std::optional<TGradeCorrecao> FGrade;

    QButtonGroup* FRdgS73Tipo = nullptr;
    QDateEdit* FDtaS73Inicio = nullptr;
    QDateEdit* FDtaS73Fim = nullptr;
    QCheckBox* FCkbS73IgnorarInicio = nullptr;
    QCheckBox* FCkbS73IgnorarFim = nullptr;
    QComboBox* FCmbS73Lojas = nullptr;
    QPushButton* FBtnS73DtasFiltros = nullptr;
    QPushButton* FBtnS73Executar = nullptr;
    QTabWidget* FPgcS73 = nullptr;
    QPlainTextEdit* FMemoS73 = nullptr;
    QTableView* FDBGrid2 = nullptr;
    TModeloConsulta* FDsS73 = nullptr;
};
