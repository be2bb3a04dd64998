#include "app/ExecucaoHeadless.h"
#include "app/Inicializacao.h"
#include "app/InstanciaUnica.h"
#include "app/SinaisPrograma.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // Before any other thread exists, so that every later thread inherits the mask.
    TSinaisPrograma::Instalar();
    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelquorvanta"));
    const QStringList Argumentos = QCoreApplication::arguments();
    // One instance per user, window and headless run alike. Taken before anything
    // reaches the ERP; released when main returns, after every connection is closed.
    TInstanciaUnica Guarda;
    if (TExecucaoHeadless::Pedida(Argumentos)) {
        const int Codigo = TExecucaoHeadless::Executar(Argumentos, Guarda);
        TSinaisPrograma::FinalizarClienteBanco();
        return Codigo;
    }

    try {
        // A second start ends at once and silently; its parameters, if any, go to
        // the first instance, which ignores them.
        if (Guarda.AlreadyRunning(TInstanciaUnica::KChaveInstancia, true, Argumentos.mid(1)))
            return 0;
    } catch (const std::exception& E) {
        TDialogos::Erro(MensagemDe(E));
        return 1;
    }

    // The window is not part of this build yet: start as the program does, so that
    // a configuration problem shows at once, then say how to run.
    try {
        TInicializacao::Iniciar();
    } catch (const EEncerramentoPedido&) {
        // The version check has told the user why.
        TInicializacao::Finalizar();
        TSinaisPrograma::FinalizarClienteBanco();
        return 1;
    } catch (const std::exception& E) {
        TDialogos::Erro(MensagemDe(E));
        TInicializacao::Finalizar();
        TSinaisPrograma::FinalizarClienteBanco();
        return 1;
    }
    TInicializacao::Finalizar();
    TSinaisPrograma::FinalizarClienteBanco();
    TDialogos::ShowMessage(QStringLiteral("A janela principal não está disponível nesta versão. "
                                          "Use \"kelquorvanta --run produtos\" (veja --help)."));
    return 0;
}
