#pragma once

// A certificate authority of the test's own and a server certificate it signed for
// 127.0.0.1, made with the openssl command in a folder of the test's own; and a
// second authority that signed nothing, for a client that trusts the wrong one.
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TCertificadosTeste {
public:
    TCertificadosTeste() {
        Valido =
            Pasta.isValid() && Autoridade("ca") && Autoridade("outra-ca") &&
            Openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", Arquivo("servidor.key"), "-out", Arquivo("servidor.csr"),
                     "-subj", "/CN=127.0.0.1"}) &&
            Openssl({"x509", "-req", "-in", Arquivo("servidor.csr"), "-CA", CA(), "-CAkey",
                     Arquivo("ca.key"), "-set_serial", "2", "-days", "2", "-extfile", Extensoes(),
                     "-out", Certificado()});
        EXPECT_TRUE(Valido) << "openssl não gerou os certificados de teste";
    }

    bool Valido = false;
    // PEM of the authority that signed the server's certificate.
    QString CA() const { return Arquivo("ca.pem"); }
    // PEM of an authority that signed nothing the server shows.
    QString OutraCA() const { return Arquivo("outra-ca.pem"); }
    QString Certificado() const { return Arquivo("servidor.pem"); }
    QString Chave() const { return Arquivo("servidor.key"); }

private:
    QString Arquivo(const QString& Nome) const { return Pasta.filePath(Nome); }

    bool Autoridade(const QString& Nome) {
        return Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", Arquivo(Nome + ".key"), "-out", Arquivo(Nome + ".pem"),
                        "-days", "2", "-subj", "/CN=KelQuorvanta teste " + Nome});
    }

    // What makes the certificate good for https://127.0.0.1.
    QString Extensoes() const {
        const QString Nome = Arquivo("servidor.ext");
        QFile F(Nome);
        if (F.open(QIODevice::WriteOnly))
            F.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
        return Nome;
    }

    static bool Openssl(const QStringList& Argumentos) {
        QProcess P;
        P.setProcessChannelMode(QProcess::MergedChannels);
        P.start(QStringLiteral("openssl"), Argumentos);
        if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit ||
            P.exitCode() != 0) {
            ADD_FAILURE() << "openssl " << Argumentos.join(' ').toStdString() << ": "
                          << P.readAll().toStdString();
            return false;
        }
        return true;
    }

    QTemporaryDir Pasta;
};
