/*
 * Tests TInstanciaUnica, the guard that lets one instance per key run from a folder. The first
 * AlreadyRunning call on a folder takes a lock file named after the key plus ".lock" and listens
 * on a socket named after the key plus ".sock". A later instance on the same folder and key gets
 * true and, when asked, sends its parameters over that socket to the first instance's
 * SetAoReceberParametros callback. Each test gets its own temporary folder from the fixture.
 * Further tests cover a socket left by a killed holder, a removed lock file, retries set with
 * SetTentativas, errors raised as TExcecao, the private folder's mode, and the abort on a second
 * call.
 */
#include "AguardaTeste.h"
#include "app/InstanciaUnica.h"
#include "util/Excecao.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Every test uses the key TInstanciaUnica itself defines, so the file names checked below follow
// from it.
const QString KChave = TInstanciaUnica::KChaveInstancia;

// One delivery seen by the first instance's callback; Quantidade starts at -1 so an unfilled entry
// is told apart from a real count.
struct TEntrega {
    int Quantidade = -1;
    QString Texto;
};

// A socket file nobody listens on, as a killed holder leaves it.
void CriaSocketAbandonado(const QString& Caminho) {
    // Bind and listen put the socket file on disk. Closing the descriptor without unlinking leaves
    // the file behind with nobody accepting, so a later connect fails. The zeroed Endereco
    // supplies the terminating null after the copied bytes.
    const int S = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(S, 0);
    sockaddr_un Endereco = {};
    Endereco.sun_family = AF_UNIX;
    const QByteArray Nome = QFile::encodeName(Caminho);
    std::memcpy(Endereco.sun_path, Nome.constData(), size_t(Nome.size()));
    ASSERT_EQ(::bind(S, reinterpret_cast<sockaddr*>(&Endereco), sizeof(Endereco)), 0);
    ASSERT_EQ(::listen(S, 1), 0);
    ::close(S);
}

// True only if something accepts a connection within 1000 ms. This is how a live holder is told
// apart from a socket file that merely exists.
bool Responde(const QString& Socket) {
    QLocalSocket S;
    S.connectToServer(Socket);
    return S.waitForConnected(1000);
}

// The fixture gives each test a fresh temporary folder, removed with its contents when the test
// ends.
class InstanciaUnica : public ::testing::Test {
protected:
    QTemporaryDir Pasta;
};

} // namespace

TEST_F(InstanciaUnica, TheFirstHoldsTheGuardUntilItIsDestroyedAndASecondFindsIt) {
    QString Socket;
    {
        TInstanciaUnica Primeira(Pasta.path());
        // False means this object now holds the guard, which Criada then reports.
        EXPECT_FALSE(Primeira.AlreadyRunning(KChave, true));
        EXPECT_TRUE(Primeira.Criada());
        Socket = Primeira.NomeSocket();
        EXPECT_EQ(QFileInfo(Primeira.NomeTrava()).fileName(), KChave + QStringLiteral(".lock"));
        EXPECT_EQ(QFileInfo(Socket).fileName(), KChave + QStringLiteral(".sock"));
        EXPECT_TRUE(Responde(Socket));

        TInstanciaUnica Segunda(Pasta.path());
        EXPECT_TRUE(Segunda.AlreadyRunning(KChave, true));
        EXPECT_FALSE(Segunda.Criada());
        // Another key is another guard.
        TInstanciaUnica Outra(Pasta.path());
        EXPECT_FALSE(Outra.AlreadyRunning(QStringLiteral("{OUTRA}"), true));
    }
    // All three guards were destroyed at the closing brace. The key is free again, so Depois takes
    // it.
    EXPECT_FALSE(QFile::exists(Socket)) << "the released guard leaves no socket behind";
    TInstanciaUnica Depois(Pasta.path());
    EXPECT_FALSE(Depois.AlreadyRunning(KChave, true));
}

TEST_F(InstanciaUnica, ASecondInstanceHandsItsParametersToTheFirstWhichIsToldNothingElse) {
    TInstanciaUnica Primeira(Pasta.path());
    QList<TEntrega> Recebidas;
    Primeira.SetAoReceberParametros([&](int Quantidade, const QString& Texto) {
        Recebidas.append({Quantidade, Texto});
    });
    ASSERT_FALSE(Primeira.AlreadyRunning(KChave, true));

    const struct {
        const char* Caso;
        bool Envia;
        QStringList Parametros;
        int Quantidade; // -1: nothing reaches the first instance
        QString Texto;
    } Casos[] = {
        {"one parameter, as it is", true, {"/abrir"}, 1, "/abrir"},
        {"several, joined by CR LF", true, {"a", "b c", "ção"}, 3, "a\r\nb c\r\nção"},
        {"no parameters", true, {}, -1, {}},
        {"parameters not to be sent", false, {"a"}, -1, {}},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        Recebidas.clear();
        TInstanciaUnica Segunda(Pasta.path());
        // Two tries 10 ms apart, as the timing test further down measures the arguments.
        Segunda.SetTentativas(2, 10);
        // The result is true in every case, even when nothing is sent. Delivery happens on the
        // first instance's side through the event loop, hence the waits below.
        EXPECT_TRUE(Segunda.AlreadyRunning(KChave, C.Envia, C.Parametros));
        if (C.Quantidade < 0) {
            // The predicate never holds, so the events are pumped for the full 200 ms, giving a
            // stray message time to arrive before emptiness is checked.
            AguardaEventos([] { return false; }, 200);
            EXPECT_TRUE(Recebidas.isEmpty());
            continue;
        }
        ASSERT_TRUE(AguardaEventos([&] { return !Recebidas.isEmpty(); }, 5000));
        // Each second instance delivers exactly once. For example, {"a", "b c", "ção"} arrives as
        // count 3 with the three joined by CR LF.
        ASSERT_EQ(Recebidas.size(), 1);
        EXPECT_EQ(Recebidas.first().Quantidade, C.Quantidade);
        EXPECT_EQ(Recebidas.first().Texto, C.Texto);
    }
    EXPECT_TRUE(Primeira.Criada());
}

TEST_F(InstanciaUnica, AGuardLeftByAKilledInstanceIsTakenOver) {
    // What a holder ended by kill -9 leaves: the lock file (its lock went with the
    // process) and a socket file that nobody answers.
    QString Socket;
    {
        // This guard serves only to learn the socket path. Its destruction releases the lock and
        // removes the socket file, so the leftover is recreated by hand.
        TInstanciaUnica Nomes(Pasta.path());
        ASSERT_FALSE(Nomes.AlreadyRunning(KChave, false));
        Socket = Nomes.NomeSocket();
    }
    ASSERT_NO_FATAL_FAILURE(CriaSocketAbandonado(Socket));
    ASSERT_TRUE(QFile::exists(Socket));
    ASSERT_FALSE(Responde(Socket));

    TInstanciaUnica Nova(Pasta.path());
    QList<TEntrega> Recebidas;
    Nova.SetAoReceberParametros([&](int Quantidade, const QString& Texto) {
        Recebidas.append({Quantidade, Texto});
    });
    // Taking over must replace the dead socket file, since Segunda below reaches Nova through the
    // same name.
    EXPECT_FALSE(Nova.AlreadyRunning(KChave, true));
    EXPECT_TRUE(Nova.Criada());
    // It listens on a socket of its own, which a later start reaches.
    TInstanciaUnica Segunda(Pasta.path());
    // A single try with no pause is enough once Nova listens.
    Segunda.SetTentativas(1, 0);
    EXPECT_TRUE(Segunda.AlreadyRunning(KChave, true, {"x"}));
    EXPECT_TRUE(AguardaEventos([&] { return !Recebidas.isEmpty(); }, 5000));
}

TEST_F(InstanciaUnica, AHolderWhoseLockFileWasRemovedIsStillTheFirstInstance) {
    TInstanciaUnica Primeira(Pasta.path());
    ASSERT_FALSE(Primeira.AlreadyRunning(KChave, false));
    ASSERT_TRUE(QFile::remove(Primeira.NomeTrava()));
    // A new lock file locks at once, but the first instance still answers.
    TInstanciaUnica Segunda(Pasta.path());
    // The lock on the new file succeeds, yet the answer is still true, so a live socket counts as
    // another instance even without the lock.
    EXPECT_TRUE(Segunda.AlreadyRunning(KChave, false));
    EXPECT_FALSE(Segunda.Criada());
    EXPECT_TRUE(Responde(Primeira.NomeSocket()));
}

TEST_F(InstanciaUnica, AHandOverNobodyAnswersGivesUpAfterItsTries) {
    // The lock is held by something that does not listen (yet).
    const QString Trava = QDir(Pasta.path()).filePath(KChave + QStringLiteral(".lock"));
    // The lock is taken directly with flock on the name the guard uses, with no socket behind it,
    // so every hand-over try fails.
    const int Fd = ::open(QFile::encodeName(Trava).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(::flock(Fd, LOCK_EX | LOCK_NB), 0);

    TInstanciaUnica Segunda(Pasta.path());
    Segunda.SetTentativas(4, 100);
    QElapsedTimer T;
    T.start();
    EXPECT_TRUE(Segunda.AlreadyRunning(KChave, true, {"a"}));
    // The first try and three more, 100 ms apart.
    EXPECT_GE(T.elapsed(), 300);
    // The upper bound catches waiting far longer than the configured tries.
    EXPECT_LT(T.elapsed(), 3000);

    // A holder that starts listening while a second instance is still trying gets
    // the parameters.
    TInstanciaUnica Terceira(Pasta.path());
    // A hundred tries 20 ms apart give about two seconds, ample for the server started 150 ms
    // later.
    Terceira.SetTentativas(100, 20);
    std::atomic<bool> Fim{false};
    // AlreadyRunning blocks while retrying, so it runs on its own thread. That leaves the main
    // thread free to run the event loop the server needs.
    std::thread Tentando([&] {
        EXPECT_TRUE(Terceira.AlreadyRunning(KChave, true, {"tarde"}));
        Fim = true;
    });
    QThread::msleep(150);
    QLocalServer Servidor;
    // A bare QLocalServer stands in for a holder at the socket name Terceira tries.
    ASSERT_TRUE(Servidor.listen(Terceira.NomeSocket()));
    QByteArray Recebido;
    QObject::connect(&Servidor, &QLocalServer::newConnection, &Servidor, [&] {
        QLocalSocket* S = Servidor.nextPendingConnection();
        QObject::connect(S, &QLocalSocket::readyRead, S, [&, S] { Recebido += S->readAll(); });
    });
    EXPECT_TRUE(AguardaEventos([&] { return Fim.load() && !Recebido.isEmpty(); }, 5000));
    Tentando.join();
    // The message is a quint32 count followed by a QString, in QDataStream's default format.
    QDataStream Leitura(Recebido);
    quint32 Quantidade = 0;
    QString Texto;
    Leitura >> Quantidade >> Texto;
    EXPECT_EQ(Quantidade, 1u);
    EXPECT_EQ(Texto, QStringLiteral("tarde"));
    ::close(Fd);
}

// The folder does not exist. The message carries the folder, the key's lock file name and errno
// ENOENT.
TEST_F(InstanciaUnica, AGuardThatCannotBeMadeRaisesWithItsNameAndTheSystemError) {
    const QString Ausente = QDir(Pasta.path()).filePath(QStringLiteral("nao-existe"));
    TInstanciaUnica Guarda(Ausente);
    try {
        Guarda.AlreadyRunning(KChave, true);
        FAIL() << "no error";
    } catch (const TExcecao& E) {
        EXPECT_EQ(E.Mensagem(), QStringLiteral("Error creating shared memory %1/%2.lock (%3)")
                                    .arg(Ausente, KChave)
                                    .arg(ENOENT));
    }
    // A failed attempt leaves Criada false.
    EXPECT_FALSE(Guarda.Criada());
}

// With the second argument true, the folder is created with mode 0700. Once it is reopened to
// others, the guard refuses it with EACCES and the folder path.
TEST_F(InstanciaUnica, ItsOwnFolderIsMadePrivateAndAFolderOthersMayEnterIsRefused) {
    const QString Propria = QDir(Pasta.path()).filePath(QStringLiteral("kelquorvanta-teste"));
    {
        TInstanciaUnica Guarda(Propria, true);
        EXPECT_FALSE(Guarda.AlreadyRunning(KChave, false));
        struct stat Info = {};
        ASSERT_EQ(::stat(QFile::encodeName(Propria).constData(), &Info), 0);
        EXPECT_EQ(Info.st_mode & 0777, 0700u);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(Propria).constData(), 0755), 0);
    TInstanciaUnica Aberta(Propria, true);
    try {
        Aberta.AlreadyRunning(KChave, false);
        FAIL() << "a folder others may enter was used";
    } catch (const TExcecao& E) {
        EXPECT_EQ(E.Mensagem(),
                  QStringLiteral("Error creating shared memory %1 (%2)").arg(Propria).arg(EACCES));
    }
}

TEST_F(InstanciaUnica, CallingTheGuardTwiceStopsTheProgram) {
    // The "threadsafe" style runs each death statement in a newly started copy of the test program
    // instead of a fork of the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString Caminho = Pasta.path();
    // The second call aborts both when the first call took the guard and when it found Outra
    // holding it.
    for (const bool OutraInstancia : {false, true}) {
        SCOPED_TRACE(OutraInstancia ? "after finding another instance" : "after taking the guard");
        EXPECT_DEATH(
            {
                TInstanciaUnica Outra(Caminho);
                if (OutraInstancia)
                    Outra.AlreadyRunning(KChave, false);
                TInstanciaUnica Guarda(Caminho);
                Guarda.AlreadyRunning(KChave, false);
                Guarda.AlreadyRunning(KChave, false);
            },
            "Do not call AlreadyRunning more than once!");
    }
}
