/*
 * Fills and clears a TRestResponse. Define stores the status, header, raw body and final address,
 * and derives two fields from the Content-Type: the media type and the body decoded as text. Limpa
 * returns every field to its empty state.
 */
#include "RestResponse.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

// Charset parameter of a Content-Type, empty when absent.
QString CharsetDe(const QString& ContentType) {
    // Part 0 is the media type, so the search starts at part 1. The first parameter named charset
    // wins, matched case-insensitively, and surrounding quotes are stripped: "text/html;
    // Charset=\"ISO-8859-1\"" gives ISO-8859-1.
    const auto Partes = ContentType.split(u';');
    for (qsizetype I = 1; I < Partes.size(); ++I) {
        const QString Parte = Partes[I].trimmed();
        if (Parte.startsWith(u"charset=", Qt::CaseInsensitive)) {
            QString Valor = Parte.mid(8).trimmed();
            if (Valor.size() >= 2 && Valor.startsWith(u'"') && Valor.endsWith(u'"'))
                Valor = Valor.mid(1, Valor.size() - 2);
            return Valor;
        }
    }
    return {};
}

QString Decodifica(const QByteArray& Corpo, const QString& ContentType) {
    const QString Charset = CharsetDe(ContentType);
    // An absent charset, a UTF-8 charset or a name QStringDecoder does not know all fall through
    // to plain UTF-8 decoding.
    if (!Charset.isEmpty() && Charset.compare(u"utf-8", Qt::CaseInsensitive) != 0) {
        QStringDecoder Decodificador(Charset.toLatin1().constData());
        if (Decodificador.isValid())
            return Decodificador.decode(Corpo);
    }
    return QString::fromUtf8(Corpo);
}

} // namespace

void TRestResponse::Limpa() {
    FStatusCode = 0;
    FContentType.clear();
    FMediaType.clear();
    FContent.clear();
    FRawBytes.clear();
    FUrl.clear();
}

void TRestResponse::Define(int StatusCode, const QString& ContentType, QByteArray Corpo,
                           const QString& Url) {
    FStatusCode = StatusCode;
    FContentType = ContentType;
    FMediaType = MediaTypeDe(ContentType);
    // The body is decoded before the next line moves Corpo into FRawBytes.
    FContent = Decodifica(Corpo, ContentType);
    FRawBytes = std::move(Corpo);
    FUrl = Url;
}

QString TRestResponse::MediaTypeDe(const QString& ContentType) {
    return ContentType.section(u';', 0, 0).trimmed().toLower();
}
