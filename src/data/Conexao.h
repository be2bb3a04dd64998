#pragma once

#include <QSqlDatabase>
#include <QString>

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

private:
    QString FNome;
    TParamsConexao FParams;
};
