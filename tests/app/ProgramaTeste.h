#pragma once

// The program started as a process against a base folder, a fresh ERP database and a
// simulator of the test's own.
#include "AguardaTeste.h"
#include "BancoTeste.h"
#include "SimuladorQuorvanta.h"

#include "app/InstanciaUnica.h"
#include "data/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline const QString KOutraInstancia =
    QStringLiteral("Outra instância do KelQuorvanta já está em execução para este usuário; o "
                   "envio não foi iniciado.\n");

struct TResultado {
    int Codigo = -1;
    QString Saida;
    QString Erros;
};

// The program run as operators run it, against its own base folder.
class ExecucaoHeadless : public ::testing::Test {
protected:
    ExecucaoHeadless() {
        TConfigSimulador C;
        C.Usuarios = {{"demo", "demo"}};
        C.KeepAliveSegundos = 1;
        Simulador = std::make_unique<TSimuladorQuorvanta>(C);
        Simulador->Iniciar();
    }
    ~ExecucaoHeadless() override { Simulador->Parar(); }

    // Stores 1 and 2 of company 10 take part; store 4 of the same company is
    // deactivated and store 5 has no company at the service.
    void PreparaErp(bool ComLojas, const QStringList& Extra = {}) {
        const QString Url = QString::fromStdString(Simulador->Endereco());
        if (ComLojas)
            Banco.InsereLojas({{.CodLoja = 1,
                                .Empresa = 10,
                                .LojaQuorvanta = 3,
                                .Url = Url,
                                .Usuario = "demo",
                                .Senha = "demo"},
                               {.CodLoja = 2,
                                .Empresa = 10,
                                .LojaQuorvanta = 5,
                                .Url = Url,
                                .Usuario = "demo",
                                .Senha = "demo"},
                               {.CodLoja = 4,
                                .Empresa = 10,
                                .LojaQuorvanta = 7,
                                .Url = Url,
                                .Usuario = "demo",
                                .Senha = "demo",
                                .Desativada = "S"},
                               {.CodLoja = 5,
                                .Empresa = QVariant(),
                                .LojaQuorvanta = 0,
                                .Url = Url,
                                .Usuario = "demo",
                                .Senha = "demo"}});
        Banco.Executa(QStringList{
            "INSERT INTO TAB_PRODUTO VALUES ('P1', 'Arroz', 'N', NULL, 0, '2026-12-01 08:00:00')",
            "INSERT INTO TAB_PRODUTO VALUES ('P2', 'Feijão', 'N', NULL, 0, '2026-12-01 08:00:00')",
        });
        Banco.Executa(Extra);
        Banco.GravaSCONF(Home.path());
        // Embedded Firebird lets one process at a time open the file.
        Banco.Cnx().Fechar();
    }

    // N more products, M0 to M<N-1>, with a price in every store.
    static QStringList Produtos(int N) {
        return {QStringLiteral(
                    "INSERT INTO TAB_PRODUTO SELECT FIRST %1 'M' || (ROW_NUMBER() OVER () - 1), "
                    "'Item', 'N', NULL, 0, '2026-12-01 08:00:00' FROM RDB$TYPES A CROSS JOIN "
                    "RDB$TYPES B")
                    .arg(N),
                "INSERT INTO TAB_PRODUTO_LOJA SELECT P.COD_PRODUTO, L.COD_LOJA, 2.50, NULL, NULL "
                "FROM TAB_PRODUTO "
                "P CROSS JOIN TAB_LOJA L WHERE P.COD_PRODUTO STARTING WITH 'M'"};
    }

    // The program's runtime folder (its single-instance guard) is the one the test
    // main gave this test process, unless Ambiente says otherwise.
    void Inicia(QProcess& P, const QStringList& Argumentos,
                const QMap<QString, QString>& Extra = {}) {
        QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
        Ambiente.insert(QStringLiteral("KELQUORVANTA_HOME"), Home.path());
        for (auto I = Extra.begin(); I != Extra.end(); ++I)
            Ambiente.insert(I.key(), I.value());
        P.setProcessEnvironment(Ambiente);
        P.start(Executavel, Argumentos);
        ASSERT_TRUE(P.waitForStarted(10000));
    }

    // Each of Linhas is in Saida, in this order.
    static void EsperaEmOrdem(const QString& Saida, const QStringList& Linhas) {
        qsizetype Desde = 0;
        for (const QString& Linha : Linhas) {
            const qsizetype Onde = Saida.indexOf(Linha, Desde);
            EXPECT_GE(Onde, 0) << "missing or out of order: " << Linha.toStdString() << "\n"
                               << Saida.toStdString();
            Desde = qMax(Desde, Onde);
        }
    }

    // Products of company 10 the ERP has marked as sent.
    int ProdutosMarcados() {
        TQuery Q(
            Banco.Cnx(),
            QStringLiteral("SELECT COUNT(*) N FROM TAB_QUORVANTA_PRODUTO WHERE COD_EMPRESA = 10 "
                           "AND DTA_ENVIO_PRODUTO IS NOT NULL"));
        Q.Open();
        const int N = int(Q.Inteiro(0, QStringLiteral("N")));
        Banco.Cnx().Fechar();
        return N;
    }

    TResultado Executa(const QStringList& Argumentos, const QMap<QString, QString>& Extra = {}) {
        QProcess P;
        Inicia(P, Argumentos, Extra);
        EXPECT_TRUE(P.waitForFinished(120000));
        return Resultado(P);
    }

    static TResultado Resultado(QProcess& P) {
        return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
                QString::fromUtf8(P.readAllStandardOutput()),
                QString::fromUtf8(P.readAllStandardError())};
    }

    // The socket of the program's guard in the runtime folder its instances share.
    static QString SocketDaGuarda() {
        return QDir(TInstanciaUnica::PastaPadrao())
            .filePath(TInstanciaUnica::KChaveInstancia + QStringLiteral(".sock"));
    }

    QTemporaryDir Home;
    // The program's executable; a test that reaches the automatic shut-down, which ends
    // every process of the executable's file name, runs a copy under a name of its own.
    QString Executavel = QStringLiteral(KQ_KELQUORVANTA);
    TBancoTeste Banco;
    std::unique_ptr<TSimuladorQuorvanta> Simulador;
};
