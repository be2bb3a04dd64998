#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSqlDatabase;
class TConexao;

// One prepared statement of a connection, as the query layer runs it. Row values come
// in the form TQuery hands out: NUMERIC and DECIMAL as exact decimal text with the
// column's scale ("12.50"), fixed-length text without its padding. What a statement
// does is committed on its own: at once for a statement without rows, when Encerra
// ends the rows otherwise.
class TComandoBD {
public:
    virtual ~TComandoBD() = default;

    // Runs the statement with one value per "?", in order; raises EBancoDados.
    virtual void Executa(const QList<QVariant>& Valores) = 0;
    // Names of the columns of the rows, as the database gives them.
    virtual QStringList Colunas() const = 0;
    // Reads the next row into Linha; false after the last one. Raises EBancoDados.
    virtual bool Proxima(QList<QVariant>& Linha) = 0;
    // Rows changed by the last execution of a statement without rows.
    virtual int LinhasAfetadas() = 0;
    // Ends the rows of the last execution and commits; raises EBancoDados.
    virtual void Encerra() = 0;
};

// Prepares Texto (positional "?" parameters) on the connection; raises EBancoDados.
// While a TEscopoTransacao is open on the connection, each execution runs in the
// scope's transaction and commits nothing of its own.
std::unique_ptr<TComandoBD> PreparaComando(TConexao& Conexao, const QString& Texto);

// The transaction of a TEscopoTransacao, started by the first statement that needs it.
class TTransacaoCompartilhada {
public:
    virtual ~TTransacaoCompartilhada() = default;
    // Starts it now if it is started only when a statement first needs it; raises
    // EBancoDados.
    virtual void Inicia() {}
    // Commits what was done, if anything; raises EBancoDados after rolling back.
    virtual void Confirma() = 0;
    virtual void Desfaz() noexcept = 0;
};
std::unique_ptr<TTransacaoCompartilhada> NovaTransacaoCompartilhada(TConexao& Conexao);

// The two ways of running it: the Qt driver's own statements, and Firebird's client
// library on the attachment of a Qt Firebird connection (ComandoFirebird.cpp).
std::unique_ptr<TComandoBD> PreparaComandoQt(const QSqlDatabase& Banco, int TipoBD,
                                             const QString& Texto);
std::unique_ptr<TComandoBD> PreparaComandoFirebird(TConexao& Conexao, const QSqlDatabase& Banco,
                                                   const QString& Texto);
std::unique_ptr<TTransacaoCompartilhada> NovaTransacaoFirebird(const QSqlDatabase& Banco);
