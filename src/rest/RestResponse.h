#pragma once

#include <QByteArray>
#include <QString>

// Answer of one REST request: filled by TRestRequest::Execute, read by the routine
// that records the outcome. A response is reset at the start of every execution, so
// a transport failure never leaves the previous answer behind.
class TRestResponse {
public:
    int StatusCode() const { return FStatusCode; }
    // Full Content-Type header as the service sent it ("application/json; charset=utf-8").
    const QString& ContentType() const { return FContentType; }
    // The media type alone, parameters removed and lower-cased ("application/json"),
    // which is what the routines compare.
    const QString& MediaType() const { return FMediaType; }
    // Body decoded by the charset of the answer (UTF-8 when none is given).
    const QString& Content() const { return FContent; }
    const QByteArray& RawBytes() const { return FRawBytes; }
    // Final address after redirects.
    const QString& FullRequestURL() const { return FUrl; }

    void Limpa();
    void Define(int StatusCode, const QString& ContentType, QByteArray Corpo, const QString& Url);

    // "application/json; charset=utf-8" -> "application/json".
    static QString MediaTypeDe(const QString& ContentType);

private:
    int FStatusCode = 0;
    QString FContentType;
    QString FMediaType;
    QString FContent;
    QByteArray FRawBytes;
    QString FUrl;
};
