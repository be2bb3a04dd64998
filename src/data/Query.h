#pragma once

#include "TextoSQL.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class TComandoBD;
class TConexao;

// A statement or query on one connection. The text may hold "&NAME" macros and
// "{IF …}…{FI}" blocks (see TextoSQL.h) and ":NAME" parameters; a parameter name
// may appear more than once. Open fetches every row into memory and ends the
// database's work at once, so rows are then read by index and column name from any
// number of threads while nobody changes the query. Every statement commits on its
// own. Numeric columns come as exact decimal text with the column's scale ("12.50"),
// and a decimal parameter given as text is stored digit for digit: no binary
// floating-point value stands in between, either way.
class TQuery {
public:
    explicit TQuery(TConexao& Conexao, const QString& Sql = {});
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    TConexao& Conexao() const { return *FConexao; }

    // Text as written, with its macros and blocks; changing it closes the query.
    void SetSQL(const QString& Sql);
    const QString& SQL() const { return FSql; }
    // The text the database receives for the current macros and database kind.
    QString SQLExpandido() const;

    // Raw SQL text: only for text the program itself builds.
    void SetMacro(const QString& Nome, const QString& TextoSQL);
    // Values that came from outside, quoted so that they can only ever be data.
    void SetMacroTexto(const QString& Nome, const QString& Valor);
    void SetMacroTextos(const QString& Nome, const QStringList& Valores);
    void SetMacroInteiros(const QString& Nome, const QList<qint64>& Valores);
    QString Macro(const QString& Nome) const;
    const QMap<QString, QString>& Macros() const { return FMacros; }
    void SetMacros(const QMap<QString, QString>& Macros);

    void SetParam(const QString& Nome, const QVariant& Valor);
    QVariant Param(const QString& Nome) const;
    const QMap<QString, QVariant>& Params() const { return FParams; }
    void SetParams(const QMap<QString, QVariant>& Params);

    // Checks the statement with the database without running it.
    void Preparar();
    // Runs the query and keeps all its rows; nothing happens when it is already open.
    void Open();
    void Close();
    bool Ativa() const { return FAtiva; }
    // Runs a statement without rows; answers the number of rows it changed.
    int Execute();

    int RecordCount() const { return int(FLinhas.size()); }
    bool Vazia() const { return FLinhas.empty(); }
    QStringList Campos() const;
    // Index of a column (any letter case), -1 when the query has no such column.
    int IndiceCampo(const QString& Campo) const;

    // Row Idx (0-based) of the fetched rows; an unknown column or row raises.
    QVariant Valor(int Idx, const QString& Campo) const;
    bool Nulo(int Idx, const QString& Campo) const;
    // The value as text: "" for NULL, dates "dd/mm/yyyy" (a time of day other than
    // midnight follows as "hh:mm:ss"), times "hh:mm:ss", numbers with "." as decimal
    // separator, text blobs decoded from UTF-8.
    QString Texto(int Idx, const QString& Campo) const;
    // NULL is 0; a value that is not a whole number raises EConversao.
    qint64 Inteiro(int Idx, const QString& Campo) const;
    // Exact decimal text of a numeric value, "" for NULL; raises EConversao otherwise.
    QString Decimal(int Idx, const QString& Campo) const;

    // One row at a time, for rows too large to hold together: AbrirCursor runs the
    // query, each Proximo moves to the next row (false after the last one), and the
    // *Atual readers read that row.
    void AbrirCursor();
    bool Proximo();
    QVariant ValorAtual(const QString& Campo) const;
    QString TextoAtual(const QString& Campo) const;

private:
    // Prepares and runs the text for the current macros and parameters (cursor mode).
    std::unique_ptr<TComandoBD> Executa();
    // The expanded text with positional parameters, worked out once for the text and
    // macros in force.
    const TSQLPosicional& Posicional();
    // The kept statement for Texto on the current attachment, prepared when it is not.
    TComandoBD& Preparada(const QString& Texto);
    QList<QVariant> ValoresDosParametros(const QStringList& Nomes) const;
    void DescreveColunas(const QStringList& Nomes);
    int ColunaObrigatoria(const QString& Campo) const;
    const QVariant& Celula(int Idx, const QString& Campo) const;

    TConexao* FConexao;
    QString FSql;
    QMap<QString, QString> FMacros;
    QMap<QString, QVariant> FParams;
    std::optional<TSQLPosicional> FPosicional;
    bool FAtiva = false;
    QStringList FCampos; // upper case
    QHash<QString, int> FIndices;
    std::vector<QList<QVariant>> FLinhas;
    std::unique_ptr<TComandoBD> FCursor;
    QList<QVariant> FLinhaAtual;
    // The statement of the last Open or Execute, kept prepared for the next one of the
    // same text on the same attachment.
    std::unique_ptr<TComandoBD> FPreparada;
    QString FTextoPreparado;
    QVariant FAnexoPreparado;
    bool FColunasDaPreparada = false; // FCampos describe FPreparada's columns
};

// Text of a value read by TQuery (rules of TQuery::Texto).
QString TextoDoValor(const QVariant& Valor);
