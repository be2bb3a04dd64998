/*
 * gtest uses these PrintTo overloads to show Qt values in failure messages as readable text
 * instead of raw bytes.
 */
#pragma once

// Readable Qt values in test failure messages (included in every test source).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& Texto, std::ostream* Saida) {
    *Saida << '"' << Texto.toStdString() << '"';
}
// Quotes go between and around the items: {a, b} prints as ["a", "b"], and an empty list as [""].
inline void PrintTo(const QStringList& Lista, std::ostream* Saida) {
    *Saida << '[' << Lista.join(QStringLiteral("\", \"")).prepend(u'"').append(u'"').toStdString()
           << ']';
}
inline void PrintTo(const QDate& Data, std::ostream* Saida) {
    *Saida << Data.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QDateTime& Momento, std::ostream* Saida) {
    *Saida << Momento.toString(Qt::ISODateWithMs).toStdString();
}
// Type name and text side by side, e.g. QVariant(int, 5).
inline void PrintTo(const QVariant& Valor, std::ostream* Saida) {
    *Saida << "QVariant(" << Valor.typeName() << ", " << Valor.toString().toStdString() << ')';
}
