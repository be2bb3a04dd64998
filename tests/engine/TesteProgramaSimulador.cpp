// The quorvanta-sim program: its help text and a run from the command line.
#include "DocumentosTeste.h"

#include "rest/AutenticadorBasico.h"
#include "rest/BaseServico.h"
#include "rest/RestClient.h"
#include "rest/RestRequest.h"
#include "rest/RestResponse.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DocumentosTeste;

namespace {

// Path of the simulator executable, fixed when the tests are compiled.
const QString Programa = QStringLiteral(KQ_QUORVANTA_SIM);

} // namespace

// The help goes to standard output with exit code 0. It must name every option, every failure
// kind, the two admin route prefixes and the listening address.
TEST(ProgramaSimulador, AjudaDocumentaCadaOpcao) {
    QProcess P;
    P.start(Programa, {"--help"});
    ASSERT_TRUE(P.waitForFinished(10000));
    EXPECT_EQ(P.exitCode(), 0);
    const QString Ajuda = QString::fromUtf8(P.readAllStandardOutput());
    for (const char* Opcao :
         {"--porta",      "--usuario", "--promocoes",     "--falha",       "--threads",
          "--keep-alive", "--semente", "--arquivo-porta", "--certificado", "--chave",
          "--help",       "erro500",   "status201",       "latencia",      "travamento",
          "queda",        "naoJson",   "/_admin/",        "/_redirect/",   "127.0.0.1"})
        EXPECT_TRUE(Ajuda.contains(Opcao)) << Opcao;
    // The answers to a refused or repeated document.
    for (const char* Codigo : {"CAMPO_OBLIGATORIO", "CAMPO_INVALIDO", "MOVIMIENTO_YA_EXISTE"})
        EXPECT_TRUE(Ajuda.contains(Codigo)) << Codigo;
}

// Every bad argument list must end the program with exit code 2 and a message on standard error.
TEST(ProgramaSimulador, OpcaoInvalidaEncerraComErro) {
    for (const QStringList& Argumentos :
         {QStringList{"--porta", "x"}, QStringList{"--falha", "barras=explodir"},
          QStringList{"--usuario", "semsenha"}, QStringList{"--desconhecida", "1"},
          QStringList{"--certificado", "servidor.pem"}}) {
        QProcess P;
        P.start(Programa, Argumentos);
        ASSERT_TRUE(P.waitForFinished(10000));
        EXPECT_EQ(P.exitCode(), 2) << Argumentos.join(' ').toStdString();
        EXPECT_FALSE(P.readAllStandardError().isEmpty());
    }
}

TEST(ProgramaSimulador, AtendeNaPortaQueAnunciaComUsuariosFalhasEPromocoes) {
    QTemporaryDir Pasta;
    const QString ArquivoPorta = Pasta.filePath("porta");
    QProcess P;
    // "barras=erro500:1" makes the barcode route fail with 500 once, which the two sends below
    // rely on. The seed is fixed so the run repeats the same way.
    P.start(Programa, {"--usuario", "loja:segredo", "--falha", "barras=erro500:1", "--promocoes",
                       KQ_SOURCE_DIR "/tools/quorvanta-sim/fixtures/promocoes-exemplo.json",
                       "--arquivo-porta", ArquivoPorta, "--semente", "3"});
    ASSERT_TRUE(P.waitForStarted(10000));
    // The program's first line of output announces the port as "PORTA=<n>". Waiting for it means
    // the server is ready.
    ASSERT_TRUE(P.waitForReadyRead(10000));
    const QString Linha = QString::fromUtf8(P.readLine()).trimmed();
    ASSERT_TRUE(Linha.startsWith("PORTA=")) << Linha.toStdString();
    // mid(6) drops the six characters of "PORTA=".
    const int Porta = Linha.mid(6).toInt();
    ASSERT_GT(Porta, 0);
    QFile Arquivo(ArquivoPorta);
    ASSERT_TRUE(Arquivo.open(QIODevice::ReadOnly));
    // The port file must hold the same number as the announced line.
    EXPECT_EQ(Arquivo.readAll().trimmed().toInt(), Porta);

    TAutenticadorBasico Autenticador;
    Autenticador.Definir("loja", "segredo");
    TRestClient Cliente(&Autenticador);
    Cliente.SetTempoLimiteTotal(std::chrono::milliseconds(5000));
    const QString Endereco = QString("http://127.0.0.1:%1/").arg(Porta);
    {
        // The product requests go to the simulator through this local client and its basic
        // authenticator, not through the shared one.
        TBaseServico::SetClientBaseProdutos(Endereco, &Cliente);
        TRestRequest Req(&Cliente);
        Req.SetResource("minoristas/10/articulos/123/barras");
        Req.AddBody(Texto(CodigoBarras()));
        Req.Execute();
        EXPECT_EQ(Req.Resposta().StatusCode(), 500);
        // Only one 500 was set, so the repeated send succeeds.
        Req.Execute();
        EXPECT_EQ(Req.Resposta().StatusCode(), 200);

        // The promotions base is set on its own, pointing at the same simulator.
        TBaseServico::SetClientBasePromocoes(Endereco, &Cliente);
        TRestRequest Get(&Cliente);
        Get.SetMethod(TRestMetodo::rmGET);
        Get.SetResource("minoristas/10/locales/3/promociones/501/promocionesXTicket");
        Get.Execute();
        // The answer comes from the promotions file passed with --promocoes.
        EXPECT_EQ(Get.Resposta().Content(), R"({"limitePromocionesPorTicket":2})");
    }
    // The program must treat the termination request as a normal end with code 0.
    P.terminate();
    ASSERT_TRUE(P.waitForFinished(10000));
    EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(P.exitCode(), 0);
    // The password given with --usuario must never appear in the program's output.
    EXPECT_FALSE(P.readAll().contains("segredo"));
}
