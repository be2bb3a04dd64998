/*
 * Opens a path with the installed opener when one is set, otherwise with the desktop.
 */
#include "AbrirNoShell.h"

#include <QDesktopServices>
#include <QUrl>

void TAbrirNoShell::Abrir(const QString& Caminho) {
    if (IAbrirNoShell* A = FAbridor.load()) {
        A->Abrir(Caminho);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(Caminho));
}
