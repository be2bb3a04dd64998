#pragma once

#include <QString>
#include <QStringList>

// Creation of an empty Firebird database and the split of a DDL script into its
// statements, for the tools and tests that build an ERP stand-in from db/firebird/.
class TCriaBanco {
public:
    // Creates an empty database file (default character set UTF8) with the engine the
    // client library finds: embedded for a plain path. Raises TExcecao with the
    // engine's message, for example when the file already exists.
    static void CriaBancoVazio(const QString& Caminho, const QString& Usuario,
                               const QString& Senha);
    // The statements of a script file (";" ends a statement, a line starting with
    // "--" is a comment); resource paths (":/...") are read too.
    static QStringList ComandosDoScript(const QString& Arquivo);
};
