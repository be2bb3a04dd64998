// A user's worst days, one per case: the service failing in each way it can, the program
// killed mid-run. Each case ends with the same promise checked against what the service
// really holds: nothing it accepted is left unmarked beyond the requests in flight at a
// kill, nothing is marked sent that it did not accept (or answer that it already had),
// and a clean run afterwards completes the day without a document sent twice beyond
// those same requests in flight.
#include "DemoTeste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace {

using nlohmann::json;

struct TTipoDocumento {
    const char* Endpoint;
    const char* Tabela;
    // Fields of the body that, with the till of the address, tell one document apart.
    std::vector<std::string> Chave;
};

const TTipoDocumento KTipos[] = {
    {"movimientos", "TAB_QUORVANTA_FECH_CUPOM", {"numeroCuponFiscal"}},
    {"cierresDiarios", "TAB_QUORVANTA_FECH_PDV", {"fechaVentas"}},
    {"cierresPromociones",
     "TAB_QUORVANTA_FECH_PROM",
     {"fechaVentas", "codigoArticulo", "codigoGTIN", "codigoPromocion"}},
};

std::string ChaveDe(const std::string& Caixa, const json& Corpo,
                    const std::vector<std::string>& Campos) {
    std::string R = Caixa;
    for (const std::string& Campo : Campos)
        R += '|' + (Corpo.contains(Campo) ? Corpo[Campo].dump() : std::string("?"));
    return R;
}

class MatrizFalhas : public TDemoTeste {
protected:
    // Enough tickets that a kill lands in the middle of the day; one store is sent.
    explicit MatrizFalhas(TModoBanco Modo = TModoBanco::Embarcado)
        : TDemoTeste(
              [](TOpcoesDemoErp& O) {
                  O.NumDias = 4;
                  O.NumCuponsDia = 60;
              },
              Modo) {}

    QStringList Argumentos() const {
        return {QStringLiteral("--run"),  QStringLiteral("vendas"),
                QStringLiteral("--loja"), QString::number(KLoja),
                QStringLiteral("--data"), Resumo.UltimoDiaCompleto.toString(Qt::ISODate)};
    }

    // A run that ended on its own: every record sent (0) or some failed (1); never a
    // crash, a refusal to start or a hang.
    void ExecutaAteOFim() {
        QString Saida;
        const int Codigo = Executa(Argumentos(), &Saida);
        EXPECT_TRUE(Codigo == 0 || Codigo == 1) << Codigo << "\n" << Saida.toStdString();
    }

    // Starts the run, does Acao once the service has received N tickets, and waits for
    // the run's end; answers its exit code (-1: it crashed or was killed).
    int ExecutaEAgeNoCupom(int N, const std::function<void(QProcess&)>& Acao) {
        QProcess P;
        P.setProcessEnvironment(AmbientePrograma());
        P.setProcessChannelMode(QProcess::MergedChannels);
        P.start(QStringLiteral(KQ_KELQUORVANTA), Argumentos());
        EXPECT_TRUE(P.waitForStarted());
        QDeadlineTimer Prazo(120000);
        while (Simulador->Contagem("movimientos").Recebidas < N && !Prazo.hasExpired() &&
               P.state() == QProcess::Running)
            QThread::msleep(2);
        EXPECT_EQ(P.state(), QProcess::Running) << "the run ended before ticket " << N;
        Acao(P);
        const bool Terminou = P.waitForFinished(120000);
        EXPECT_TRUE(Terminou) << "the run hung after the fault";
        if (!Terminou)
            P.kill();
        P.waitForFinished(10000);
        return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    }

    // Every case starts from the same day, never sent.
    void DiaNuncaEnviado() {
        Simulador->Reinicia();
        for (const TTipoDocumento& T : KTipos)
            NoErp(QStringLiteral("DELETE FROM %1").arg(QLatin1String(T.Tabela)));
        NoErp(QStringLiteral("UPDATE TAB_QUORVANTA_ENVIO SET FLG_CONCLUIDO = 'N'"));
    }

    // Slow answers, so that a fault mid-run finds requests in flight.
    void ServicoLento() {
        TFalha Lenta;
        Lenta.Tipo = TTipoFalha::Latencia;
        Lenta.AtrasoMs = 15;
        Simulador->DefineFalha("*", Lenta);
    }

    // Document keys of the store's status rows of the day: all of them, or those marked
    // sent, or those marked sent on the service's "already have it" answer.
    std::set<std::string> ChavesErp(const TTipoDocumento& T, const QString& Condicao) {
        std::set<std::string> R;
        const QStringList Linhas = this->Linhas(
            QStringLiteral("SELECT NUM_PDV, DES_JSON_ENVIO FROM %1 WHERE COD_LOJA = %2 AND "
                           "DTA_SAIDA = '%3' %4")
                .arg(QLatin1String(T.Tabela))
                .arg(KLoja)
                .arg(Resumo.UltimoDiaCompleto.toString(Qt::ISODate), Condicao));
        for (const QString& Linha : Linhas) {
            const qsizetype Barra = Linha.indexOf(u'|');
            const json Corpo =
                json::parse(Linha.mid(Barra + 1).toStdString(), nullptr, /*excecoes*/ false);
            EXPECT_FALSE(Corpo.is_discarded()) << Linha.toStdString();
            R.insert(ChaveDe(Linha.left(Barra).toStdString(), Corpo, T.Chave));
        }
        return R;
    }

    std::set<std::string> ChavesServico(const TTipoDocumento& T) {
        std::set<std::string> R;
        for (const TDocumento& D : Simulador->Documentos(T.Endpoint))
            R.insert(ChaveDe(D.Segmentos.at("idCaja"), D.Corpo, T.Chave));
        return R;
    }

    // The promise after a run: what the ERP marks sent, the service holds or said it
    // held; what the service holds and the ERP does not mark is at most EmVoo.
    void ConfereMarcas(int EmVoo) {
        for (const TTipoDocumento& T : KTipos) {
            SCOPED_TRACE(T.Endpoint);
            const auto Enviados = ChavesErp(T, QStringLiteral("AND TIPO_STATUS_ENVIO = 0"));
            const auto JaExistia = ChavesErp(
                T, QStringLiteral("AND TIPO_STATUS_ENVIO = 0 AND TIPO_HTTP_STATUS <> 200"));
            const auto Aceitos = ChavesServico(T);
            for (const std::string& C : Enviados)
                EXPECT_TRUE(Aceitos.count(C) || JaExistia.count(C))
                    << C << " marked sent, never accepted";
            int NaoMarcados = 0;
            for (const std::string& C : Aceitos)
                NaoMarcados += Enviados.count(C) ? 0 : 1;
            EXPECT_LE(NaoMarcados, EmVoo) << "accepted but not marked sent";
        }
    }

    // A clean run afterwards: the day is complete and concluded, and the service was
    // sent nothing twice beyond the requests in flight of an interrupted run.
    void RepeteLimpoEConfere(int EmVoo) {
        Simulador->LimpaFalhas();
        std::int64_t DuplicadasAntes = 0;
        for (const TTipoDocumento& T : KTipos)
            DuplicadasAntes += Simulador->Contagem(T.Endpoint).Duplicadas;
        QString Saida;
        const int Codigo = Executa(Argumentos(), &Saida);
        // The service's "already have it" answers to the requests in flight of a killed
        // run mark their records sent, yet count as the routine's errors.
        if (EmVoo == 0)
            ASSERT_EQ(Codigo, 0) << Saida.toStdString();
        else
            ASSERT_TRUE(Codigo == 0 || Codigo == 1) << Codigo << "\n" << Saida.toStdString();
        std::int64_t Duplicadas = -DuplicadasAntes;
        for (const TTipoDocumento& T : KTipos) {
            SCOPED_TRACE(T.Endpoint);
            Duplicadas += Simulador->Contagem(T.Endpoint).Duplicadas;
            const auto Todos = ChavesErp(T, {});
            EXPECT_FALSE(Todos.empty());
            EXPECT_EQ(ChavesErp(T, QStringLiteral("AND TIPO_STATUS_ENVIO = 0")), Todos);
            // Each row is a document the service holds, or one it said it held already.
            const auto Aceitos = ChavesServico(T);
            const auto JaExistia = ChavesErp(T, QStringLiteral("AND TIPO_HTTP_STATUS <> 200"));
            std::set<std::string> Respaldados = Aceitos;
            Respaldados.insert(JaExistia.begin(), JaExistia.end());
            EXPECT_EQ(Respaldados, Todos);
        }
        EXPECT_LE(Duplicadas, EmVoo);
        EXPECT_EQ(Texto(QStringLiteral("SELECT FLG_CONCLUIDO FROM TAB_QUORVANTA_ENVIO WHERE "
                                       "COD_LOJA = %1 AND DTA_ENVIO = '%2'")
                            .arg(KLoja)
                            .arg(Resumo.UltimoDiaCompleto.toString(Qt::ISODate))),
                  QStringLiteral("S"));
    }

    static constexpr int KLoja = 1;
    // The engine's workers, each with one request on the wire at a time.
    static constexpr int KWorkers = 5;
    // The most records a kill can leave answered but unrecorded: two per worker, the one
    // on the wire and the one whose status is committing.
    static constexpr int KEmVooMaximo = 2 * KWorkers;
};

struct TCasoServico {
    const char* Nome;
    const char* Endpoint;
    TFalha Falha;
};

TFalha Resposta(int Status, const char* TipoConteudo, const std::string& Corpo, int Quantidade) {
    TFalha F;
    F.Tipo = TTipoFalha::Resposta;
    F.Status = Status;
    F.TipoConteudo = TipoConteudo;
    F.Corpo = Corpo;
    F.Quantidade = Quantidade;
    return F;
}

TFalha Falha(TTipoFalha Tipo, int Quantidade, double Taxa = 1.0) {
    TFalha F;
    F.Tipo = Tipo;
    F.Quantidade = Quantidade;
    F.Taxa = Taxa;
    return F;
}

std::string ErroApp(const char* Codigo) {
    return json{{"appErrorCode", Codigo}}.dump();
}

const TCasoServico KCasosServico[] = {
    // One ticket fails on every attempt; the others go.
    {"500 três vezes", "movimientos", Falha(TTipoFalha::Erro500, 3)},
    {"500 em metade", "*", Falha(TTipoFalha::Erro500, -1, 0.5)},
    // 201 is not the service's acceptance: the record stays to be sent again.
    {"201", "movimientos", Falha(TTipoFalha::Status201, 10)},
    {"409 cupom já existe", "movimientos",
     Resposta(409, "application/json", ErroApp("MOVIMIENTO_YA_EXISTE"), 4)},
    {"409 fechamento diário já existe", "cierresDiarios",
     Resposta(409, "application/json", ErroApp("CIERRE_DIARIO_YA_EXISTE"), 1)},
    {"409 fechamento de promoção já existe", "cierresPromociones",
     Resposta(409, "application/json", ErroApp("CIERRE_PROMOCION_YA_EXISTE"), 2)},
    // The code says "already there" but the media type is not JSON: not believed.
    {"409 já existe como texto", "movimientos",
     Resposta(409, "text/plain", ErroApp("MOVIMIENTO_YA_EXISTE"), 4)},
    {"400 com outro código", "movimientos",
     Resposta(400, "application/json", ErroApp("CAMPO_INVALIDO"), 5)},
    {"conexão derrubada", "movimientos", Falha(TTipoFalha::Queda, 8)},
    {"conexão derrubada no fechamento", "cierresDiarios", Falha(TTipoFalha::Queda, 1)},
    {"resposta que não é JSON", "movimientos",
     [] {
         TFalha F = Falha(TTipoFalha::NaoJson, 6);
         F.Status = 503;
         return F;
     }()},
    {"página HTML de erro", "cierresPromociones",
     Resposta(502, "text/html", "<html><body><h1>502 Bad Gateway</h1></body></html>", 6)},
};

} // namespace

TEST_F(MatrizFalhas, EachFaultOfTheServiceLeavesMarksTheServiceBacksAndACleanRunCompletesTheDay) {
    ASSERT_TRUE(Resumo.UltimoDiaCompleto.isValid());
    for (const TCasoServico& Caso : KCasosServico) {
        SCOPED_TRACE(Caso.Nome);
        DiaNuncaEnviado();
        Simulador->DefineFalha(Caso.Endpoint, Caso.Falha);
        ExecutaAteOFim();
        ConfereMarcas(0);
        RepeteLimpoEConfere(0);
    }
}

TEST_F(MatrizFalhas, AKilledRunLosesNothingAndResendsAtMostTheRequestsInFlight) {
    ASSERT_TRUE(Resumo.UltimoDiaCompleto.isValid());
    for (const int N : {1, 17, 45}) {
        SCOPED_TRACE(N);
        DiaNuncaEnviado();
        ServicoLento();
        EXPECT_EQ(ExecutaEAgeNoCupom(N, [](QProcess& P) { P.kill(); }), -1);
        ConfereMarcas(KEmVooMaximo);
        RepeteLimpoEConfere(KEmVooMaximo);
    }
}

TEST_F(MatrizFalhas, AHungServiceAndAStoppedServiceCostTimeButNoMark) {
    ASSERT_TRUE(Resumo.UltimoDiaCompleto.isValid());
    // Time-outs of seconds, so that the hung requests give up within the test.
    {
        QFile Ini(QDir(Pasta.path()).filePath(QStringLiteral("kelquorvanta.ini")));
        ASSERT_TRUE(Ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Ini.write("[rede]\nTempoLimiteConexao=2\nTempoLimiteTotal=2\n");
    }
    {
        SCOPED_TRACE("serviço que não responde");
        DiaNuncaEnviado();
        TFalha Trava = Falha(TTipoFalha::Travamento, 6);
        Trava.AtrasoMs = 30000;
        Simulador->DefineFalha("movimientos", Trava);
        QElapsedTimer Tempo;
        Tempo.start();
        ExecutaAteOFim();
        // Two attempts of 2 s at most for each held ticket, never the default 120 s.
        EXPECT_LT(Tempo.elapsed(), 60000);
        ConfereMarcas(0);
        RepeteLimpoEConfere(0);
    }
    {
        SCOPED_TRACE("simulador parado e iniciado de novo");
        DiaNuncaEnviado();
        ServicoLento();
        const int Codigo = ExecutaEAgeNoCupom(20, [this](QProcess&) {
            Simulador->Parar();
            QThread::msleep(300);
            Simulador->Iniciar();
        });
        EXPECT_TRUE(Codigo == 0 || Codigo == 1) << Codigo;
        ConfereMarcas(KEmVooMaximo);
        RepeteLimpoEConfere(KEmVooMaximo);
    }
}

TEST_F(MatrizFalhas, AFullLogFolderCostsTheLogButNotTheRunNorItsMarks) {
    ASSERT_TRUE(Resumo.UltimoDiaCompleto.isValid());
    DiaNuncaEnviado();
    // The log folder on a tiny file system of its own, already full, in a mount
    // namespace of the program's own so that nothing outside sees it.
    const QString Logs = QDir(Pasta.path()).filePath(QStringLiteral("KELQUORVANTA_LOGS"));
    ASSERT_TRUE(QDir().mkpath(Logs));
    QProcess P;
    P.setProcessEnvironment(AmbientePrograma());
    P.setProcessChannelMode(QProcess::MergedChannels);
    const QString Script = QStringLiteral(
        "mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 97; "
        "dd if=/dev/zero of=\"$1/cheio\" bs=1k count=64 2>/dev/null; shift; exec \"$@\"");
    P.start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), Script,
                        QStringLiteral("sh"), Logs, QStringLiteral(KQ_KELQUORVANTA)} +
                Argumentos());
    ASSERT_TRUE(P.waitForFinished(120000));
    const QString Saida = QString::fromUtf8(P.readAll());
    if (P.exitCode() == 97 || P.error() == QProcess::FailedToStart)
        GTEST_SKIP() << "sem permissão para montar um sistema de arquivos: " << Saida.toStdString();
    // The run went and said why its day file is missing.
    EXPECT_EQ(P.exitCode(), 0) << Saida.toStdString();
    EXPECT_TRUE(Saida.contains(QStringLiteral("Não foi possível gravar o arquivo")))
        << Saida.toStdString();
    EXPECT_GT(Conta(QStringLiteral("SELECT COUNT(*) N FROM TAB_QUORVANTA_LOG")), 0);
    ConfereMarcas(0);
    RepeteLimpoEConfere(0);
}

namespace {

// The ERP on a Firebird server, as most stores run it, so that its connections can be
// cut from outside while the program runs.
class MatrizFalhasServidor : public MatrizFalhas {
protected:
    MatrizFalhasServidor() : MatrizFalhas(TModoBanco::Servidor) {}

    // Cuts every connection but the cutter's own, as a DBA or a server restart would,
    // once the workers wait on the service (their tickets held there) rather than on the
    // database: an attachment deleted just as it starts a statement can leave Firebird
    // 3.0's server silent on it, and the client waits for it without a time limit.
    void DerrubaConexoes() {
        QDeadlineTimer Prazo(1000);
        while (Simulador->Contagem("movimientos").Falhas < KWorkers && !Prazo.hasExpired())
            QThread::msleep(2);
        TConexao Cnx(QStringLiteral("derruba"),
                     {0, Servidor->Endereco(Resumo.ArquivoBanco), QStringLiteral("SYSDBA"),
                      QStringLiteral("masterkey"), QString()});
        Cnx.Executa(QStringLiteral(
            "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    }
};

} // namespace

TEST_F(MatrizFalhasServidor, LostDatabaseConnectionsEndTheRunWithoutALostOrFalseMark) {
    ASSERT_TRUE(Resumo.UltimoDiaCompleto.isValid());
    const struct {
        const char* Nome;
        std::function<void()> Falha;
    } Casos[] = {
        {"conexões derrubadas", [this] { DerrubaConexoes(); }},
        {"servidor parado e iniciado de novo",
         [this] {
             Servidor->Parar();
             QThread::msleep(500);
             Servidor->Iniciar();
         }},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        DiaNuncaEnviado();
        ServicoLento();
        const int Codigo = ExecutaEAgeNoCupom(20, [&](QProcess&) {
            // The tickets in flight are held until the database is gone, so that their
            // status writes meet the fault however fast the rest of the day would go.
            TFalha Retem;
            Retem.Tipo = TTipoFalha::Travamento;
            Retem.AtrasoMs = 1500;
            Simulador->DefineFalha("movimientos", Retem);
            Caso.Falha();
        });
        // The run ends by itself and says that not everything went.
        EXPECT_EQ(Codigo, 1);
        ConfereMarcas(KEmVooMaximo);
        RepeteLimpoEConfere(KEmVooMaximo);
    }
}
