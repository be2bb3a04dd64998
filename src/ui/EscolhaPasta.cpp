#include "EscolhaPasta.h"

#include <QFileDialog>

QString TEscolhaPasta::Escolher(QWidget* Pai, const QString& Titulo) {
    if (IEscolhaPasta* E = FEscolha.load())
        return E->Escolher(Pai, Titulo);
    // The platform's own dialog, which offers to create a folder.
    return QFileDialog::getExistingDirectory(Pai, Titulo, QString(), QFileDialog::ShowDirsOnly);
}
