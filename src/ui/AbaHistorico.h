#pragma once

#include "engine/HistoricoEnvios.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class TConfigLocal;
class TModeloQuery;

// The tab "Histórico de envio de vendas": the search of the sales days' send history,
// the day's ticket, till and promotion-closing rows, reopening a day, viewing one body and
// exporting a day's bodies. Its search settings live in the window's settings file.
// Controls carry the names the settings and the tests know them by. Main thread only.
class TAbaHistorico : public QWidget {
    Q_OBJECT
public:
    TAbaHistorico(TConfigLocal& Config, QWidget* Pai = nullptr);
    ~TAbaHistorico() override;

    // Fills the store list once, with its marks from the settings; later calls keep it.
    void PreencheLojas(const QStringList& Lojas);
    int NumLojasMarcadas() const;
    // Whether the history has a current row and that day is concluded.
    bool PodeReabrir() const;
    // The window's idle-time update decides these two.
    void AplicaHabilitacao(bool BtnHistPesquisar, bool BtnReabrirDia);
    // Keeps the window answering during the export.
    void SetRepaint(std::function<void()> Repaint) { FRepaint = std::move(Repaint); }

    void BtnHistPesquisarClick();
    void PgcHistoricoChange();
    void PgcLogsChange() { AtualizarQtdLogs(); }
    void AtualizarQtdLogs();
    void BtnReabrirDiaClick();
    void BtnAbrirJSONClick(bool Envio);
    void Button8Click();

    // The history row the grid has as current, -1 without one.
    int LinhaAtual() const;
    THistoricoEnvios* Historico() const { return FHistorico.get(); }

    static const QString KPromptPasta;

private:
    void CriaControles();
    void LeConfiguracoes();
    void CklHistLojasClickCheck();
    THistoricoEnvios& HistoricoAberto();
    void ReabreHistorico(int CodLoja, const QDateTime& DtaEnvio);
    void PosicionaPrimeira(QTableView* Grid);
    int LinhaLogAtual(TTipoLogDia Tipo) const;
    QString TituloJanela() const;

    TConfigLocal& FConfig;
    std::unique_ptr<THistoricoEnvios> FHistorico;
    std::function<void()> FRepaint;
    bool FExportando = false;

    QDateEdit* FDtaHistInicio = nullptr;
    QDateEdit* FDtaHistFim = nullptr;
    QCheckBox* FCkbHistIgnorarInicio = nullptr;
    QCheckBox* FCkbHistIgnorarFim = nullptr;
    QButtonGroup* FRdgHistStatus = nullptr;
    QPushButton* FBtnHistPesquisar = nullptr;
    QListWidget* FCklHistLojas = nullptr;
    QTabWidget* FPgcHistorico = nullptr;
    QTableView* FGridHistorico = nullptr;
    QPushButton* FBtnReabrirDia = nullptr;
    QTabWidget* FPgcLogs = nullptr;
    QTableView* FGridsLogs[3] = {nullptr, nullptr, nullptr};
    QCheckBox* FCkbJSONEnvio = nullptr;
    QCheckBox* FCkbJSONRetorno = nullptr;
    QCheckBox* FCkbLogs[3] = {nullptr, nullptr, nullptr};
    QButtonGroup* FRdgTipoEnviados = nullptr;
    QLabel* FLblQtdLogs = nullptr;
    QLabel* FLblStatusLogsHistorico = nullptr;
    QProgressBar* FPgbLogsHistorico = nullptr;
    TModeloQuery* FModeloHistorico = nullptr;
    TModeloQuery* FModelosLogs[3] = {nullptr, nullptr, nullptr};
};
