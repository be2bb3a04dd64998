#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

class TTransacaoCompartilhada;

// What it takes to reach the ERP database.
struct TParamsConexao {
    int TipoBD = 0;   // 0 Firebird, 3 Oracle
    QString Database; // Firebird file path or host:path; Oracle connect identifier
    QString Usuario;
    QString Senha;
    QString VendorLib; // client library named by the ERP; the Qt driver loads its own

    // Qt driver of the kind: "QIBASE" for Firebird, "QOCI" for Oracle.
    QString Driver() const;
};

// One named Qt database connection, used only by the thread that created it. The
// connection is opened on first use and closed and removed when the object goes.
class TConexao {
public:
    TConexao(const QString& NomeBase, const TParamsConexao& Params);
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // Opens the connection when it is closed; raises TExcecao with the driver's message.
    void Abrir();
    // Rolls back what is pending and closes; a later use opens it again.
    void Fechar();
    bool Aberta() const;
    // Whether the open connection still answers the database (a trivial query);
    // false when it is closed or was shut down from the other side.
    bool Responde();

    // The open connection (opened here when needed).
    QSqlDatabase Banco();

    // Runs one statement that returns no rows, committed on its own.
    void Executa(const QString& Sql);

    const QString& Nome() const { return FNome; }
    int TipoBD() const { return FParams.TipoBD; }
    const TParamsConexao& Params() const { return FParams; }

    // The transaction of the open TEscopoTransacao, nullptr outside one.
    TTransacaoCompartilhada* TransacaoCompartilhada() const { return FCompartilhada.get(); }

private:
    friend class TEscopoTransacao;
    QString FNome;
    TParamsConexao FParams;
    std::unique_ptr<TTransacaoCompartilhada> FCompartilhada;
};

// One unit of work on a connection: from here until Conclui the statements the query
// layer runs on it (TQuery, not TConexao::Executa) share one transaction, where each
// would otherwise commit on its own. The engine keeps one on each worker's connection
// for a record's status row and the next record's reads, so that each record costs the
// database one transaction: starting and ending one has the database write its state.
// A scope left without Conclui rolls back. Cursors are to be read to the end inside it.
class TEscopoTransacao {
public:
    explicit TEscopoTransacao(TConexao& Cnx);
    ~TEscopoTransacao();
    TEscopoTransacao(const TEscopoTransacao&) = delete;
    TEscopoTransacao& operator=(const TEscopoTransacao&) = delete;

    // Starts the transaction now rather than at its first statement, so that what the
    // database writes to start one is not paid later at a moment that counts more;
    // raises EBancoDados.
    void Inicia();
    // Commits; raises EBancoDados, after rolling back, when the database refuses.
    void Conclui();

private:
    TConexao& FCnx;
};
