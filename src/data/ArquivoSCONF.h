#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

// How TArquivoSCONF::Gravar encodes the file.
enum class TFormaSCONF {
    fsUtf8, // UTF-8, with the encoding declared
    fsByte  // one byte per character and no encoding declared, as the ERP itself writes
};

// The ERP's connection settings file: a data-packet XML (DATAPACKET, METADATA with
// one FIELD per field, ROWDATA with ROW elements whose attributes carry the values).
// Only the first row matters; every value in it is scrambled (see Crypto.h).
//
// The ERP's dataset writer is not a strict XML writer: its scrambled values are single
// bytes, written one byte per character with no encoding declared, and some of them
// are control characters that XML 1.0 forbids even as references. The reader therefore
// takes the file as that writer leaves it instead of going through an XML parser.
class TArquivoSCONF {
public:
    // Reads the first ROW of the file. Raises TExcecao with a Portuguese message when
    // the file cannot be read, is not a well-formed data packet or has no row.
    static TArquivoSCONF Ler(const QString& NomeArquivo);
    // The same reading of a file's bytes already in memory; NomeArquivo only names the
    // file in the messages.
    static TArquivoSCONF LerConteudo(const QByteArray& Bytes, const QString& NomeArquivo);

    // Unscrambled value of a field of the first row. A field declared in METADATA but
    // left out of the row (how the ERP stores an empty value) reads as empty text;
    // raises when the file names the field nowhere.
    QString Campo(const QString& Nome) const;
    bool TemCampo(const QString& Nome) const {
        return FCampos.contains(Nome) || FDeclarados.contains(Nome);
    }

    // Writes a file the ERP can read: the fields CAMPO_01 to CAMPO_80 (all but 59),
    // empty unless given in Valores (plain text, scrambled here). Every character from
    // U+0000 to U+00FF can be written in either form; raises when a value is too long or
    // holds a character beyond one byte.
    static void Gravar(const QString& NomeArquivo, const QMap<QString, QString>& Valores,
                       TFormaSCONF Forma = TFormaSCONF::fsUtf8);

    // Names of the fields the ERP writes, in file order.
    static QStringList NomesCampos();

private:
    QString FArquivo;
    QHash<QString, QString> FCampos; // scrambled, as read
    QSet<QString> FDeclarados;       // named in METADATA
};
