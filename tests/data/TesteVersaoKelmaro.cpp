/*
 * Tests the version check that TDMDados::Conectar runs through the hook set by
 * SetVerificaVersaoKELMARO_R. Each case writes the store's recorded versions into TAB_LOJA and
 * installs a hook that calls VerificaVersaoKelmaro with the case's own executable version. It
 * scripts the dialogs' answer and classifies what Conectar does: it returns, throws
 * EEncerramentoPedido, or throws another TExcecao. The question asked, the warnings shown and the
 * message are then compared with the case.
 */
#include "BancoTeste.h"
#include "DialogosTeste.h"
#include "data/DMDados.h"
#include "data/VersaoKelmaro.h"
#include "util/Caminhos.h"
#include "util/CicloVida.h"
#include "util/Excecao.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The pieces of this text are separated by '\r', and so are the pieces of the version warnings
// below.
const QString KPergunta = QStringLiteral("** VERSÃO ANTIGA - KelQuorvanta! **\r"
                                         "Detectado executável que poderá operar de maneira "
                                         "instável.\rDeseja continuar mesmo assim?");
// The version appended here is the executable's own, cut to the length of the database version
// text.
const QString KKelScript = QStringLiteral("Verifique se o KEL_SCRIPT foi executado até a versão ");
const QString KIncompativel =
    QStringLiteral("Versão antiga do executável INCOMPATIVEL com versão atual do Banco de Dados!");
// Conectar prefixes this text to the message of an error that is not a refusal.
const QString KErroConexao =
    QStringLiteral("Incapaz de conectar ao banco de dados. Mensagem de erro: \n\r");

enum class TFim { Segue, Encerra, Erro };

// The check as the program's start runs it: Conectar reads the versions the ERP
// records for its participating stores and hands them, with the executable's own, to
// the check; the dialogs answer from the case.
class VersaoKelmaroTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only one store exists, so the UPDATE without a WHERE clause sets that store's row alone.
        Banco.InsereLojas({{.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3}});
        Banco.GravaSCONF(TCaminhos::Base());
    }
    void TearDown() override {
        TCicloVida::Finalizar();
        QFile::remove(QDir(TCaminhos::Base()).filePath(QStringLiteral("sconf.xml")));
    }

    TBancoTeste Banco;
};

} // namespace

// When the third pieces differ and the database is behind, Conectar closes with the KEL_SCRIPT
// warning. When the executable is behind, the question is asked: declining closes without a
// warning, and going on closes with the incompatibility warning. An older version with the same
// third piece goes on once confirmed. In the 16-bit case, 65643 - 65536 = 107, so the database
// matches the executable's 107.
TEST_F(VersaoKelmaroTest, TheExecutableAgainstTheErpsVersions) {
    const struct {
        const char* Caso;
        QString Exe;     // the executable's own version
        QVariant VerExe; // TAB_LOJA.NUM_VER_EXE_R; QVariant() for NULL
        QString VerBd;   // TAB_LOJA.NUM_VER_BD_R
        bool Sim;        // the answer to the question
        bool Pergunta;   // the old-executable question is asked
        QString Aviso;   // the refusal's warning, or empty
        TFim Fim;
        QString Motivo; // EEncerramentoPedido's message, or the wrapped error's
    } Casos[] = {
        {"same release", "4.2.107.3", "4.2.107.3", "4.2.107", true, false, {}, TFim::Segue, {}},
        {"database behind the executable", "4.2.107.3", "4.2.107.3", "4.2.105", true, false,
         KKelScript + "4.2.107\rVersão BD  : 4.2.105\rVersão Exe: 4.2.107", TFim::Encerra,
         KKelScript + "4.2.107"},
        {"executable behind the database, going on", "4.2.105.0", "4.2.105.0", "4.2.107", true,
         true, KIncompativel + "\rVersão BD  : 4.2.107\rVersão Exe: 4.2.105", TFim::Encerra,
         KIncompativel},
        {"executable behind the database, declined",
         "4.2.105.0",
         "4.2.105.0",
         "4.2.107",
         false,
         true,
         {},
         TFim::Encerra,
         "Versão antiga do KelQuorvanta: o uso com este banco de dados não foi confirmado."},
        {"older major version of the same release, going on",
         "3.9.107.1",
         "3.9.107.1",
         "4.0.107",
         true,
         true,
         {},
         TFim::Segue,
         {}},
        {"no version recorded: no check",
         "4.2.107.3",
         QVariant(),
         "4.0.105",
         false,
         false,
         {},
         TFim::Segue,
         {}},
        // The executable version cut to the length of the database's.
        {"shorter database version text", "4.2.107.3", "4.2.107.3", "4.2.5", true, false,
         KKelScript + "4.2.1\rVersão BD  : 4.2.5\rVersão Exe: 4.2.1", TFim::Encerra,
         KKelScript + "4.2.1"},
        {"numbers kept in 16 bits",
         "4.2.107.3",
         "4.2.107.3",
         "4.2.65643",
         true,
         false,
         {},
         TFim::Segue,
         {}},
        {"database version of two pieces",
         "4.2.107.3",
         "4.2.107.3",
         "4.2",
         true,
         false,
         {},
         TFim::Erro,
         "A versão '4.2' não tem a parte 3."},
        {"recorded executable version of three pieces",
         "4.2.107.3",
         "4.2.107",
         "4.2.107",
         true,
         false,
         {},
         TFim::Erro,
         "A versão '4.2.107' não tem a parte 4."},
        {"a piece that is not a number",
         "4.2.107.3",
         "4.2.107.x",
         "4.2.107",
         true,
         false,
         {},
         TFim::Erro,
         "'x' não é um valor inteiro válido."},
        {"executable without a version",
         "",
         "4.2.107.3",
         "4.2.107",
         true,
         false,
         {},
         TFim::Erro,
         "A versão '' não tem a parte 1."},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        // A NULL version is written unquoted. Every other value is quoted as text.
        Banco.Executa(QStringLiteral("UPDATE TAB_LOJA SET NUM_VER_EXE_R = %1, NUM_VER_BD_R = '%2'")
                          .arg(C.VerExe.isNull()
                                   ? QStringLiteral("NULL")
                                   : QLatin1Char('\'') + C.VerExe.toString() + QLatin1Char('\''),
                               C.VerBd));
        // A fresh dialog recorder for each case, answering every question with the case's Sim.
        TDialogosTeste Dialogos;
        Dialogos.Responde(C.Sim);
        int Chamadas = 0;
        // Chamadas counts whether Conectar reached the hook. The hook compares the case's
        // executable version with the two versions TDMDados read from the store.
        TDMDados::SetVerificaVersaoKELMARO_R([&] {
            ++Chamadas;
            VerificaVersaoKelmaro(C.Exe, TDMDados::NumVerExeR(), TDMDados::NumVerBdR());
        });
        TFim Fim = TFim::Segue;
        QString Motivo;
        // EEncerramentoPedido is caught ahead of TExcecao so a request to close is counted as
        // Encerra and never as Erro.
        try {
            TDMDados::Conectar();
        } catch (const EEncerramentoPedido& E) {
            Fim = TFim::Encerra;
            Motivo = E.Mensagem();
        } catch (const TExcecao& E) {
            Fim = TFim::Erro;
            Motivo = E.Mensagem();
        }
        // With no executable version recorded, Conectar skips the hook, so no question is asked
        // even when the answer would be no.
        EXPECT_EQ(Chamadas, C.VerExe.isNull() ? 0 : 1);
        EXPECT_EQ(Fim, C.Fim) << qPrintable(Motivo);
        // A refusal is no connection failure; a version that cannot be read is one.
        EXPECT_EQ(Motivo, C.Fim == TFim::Erro ? KErroConexao + C.Motivo : C.Motivo);
        EXPECT_EQ(Dialogos.Perguntas(), C.Pergunta ? QStringList{KPergunta} : QStringList{});
        EXPECT_EQ(Dialogos.Mensagens(), C.Aviso.isEmpty() ? QStringList{} : QStringList{C.Aviso});
        EXPECT_EQ(Dialogos.Tipos(), C.Aviso.isEmpty() ? QList<TTipoDialogo>{}
                                                      : QList<TTipoDialogo>{TTipoDialogo::Aviso});
        // Ends this case's connection before the next case calls Conectar again.
        TCicloVida::Finalizar();
    }
}
