/*
 * Runs the program's scheduler mode, --agendado, from a private copy of the executable, with its
 * clock started at a chosen moment through KELQUORVANTA_RELOGIO. Ini writes the whole settings
 * file before a run, and LeIni reads back what the run stored there, such as conf/DtaUltExecucao.
 * The tests cover the immediate promotion sync of a zero interval and which moment ends the run.
 * They also check that a running scheduler holds the same single-instance guard as a run and ends
 * with code 0 on SIGTERM.
 */
#include "ProgramaTeste.h"

#include <QDateTime>
#include <QSettings>
#include <QUuid>

#include <csignal>

namespace {

// The schedulers without a window, the program's clock started at a chosen moment.
// The program runs as a copy under a file name of this test's own: its shut-down must not
// end the programs other tests run at the same time.
class ExecucaoAgendada : public ExecucaoHeadless {
protected:
    ExecucaoAgendada() {
        // The copy's name is "kelquorvanta-" plus the first 12 characters of a UUID without
        // braces. It lives in Pasta, which is removed with the fixture.
        Executavel = QDir(Pasta.path())
                         .filePath(QStringLiteral("kelquorvanta-") +
                                   QUuid::createUuid().toString(QUuid::Id128).left(12));
        EXPECT_TRUE(QFile::copy(QStringLiteral(KQ_KELQUORVANTA), Executavel));
    }

    // Truncate replaces the whole file, so the keys of one case do not carry into the next; a
    // failed ASSERT leaves only Ini, not the test.
    void Ini(const QString& Texto) {
        QFile F(QDir(Home.path()).filePath(QStringLiteral("kelquorvanta.ini")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Texto.toUtf8());
    }
    // "conf/DtaUltExecucao" is the key DtaUltExecucao in the [conf] section.
    QString LeIni(const QString& Chave) {
        return QSettings(QDir(Home.path()).filePath(QStringLiteral("kelquorvanta.ini")),
                         QSettings::IniFormat)
            .value(Chave)
            .toString();
    }
    QTemporaryDir Pasta;

    TResultado Agendado(const QString& Relogio) {
        return Executa({"--agendado"}, {{QStringLiteral("KELQUORVANTA_RELOGIO"), Relogio}});
    }
};

// The clock starts 6 s before the 22:00 shut-down, and only store 1 is marked in [lojas]. "às
// 22:00:0" matches any second from 00 to 09.
TEST_F(ExecucaoAgendada, AZeroIntervalSyncsPromotionsAtOnceAndTheShutDownTimeEndsWithZero) {
    PreparaErp(true);
    Ini(QStringLiteral("[conf]\nTglwSincronizacaoAutomatica=1\nDtaIntervalo=00:00:00\n"
                       "TglwDesligarAutomatico=1\nDtaHorarioDesligar=22:00:00\n"
                       "[lojas]\n1=1\n2=0\n"));
    const TResultado R = Agendado(QStringLiteral("2026-12-12T21:59:54"));
    EXPECT_EQ(R.Codigo, 0) << R.Saida.toStdString() << R.Erros.toStdString();
    const QStringList Esperadas = {
        "[agendado] Sincronização automática de promoções: ligado, intervalo 00:00",
        "[agendado] Desligar automaticamente: ligado, às 22:00",
        "[agendado] Lojas marcadas: 1",
        "(0) Automático: Início do Envio: Tipo de envio: Sincronização de Promoções",
        "(99) Automático: Fim do Envio: Tipo de envio: Sincronização de Promoções",
        "[agendado] Desligamento automático às 22:00:0",
    };
    EsperaEmOrdem(R.Saida, Esperadas);
    EXPECT_GE(Simulador->Contagem("promociones").Recebidas, 1);
    EXPECT_FALSE(R.Saida.contains(QStringLiteral("loja 2:"))) << "store 2 is not checked";
    // The run's end, on the program's clock: after its start, before the shut-down's
    // minute is over (a busy machine may end the run a few seconds past 22:00).
    const QDateTime Fim = QDateTime::fromString(LeIni(QStringLiteral("conf/DtaUltExecucao")),
                                                QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    EXPECT_GE(Fim, QDateTime(QDate(2026, 12, 12), QTime(21, 59, 54)))
        << LeIni(QStringLiteral("conf/DtaUltExecucao")).toStdString();
    EXPECT_LT(Fim, QDateTime(QDate(2026, 12, 12), QTime(22, 1)))
        << LeIni(QStringLiteral("conf/DtaUltExecucao")).toStdString();
}

// Two cases start 2 s before 22:00 and must end there; the second of them sets the switch under
// the legacy key vCkbDesligarAutomatico. The other two start at 23:58:58, one with the switch off
// and one past its shut-down time, and both end at 23:59 instead.
TEST_F(ExecucaoAgendada, EndsAtTheShutDownTimeOrAtTheEndOfTheDay) {
    PreparaErp(true);
    struct TCaso {
        const char* Nome;
        const char* Conf;
        const char* Relogio;
        const char* Fim;
    };
    const TCaso Casos[] = {
        {"shut-down switch on", "TglwDesligarAutomatico=1\nDtaHorarioDesligar=22:00:00\n",
         "2026-12-12T21:59:58", "às 22:00:0"},
        {"switch on in the legacy key", "vCkbDesligarAutomatico=1\nDtaHorarioDesligar=22:00:00\n",
         "2026-12-12T21:59:58", "às 22:00:0"},
        {"switch off", "TglwDesligarAutomatico=0\nDtaHorarioDesligar=22:00:00\n",
         "2026-12-12T23:58:58", "às 23:59:0"},
        {"started after the shut-down time",
         "TglwDesligarAutomatico=1\nDtaHorarioDesligar=22:00:00\n", "2026-12-12T23:58:58",
         "às 23:59:0"},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Ini(QStringLiteral("[conf]\n") + QString::fromUtf8(C.Conf));
        QElapsedTimer Tempo;
        Tempo.start();
        const TResultado R = Agendado(QString::fromLatin1(C.Relogio));
        EXPECT_EQ(R.Codigo, 0) << R.Saida.toStdString() << R.Erros.toStdString();
        EXPECT_TRUE(R.Saida.contains(QStringLiteral("[agendado] Desligamento automático ") +
                                     QString::fromUtf8(C.Fim)))
            << R.Saida.toStdString();
        // At least 1000 ms of real time must pass, so the run waited for its moment rather than
        // ending at once.
        EXPECT_GE(Tempo.elapsed(), 1000) << "ended before its time";
    }
}

// Ini is not called here, and the line reporting no marked store shows the scheduler has started.
// While it runs, both a second --agendado and a --run are refused with code 2.
TEST_F(ExecucaoAgendada, ASignalEndsItWithZeroAndItTakesTheGuardLikeARun) {
    PreparaErp(true);
    QProcess Agendado;
    Inicia(Agendado, {"--agendado"});
    ASSERT_TRUE(Aguarda(
        [&] {
            Agendado.waitForReadyRead(50);
            // peek leaves the bytes in the buffer, so the final readAllStandardOutput still sees
            // them.
            return Agendado.peek(1 << 20).contains("[agendado] Lojas marcadas: nenhuma");
        },
        30000))
        << Agendado.readAllStandardError().toStdString();
    const TResultado Recusado = Executa({"--agendado"});
    EXPECT_EQ(Recusado.Codigo, 2);
    EXPECT_EQ(Recusado.Erros,
              QStringLiteral("Outra instância do KelQuorvanta já está em execução para este "
                             "usuário; os agendamentos não foram iniciados.\n"));
    EXPECT_EQ(Executa({"--run", "produtos"}).Erros, KOutraInstancia);

    ::kill(pid_t(Agendado.processId()), SIGTERM);
    ASSERT_TRUE(Agendado.waitForFinished(20000));
    EXPECT_EQ(Agendado.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Agendado.exitCode(), 0) << Agendado.readAllStandardError().toStdString();
    EXPECT_TRUE(Agendado.readAllStandardOutput().contains("[agendado] Encerrado."));
}

} // namespace
