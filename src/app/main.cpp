#include "app/Inicializacao.h"
#include "app/InstanciaUnica.h"
#include "app/OpcoesPrograma.h"
#include "app/SaidaTexto.h"
#include "app/SinaisPrograma.h"
#include "engine/Processo.h"
#include "ui/DialogosJanela.h"
#include "ui/FrmPrincipal.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <memory>

namespace {

QtMessageHandler GTratadorAnterior = nullptr;

// Without a session (a service, a test, an ssh login) Qt's GUI start notes that it made
// up its own runtime folder. A second instance must end without a word, and the
// notice tells an operator nothing: it is dropped, everything else goes on as before.
void TratadorMensagens(QtMsgType Tipo, const QMessageLogContext& Contexto, const QString& Texto) {
    if (Texto.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    if (GTratadorAnterior)
        GTratadorAnterior(Tipo, Contexto, Texto);
}

} // namespace

int main(int argc, char** argv) {
    // Before any other thread exists, so that every later thread inherits the mask.
    TSinaisPrograma::Instalar();
    QStringList Linha;
    for (int I = 0; I < argc; ++I)
        Linha << QString::fromLocal8Bit(argv[I]);
    // A misspelt option must not look like success to the script that gave it:
    // nothing starts.
    const TLinhaComando::TAnalise Analise = TLinhaComando::Analisa(Linha);
    if (!Analise.Erro.isEmpty()) {
        SaidaTexto::Erro(QStringLiteral("kelquorvanta: ") + Analise.Erro);
        SaidaTexto::Erro(TLinhaComando::Uso());
        return TLinhaComando::KCodigoErroUso;
    }
    TRelogioDeslocado::InstalaDoAmbiente();
    // Whatever runs without the window must start where no display exists: it gets a
    // plain core application; the window a widgets one.
    std::unique_ptr<QCoreApplication> App;
    if (Analise.Execucao)
        App = std::make_unique<QCoreApplication>(argc, argv);
    else {
        GTratadorAnterior = qInstallMessageHandler(TratadorMensagens);
        App = std::make_unique<QApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("kelquorvanta"));
    // One instance per user, window and headless run alike. Taken before anything
    // reaches the ERP; released when main returns, after every connection is closed.
    TInstanciaUnica Guarda;
    if (Analise.Execucao) {
        const int Codigo = Analise.Execucao->Executa(Analise.Opcoes, Guarda);
        TSinaisPrograma::FinalizarClienteBanco();
        return Codigo;
    }

    try {
        // A second start ends at once and silently; its parameters, if any, go to
        // the first instance, which ignores them.
        if (Guarda.AlreadyRunning(TInstanciaUnica::KChaveInstancia, true,
                                  Analise.Opcoes.Parametros))
            return 0;
    } catch (const std::exception& E) {
        TDialogos::Erro(MensagemDe(E));
        return 1;
    }

    // From here on messages and questions are dialogs over the window.
    // Where nobody can see a dialog (the offscreen platform of process tests and
    // unattended starts), messages keep going to standard error.
    TDialogosJanela Dialogos;
    const QString Plataforma = QGuiApplication::platformName();
    if (Plataforma != QLatin1String("offscreen") && Plataforma != QLatin1String("minimal"))
        TDialogos::Definir(&Dialogos);
    QApplication::setApplicationDisplayName(QStringLiteral("Integração Quorvanta"));
    // The menu entry installed with the program (kelquorvanta.desktop) gives the window its
    // icon on desktops that match windows to entries by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("kelquorvanta"));
    int Codigo = 0;
    try {
        TInicializacao::Iniciar();
        // Support reaches the correction tool's tab by starting the program with it.
        TFrmPrincipal::ExibeCorrecao = Analise.Opcoes.Correcao;
        TFrmPrincipal Janela;
        Janela.show();
        // SIGINT/SIGTERM end the program as the automatic shut-down does: no question.
        QTimer Sinais;
        QObject::connect(&Sinais, &QTimer::timeout, &Janela, [&Janela] {
            if (TSinaisPrograma::TerminoPedido())
                Janela.Encerrar();
        });
        Sinais.start(200);
        Codigo = QApplication::exec();
        // A run the closing cancelled finishes its records in flight first.
        TProcesso::AguardaConclusao(TProcesso::PrazoTransferenciaCancelada + 10000);
    } catch (const EEncerramentoPedido&) {
        // The version check has told the user why.
        Codigo = 1;
    } catch (const std::exception& E) {
        TDialogos::Erro(MensagemDe(E));
        Codigo = 1;
    }
    TInicializacao::Finalizar();
    TSinaisPrograma::FinalizarClienteBanco();
    TDialogos::Restaura();
    return Codigo;
}
