/*
 * Finds the ERP's sconf.xml: a copy in the base folder wins; otherwise the folder comes from the
 * first PATH entry that mentions kelmaro in any case, cut after its folder of that name.
 * Separators are passed in, so either platform's rules can be applied on any system.
 */
#include "CaminhoKelmaro.h"

#include "util/Excecao.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString KNomeArquivo = QStringLiteral("sconf.xml");
const QString KKelmaro = QStringLiteral("kelmaro");

// A PATH entry as the shell would use it: blanks around it and enclosing double
// quotes removed.
QString LimpaEntrada(QString Entrada) {
    Entrada = Entrada.trimmed();
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing quote.
    if (Entrada.size() >= 2 && Entrada.startsWith(QLatin1Char('"')) &&
        Entrada.endsWith(QLatin1Char('"')))
        Entrada = Entrada.mid(1, Entrada.size() - 2).trimmed();
    return Entrada;
}

} // namespace

TSeparadores TSeparadores::Plataforma() {
#ifdef Q_OS_WIN
    return Windows();
#else
    return Unix();
#endif
}

QString KelmaroPathDe(const QString& Path, const TSeparadores& Sep) {
    QString Entrada;
    for (const QString& Parte : Path.split(Sep.Lista)) {
        const QString Limpa = LimpaEntrada(Parte);
        // KKelmaro is lowercase, so lowering the entry makes this match case-insensitive.
        if (Limpa.toLower().contains(KKelmaro)) {
            Entrada = Limpa;
            break;
        }
    }
    if (Entrada.isEmpty())
        throw TExcecao(
            QStringLiteral("Não foi encontrado o caminho do Kelmaro no PATH do sistema."));

    QStringList Componentes = Entrada.split(Sep.Pasta);
    // A trailing separator would otherwise come out doubled.
    if (Componentes.size() > 1 && Componentes.last().isEmpty())
        Componentes.removeLast();
    QString Resultado;
    for (const QString& Componente : Componentes) {
        Resultado += Componente;
        // For example, "C:\Prog\KELMARO\bin" gives "C:\Prog\KELMARO", which has no trailing
        // separator.
        if (Componente.toLower() == KKelmaro)
            return Resultado;
        Resultado += Sep.Pasta;
    }
    return Resultado;
}

QString SCONFFileNameDe(const QString& PastaBase, const QString& Path, const TSeparadores& Sep) {
    // QDir::filePath joins the name with '/', whatever Sep holds.
    const QString Local = QDir(PastaBase).filePath(KNomeArquivo);
    if (QFileInfo::exists(Local))
        return Local;
    return KelmaroPathDe(Path, Sep) + Sep.Pasta + KNomeArquivo;
}
