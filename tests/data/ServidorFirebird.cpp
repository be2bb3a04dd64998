/*
 * Starts a private Firebird server process for a test, with a temporary folder as its root. The
 * packaged plugins, character sets and messages are linked into that folder and plugins.conf is
 * copied in. databases.conf and firebird.conf are written for a free port on 127.0.0.1. Before the
 * server runs, isql creates the security database and its administrator in that same root, which
 * the FIREBIRD and FIREBIRD_LOCK variables from Ambiente select. Iniciar launches the server and
 * polls its port, Parar and Derrubar end it gently or at once, and the destructor calls Parar.
 */
#include "ServidorFirebird.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <stdexcept>

#include <signal.h>
#include <sys/prctl.h>

namespace {

// These are fixed install locations of the packaged server. The constructor fails early when the
// server binary or isql is absent.
const QString KPastaFirebird = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString KServidor = QStringLiteral("/usr/sbin/firebird");
const QString KIsql = QStringLiteral("/usr/bin/isql-fb");

[[noreturn]] void Falha(const QString& Texto) {
    throw std::runtime_error(Texto.toStdString());
}

// A port the system has just handed out; the server takes it a moment later.
int PortaLivre() {
    // Listening on port 0 lets the system pick the number. The listener closes when S goes out of
    // scope at return, which leaves the port free for the server.
    QTcpServer S;
    if (!S.listen(QHostAddress::LocalHost, 0))
        Falha(QStringLiteral("sem porta livre: %1").arg(S.errorString()));
    return S.serverPort();
}

void Grava(const QString& Arquivo, const QByteArray& Texto) {
    QFile F(Arquivo);
    // A short write counts as a failure, just like a failed open.
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Texto) != Texto.size())
        Falha(QStringLiteral("não foi possível gravar %1").arg(Arquivo));
}

bool Responde(int Porta) {
    QTcpSocket S;
    S.connectToHost(QHostAddress::LocalHost, quint16(Porta));
    // Makes one connection attempt and waits at most 200 ms; the result is true once the server
    // accepts on the port.
    return S.waitForConnected(200);
}

} // namespace

TServidorFirebird::TServidorFirebird() {
    if (!FRaiz.isValid())
        Falha(QStringLiteral("pasta temporária do servidor Firebird"));
    for (const char* Exigido : {"/usr/sbin/firebird", "/usr/bin/isql-fb"})
        if (!QFile::exists(QLatin1String(Exigido)))
            Falha(QStringLiteral("%1 não está instalado (scripts/install-deps.sh instala o "
                                 "pacote do servidor Firebird)")
                      .arg(QLatin1String(Exigido)));
    const QDir Raiz(FRaiz.path());
    // The packaged engine, messages and character sets; configuration of our own.
    for (const char* Nome : {"plugins", "intl", "firebird.msg"})
        if (!QFile::link(KPastaFirebird + u'/' + QLatin1String(Nome),
                         Raiz.filePath(QLatin1String(Nome))))
            Falha(QStringLiteral("não foi possível ligar %1").arg(QLatin1String(Nome)));
    if (!QFile::copy(KPastaFirebird + QStringLiteral("/plugins.conf"),
                     Raiz.filePath(QStringLiteral("plugins.conf"))))
        Falha(QStringLiteral("plugins.conf"));
    // This lock folder is the one that FIREBIRD_LOCK names in Ambiente.
    Raiz.mkdir(QStringLiteral("lock"));
    const QString Seguranca = Raiz.filePath(QStringLiteral("security3.fdb"));
    // Maps the security.db alias to this root's own security file.
    Grava(Raiz.filePath(QStringLiteral("databases.conf")),
          QStringLiteral("security.db = %1\n").arg(Seguranca).toUtf8());
    // The port is picked before firebird.conf is written, because the file fixes it. Calling
    // Iniciar again after Parar reuses the same port.
    FPorta = PortaLivre();
    Grava(Raiz.filePath(QStringLiteral("firebird.conf")),
          QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                         "SecurityDatabase = %2\nAuthServer = Srp\nUserManager = Srp\n"
                         "ServerMode = Super\n")
              .arg(FPorta)
              .arg(Seguranca)
              .toUtf8());

    // The security database with its administrator, made by the embedded engine before
    // the server runs.
    const auto Isql = [this](const QString& Script) {
        QProcess P;
        P.setProcessEnvironment(Ambiente(QProcessEnvironment::systemEnvironment()));
        P.start(KIsql, {QStringLiteral("-q")});
        P.write(Script.toUtf8());
        P.closeWriteChannel();
        // Exceeding the 60 s limit or a non-zero exit code both fail. The output is checked as
        // well, so a failed statement raises even when isql exits with 0.
        if (!P.waitForFinished(60000) || P.exitCode() != 0)
            Falha(QStringLiteral("isql: %1").arg(QString::fromLocal8Bit(P.readAll())));
        const QByteArray Saida = P.readAll();
        if (Saida.contains("Statement failed") || Saida.contains("SQLSTATE"))
            Falha(QStringLiteral("isql: %1").arg(QString::fromLocal8Bit(Saida)));
    };
    // The first run creates the security database file. The second connects to it and adds the
    // administrator with the Srp plugin named in firebird.conf, so the two runs must happen in
    // this order.
    Isql(QStringLiteral("create database '%1' user '%2';\nexit;\n")
             .arg(Seguranca, QLatin1String(KUsuario)));
    Isql(QStringLiteral("connect '%1' user '%2';\ncreate user %2 password '%3' using plugin Srp;\n"
                        "commit;\nexit;\n")
             .arg(Seguranca, QLatin1String(KUsuario), QLatin1String(KSenha)));

    FProcesso.setProcessEnvironment(Ambiente(QProcessEnvironment::systemEnvironment()));
    // Server errors share one channel with normal output, so the readAll in Iniciar captures
    // whatever the server printed before it stopped.
    FProcesso.setProcessChannelMode(QProcess::MergedChannels);
    // A test killed or crashed takes its server with it.
    FProcesso.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    Iniciar();
}

void TServidorFirebird::Iniciar() {
    FProcesso.start(KServidor, {});
    // Waits up to 10 s for the process to start, then polls every 50 ms for up to 30 s until the
    // port answers. If the server stops running before it answers, its output becomes the error.
    if (!FProcesso.waitForStarted(10000))
        Falha(QStringLiteral("o servidor Firebird não iniciou: %1").arg(FProcesso.errorString()));
    const QDeadlineTimer Prazo(30000);
    while (!Responde(FPorta)) {
        if (FProcesso.state() != QProcess::Running)
            Falha(QStringLiteral("o servidor Firebird terminou: %1")
                      .arg(QString::fromLocal8Bit(FProcesso.readAll())));
        if (Prazo.hasExpired())
            Falha(QStringLiteral("o servidor Firebird não atende na porta %1").arg(FPorta));
        QThread::msleep(50);
    }
}

void TServidorFirebird::Derrubar() {
    // Does nothing when the server is not running, so calling Parar after Derrubar, or the
    // destructor after Parar, adds no further step.
    if (FProcesso.state() == QProcess::NotRunning)
        return;
    FProcesso.kill();
    FProcesso.waitForFinished(15000);
}

TServidorFirebird::~TServidorFirebird() {
    Parar();
}

void TServidorFirebird::Parar() {
    if (FProcesso.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first and allows 15 s to finish, then SIGKILL with 5 s more.
    FProcesso.terminate();
    if (!FProcesso.waitForFinished(15000)) {
        FProcesso.kill();
        FProcesso.waitForFinished(5000);
    }
}

QString TServidorFirebird::Endereco(const QString& Arquivo) const {
    // With port 3051 and file /tmp/a.fdb, this gives localhost/3051:/tmp/a.fdb.
    return QStringLiteral("localhost/%1:%2").arg(FPorta).arg(Arquivo);
}

QProcessEnvironment TServidorFirebird::Ambiente(QProcessEnvironment Base) const {
    // Pointing FIREBIRD at the root makes a child process use this root's configuration and
    // security database instead of the system's.
    Base.insert(QStringLiteral("FIREBIRD"), FRaiz.path());
    Base.insert(QStringLiteral("FIREBIRD_LOCK"),
                QDir(FRaiz.path()).filePath(QStringLiteral("lock")));
    return Base;
}

QString TServidorFirebird::Log() const {
    // Returns an empty string when the server has not written firebird.log yet.
    QFile F(QDir(FRaiz.path()).filePath(QStringLiteral("firebird.log")));
    return F.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(F.readAll()) : QString();
}
