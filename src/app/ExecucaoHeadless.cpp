#include "ExecucaoHeadless.h"

#include "app/Inicializacao.h"
#include "data/ListaLojas.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/Processo.h"
#include "engine/Progresso.h"
#include "log/Log.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> CancelamentoPedido{false};

void AoSinal(int) {
    CancelamentoPedido.store(true);
}

void Escreve(const QString& Linha) {
    std::fprintf(stdout, "%s\n", Linha.toLocal8Bit().constData());
    std::fflush(stdout);
}

void Erro(const QString& Linha) {
    std::fprintf(stderr, "%s\n", Linha.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Progress of the routine being sent, at most twice a second and once at its end.
class TProgressoTexto : public IProgresso {
public:
    void SetVelocidade(const QString& Texto) override { FVelocidade = Texto; }
    void SetVelocidadeTotal(const QString&) override {}
    void SetProgresso(int Posicao, int Maximo) override {
        FPosicao = Posicao;
        FMaximo = Maximo;
    }
    void SetTextoProgresso(const QString&) override {}
    void Repinta() override {
        const bool Fim = FPosicao >= FMaximo && FMaximo > 0;
        if ((Fim && FUltimaPosicao != FPosicao) || (FRelogio.isValid() && FRelogio.elapsed() >= 500)) {
            Escreve(QStringLiteral("[progresso] %1/%2 (%3 registro(s) por segundo)")
                        .arg(FPosicao)
                        .arg(FMaximo)
                        .arg(FVelocidade.isEmpty() ? QStringLiteral("0") : FVelocidade));
            FUltimaPosicao = FPosicao;
            FRelogio.restart();
        }
        if (!FRelogio.isValid())
            FRelogio.start();
    }

private:
    int FPosicao = 0;
    int FMaximo = 0;
    int FUltimaPosicao = -1;
    QString FVelocidade;
    QElapsedTimer FRelogio;
};

QString TextoEntrada(const TRegistroLog& R) {
    QString Linha = QStringLiteral("[log] %1 #%2 (%3) %4: %5")
                        .arg(R.DtaInicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                        .arg(R.CodLog)
                        .arg(R.TipoRotina)
                        .arg(R.DesRotina, R.DesLog);
    if (R.CodLoja)
        Linha += QStringLiteral(" [loja %1: sucesso %2, falha %3, total %4]")
                     .arg(*R.CodLoja)
                     .arg(R.NumTotalExecutado)
                     .arg(R.NumTotalErro)
                     .arg(R.NumTotal);
    return Linha;
}

// Whether a log entry says the run did not do all it should.
bool IndicaFalha(const TRegistroLog& R) {
    if (R.TipoRotina >= 1 && R.TipoRotina <= 7)
        return R.TipoResultado != 0 || R.DesLog.startsWith(QStringLiteral("Rotina não disponível"));
    return R.TipoRotina == -1 || R.DesRotina == u"Processo abortado";
}

} // namespace

bool TExecucaoHeadless::Pedida(const QStringList& Argumentos) {
    for (const QString& A : Argumentos.mid(1))
        if (A == u"--run" || A.startsWith(QStringLiteral("--run=")) || A == u"--help" || A == u"-h")
            return true;
    return false;
}

int TExecucaoHeadless::Executar(const QStringList& Argumentos) {
    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral(
        "Agente de integração KelQuorvanta.\n\n"
        "Sem opções, abre a janela principal. Com --run, executa um envio sem janela e termina:\n"
        "escreve cada linha de status e cada registro de log na saída padrão, e sai com\n"
        "  0  todos os registros foram enviados com sucesso;\n"
        "  1  algum registro falhou ou o envio foi cancelado (Ctrl+C cancela);\n"
        "  2  o envio não pôde começar (motivo na saída de erro)."));
    Parser.addHelpOption();
    const QCommandLineOption Run(QStringLiteral("run"),
                                 QStringLiteral("Tipo de envio: produtos (produtos, preços e códigos de barras), "
                                                "promocoes (o anterior e as promoções) ou vendas (tudo e as vendas "
                                                "do dia)."),
                                 QStringLiteral("tipo"));
    const QCommandLineOption Loja(QStringLiteral("loja"),
                                  QStringLiteral("Código da loja no ERP; repita para várias. Sem ela, todas as lojas "
                                                 "participantes."),
                                  QStringLiteral("N"));
    const QCommandLineOption Data(QStringLiteral("data"),
                                  QStringLiteral("Dia de vendas do envio (padrão: hoje)."),
                                  QStringLiteral("AAAA-MM-DD"));
    Parser.addOption(Run);
    Parser.addOption(Loja);
    Parser.addOption(Data);
    if (!Parser.parse(Argumentos)) {
        Erro(Parser.errorText());
        return 2;
    }
    if (Parser.isSet(QStringLiteral("help"))) {
        Escreve(Parser.helpText());
        return 0;
    }

    const QString TextoTipo = Parser.value(Run).toLower();
    const int Tipo = TextoTipo == u"produtos" ? 0 : TextoTipo == u"promocoes" ? 1 : TextoTipo == u"vendas" ? 2 : -1;
    if (Tipo < 0) {
        Erro(QStringLiteral("Tipo de envio inválido: \"%1\". Use produtos, promocoes ou vendas.").arg(Parser.value(Run)));
        return 2;
    }
    QDate Dia = TRelogio::Hoje();
    if (Parser.isSet(Data)) {
        Dia = QDate::fromString(Parser.value(Data), QStringLiteral("yyyy-MM-dd"));
        if (!Dia.isValid()) {
            Erro(QStringLiteral("Data inválida: \"%1\". Use AAAA-MM-DD.").arg(Parser.value(Data)));
            return 2;
        }
    }
    QStringList Lojas;
    for (const QString& L : Parser.values(Loja)) {
        bool Ok = false;
        const int Codigo = L.toInt(&Ok);
        if (!Ok || Codigo <= 0) {
            Erro(QStringLiteral("Código de loja inválido: \"%1\".").arg(L));
            return 2;
        }
        Lojas << QString::number(Codigo);
    }

    try {
        TInicializacao::Iniciar();
    } catch (const std::exception& E) {
        Erro(MensagemDe(E));
        TInicializacao::Finalizar();
        return 2;
    }
    if (Lojas.isEmpty())
        for (const int L : TListaLojas::Lojas())
            Lojas << QString::number(L);

    bool Falhou = false;
    QObject Contexto;
    QObject::connect(&TLog::MemLogs(), &TMemLogs::RegistroAdicionado, &Contexto, [&Falhou](int Linha) {
        const TRegistroLog& R = TLog::MemLogs().Registro(Linha);
        Escreve(TextoEntrada(R));
        Falhou = Falhou || IndicaFalha(R);
    });
    TProgressoTexto Progresso;
    TProgresso::Definir(&Progresso);
    std::signal(SIGINT, AoSinal);
    std::signal(SIGTERM, AoSinal);

    int Codigo = 0;
    try {
        const TRetornoEnvio Retorno = TInicioEnvio::Enviar(
            Tipo, QDateTime(Dia, QTime(0, 0)), TMetodosEnvio::tmtManual, 0, Lojas, [] {},
            [](const QString& Status, int Atual, int Total) {
                Escreve(QStringLiteral("[status] %1 (%2/%3)").arg(Status).arg(Atual).arg(Total));
            });
        switch (Retorno) {
        case TRetornoEnvio::trExecutando:
            Erro(QStringLiteral("Envio em execução, aguarde até o fim."));
            Codigo = 2;
            break;
        case TRetornoEnvio::trFiltrosInvalidos:
            Erro(QStringLiteral("Filtros selecionados inválidos."));
            Codigo = 2;
            break;
        case TRetornoEnvio::trMR:
            Erro(QStringLiteral("As vendas do dia não conferem com o resumo fiscal; o envio não começou."));
            Codigo = 2;
            break;
        default: {
            QEventLoop Laco;
            QTimer Verifica;
            QObject::connect(&Verifica, &QTimer::timeout, &Laco, [&Laco] {
                if (CancelamentoPedido.exchange(false)) {
                    Escreve(QStringLiteral("[status] Cancelando o envio..."));
                    TProcesso::Abortar();
                }
                if (TExecProcesso::CanExecute())
                    Laco.quit();
            });
            Verifica.start(50);
            if (!TExecProcesso::CanExecute())
                Laco.exec();
            Codigo = Falhou ? 1 : 0;
        }
        }
    } catch (const std::exception& E) {
        Erro(QStringLiteral("Erro ao inicializar a rotina: ") + MensagemDe(E));
        Codigo = 2;
    }
    TProgresso::Definir(nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    TInicializacao::Finalizar();
    return Codigo;
}
