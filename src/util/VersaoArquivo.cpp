#include "VersaoArquivo.h"

#include "Dialogos.h"
#include "Excecao.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

namespace {

// An executable is tens of megabytes, more with its debugging information; read whole,
// it alone would set the peak memory of the program that reads it at start.
constexpr qint64 KTamanhoPedaco = qint64(1) << 20;

// The text between Marca and Fim, read a piece at a time; the 256 bytes after Marca when
// Fim never comes; null without Marca.
QByteArray LeBloco(QFile& F, const QByteArray& Marca, const QByteArray& Fim) {
    QByteArray Janela;
    qsizetype Inicio = -1;
    while (Inicio < 0) {
        const QByteArray Pedaco = F.read(KTamanhoPedaco);
        if (Pedaco.isEmpty())
            return {};
        Janela += Pedaco;
        Inicio = Janela.indexOf(Marca);
        // A marker cut by the end of this piece ends in the next one.
        if (Inicio < 0)
            Janela = Janela.right(Marca.size() - 1);
    }
    QByteArray Bloco = Janela.mid(Inicio + Marca.size());
    qsizetype Final = Bloco.indexOf(Fim);
    while (Final < 0) {
        const QByteArray Pedaco = F.read(KTamanhoPedaco);
        if (Pedaco.isEmpty())
            return Bloco.left(256);
        const qsizetype Procura = qMax<qsizetype>(0, Bloco.size() - Fim.size() + 1);
        Bloco += Pedaco;
        Final = Bloco.indexOf(Fim, Procura);
    }
    return Bloco.left(Final);
}

} // namespace

QString GetVersaoArquivo(const QString& Arquivo) {
    QFile F(Arquivo);
    if (!F.open(QIODevice::ReadOnly))
        throw TExcecao(QStringLiteral("Impossível obter informações da versão"));
    // Built at run time so that this code's own literals never look like a block.
    const QByteArray Marca = QByteArray("<<KQ_") + "VERSAO>>";
    const QByteArray Fim = QByteArray("<<KQ_") + "FIM>>";
    const QByteArray Bloco = LeBloco(F, Marca, Fim);
    if (Bloco.isNull()) {
        TDialogos::ShowMessage(QStringLiteral("Sem informações sobre a versão"));
        return {};
    }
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
