// Starts the program as the window start does (KELQUORVANTA_HOME names the ERP's
// folder), shows the main window, checks every store, writes a picture of it, clicks the
// send button for the chosen kind of run, waits for the run's end and writes a second
// picture (and one of each other schedule tab before the run, and two of the history
// tab after it):
//   kelquorvanta-captura --saida PASTA [--tipo 0|1|2] [--largura N --altura N]
// Exit code 0 when the run ended and both pictures were written.
#include "app/Inicializacao.h"
#include "engine/ExecProcesso.h"
#include "engine/Processo.h"
#include "ui/FrmPrincipal.h"
#include "util/Excecao.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdio>

namespace {

bool Grava(QWidget& Janela, const QString& Arquivo) {
    QApplication::processEvents();
    const bool Ok = Janela.grab().save(Arquivo, "PNG");
    std::printf("%s %s\n", Ok ? "Gravado" : "Falha ao gravar", qPrintable(Arquivo));
    return Ok;
}

// The history tab after the run: every store's days, then the first day's rows.
bool GravaHistorico(TFrmPrincipal& Janela, const QDir& Saida) {
    auto* Principal = Janela.findChild<QTabWidget*>(QStringLiteral("PgcPrincipal"));
    auto* Lojas = Janela.findChild<QListWidget*>(QStringLiteral("CklHistLojas"));
    if (!Principal || !Lojas)
        return false;
    Principal->setCurrentIndex(1);
    for (int I = 0; I < Lojas->count(); ++I)
        Lojas->item(I)->setCheckState(Qt::Checked);
    for (const char* Nome : {"CkbHistIgnorarInicio", "CkbHistIgnorarFim"})
        if (auto* Ignorar = Janela.findChild<QCheckBox*>(QLatin1String(Nome)))
            Ignorar->setChecked(true);
    Janela.AtualizaTela();
    Janela.findChild<QPushButton*>(QStringLiteral("BtnHistPesquisar"))->click();
    bool Ok = Grava(Janela, Saida.filePath(QStringLiteral("janela-historico.png")));
    if (auto* Historico = Janela.findChild<QTabWidget*>(QStringLiteral("PgcHistorico")))
        Historico->setCurrentIndex(1);
    Ok = Grava(Janela, Saida.filePath(QStringLiteral("janela-historico-logs.png"))) && Ok;
    Principal->setCurrentIndex(0);
    return Ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QCommandLineParser Opcoes;
    Opcoes.addHelpOption();
    Opcoes.addOption({QStringLiteral("saida"), QStringLiteral("Pasta das imagens."),
                      QStringLiteral("pasta"), QStringLiteral(".")});
    Opcoes.addOption({QStringLiteral("tipo"), QStringLiteral("0 produtos, 1 promoções, 2 vendas."),
                      QStringLiteral("n"), QStringLiteral("0")});
    Opcoes.addOption({QStringLiteral("largura"), QStringLiteral("Largura da janela."),
                      QStringLiteral("n"), QStringLiteral("1024")});
    Opcoes.addOption({QStringLiteral("altura"), QStringLiteral("Altura da janela."),
                      QStringLiteral("n"), QStringLiteral("700")});
    Opcoes.process(App);
    const QDir Saida(Opcoes.value(QStringLiteral("saida")));
    int Codigo = 1;
    try {
        TInicializacao::Iniciar();
        TFrmPrincipal Janela;
        Janela.resize(Opcoes.value(QStringLiteral("largura")).toInt(),
                      Opcoes.value(QStringLiteral("altura")).toInt());
        Janela.show();
        QApplication::processEvents();
        auto* Lojas = Janela.findChild<QListWidget*>(QStringLiteral("CklLojas"));
        for (int I = 0; Lojas && I < Lojas->count(); ++I)
            Lojas->item(I)->setCheckState(Qt::Checked);
        const QString Tipo = Opcoes.value(QStringLiteral("tipo"));
        if (auto* Item = Janela.findChild<QRadioButton*>(QStringLiteral("RdgEnvioManual_") + Tipo))
            Item->setChecked(true);
        Janela.AtualizaTela();
        // The other schedule tabs first, then back to the first one.
        auto* Abas = Janela.findChild<QTabWidget*>(QStringLiteral("PagParametrizacoesAuto"));
        bool Ok = true;
        if (Abas) {
            Abas->setCurrentIndex(1);
            Ok = Grava(Janela, Saida.filePath(QStringLiteral("janela-envio-total.png"))) && Ok;
            Abas->setCurrentIndex(2);
            Ok = Grava(Janela, Saida.filePath(QStringLiteral("janela-desligar.png"))) && Ok;
            Abas->setCurrentIndex(0);
        }
        Ok = Grava(Janela, Saida.filePath(QStringLiteral("janela-antes.png"))) && Ok;
        Janela.findChild<QPushButton*>(QStringLiteral("BtnEnviar"))->click();
        QElapsedTimer Tempo;
        Tempo.start();
        while ((!Janela.UltimoResultado() || !TExecProcesso::CanExecute()) &&
               Tempo.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // The idle update and the last progress land before the picture.
        for (int I = 0; I < 10; ++I)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        Janela.AtualizaTela();
        Ok = Grava(Janela, Saida.filePath(QStringLiteral("janela-depois.png"))) && Ok;
        Ok = GravaHistorico(Janela, Saida) && Ok;
        Codigo = Ok && Janela.UltimoResultado() ? 0 : 1;
        TProcesso::AguardaConclusao(10000);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", qPrintable(MensagemDe(E)));
    }
    TInicializacao::Finalizar();
    return Codigo;
}
