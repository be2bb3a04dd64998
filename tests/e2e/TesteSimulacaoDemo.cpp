// The dry run on the demo ERP: what it writes into its folder is what a real run then
// sends, and it leaves the ERP exactly as it found it.
#include "DemoTeste.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

class SimulacaoDemo : public TDemoTeste {
protected:
    SimulacaoDemo() : TDemoTeste([](TOpcoesDemoErp& O) { O.NumDias = 4; }) {}

    // Each table the agent reads or marks, as its row count and a checksum of its rows.
    QStringList SomasDoErp() {
        static const char* const Consultas[] = {
            "SELECT * FROM TAB_QUORVANTA_ENVIO ORDER BY COD_LOJA, DTA_ENVIO",
            "SELECT * FROM TAB_QUORVANTA_LOG ORDER BY COD_LOG",
            "SELECT * FROM TAB_QUORVANTA_PRODUTO ORDER BY COD_EMPRESA, COD_PRODUTO",
            "SELECT * FROM TAB_QUORVANTA_FECH_CUPOM ORDER BY COD_LOJA, NUM_PDV, NUM_CUPOM_FISCAL",
            "SELECT * FROM TAB_QUORVANTA_FECH_PDV ORDER BY COD_LOJA, NUM_PDV, DTA_SAIDA",
            "SELECT * FROM TAB_QUORVANTA_FECH_PROM ORDER BY COD_LOJA, NUM_PDV, COD_PRODUTO, "
            "COD_EAN",
            "SELECT COD_PRODUTO, COD_LOJA, DTA_ENVIO_QUORVANTA FROM TAB_PRODUTO_LOJA ORDER BY 1, 2",
            "SELECT * FROM TAB_PROGRAMACAO ORDER BY COD_PROG",
            "SELECT * FROM TAB_PRODUTO_PROG ORDER BY COD_PROG, COD_PRODUTO, COD_LOJA",
        };
        QStringList R;
        for (const char* Sql : Consultas) {
            const QStringList L = Linhas(QString::fromLatin1(Sql));
            R << QStringLiteral("%1: %2 linha(s), %3")
                     .arg(QString::fromLatin1(Sql).section(u' ', 3, 3))
                     .arg(L.size())
                     .arg(QString::fromLatin1(QCryptographicHash::hash(L.join(u'\n').toUtf8(),
                                                                       QCryptographicHash::Sha256)
                                                  .toHex()));
        }
        return R;
    }

    // Method, target and body of every file of the dry run's folder, as the service
    // would see them.
    QStringList DaPasta(const QString& Pasta) const {
        QString Base = QString::fromStdString(Simulador->Endereco());
        Base.chop(1);
        QStringList R;
        const QDir D(Pasta);
        for (const QString& Nome : D.entryList({QStringLiteral("*-loja*.txt")}, QDir::Files)) {
            QFile F(D.filePath(Nome));
            EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Nome.toStdString();
            const QByteArray Conteudo = F.readAll();
            const qsizetype Fim = Conteudo.indexOf("\n\n");
            EXPECT_GT(Fim, 0) << Nome.toStdString();
            QString Linha = QString::fromUtf8(Conteudo.left(Fim));
            Linha.replace(u' ' + Base, QStringLiteral(" "));
            R << Linha + u'\n' + QString::fromUtf8(Conteudo.mid(Fim + 2));
        }
        return R;
    }

    // The same of every request the simulator received.
    QStringList DoSimulador() const {
        QStringList R;
        for (const TRequisicao& Q : Simulador->Requisicoes())
            R << QString::fromStdString(Q.Metodo + ' ' + Q.Alvo + '\n' + Q.Corpo);
        return R;
    }
};

} // namespace

TEST_F(SimulacaoDemo, ADryRunWritesWhatTheRealRunSendsAndChangesNothing) {
    const QString Dia = Resumo.UltimoDiaCompleto.toString(Qt::ISODate);
    const QStringList Venda{"--run", "vendas", "--loja", "1", "--data", Dia};
    const QString PastaSimulacao = QDir(Pasta.path()).filePath(QStringLiteral("simulacao"));
    // Store 2 misses its send rows between its first and last day: the start of a real run
    // fills them in, a dry run must not.
    NoErp(QStringLiteral("DELETE FROM TAB_QUORVANTA_ENVIO WHERE COD_LOJA = 2 AND DTA_ENVIO > "
                         "(SELECT MIN(DTA_ENVIO) FROM TAB_QUORVANTA_ENVIO WHERE COD_LOJA = 2) AND "
                         "DTA_ENVIO < (SELECT MAX(DTA_ENVIO) FROM TAB_QUORVANTA_ENVIO WHERE "
                         "COD_LOJA = 2)"));
    const QString DiasLoja2 =
        QStringLiteral("SELECT COUNT(*) N FROM TAB_QUORVANTA_ENVIO WHERE COD_LOJA = 2");
    const qint64 Lacunas = Conta(DiasLoja2);
    const QStringList Antes = SomasDoErp();

    QString Saida;
    ASSERT_EQ(Executa(Venda + QStringList{"--simular", "--pasta", PastaSimulacao}, &Saida), 0)
        << Saida.toStdString();
    // Nothing went out, nothing in the ERP changed, and the day's log was left alone.
    EXPECT_TRUE(Simulador->Requisicoes().empty());
    EXPECT_EQ(SomasDoErp(), Antes);
    EXPECT_FALSE(QDir(Pasta.path()).exists(QStringLiteral("KELQUORVANTA_LOGS")));
    // Every line says it is a dry run; the promotion lists it would ask for are listed.
    const QStringList LinhasSaida = Saida.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(LinhasSaida.isEmpty());
    EXPECT_EQ(LinhasSaida.first(), QStringLiteral("[simulação] Simulação: nada será enviado ao "
                                                  "Quorvanta e nada será gravado no ERP."));
    for (const QString& L : LinhasSaida)
        EXPECT_TRUE(L.startsWith(QStringLiteral("[simulação] "))) << L.toStdString();
    const QString Base = QString::fromStdString(Simulador->Endereco());
    for (const char* Estado : {"rechazada", "aceptada"})
        EXPECT_TRUE(Saida.contains(QStringLiteral("[simulação]     GET ") + Base +
                                   QStringLiteral("pmkt-rest-api/minoristas/10/locales/3/"
                                                  "promociones?estado=") +
                                   QLatin1String(Estado)))
            << Saida.toStdString();
    EXPECT_TRUE(Saida.contains(QStringLiteral("[simulação]   Cupons, loja 1: ")))
        << Saida.toStdString();
    const QStringList Simulado = DaPasta(PastaSimulacao);
    ASSERT_FALSE(Simulado.isEmpty());
    // The documents are their owner's alone, as in the log's JSON folder.
    EXPECT_EQ(QFile::permissions(PastaSimulacao) &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(
                  QDir(PastaSimulacao).filePath(QStringLiteral("000001-Produtos-loja1.txt"))) &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // A second dry run replaces the first one's files with the same ones.
    ASSERT_EQ(Executa(Venda + QStringList{"--simular", "--pasta", PastaSimulacao}, &Saida), 0)
        << Saida.toStdString();
    EXPECT_EQ(DaPasta(PastaSimulacao), Simulado);
    EXPECT_TRUE(Saida.contains(QStringLiteral("de uma simulação anterior removido(s)")))
        << Saida.toStdString();

    // The real run sends exactly those requests and bodies (the service's promotion
    // lists are empty here, so it asks for nothing more).
    ASSERT_EQ(Executa(Venda, &Saida), 0) << Saida.toStdString();
    QStringList Enviado = DoSimulador();
    QStringList Esperado = Simulado;
    Enviado.sort();
    Esperado.sort();
    EXPECT_EQ(Enviado.size(), Esperado.size());
    EXPECT_EQ(Enviado, Esperado);
    EXPECT_NE(SomasDoErp(), Antes);
    EXPECT_GT(Conta(DiasLoja2), Lacunas);
}
