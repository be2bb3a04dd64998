#pragma once

// The whole chain as an operator uses it: the demo ERP in a temporary folder that is
// also the program's base folder, the simulator its stores point at, and the program
// run as a process against them.
#include "DemoErp.h"
#include "ServidorFirebird.h"
#include "SimuladorQuorvanta.h"
#include "data/Conexao.h"
#include "data/Query.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

class TDemoTeste : public ::testing::Test {
public:
    enum class TModoBanco { Embarcado, Servidor };
    static std::string NomeModo(const ::testing::TestParamInfo<TModoBanco>& Info) {
        return Info.param == TModoBanco::Servidor ? "Servidor" : "Embarcado";
    }

protected:
    // Modo: which Firebird the demo ERP lives in: a file the program opens itself, or a
    // private server the program reaches through "localhost:", as most stores run it.
    // Ajusta changes the demo's default options before it is built; AjustaSimulador
    // the simulator's (a certificate makes it https).
    explicit TDemoTeste(const std::function<void(TOpcoesDemoErp&)>& Ajusta = {},
                        TModoBanco Modo = TModoBanco::Embarcado,
                        const std::function<void(TConfigSimulador&)>& AjustaSimulador = {}) {
        if (Modo == TModoBanco::Servidor) {
            Servidor = std::make_unique<TServidorFirebird>();
        }
        TConfigSimulador C;
        C.Usuarios = {{"demo", "demo"}};
        C.KeepAliveSegundos = 1;
        if (AjustaSimulador)
            AjustaSimulador(C);
        Simulador = std::make_unique<TSimuladorQuorvanta>(C);
        Simulador->Iniciar();
        TOpcoesDemoErp Opcoes;
        Opcoes.Pasta = Pasta.path();
        Opcoes.UrlServico = QString::fromStdString(Simulador->Endereco());
        if (Servidor)
            Opcoes.ServidorBD = QStringLiteral("localhost");
        if (Ajusta)
            Ajusta(Opcoes);
        Resumo = TDemoErp::Criar(Opcoes);
    }
    ~TDemoTeste() override { Simulador->Parar(); }

    // The program's exit code (-1 when it crashed); Saida gets its output.
    int Executa(const QStringList& Argumentos, QString* Saida = nullptr) {
        QProcess P;
        P.setProcessEnvironment(AmbientePrograma());
        P.start(QStringLiteral(KQ_KELQUORVANTA), Argumentos);
        EXPECT_TRUE(P.waitForFinished(180000));
        if (Saida)
            *Saida = QString::fromUtf8(P.readAllStandardOutput() + P.readAllStandardError());
        return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    }

    // The program's environment: the demo's folder as its base, the private server.
    QProcessEnvironment AmbientePrograma() const {
        QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
        Ambiente.insert(QStringLiteral("KELQUORVANTA_HOME"), Pasta.path());
        return Servidor ? Servidor->Ambiente(Ambiente) : Ambiente;
    }

    // Statements on the demo ERP between two runs of the program: the connection is
    // closed again before the program runs (one process at a time may open the file).
    void NoErp(const QString& Sql) {
        TConexao Cnx = Conexao();
        TQuery(Cnx, Sql).Execute();
    }
    // Column N of the first row of a query on the demo ERP.
    qint64 Conta(const QString& Sql) {
        TConexao Cnx = Conexao();
        TQuery Q(Cnx, Sql);
        Q.Open();
        return Q.Inteiro(0, QStringLiteral("N"));
    }
    // Every row of a query, its columns joined with "|".
    QStringList Linhas(const QString& Sql) {
        TConexao Cnx = Conexao();
        TQuery Q(Cnx, Sql);
        Q.Open();
        QStringList R;
        for (int I = 0; I < Q.RecordCount(); ++I) {
            QStringList Colunas;
            for (const QString& C : Q.Campos())
                Colunas << Q.Texto(I, C);
            R << Colunas.join(u'|');
        }
        return R;
    }
    QString Texto(const QString& Sql) {
        TConexao Cnx = Conexao();
        TQuery Q(Cnx, Sql);
        Q.Open();
        return Q.Vazia() ? QString() : Q.Texto(0, Q.Campos().value(0));
    }

    // Requests of each endpoint that the simulator accepted, or received at all.
    std::map<std::string, std::int64_t>
    Aceitas(std::initializer_list<const char*> Endpoints) const {
        std::map<std::string, std::int64_t> R;
        for (const char* E : Endpoints)
            R[E] = Simulador->Contagem(E).Aceitas;
        return R;
    }
    std::map<std::string, std::int64_t>
    Recebidas(std::initializer_list<const char*> Endpoints) const {
        std::map<std::string, std::int64_t> R;
        for (const char* E : Endpoints)
            R[E] = Simulador->Contagem(E).Recebidas;
        return R;
    }

    QTemporaryDir Pasta;
    std::unique_ptr<TSimuladorQuorvanta> Simulador;
    // Last: the server lets go of the database before its folder goes.
    std::unique_ptr<TServidorFirebird> Servidor;
    TResumoDemoErp Resumo;

private:
    TConexao Conexao() const {
        const QString Banco =
            Servidor ? Servidor->Endereco(Resumo.ArquivoBanco) : Resumo.ArquivoBanco;
        return TConexao(QStringLiteral("e2e"), {0, Banco, QStringLiteral("SYSDBA"),
                                                QStringLiteral("masterkey"), QString()});
    }
};
