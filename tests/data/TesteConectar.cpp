/*
 * Tests how TDMDados starts up against a test database. Conectar reads sconf.xml beside the
 * program, opens the management connection, loads the store list and runs the version check.
 * Failures come back as TExcecao with one of two prefixes: one for reading the configuration and
 * one for connecting. The fixture seeds two stores, and TearDown calls TCicloVida::Finalizar and
 * deletes the file, because TDMDados is used through static members whose state would otherwise
 * carry into the next case.
 */
#include "BancoTeste.h"
#include "util/CicloVida.h"
#include "data/DMDados.h"
#include "data/Query.h"
#include "util/Caminhos.h"
#include "util/Excecao.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Both prefixes end in \n\r, in that order, and the tests match them with startsWith, so the inner
// message follows directly after them.
const QString KErroConfiguracao =
    QStringLiteral("Incapaz de carregar as configurações do i-Kelmaro. Mensagem de erro: \n\r");
const QString KErroConexao =
    QStringLiteral("Incapaz de conectar ao banco de dados. Mensagem de erro: \n\r");

// sconf.xml beside the program (the test's base folder), removed after each case.
class ConectarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Banco = std::make_unique<TBancoTeste>();
        // The second row's version fields differ from the first row's, which lets the first test
        // tell which row NumVerExeR and NumVerBdR came from.
        Banco->InsereLojas({
            {.CodLoja = 1,
             .Empresa = 10,
             .LojaQuorvanta = 3,
             .VerExe = "4.2.107.3",
             .VerBd = "4.2.107"},
            {.CodLoja = 2,
             .Empresa = 10,
             .LojaQuorvanta = 5,
             .VerExe = "4.2.108.0",
             .VerBd = "4.2.108"},
        });
    }
    void TearDown() override {
        TCicloVida::Finalizar();
        QFile::remove(Sconf());
    }
    static QString Sconf() { return QDir(TCaminhos::Base()).filePath(QStringLiteral("sconf.xml")); }
    void GravaSconf(const QMap<QString, QString>& Ajustes = {}) {
        Banco->GravaSCONF(TCaminhos::Base(), Ajustes);
    }
    // Only TExcecao is caught. When no error is raised, the text (sem erro) is returned, so a
    // check against an expected message fails with readable text.
    static QString ErroDeConectar() {
        try {
            TDMDados::Conectar();
        } catch (const TExcecao& E) {
            return E.Mensagem();
        }
        return QStringLiteral("(sem erro)");
    }

    std::unique_ptr<TBancoTeste> Banco;
};

} // namespace

TEST_F(ConectarTest, OpensTheDatabaseNamedInTheConfigurationFile) {
    GravaSconf();
    EXPECT_EQ(TDMDados::GetSCONFFileName(), Sconf());
    TDMDados::Conectar();

    const TConfigBD& C = TDMDados::Config();
    EXPECT_EQ(C.TipoBD, 0);
    EXPECT_EQ(C.ServidorBD, QStringLiteral("srv01"));
    // NomeBD is the bare database path because the default server, srv01, is not localhost.
    EXPECT_EQ(C.NomeBD, Banco->Caminho());
    EXPECT_EQ(C.DriverIDBD, QStringLiteral("fB"));
    EXPECT_EQ(C.VendorLibBD, QStringLiteral("fbclient.dll"));
    EXPECT_TRUE(TDMDados::CnxGestao().Aberta());

    // The store list was read: the version fields of its last row remain.
    QStringList Lojas;
    TDMDados::SetListLojas(&Lojas);
    // Both stores are listed, and the version fields hold the values of row 1, the last row read.
    EXPECT_EQ(Lojas.size(), 2);
    EXPECT_EQ(TDMDados::NumVerExeR(),
              TDMDados::FQryLojas().Texto(1, QStringLiteral("NUM_VER_EXE_R")));
    EXPECT_EQ(TDMDados::NumVerBdR(),
              TDMDados::FQryLojas().Texto(1, QStringLiteral("NUM_VER_BD_R")));
}

TEST_F(ConectarTest, DatabaseStringFollowsTheServerAndKind) {
    const struct {
        const char* Tipo;
        const char* Servidor;
        const char* NomeBD;
        const char* DriverID;
    } Casos[] = {
        {"0", "LocalHost", "LocalHost:C:\\DADOS\\BASE.FDB", "fB"},
        {"0", "localhost", "localhost:C:\\DADOS\\BASE.FDB", "fB"},
        {"0", "srv01", "C:\\DADOS\\BASE.FDB", "fB"},
        {"0", "localhost2", "C:\\DADOS\\BASE.FDB", "fB"},
        {"3", "LocalHost", "C:\\DADOS\\BASE.FDB", "Ora"},
    };
    // Only a kind-0 server named localhost, in any letter case, is put in front of the path as
    // written, so LocalHost gives LocalHost:C:\DADOS\BASE.FDB. localhost2 and other names give the
    // bare path. Kind 3 never gets the prefix and uses the Ora driver.
    for (const auto& C : Casos) {
        GravaSconf(
            {{"CAMPO_03", C.Tipo}, {"CAMPO_01", C.Servidor}, {"CAMPO_05", "C:\\DADOS\\BASE.FDB"}});
        const TConfigBD Config = TDMDados::LeConfiguracao(Sconf());
        EXPECT_EQ(Config.NomeBD, QString::fromUtf8(C.NomeBD)) << C.Servidor;
        EXPECT_EQ(Config.DriverIDBD, QString::fromUtf8(C.DriverID));
        EXPECT_EQ(Config.ServidorBD, QString::fromUtf8(C.Servidor));
    }
}

TEST_F(ConectarTest, BadConfigurationIsReportedInsideTheSettingsMessage) {
    const struct {
        const char* Caso;
        QByteArray Arquivo; // written as is when not empty
        QMap<QString, QString> Ajustes;
        const char* Erro;
    } Casos[] = {
        {"kind 1", {}, {{"CAMPO_03", "1"}}, "Tipo BD não suportado!"},
        {"kind not a number", {}, {{"CAMPO_03", "zero"}}, "'zero' não é um valor inteiro válido."},
        {"kind empty", {}, {{"CAMPO_03", ""}}, "'' não é um valor inteiro válido."},
        {"not XML", "isto não é XML", {}, "não é um arquivo de configuração válido"},
        {"missing field",
         "<DATAPACKET><ROWDATA><ROW CAMPO_03=\"\xC2\x97\"/></ROWDATA></DATAPACKET>",
         {},
         "Campo CAMPO_01 não encontrado"},
    };
    for (const auto& C : Casos) {
        // An empty Arquivo means the fixture's generated file is written with this case's fields;
        // otherwise the raw bytes replace the file.
        if (C.Arquivo.isEmpty()) {
            GravaSconf(C.Ajustes);
        } else {
            QFile F(Sconf());
            F.open(QIODevice::WriteOnly | QIODevice::Truncate);
            F.write(C.Arquivo);
        }
        const QString Erro = ErroDeConectar();
        EXPECT_TRUE(Erro.startsWith(KErroConfiguracao)) << C.Caso << ": " << qPrintable(Erro);
        // Each error is the configuration prefix followed by the reader's own message. A failed
        // Conectar leaves TDMDados not connected.
        EXPECT_TRUE(Erro.contains(QString::fromUtf8(C.Erro))) << C.Caso << ": " << qPrintable(Erro);
        EXPECT_FALSE(TDMDados::Conectado());
    }

    // An empty file fails before any field is read, and its message starts with O arquivo right
    // after the prefix.
    QFile(Sconf()).open(QIODevice::WriteOnly | QIODevice::Truncate);
    EXPECT_TRUE(ErroDeConectar().startsWith(KErroConfiguracao + QStringLiteral("O arquivo ")))
        << "empty file";
}

TEST_F(ConectarTest, FieldsTheErpLeftOutOfTheRowAreEmptyAndDoNotStopTheStart) {
    // The ERP writes an empty field only in METADATA, not in the row; the vendor
    // library is such a field when the database needs none.
    GravaSconf({{"CAMPO_07", ""}});
    QFile F(Sconf());
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    QByteArray Texto = F.readAll();
    F.close();
    // This assertion makes sure the attribute really was present to remove, so the case cannot
    // pass on a file that never had it.
    ASSERT_TRUE(Texto.contains(" CAMPO_07=\"\""));
    Texto.replace(" CAMPO_07=\"\"", "");
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Texto);
    F.close();

    TDMDados::Conectar();
    EXPECT_TRUE(TDMDados::Conectado());
    // The absent CAMPO_07 reads as an empty vendor library, and the other fields still lead to a
    // connection.
    EXPECT_EQ(TDMDados::Config().VendorLibBD, QString());
    EXPECT_EQ(TDMDados::Config().NomeBD, Banco->Caminho());
}

TEST_F(ConectarTest, ConnectionFailuresAreReportedInsideTheDatabaseMessage) {
    const struct {
        const char* Caso;
        QMap<QString, QString> Ajustes;
        const char* Erro;
    } Casos[] = {
        {"Oracle without its driver",
         {{"CAMPO_03", "3"}},
         "O driver de acesso ao banco de dados Oracle (QOCI)"},
        {"missing database file", {{"CAMPO_05", "/nao/existe/ERP.FDB"}}, "/nao/existe/ERP.FDB"},
    };
    for (const auto& C : Casos) {
        GravaSconf(C.Ajustes);
        const QString Erro = ErroDeConectar();
        // Here the file parses and the failure comes while connecting, so the connection prefix is
        // used. The two cases are an Oracle kind without the QOCI driver, and a database path that
        // does not exist, whose path appears in the message.
        EXPECT_TRUE(Erro.startsWith(KErroConexao)) << C.Caso << ": " << qPrintable(Erro);
        EXPECT_TRUE(Erro.contains(QString::fromUtf8(C.Erro))) << C.Caso << ": " << qPrintable(Erro);
    }
}

TEST_F(ConectarTest, VersionCheckRunsOnlyWhenTheErpRecordsAVersion) {
    GravaSconf();
    int Chamadas = 0;
    TDMDados::SetVerificaVersaoKELMARO_R([&] { ++Chamadas; });
    TDMDados::Conectar();
    // The check runs once per Conectar while NUM_VER_EXE_R has a value. With that field NULL in
    // every store, the second Conectar skips it.
    EXPECT_EQ(Chamadas, 1);

    Banco->Executa("UPDATE TAB_LOJA SET NUM_VER_EXE_R = NULL");
    TDMDados::Conectar();
    EXPECT_EQ(Chamadas, 1);

    Banco->Executa("UPDATE TAB_LOJA SET NUM_VER_EXE_R = '4.2.107.3'");
    TDMDados::SetVerificaVersaoKELMARO_R([] { throw TExcecao(QStringLiteral("versão recusada")); });
    // An exception thrown by the check is wrapped with the connection prefix plus the check's own
    // message, and nothing else is added.
    EXPECT_EQ(ErroDeConectar(), KErroConexao + QStringLiteral("versão recusada"));
}

TEST_F(ConectarTest, EveryWorkerGetsItsOwnConnectionInItsOwnThread) {
    GravaSconf();
    TDMDados::Conectar();
    const auto A = TDMDados::GetTFDConnectionObj(0);
    const auto B = TDMDados::GetTFDConnectionObj(0);
    // Each call returns a new connection object with its own name, not yet open, even when the
    // index is the same.
    EXPECT_NE(A.get(), B.get());
    EXPECT_NE(A->Nome(), B->Nome());
    EXPECT_FALSE(A->Aberta()) << "connects on first use";

    std::vector<int> Contagens(5, -1);
    std::vector<std::thread> Threads;
    for (int Idx = 0; Idx < 5; ++Idx)
        Threads.emplace_back([&, Idx] {
            const auto Cnx = TDMDados::GetTFDConnectionObj(Idx);
            TQuery Q(*Cnx, QStringLiteral("SELECT COUNT(*) N FROM TAB_LOJA"));
            Q.Open();
            Contagens[size_t(Idx)] = int(Q.Inteiro(0, QStringLiteral("N")));
        });
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Contagens, std::vector<int>(5, 2));
}

TEST_F(ConectarTest, FechaConexoesClosesTheMainConnectionUntilItsNextUse) {
    GravaSconf();
    TDMDados::Conectar();
    TDMDados::FechaConexoes();
    // After FechaConexoes the main connection is closed, and the next Open on it reconnects.
    EXPECT_FALSE(TDMDados::CnxGestao().Aberta());
    TQuery Q(TDMDados::CnxGestao(), QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA"));
    Q.Open();
    EXPECT_EQ(Q.RecordCount(), 2);
}

TEST_F(ConectarTest, CountQueryKeepsTheMacrosAndParametersOfItsQuery) {
    GravaSconf();
    TDMDados::Conectar();
    TQuery Q(TDMDados::CnxGestao(),
             QStringLiteral("SELECT COD_LOJA FROM TAB_PARAMETRO_LOJA\n"
                            "WHERE COD_LOJA &COD_LOJA AND COD_EMPRESA_QUORVANTA = :EMP"));
    Q.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = 2"));
    Q.SetParam(QStringLiteral("EMP"), 10);

    // GetQryCount wraps the original SQL in a SELECT COUNT(*) and carries over the macros,
    // parameters and connection without opening. GetFieldTotal then opens it and reads NUM_TOTAL,
    // which is 1 here because only store 2 matches both the macro and :EMP = 10.
    const std::unique_ptr<TQuery> Contagem = TDMDados::GetQryCount(Q);
    EXPECT_EQ(Contagem->SQL(), QStringLiteral("SELECT COUNT(*) NUM_TOTAL FROM ( \n") + Q.SQL() +
                                   QStringLiteral("\n) T "));
    EXPECT_EQ(Contagem->Macro(QStringLiteral("COD_LOJA")), QStringLiteral(" = 2"));
    EXPECT_EQ(&Contagem->Conexao(), &Q.Conexao());
    EXPECT_FALSE(Contagem->Ativa());
    EXPECT_EQ(TDMDados::GetFieldTotal(*Contagem, QStringLiteral("NUM_TOTAL")), 1);

    TQuery Vazia(TDMDados::CnxGestao(),
                 QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE COD_LOJA < 0"));
    // A query with no rows gives a total of 0 rather than raising.
    EXPECT_EQ(TDMDados::GetFieldTotal(Vazia, QStringLiteral("COD_LOJA")), 0);
}

TEST(DMDados, SendMethodTexts) {
    // Each send method maps to its own fixed Portuguese display text.
    EXPECT_EQ(TDMDados::GetMetodoEnvioString(TMetodosEnvio::tmtManual), QStringLiteral("manual"));
    EXPECT_EQ(TDMDados::GetMetodoEnvioString(TMetodosEnvio::tmtAutomatico),
              QStringLiteral("automático"));
    EXPECT_EQ(TDMDados::GetMetodoEnvioString(TMetodosEnvio::tmtRequisitadoERP),
              QStringLiteral("requisitado pelo ERP"));
}
