// An https service as a store meets it: the program as a process on the demo ERP
// against the simulator serving a certificate from the test's own authority.
#include "CertificadosTeste.h"
#include "DemoTeste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// Made before the demo, whose simulator serves them.
struct TComCertificados {
    TCertificadosTeste Certificados;
};

class TlsPrograma : public TComCertificados, public TDemoTeste {
protected:
    TlsPrograma()
        : TDemoTeste({}, TModoBanco::Embarcado, [this](TConfigSimulador& C) {
              C.ArquivoCertificado = Certificados.Certificado().toStdString();
              C.ArquivoChave = Certificados.Chave().toStdString();
          }) {}

    void EscreveIni(const QByteArray& Texto) {
        QFile Ini(QDir(Pasta.path()).filePath(QStringLiteral("kelquorvanta.ini")));
        ASSERT_TRUE(Ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Ini.write(Texto);
    }

    // Everything the runs wrote in the day files of the log folder.
    QString ArquivosDeLog() const {
        QString Texto;
        QDirIterator It(QDir(Pasta.path()).filePath(QStringLiteral("KELQUORVANTA_LOGS")),
                        QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext()) {
            QFile F(It.next());
            if (F.open(QIODevice::ReadOnly))
                Texto += QString::fromLocal8Bit(F.readAll());
        }
        return Texto;
    }

    std::map<std::string, std::int64_t> Aceitas() const {
        return TDemoTeste::Aceitas({"articulos", "precios", "barras"});
    }
};

} // namespace

TEST_F(TlsPrograma, TheCatalogueGoesOverHttpsOnlyWithTheServicesAuthorityTrusted) {
    ASSERT_TRUE(Certificados.Valido);
    const QString Endereco = QString::fromStdString(Simulador->Endereco());
    ASSERT_TRUE(Endereco.startsWith(QStringLiteral("https://")));

    // The system's store does not know the test's authority: nothing goes, and the
    // log tells which address and why.
    QString Saida;
    EXPECT_NE(Executa({"--run", "produtos"}, &Saida), 0) << Saida.toStdString();
    const QString Log = ArquivosDeLog();
    EXPECT_TRUE(Log.contains(QStringLiteral("O certificado do serviço Quorvanta em ") + Endereco))
        << Log.left(4000).toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("não foi reconhecido como confiável")))
        << Log.left(4000).toStdString();
    EXPECT_TRUE(Simulador->Requisicoes().empty());

    EscreveIni("[rede]\nArquivoCA=" + Certificados.CA().toUtf8() + "\n");
    ASSERT_EQ(Executa({"--run", "produtos"}, &Saida), 0) << Saida.toStdString();
    const auto Enviadas = Aceitas();
    EXPECT_GT(Enviadas.at("articulos"), 0);
    EXPECT_GT(Enviadas.at("precios"), 0);
    EXPECT_GT(Enviadas.at("barras"), 0);
}
