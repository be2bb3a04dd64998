// How the program reaches the service, as kelquorvanta.ini sets it.
#include "app/Inicializacao.h"
#include "rest/RestClient.h"
#include "util/ConfigLocal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

TEST(Inicializacao, TheServicesTimeOutsAndCAFileComeFromTheIniOrKeepTheirDefaults) {
    struct TCaso {
        const char* Ini;
        milliseconds Conexao;
        milliseconds Total;
        const char* ArquivoCA = "";
    };
    const milliseconds ConexaoPadrao = TRestClient::TempoLimiteConexaoPadrao;
    const milliseconds TotalPadrao = TRestClient::TempoLimiteTotalPadrao;
    const TCaso Casos[] = {
        {"", ConexaoPadrao, TotalPadrao},
        {"[rede]\nTempoLimiteConexao=3\nTempoLimiteTotal=45\n", milliseconds(3000),
         milliseconds(45000)},
        {"[rede]\nTempoLimiteTotal=300\n", ConexaoPadrao, milliseconds(300000)},
        // Nothing that would make the program wait forever or not at all.
        {"[rede]\nTempoLimiteConexao=0\nTempoLimiteTotal=-5\n", ConexaoPadrao, TotalPadrao},
        {"[rede]\nTempoLimiteConexao=abc\nTempoLimiteTotal=3601\n", ConexaoPadrao, TotalPadrao},
        {"[rede]\nArquivoCA= /etc/kelquorvanta/ca-loja.pem \n", ConexaoPadrao, TotalPadrao,
         "/etc/kelquorvanta/ca-loja.pem"},
        // A relative name is the program's: next to kelquorvanta.ini, wherever the
        // program was started from.
        {"[rede]\nArquivoCA=certificados/ca.pem\n", ConexaoPadrao, TotalPadrao,
         "<pasta>/certificados/ca.pem"},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Ini);
        QTemporaryDir Pasta;
        const QString Arquivo = Pasta.filePath(QStringLiteral("kelquorvanta.ini"));
        QFile F(Arquivo);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(C.Ini);
        F.close();
        TInicializacao::AplicaRede(TConfigLocal(Arquivo));
        EXPECT_EQ(RcliPrincipal().TempoLimiteConexao(), C.Conexao);
        EXPECT_EQ(RcliPrincipal().TempoLimiteTotal(), C.Total);
        // A later ini without the key goes back to the system's store alone.
        EXPECT_EQ(RcliPrincipal().ArquivoCA(),
                  QString::fromUtf8(C.ArquivoCA).replace(QStringLiteral("<pasta>"), Pasta.path()));
    }
    RcliPrincipal().SetTempoLimiteConexao(ConexaoPadrao);
    RcliPrincipal().SetTempoLimiteTotal(TotalPadrao);
    RcliPrincipal().SetArquivoCA({});
}

} // namespace
