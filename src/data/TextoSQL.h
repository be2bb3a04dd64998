#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The statement text the database receives, built from the text written in the
// program: "{IF &NAME}…{FI}" blocks kept when the macro NAME has a value, "{IF
// ORACLE}…{FI}" and "{IF FIREBIRD}…{FI}" kept for that database kind (blocks may
// nest), and every "&NAME" replaced by the macro's raw text (empty when not set).
// Quoted literals and quoted identifiers pass through untouched. Macro names are
// matched without regard to case; Macros holds them in upper case. Raises TExcecao
// on an unknown condition or unbalanced blocks.
QString ExpandeSQL(const QString& Sql, const QMap<QString, QString>& Macros, int TipoBD);

// The text with each ":NAME" parameter replaced by a positional "?", and the names
// (upper case) in order of appearance; a name used twice appears twice.
struct TSQLPosicional {
    QString Texto;
    QStringList Parametros;
};
TSQLPosicional ParametrosPosicionais(const QString& Sql);

// Data that came from outside, made safe to place in a macro.
QString LiteralSQL(const QString& Texto);               // 'it''s'
QString ListaLiteraisSQL(const QStringList& Textos);    // 'a', 'b'
QString ListaInteirosSQL(const QList<qint64>& Numeros); // 1, 2, 3
