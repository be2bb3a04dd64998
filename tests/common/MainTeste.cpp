// Test entry point: a Qt application object (some code needs one), a private
// base folder for the program's files, a private runtime folder for its
// single-instance guard (so that the programs tests start never meet each other or
// the user's own instance), a process list that ends nothing (a shut-down reached by a
// test must never end the test runner or anything it did not start), and the Brazilian
// regional defaults.
#include "util/Caminhos.h"
#include "util/ProcessosSistema.h"

#include <QTemporaryDir>
#ifdef KQ_TESTE_GUI
#include <QApplication>
using TAplicacao = QApplication;
#else
#include <QCoreApplication>
using TAplicacao = QCoreApplication;
#endif

#include <gtest/gtest.h>

namespace {

// Tests that reach a shut-down install a recording one of their own.
class TProcessosRecusados : public IProcessosSistema {
public:
    QList<TProcessoSistema> Lista() const override { return {}; }
    qint64 PidProprio() const override { return -1; }
    void Termina(const QList<qint64>&) override {
        ADD_FAILURE() << "a test tried to end processes";
    }
    void EncerraProprio(int) override { ADD_FAILURE() << "a test tried to end its own process"; }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef KQ_TESTE_GUI
    // Windows are never shown on a desktop, not even while CTest lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TAplicacao App(argc, argv);
    QTemporaryDir Home;
    if (qEnvironmentVariableIsEmpty("KELQUORVANTA_HOME"))
        qputenv("KELQUORVANTA_HOME", Home.path().toLocal8Bit());
    // Always replaced: tests run side by side and must never share one guard.
    QTemporaryDir Execucao;
    qputenv("KELQUORVANTA_RUNTIME_DIR", Execucao.path().toLocal8Bit());
    TProcessosRecusados Processos;
    TProcessosSistema::Definir(&Processos);
    const int Codigo = RUN_ALL_TESTS();
    TProcessosSistema::Restaura();
    return Codigo;
}
