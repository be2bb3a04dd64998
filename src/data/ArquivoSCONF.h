#pragma once

#include <QHash>
#include <QMap>
#include <QString>

// The ERP's connection settings file: a data-packet XML (DATAPACKET, METADATA with
// one FIELD per field, ROWDATA with ROW elements whose attributes carry the values).
// Only the first row matters; every value in it is scrambled (see Crypto.h).
class TArquivoSCONF {
public:
    // Reads the first ROW of the file. Raises TExcecao with a Portuguese message when
    // the file cannot be read, is not a well-formed data packet or has no row.
    static TArquivoSCONF Ler(const QString& NomeArquivo);

    // Unscrambled value of a field of the first row; raises when the row lacks it.
    QString Campo(const QString& Nome) const;
    bool TemCampo(const QString& Nome) const { return FCampos.contains(Nome); }

    // Writes a file the ERP can read: the fields CAMPO_01 to CAMPO_80 (all but 59),
    // empty unless given in Valores (plain text, scrambled here). Raises when a value
    // is too long or holds a character the scrambled form cannot carry.
    static void Gravar(const QString& NomeArquivo, const QMap<QString, QString>& Valores);

    // Names of the fields the ERP writes, in file order.
    static QStringList NomesCampos();

private:
    QString FArquivo;
    QHash<QString, QString> FCampos; // scrambled, as read
};
