#pragma once

// The window's settings file as a test sees it: written before the window starts, read
// back as text afterwards.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

inline void EscreveArquivoIni(const QString& Arquivo, const QByteArray& Texto) {
    QFile F(Arquivo);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Texto);
}

// The "key=value" lines of one section of the file as it is on disk.
inline QStringList SecaoIni(const QString& Arquivo, const QString& Nome) {
    QFile F(Arquivo);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    QStringList R;
    bool Dentro = false;
    for (const QString& L : QString::fromUtf8(F.readAll()).split(u'\n')) {
        const QString T = L.trimmed();
        if (T.startsWith(u'['))
            Dentro = T == u'[' + Nome + u']';
        else if (Dentro && !T.isEmpty())
            R << T;
    }
    return R;
}
