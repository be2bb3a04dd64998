// Test entry point: a Qt application object (some code needs one), a private
// base folder for the program's files, a private runtime folder for its
// single-instance guard (so that the programs tests start never meet each other or
// the user's own instance), and the Brazilian regional defaults.
#include "util/Caminhos.h"

#include <QTemporaryDir>
#ifdef KQ_TESTE_GUI
#include <QApplication>
using TAplicacao = QApplication;
#else
#include <QCoreApplication>
using TAplicacao = QCoreApplication;
#endif

#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
