#include "ArquivoSCONF.h"

#include "Crypto.h"
#include "util/Excecao.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int KTamanhoCampo = 255;

QString ErroFormato(const QString& Arquivo, const QString& Detalhe) {
    return QStringLiteral("O arquivo %1 não é um arquivo de configuração válido: %2")
        .arg(Arquivo, Detalhe);
}

// Characters XML 1.0 cannot carry at all, not even as a character reference.
bool ProibidoEmXml(QChar C) {
    const char16_t U = C.unicode();
    return U < 0x20 && U != u'\t' && U != u'\n' && U != u'\r';
}

} // namespace

QStringList TArquivoSCONF::NomesCampos() {
    QStringList Nomes;
    for (int N = 1; N <= 80; ++N)
        if (N != 59)
            Nomes << QStringLiteral("CAMPO_%1").arg(N, 2, 10, QLatin1Char('0'));
    return Nomes;
}

TArquivoSCONF TArquivoSCONF::Ler(const QString& NomeArquivo) {
    QFile Arquivo(NomeArquivo);
    if (!Arquivo.open(QIODevice::ReadOnly))
        throw TExcecao(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                           .arg(NomeArquivo, Arquivo.errorString()));

    TArquivoSCONF Resultado;
    Resultado.FArquivo = NomeArquivo;
    bool TemLinha = false;
    bool NaRaiz = false;
    QXmlStreamReader Xml(&Arquivo);
    // The whole document is read even after the first row, so that a damaged file
    // is refused rather than half used.
    while (!Xml.atEnd()) {
        Xml.readNext();
        if (!Xml.isStartElement())
            continue;
        if (!NaRaiz) {
            if (Xml.name() != QLatin1String("DATAPACKET"))
                throw TExcecao(
                    ErroFormato(NomeArquivo, QStringLiteral("elemento DATAPACKET ausente")));
            NaRaiz = true;
        } else if (!TemLinha && Xml.name() == QLatin1String("ROW")) {
            TemLinha = true;
            for (const QXmlStreamAttribute& Atributo : Xml.attributes())
                Resultado.FCampos.insert(Atributo.name().toString(), Atributo.value().toString());
        }
    }
    if (Xml.hasError())
        throw TExcecao(ErroFormato(NomeArquivo, QStringLiteral("%1 (linha %2, coluna %3)")
                                                    .arg(Xml.errorString())
                                                    .arg(Xml.lineNumber())
                                                    .arg(Xml.columnNumber())));
    if (!TemLinha)
        throw TExcecao(ErroFormato(NomeArquivo, QStringLiteral("nenhuma linha de dados")));
    return Resultado;
}

QString TArquivoSCONF::Campo(const QString& Nome) const {
    const auto It = FCampos.constFind(Nome);
    if (It == FCampos.constEnd())
        throw TExcecao(
            QStringLiteral("Campo %1 não encontrado no arquivo %2.").arg(Nome, FArquivo));
    return Descriptografar(*It);
}

void TArquivoSCONF::Gravar(const QString& NomeArquivo, const QMap<QString, QString>& Valores) {
    const QStringList Nomes = NomesCampos();
    for (auto It = Valores.cbegin(); It != Valores.cend(); ++It) {
        if (!Nomes.contains(It.key()))
            throw TExcecao(
                QStringLiteral("Campo %1 não existe no arquivo de configuração.").arg(It.key()));
        if (It.value().size() > KTamanhoCampo)
            throw TExcecao(QStringLiteral("O valor do campo %1 passa de %2 caracteres.")
                               .arg(It.key())
                               .arg(KTamanhoCampo));
        for (QChar C : It.value())
            if (C.unicode() > 0xFF ||
                ProibidoEmXml(QChar(char16_t((C.unicode() & 0xFF) ^ KChaveCrypto))))
                throw TExcecao(
                    QStringLiteral("O valor do campo %1 contém o caractere '%2', que não "
                                   "pode ser gravado no arquivo de configuração.")
                        .arg(It.key(), QString(C)));
    }

    QSaveFile Arquivo(NomeArquivo);
    if (!Arquivo.open(QIODevice::WriteOnly))
        throw TExcecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(NomeArquivo, Arquivo.errorString()));
    QXmlStreamWriter Xml(&Arquivo);
    Xml.setAutoFormatting(true);
    Xml.writeStartDocument(QStringLiteral("1.0"), true);
    Xml.writeStartElement(QStringLiteral("DATAPACKET"));
    Xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    Xml.writeStartElement(QStringLiteral("METADATA"));
    Xml.writeStartElement(QStringLiteral("FIELDS"));
    for (const QString& Nome : Nomes) {
        Xml.writeEmptyElement(QStringLiteral("FIELD"));
        Xml.writeAttribute(QStringLiteral("attrname"), Nome);
        Xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
        Xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(KTamanhoCampo));
    }
    Xml.writeEndElement(); // FIELDS
    Xml.writeEmptyElement(QStringLiteral("PARAMS"));
    Xml.writeEndElement(); // METADATA
    Xml.writeStartElement(QStringLiteral("ROWDATA"));
    Xml.writeEmptyElement(QStringLiteral("ROW"));
    for (const QString& Nome : Nomes)
        Xml.writeAttribute(Nome, Criptografar(Valores.value(Nome)));
    Xml.writeEndElement(); // ROWDATA
    Xml.writeEndElement(); // DATAPACKET
    Xml.writeEndDocument();
    if (Xml.hasError() || !Arquivo.commit())
        throw TExcecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(NomeArquivo, Arquivo.errorString()));
}
