#include "ProgramaBench.h"

#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "log/Log.h"
#include "rest/AutenticadorBasico.h"
#include "rest/RestClient.h"
#include "util/Excecao.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

TProgramaBench::TProgramaBench(const QString& Pasta, const std::string& Usuario,
                               const std::string& Senha, const std::string& Endereco) {
    qputenv("KELQUORVANTA_HOME", QDir(Pasta).absolutePath().toLocal8Bit());
    TLog::Inicializar();
    TDMDados::Conectar();
    TListaLojas::Definir();
    HautPrincipal().Definir(QString::fromStdString(Usuario), QString::fromStdString(Senha));
    RcliPrincipal().SetEnderecoLoja(QString::fromStdString(Endereco));
}

TProgramaBench::~TProgramaBench() {
    RcliPrincipal().SetEnderecoLoja(QString());
    TListaLojas::Limpa();
    TDMDados::Limpa();
    TLog::Limpa();
}

int ExecutaBench(int argc, char** argv, const std::function<int()>& Corpo) {
    QCoreApplication App(argc, argv);
    try {
        return Corpo();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(MensagemDe(E)));
        return 2;
    }
}
