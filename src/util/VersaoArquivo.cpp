#include "VersaoArquivo.h"

#include "Dialogos.h"
#include "Excecao.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

QString GetVersaoArquivo(const QString& Arquivo) {
    QFile F(Arquivo);
    if (!F.open(QIODevice::ReadOnly))
        throw TExcecao(QStringLiteral("Impossível obter informações da versão"));
    const QByteArray Conteudo = F.readAll();
    // Built at run time so that this code's own literals never look like a block.
    const QByteArray Marca = QByteArray("<<KQ_") + "VERSAO>>";
    const QByteArray Fim = QByteArray("<<KQ_") + "FIM>>";
    const qsizetype Inicio = Conteudo.indexOf(Marca);
    if (Inicio < 0) {
        TDialogos::ShowMessage(QStringLiteral("Sem informações sobre a versão"));
        return {};
    }
    const qsizetype Final = Conteudo.indexOf(Fim, Inicio);
    const QByteArray Bloco =
        Conteudo.mid(Inicio + Marca.size(), Final < 0 ? 256 : Final - Inicio - Marca.size());
    static const QRegularExpression Fixa(QStringLiteral("FIXA=(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+);"));
    const auto M = Fixa.match(QString::fromLatin1(Bloco));
    if (!M.hasMatch()) {
        TDialogos::ShowMessage(QStringLiteral("Sem informações fixas sobre a versão"));
        return {};
    }
    QStringList Numeros;
    for (int I = 1; I <= 4; ++I)
        Numeros << QString::number(M.captured(I).toULongLong());
    return Numeros.join(u'.');
}
