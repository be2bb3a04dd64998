#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A private Firebird server for one test: its own folder as the server's root (its
// configuration, security database, lock files), its own port on 127.0.0.1, started by
// the constructor and stopped by the destructor. The program's processes reach it
// through "localhost:" as a store's ERP does, their client reading the server's root
// (Ambiente); the test process names the port itself (Endereco), so that any number
// of servers can come and go in one test process.
class TServidorFirebird {
public:
    // Raises std::runtime_error when the server cannot be set up or does not answer.
    TServidorFirebird();
    ~TServidorFirebird();
    TServidorFirebird(const TServidorFirebird&) = delete;
    TServidorFirebird& operator=(const TServidorFirebird&) = delete;

    // Stops the server as its service would be stopped (SIGTERM), and starts it again
    // on the same port with the same databases.
    void Parar();
    void Iniciar();
    // Ends the server at once (SIGKILL), as a crash or a pulled cable would: its
    // clients' connections break now, whatever they are doing.
    void Derrubar();

    int Porta() const { return FPorta; }
    bool Ativo() const { return FProcesso.state() == QProcess::Running; }
    // What the server has written to its own log so far.
    QString Log() const;
    QString Raiz() const { return FRaiz.path(); }
    // The database string of a file on this server for the test process:
    // "localhost/<port>:<file>".
    QString Endereco(const QString& Arquivo) const;
    // Variables a child process needs to reach this server as "localhost:<file>".
    QProcessEnvironment Ambiente(QProcessEnvironment Base) const;

    static constexpr const char* KUsuario = "SYSDBA";
    static constexpr const char* KSenha = "masterkey";

private:
    QTemporaryDir FRaiz;
    int FPorta = 0;
    QProcess FProcesso;
};
