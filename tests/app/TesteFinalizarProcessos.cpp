#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A copy of the stand-in program under Nome in Pasta, started with Modo, once it has
// said it is ready.
void Inicia(QProcess& P, const QString& Pasta, const QString& Nome, const char* Modo) {
    const QString Caminho = QDir(Pasta).filePath(Nome);
    if (!QFile::exists(Caminho)) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(KQ_FANTOCHE), Caminho));
    }
    P.start(Caminho, {QString::fromLatin1(Modo)});
    ASSERT_TRUE(P.waitForStarted(10000));
    while (!P.canReadLine())
        ASSERT_TRUE(P.waitForReadyRead(10000)) << Nome.toStdString() << " did not start";
    ASSERT_EQ(P.readLine().trimmed(), "pronto");
}

// The real process list of the machine: the copies of one executable file name end, in
// whatever folder they are, the program that asks with exit code 0; a program of another
// name goes on. The name is this test's own, so nothing else on the machine matches it.
TEST(FinalizarProcessos, EndsEveryCopyOfItsExecutableItselfWithZeroAndNothingElse) {
    QTemporaryDir Pasta, OutraPasta;
    const QString Nome =
        QStringLiteral("fantoche-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QProcess Copia, CopiaNoutraPasta, Outro, Finalizador;
    Inicia(Copia, Pasta.path(), Nome, "esperar");
    Inicia(CopiaNoutraPasta, OutraPasta.path(), Nome, "esperar");
    Inicia(Outro, Pasta.path(), Nome + QStringLiteral("-outro"), "esperar");
    Inicia(Finalizador, Pasta.path(), Nome, "finalizar");

    Finalizador.write("\n");
    Finalizador.closeWriteChannel();
    ASSERT_TRUE(Finalizador.waitForFinished(20000));
    EXPECT_EQ(Finalizador.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Finalizador.exitCode(), 0);
    EXPECT_TRUE(Copia.state() == QProcess::NotRunning || Copia.waitForFinished(10000));
    EXPECT_TRUE(CopiaNoutraPasta.state() == QProcess::NotRunning ||
                CopiaNoutraPasta.waitForFinished(10000));
    EXPECT_EQ(Outro.state(), QProcess::Running);
    Outro.kill();
    Outro.waitForFinished(10000);
}

} // namespace
