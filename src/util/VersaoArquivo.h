#pragma once

#include <QString>

// Version embedded in an executable of this program, as "major.minor.release.build".
// A file without the version block, or whose block lacks the fixed part, is told
// through the dialog service and answers empty; a file that cannot be read raises.
QString GetVersaoArquivo(const QString& Arquivo);
