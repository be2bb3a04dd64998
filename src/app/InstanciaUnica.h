#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

// At most one instance of the program per user, window and headless run alike, so
// that two runs never work on one ERP at the same time.
//
// The guard is a lock file and a local socket in the user's runtime folder, both
// named after the instance key. The lock (flock) decides who is first: the kernel
// drops it with its holder, however that process ended, so a killed instance never
// blocks the next start, and two starts at the same moment cannot both win, which a
// socket alone (connect, remove the stale file, listen) cannot promise. The socket
// only carries a later start's command-line parameters to the holder; the holder
// finds a socket file left by a killed instance (nothing answers it) and replaces it.
//
// Runtime folder: KELQUORVANTA_RUNTIME_DIR (tests), else XDG_RUNTIME_DIR, else
// /tmp/kelquorvanta-<uid>, created with mode 0700 and refused when another user owns
// it or others may enter it.
class TInstanciaUnica {
public:
    static const QString KChaveInstancia; // "{R7TK32QM-H28W-61D4-ZMLP-XVB8823KW4NE}"

    // Pasta: the folder of the guard's files; empty for the runtime folder above.
    // CriaPasta: the folder is this class's own (the /tmp fallback): made with mode
    // 0700 when missing, refused when another user owns it or others may enter it.
    explicit TInstanciaUnica(const QString& Pasta = {}, bool CriaPasta = false);
    // Releases the guard when this object holds it.
    ~TInstanciaUnica();
    TInstanciaUnica(const TInstanciaUnica&) = delete;
    TInstanciaUnica& operator=(const TInstanciaUnica&) = delete;

    // True when another instance holds the guard named InstanceName: then, when
    // SendParameters is set and Parametros is not empty, the parameters are first
    // handed to that instance (TextoParametros), with a few tries apart
    // (SetTentativas). False when this object now holds the guard; it keeps it until
    // it is destroyed. Raises TExcecao "Error creating shared memory <file> (<errno>)"
    // when the guard's files cannot be made. May be called once per object: a second
    // call stops the process, since it means the program start ran twice.
    bool AlreadyRunning(const QString& InstanceName, bool SendParameters,
                        const QStringList& Parametros = {});

    // How many times a second instance tries to reach the holder and how long it
    // waits between tries (default 11 tries, 1000 ms apart: about 11 s at most).
    void SetTentativas(int Tentativas, int IntervaloMs);
    // Called by the holder, on its thread's event loop, for every hand-over received
    // (parameter count and text). The program ignores them: nothing is installed.
    void SetAoReceberParametros(std::function<void(int Quantidade, const QString& Texto)> Funcao);

    bool Criada() const; // this object holds the guard
    QString Pasta() const { return FPasta; }
    QString NomeTrava() const;  // the lock file
    QString NomeSocket() const; // the socket the holder listens on

    static QString PastaPadrao();
    // The text handed over: the single parameter itself, or all of them joined by CR LF.
    static QString TextoParametros(const QStringList& Parametros);

private:
    void PreparaPasta() const;
    bool SocketResponde() const;
    void Escuta();
    bool EntregaParametros(const QStringList& Parametros) const;
    void Libera();

    QString FPasta;
    bool FPastaPropria = false; // the /tmp fallback, which this class creates and checks
    QString FNome;
    bool FChamado = false;
    int FTrava = -1; // descriptor of the locked file while this object holds the guard
    std::unique_ptr<QLocalServer> FServidor;
    int FTentativas = 11;
    int FIntervaloMs = 1000;
    std::function<void(int, const QString&)> FAoReceber;
};
