#pragma once

#include <QChar>
#include <QString>

// Separators of the PATH list and of folders. Injectable so that both platforms'
// rules can be exercised on either.
struct TSeparadores {
    QChar Lista;
    QChar Pasta;
    static TSeparadores Windows() { return {QLatin1Char(';'), QLatin1Char('\\')}; }
    static TSeparadores Unix() { return {QLatin1Char(':'), QLatin1Char('/')}; }
    static TSeparadores Plataforma();
};

// The ERP's installation folder found in a PATH value: the first entry containing
// "kelmaro" (any case), cut right after its first folder named exactly "kelmaro"
// (any case); when no folder has that name, the whole entry and a separator.
// Entries are kept whole: a folder name with blanks is a normal folder name.
// Raises "Não foi encontrado o caminho do Kelmaro no PATH do sistema." when no
// entry qualifies.
QString KelmaroPathDe(const QString& Path, const TSeparadores& Sep);

// Path of sconf.xml: the one in PastaBase when it exists, else the one in the ERP
// folder found in Path (not checked: a missing file fails when it is read).
QString SCONFFileNameDe(const QString& PastaBase, const QString& Path, const TSeparadores& Sep);
