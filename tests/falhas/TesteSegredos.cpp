// Passwords stay where the ERP keeps them: after runs that succeed, runs the service
// refuses (401), a start whose database cannot be opened, the history and an export,
// no password of the service or of the database shows in anything the program writes
// or prints, nor in the addresses it asked for; the folders of logs and bodies are
// the owner's only.
#include "DemoTeste.h"
#include "data/ArquivoSCONF.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString KSenhaServico = QStringLiteral("Sv#Quorvanta-7731x");
const QString KSenhaBanco = QStringLiteral("Bd#Erp-9902qz");

class Segredos : public TDemoTeste {
protected:
    Segredos()
        : TDemoTeste([](TOpcoesDemoErp& O) {
              O.NumDias = 4;
              O.SenhaServico = KSenhaServico;
              O.SenhaBD = KSenhaBanco;
          }) {
        Simulador->Estado().DefineUsuario("demo", KSenhaServico.toStdString());
    }

    // Every form a password could take on its way out: plain, in a URL, inside the
    // Basic credentials.
    static QStringList Formas() {
        QStringList R;
        for (const QString& S : {KSenhaServico, KSenhaBanco}) {
            R << S << QString::fromLatin1(QUrl::toPercentEncoding(S));
            R << QString::fromLatin1((QStringLiteral("demo:") + S).toUtf8().toBase64());
        }
        return R;
    }

    void Confere(const QString& Onde, const QString& Texto) {
        for (const QString& F : Formas())
            EXPECT_FALSE(Texto.contains(F)) << Onde.toStdString() << " holds " << F.toStdString();
    }

    // Runs the program and checks what it printed.
    int ExecutaEConfere(const QStringList& Argumentos) {
        QString Saida;
        const int Codigo = Executa(Argumentos, &Saida);
        Confere(Argumentos.join(u' '), Saida);
        Saidas << Saida;
        return Codigo;
    }
    QStringList Saidas;
};

} // namespace

TEST_F(Segredos, NoPasswordLeavesThroughLogsBodiesOutputOrAddresses) {
    const QString Dia = Resumo.UltimoDiaCompleto.toString(Qt::ISODate);
    EXPECT_EQ(ExecutaEConfere({"--run", "vendas", "--loja", "1", "--data", Dia}), 0);

    // The service refuses the credentials.
    Simulador->Estado().DefineUsuario("demo", "outra-senha");
    NoErp(QStringLiteral("DELETE FROM TAB_QUORVANTA_PRODUTO"));
    EXPECT_EQ(ExecutaEConfere({"--run", "produtos", "--loja", "1"}), 1);
    Simulador->Estado().DefineUsuario("demo", KSenhaServico.toStdString());

    const QString Exportados = QDir(Pasta.path()).filePath(QStringLiteral("exportados"));
    ASSERT_TRUE(QDir().mkpath(Exportados));
    EXPECT_EQ(ExecutaEConfere({"--exportar-json", "--loja", "1", "--data", Dia, "--pasta",
                               Exportados, "--enviados", "todos"}),
              0)
        << Saidas.last().toStdString();
    EXPECT_EQ(ExecutaEConfere({"--historico"}), 0);

    // A database that cannot be opened: its error names the database, not the password.
    const QString Sconf = QDir(Pasta.path()).filePath(QStringLiteral("sconf.xml"));
    QFile::copy(Sconf, Sconf + QStringLiteral(".bom"));
    TArquivoSCONF::Gravar(Sconf, {{QStringLiteral("CAMPO_01"), QStringLiteral("demo")},
                                  {QStringLiteral("CAMPO_03"), QStringLiteral("0")},
                                  {QStringLiteral("CAMPO_05"),
                                   QDir(Pasta.path()).filePath(QStringLiteral("NAOEXISTE.FDB"))},
                                  {QStringLiteral("CAMPO_08"), QStringLiteral("SYSDBA")},
                                  {QStringLiteral("CAMPO_09"), KSenhaBanco}});
    EXPECT_EQ(ExecutaEConfere({"--run", "produtos"}), 2);
    QFile::remove(Sconf);
    QFile::rename(Sconf + QStringLiteral(".bom"), Sconf);

    // Everything the program wrote: day files, bodies, the export, its settings; not the
    // ERP's own files, which hold the passwords by design.
    int Arquivos = 0;
    QDirIterator It(Pasta.path(), QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Arquivo = It.next();
        if (Arquivo.endsWith(QLatin1String(".FDB")) || Arquivo.endsWith(QLatin1String(".xml")) ||
            Arquivo.endsWith(QLatin1String(".bom")))
            continue;
        QFile F(Arquivo);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << Arquivo.toStdString();
        Confere(Arquivo, QString::fromUtf8(F.readAll()));
        ++Arquivos;
    }
    EXPECT_GT(Arquivos, 3);

    // What the program wrote into the ERP: its run log, its send rows, the bodies and
    // errors of every document.
    for (const char* Tabela :
         {"TAB_QUORVANTA_LOG", "TAB_QUORVANTA_ENVIO", "TAB_QUORVANTA_FECH_CUPOM",
          "TAB_QUORVANTA_FECH_PDV", "TAB_QUORVANTA_FECH_PROM"})
        Confere(QLatin1String(Tabela),
                Linhas(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(Tabela))).join(u'\n'));

    // The addresses asked for carry no credentials.
    for (const TRequisicao& R : Simulador->Requisicoes())
        Confere(QStringLiteral("pedido"), QString::fromStdString(R.Alvo));

    // The logs and the bodies are the owner's only.
    for (const char* Pasta_ : {"KELQUORVANTA_LOGS", "KELQUORVANTA_JSONS"}) {
        const QFileInfo Info(QDir(Pasta.path()).filePath(QLatin1String(Pasta_)));
        ASSERT_TRUE(Info.isDir()) << Pasta_;
        EXPECT_EQ(Info.permissions() &
                      (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                       QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                  QFileDevice::Permissions())
            << Pasta_;
    }
}
