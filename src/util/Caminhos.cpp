/*
 * Finds the program's base folder from an environment override or the executable's folder, and
 * builds paths under it.
 */
#include "Caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString TCaminhos::PastaExecutavel() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before any application object exists, falls back to the folder of the running executable's
    // /proc link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString TCaminhos::Base() {
    const QString Home = qEnvironmentVariable("KELQUORVANTA_HOME");
    const QString Pasta = Home.isEmpty() ? PastaExecutavel() : Home;
    // A relative override resolves against the working directory; cleanPath drops trailing
    // separators.
    return QDir::cleanPath(QDir(Pasta).absolutePath());
}

QString TCaminhos::NaBase(const QString& Relativo) {
    return Base() + QLatin1Char('/') + Relativo;
}
