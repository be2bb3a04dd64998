#pragma once

#include <QString>

// The program's base folder: where the ini file, the log and JSON folders and the
// first sconf.xml look-up live. The executable's folder, unless the environment
// variable KELQUORVANTA_HOME names another (tests always set it).
class TCaminhos {
public:
    static QString Base();                          // without a trailing separator
    static QString NaBase(const QString& Relativo); // Base() + "/" + Relativo
    static QString PastaExecutavel();
};
