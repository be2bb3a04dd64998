/*
 * Sets up and tears down the agent's global state for a measured phase, waits for the engine's
 * send to finish, and wraps a benchmark's main so that the same executable can also act as the
 * process launcher.
 */
#include "ProgramaBench.h"

#include "ProcessoBench.h"

#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "engine/Processo.h"
#include "log/Log.h"
#include "rest/AutenticadorBasico.h"
#include "rest/RestClient.h"
#include "util/Excecao.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

TProgramaBench::TProgramaBench(const QString& Pasta, const std::string& Usuario,
                               const std::string& Senha, const std::string& Endereco) {
    // Set ahead of the initialisation calls that follow, so that they find the base folder.
    qputenv("KELQUORVANTA_HOME", QDir(Pasta).absolutePath().toLocal8Bit());
    TLog::Inicializar();
    TDMDados::Conectar();
    TListaLojas::Definir();
    HautPrincipal().Definir(QString::fromStdString(Usuario), QString::fromStdString(Senha));
    RcliPrincipal().SetEnderecoLoja(QString::fromStdString(Endereco));
}

// Undoes the constructor's setup in reverse order: address, stores, connection, log.
TProgramaBench::~TProgramaBench() {
    RcliPrincipal().SetEnderecoLoja(QString());
    TListaLojas::Limpa();
    TDMDados::Limpa();
    TLog::Limpa();
}

long AguardaEnvioBench(int TempoLimiteMs) {
    if (!TProcesso::AguardaConclusao(TempoLimiteMs))
        throw TExcecao(QStringLiteral("O motor não concluiu o envio."));
    for (const auto& Slot : TProcesso::Threads())
        for (const QString& Erro : Slot->Erros.mid(0, 3))
            std::fprintf(stderr, "%s\n", qPrintable(Erro));
    const long Sucesso = TProcesso::TotalSucesso.load();
    // The count is read before Limpa frees the workers.
    TProcesso::Limpa();
    return Sucesso;
}

int ExecutaBench(int argc, char** argv, const std::function<int()>& Corpo) {
    // Checked before QCoreApplication is built, so the launcher forks while it is still small.
    if (argc > 1 && !std::strcmp(argv[1], KArgumentoLancador))
        return LancadorBench(argc, argv);
    QCoreApplication App(argc, argv);
    try {
        return Corpo();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(MensagemDe(E)));
        return 2;
    }
}
