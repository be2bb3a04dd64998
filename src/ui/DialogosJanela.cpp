/*
 * Shows the program's messages and yes/no questions as modal boxes over the active window, titled
 * with the application's display name, after turning every line break into a plain newline.
 */
#include "DialogosJanela.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// Pairs go first, then lone carriage returns; the other order would turn each pair into two
// newlines.
QString Linhas(QString Texto) {
    Texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Texto.replace(u'\r', u'\n');
    return Texto;
}
} // namespace

void TDialogosJanela::Mensagem(TTipoDialogo Tipo, const QString& Texto) {
    QWidget* Pai = QApplication::activeWindow();
    const QString Titulo = QApplication::applicationDisplayName();
    switch (Tipo) {
    case TTipoDialogo::Informacao:
        QMessageBox::information(Pai, Titulo, Linhas(Texto));
        break;
    case TTipoDialogo::Aviso:
        QMessageBox::warning(Pai, Titulo, Linhas(Texto));
        break;
    case TTipoDialogo::Erro:
        QMessageBox::critical(Pai, Titulo, Linhas(Texto));
        break;
    }
}

bool TDialogosJanela::Pergunta(const QString& Texto) {
    return QMessageBox::warning(
               QApplication::activeWindow(), QApplication::applicationDisplayName(), Linhas(Texto),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
