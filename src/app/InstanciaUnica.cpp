/*
 * Implements the per-user single-instance guard as an exclusive, non-blocking flock on a lock file
 * plus a Unix socket in the same folder. AlreadyRunning takes the lock. The winner checks that no
 * older instance still answers on the socket, binds the socket, hands it to a QLocalServer and
 * writes its pid into the lock file. The loser connects to that socket and writes the parameter
 * count and text. Libera, which the destructor also calls, closes the server, removes the socket
 * file and closes the lock descriptor, which drops the lock. Any failure to make the files raises
 * TExcecao carrying the errno.
 */
#include "InstanciaUnica.h"

#include "util/Excecao.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Codigo is an errno: the one the system call set, or one chosen here (ENOTDIR, EACCES,
// ENAMETOOLONG, EINVAL) for a check this code makes itself.
[[noreturn]] void ErroCriacao(const QString& Nome, int Codigo) {
    throw TExcecao(QStringLiteral("Error creating shared memory %1 (%2)").arg(Nome).arg(Codigo));
}

QByteArray Local(const QString& Caminho) {
    return QFile::encodeName(Caminho);
}

// For whoever looks at the folder: which process holds the guard. Nothing reads it.
void GravaPid(int Arquivo) {
    const QByteArray Pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Truncating first keeps a shorter pid from leaving the tail of a longer one: "123456\n"
    // overwritten by "42\n" would otherwise read "42\n456\n". A failed write is ignored.
    if (::ftruncate(Arquivo, 0) != 0)
        return;
    const ssize_t Gravados = ::write(Arquivo, Pid.constData(), size_t(Pid.size()));
    Q_UNUSED(Gravados);
}

// Time a try to reach the holder may take: connecting to a local socket either works
// at once (the kernel queues it even while the holder is busy) or fails at once.
constexpr int KEsperaConexaoMs = 1000;

} // namespace

const QString TInstanciaUnica::KChaveInstancia =
    QStringLiteral("{R7TK32QM-H28W-61D4-ZMLP-XVB8823KW4NE}");

TInstanciaUnica::TInstanciaUnica(const QString& Pasta, bool CriaPasta)
    : FPasta(Pasta), FPastaPropria(CriaPasta) {
    // An empty Pasta takes the default folder. Only the /tmp fallback, used when both variables
    // are empty, is made and checked by this class.
    if (FPasta.isEmpty()) {
        FPasta = PastaPadrao();
        FPastaPropria = qEnvironmentVariableIsEmpty("KELQUORVANTA_RUNTIME_DIR") &&
                        qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR");
    }
}

TInstanciaUnica::~TInstanciaUnica() {
    Libera();
}

QString TInstanciaUnica::PastaPadrao() {
    for (const char* Variavel : {"KELQUORVANTA_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
        const QString Pasta = qEnvironmentVariable(Variavel);
        if (!Pasta.isEmpty())
            return Pasta;
    }
    return QStringLiteral("/tmp/kelquorvanta-%1").arg(::getuid());
}

QString TInstanciaUnica::TextoParametros(const QStringList& Parametros) {
    // Example: {"a"} gives "a" and {"a", "b"} gives "a\r\nb".
    return Parametros.size() == 1 ? Parametros.first() : Parametros.join(QStringLiteral("\r\n"));
}

void TInstanciaUnica::SetTentativas(int Tentativas, int IntervaloMs) {
    // Clamped to at least one try and to a sleep of zero or more.
    FTentativas = qMax(1, Tentativas);
    FIntervaloMs = qMax(0, IntervaloMs);
}

void TInstanciaUnica::SetAoReceberParametros(std::function<void(int, const QString&)> Funcao) {
    FAoReceber = std::move(Funcao);
}

bool TInstanciaUnica::Criada() const {
    return FTrava >= 0;
}

QString TInstanciaUnica::NomeTrava() const {
    return QDir(FPasta).filePath(FNome + QStringLiteral(".lock"));
}

QString TInstanciaUnica::NomeSocket() const {
    return QDir(FPasta).filePath(FNome + QStringLiteral(".sock"));
}

void TInstanciaUnica::PreparaPasta() const {
    // A folder in /tmp that someone else made first could let them take the guard
    // or see its files: it must be this user's own and closed to everyone else.
    const QByteArray Caminho = Local(FPasta);
    // EEXIST is accepted because a folder left by an earlier run is reused; the checks below then
    // apply to it either way.
    if (::mkdir(Caminho.constData(), 0700) != 0 && errno != EEXIST)
        ErroCriacao(FPasta, errno);
    struct stat Info = {};
    // lstat reports a symbolic link at this path as a link, not a directory, so the S_ISDIR test
    // refuses it instead of following it.
    if (::lstat(Caminho.constData(), &Info) != 0)
        ErroCriacao(FPasta, errno);
    if (!S_ISDIR(Info.st_mode))
        ErroCriacao(FPasta, ENOTDIR);
    // 077 keeps the group and other bits: mode 0755 leaves 055 and is refused; 0700 leaves 0.
    if (Info.st_uid != ::getuid() || (Info.st_mode & 077) != 0)
        ErroCriacao(FPasta, EACCES);
}

bool TInstanciaUnica::AlreadyRunning(const QString& InstanceName, bool SendParameters,
                                     const QStringList& Parametros) {
    if (FChamado) {
        std::fprintf(stderr, "Do not call AlreadyRunning more than once!\n");
        std::fflush(stderr);
        std::abort();
    }
    FChamado = true;
    FNome = InstanceName;

    if (FPastaPropria)
        PreparaPasta();
    const int Trava = ::open(Local(NomeTrava()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (Trava < 0)
        ErroCriacao(NomeTrava(), errno);
    int Resultado;
    // The call is repeated only when a signal interrupted it; LOCK_NB keeps it from waiting for a
    // holder.
    do
        Resultado = ::flock(Trava, LOCK_EX | LOCK_NB);
    while (Resultado != 0 && errno == EINTR);
    if (Resultado != 0) {
        const int Codigo = errno;
        ::close(Trava);
        // EWOULDBLOCK means another process holds the lock. The code then goes on to the parameter
        // hand-over and returns true; any other errno raises.
        if (Codigo != EWOULDBLOCK)
            ErroCriacao(NomeTrava(), Codigo);
    } else if (SocketResponde()) {
        // Someone answers without holding this lock: the lock file was removed and
        // made again while that instance ran. It is still the first one.
        ::close(Trava);
    } else {
        // FTrava is set before Escuta, so that Libera, on failure, closes the lock and removes any
        // socket file already made.
        FTrava = Trava;
        try {
            Escuta();
        } catch (...) {
            Libera();
            throw;
        }
        // The pid is written only once the socket is listening, so the file names a holder that is
        // able to receive hand-overs.
        GravaPid(FTrava);
        return false;
    }
    if (SendParameters && !Parametros.isEmpty())
        EntregaParametros(Parametros);
    return true;
}

bool TInstanciaUnica::SocketResponde() const {
    QLocalSocket Socket;
    Socket.connectToServer(NomeSocket());
    const bool Conectado = Socket.waitForConnected(KEsperaConexaoMs);
    Socket.abort();
    return Conectado;
}

void TInstanciaUnica::Escuta() {
    // Only the lock's holder gets here: a socket file left behind belongs to an
    // instance that ended without removing it (SocketResponde found nobody on it).
    const QByteArray Caminho = Local(NomeSocket());
    // ENOENT, meaning no file was left behind, is the usual case.
    if (::unlink(Caminho.constData()) != 0 && errno != ENOENT)
        ErroCriacao(NomeSocket(), errno);
    sockaddr_un Endereco = {};
    Endereco.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, hence >=; the zeroed struct supplies that
    // zero.
    if (size_t(Caminho.size()) >= sizeof(Endereco.sun_path))
        ErroCriacao(NomeSocket(), ENAMETOOLONG);
    std::memcpy(Endereco.sun_path, Caminho.constData(), size_t(Caminho.size()));
    const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        ErroCriacao(NomeSocket(), errno);
    // Backlog 16: that many later starts can be queued by the kernel before the holder accepts
    // them.
    if (::bind(Socket, reinterpret_cast<sockaddr*>(&Endereco), sizeof(Endereco)) != 0 ||
        ::listen(Socket, 16) != 0) {
        const int Codigo = errno;
        ::close(Socket);
        ErroCriacao(NomeSocket(), Codigo);
    }
    FServidor = std::make_unique<QLocalServer>();
    // The QLocalServer takes over the socket bound above; when it refuses, the descriptor is
    // closed here.
    if (!FServidor->listen(qintptr(Socket))) {
        ::close(Socket);
        ErroCriacao(NomeSocket(), EINVAL);
    }
    QLocalServer* Servidor = FServidor.get();
    // The message is read on disconnect: the sender writes everything and then disconnects, so
    // readAll then holds the whole message. A truncated or malformed stream fails the status check
    // and is dropped.
    QObject::connect(Servidor, &QLocalServer::newConnection, Servidor, [this, Servidor] {
        while (QLocalSocket* Conexao = Servidor->nextPendingConnection()) {
            QObject::connect(Conexao, &QLocalSocket::disconnected, Conexao, [this, Conexao] {
                QDataStream Leitura(Conexao->readAll());
                quint32 Quantidade = 0;
                QString Texto;
                Leitura >> Quantidade >> Texto;
                if (Leitura.status() == QDataStream::Ok && FAoReceber)
                    FAoReceber(int(Quantidade), Texto);
                Conexao->deleteLater();
            });
        }
    });
}

bool TInstanciaUnica::EntregaParametros(const QStringList& Parametros) const {
    QByteArray Dados;
    {
        QDataStream Escrita(&Dados, QIODevice::WriteOnly);
        // A quint32 count, then the text, in QDataStream's default format, in the same order the
        // reader in Escuta expects. The block closes the stream before Dados is sent.
        Escrita << quint32(Parametros.size()) << TextoParametros(Parametros);
    }
    // The sleep comes only between tries. With the defaults that is 11 tries and 10 waits of 1000
    // ms, plus up to 1000 ms for each connect.
    for (int Tentativa = 0; Tentativa < FTentativas; ++Tentativa) {
        if (Tentativa > 0)
            QThread::msleep(FIntervaloMs);
        QLocalSocket Socket;
        Socket.connectToServer(NomeSocket());
        if (!Socket.waitForConnected(KEsperaConexaoMs))
            continue;
        Socket.write(Dados);
        // An empty write buffer also counts as written, because waitForBytesWritten returns false
        // when the data had already been flushed.
        const bool Escrito = Socket.waitForBytesWritten(KEsperaConexaoMs) || !Socket.bytesToWrite();
        Socket.disconnectFromServer();
        if (Socket.state() != QLocalSocket::UnconnectedState)
            Socket.waitForDisconnected(KEsperaConexaoMs);
        // A try that connected but could not write is repeated like one that could not connect.
        if (Escrito)
            return true;
    }
    return false;
}

void TInstanciaUnica::Libera() {
    // Nothing to do when this object never held the guard, so the destructor leaves the files of
    // an instance that lost alone.
    if (FTrava < 0)
        return;
    if (FServidor) {
        FServidor->close();
        FServidor.reset();
    }
    // Still under the lock: no other instance can have made its socket yet.
    ::unlink(Local(NomeSocket()).constData());
    ::close(FTrava);
    FTrava = -1;
}
