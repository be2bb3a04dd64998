#include "ExecucaoHeadless.h"

#include "app/Inicializacao.h"
#include "app/SaidaTerminal.h"
#include "app/InstanciaUnica.h"
#include "app/SinaisPrograma.h"
#include "data/ListaLojas.h"
#include "data/ListaPendencias.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/Processo.h"
#include "engine/RegistroRotinas.h"
#include "engine/Progresso.h"
#include "log/Log.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

using SaidaTerminal::Erro;
using SaidaTerminal::Escreve;

// Progress of the routine being sent: a line at most twice a second while it runs,
// and one final line per routine and store with what was done of the total and the
// rate over the routine's whole time.
class TProgressoTexto : public IProgresso {
public:
    void SetVelocidade(const QString& Texto) override { FVelocidade = Texto; }
    void SetVelocidadeTotal(const QString& Texto) override { FVelocidadeTotal = Texto; }
    void SetProgresso(int Posicao, int Maximo) override {
        FPosicao = Posicao;
        FMaximo = Maximo;
    }
    void SetTextoProgresso(const QString&) override {}
    void Inicio(int) override {
        FVelocidade.clear();
        FVelocidadeTotal.clear();
        FRelogio.start();
    }
    void Repinta() override {
        if (!FRelogio.isValid() || FRelogio.elapsed() < 500)
            return;
        Escreve(QStringLiteral("[progresso] %1/%2 (%3 registro(s) por segundo; média %4)")
                    .arg(FPosicao)
                    .arg(FMaximo)
                    .arg(FVelocidade.isEmpty() ? QStringLiteral("0") : FVelocidade,
                         FVelocidadeTotal.isEmpty() ? QStringLiteral("0") : FVelocidadeTotal));
        FRelogio.restart();
    }
    void Fim(int Executados, int Total, qint64 Milissegundos) override {
        FRelogio.invalidate();
        if (Total == 0) {
            Escreve(QStringLiteral("[progresso] concluído: 0/0 (nada a enviar)"));
            return;
        }
        const double Segundos = double(qMax<qint64>(Milissegundos, 1)) / 1000.0;
        Escreve(QStringLiteral("[progresso] concluído: %1/%2 em %3 s (%4 registro(s) por segundo)")
                    .arg(Executados)
                    .arg(Total)
                    .arg(QString::number(Milissegundos / 1000.0, 'f', 1))
                    .arg(QString::number(Executados / Segundos, 'f',
                                         Executados / Segundos < 10 ? 1 : 0)));
    }

private:
    int FPosicao = 0;
    int FMaximo = 0;
    QString FVelocidade;
    QString FVelocidadeTotal;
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

} // namespace

bool TExecucaoHeadless::Pedida(const QStringList& Argumentos) {
    for (const QString& A : Argumentos.mid(1))
        if (A == u"--run" || A.startsWith(QStringLiteral("--run=")) || A == u"--help" || A == u"-h")
            return true;
    return false;
}

int TExecucaoHeadless::Executar(const QStringList& Argumentos, TInstanciaUnica& Guarda) {
    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral(
        "Agente de integração KelQuorvanta.\n\n"
        "Sem opções, abre a janela principal. Com --run, executa um envio sem janela e termina:\n"
        "escreve cada linha de status e cada registro de log na saída padrão, e sai com\n"
        "  0  todos os registros foram enviados com sucesso;\n"
        "  1  algum registro falhou ou o envio foi cancelado (Ctrl+C cancela);\n"
        "  2  o envio não pôde começar (motivo na saída de erro), também quando outra\n"
        "     instância do programa (janela ou envio) está em execução para o usuário."));
    Parser.addHelpOption();
    const QCommandLineOption Run(
        QStringLiteral("run"),
        QStringLiteral("Tipo de envio: produtos (produtos, preços e códigos de barras), "
                       "promocoes (o anterior e as promoções) ou vendas (tudo e as vendas "
                       "do dia)."),
        QStringLiteral("tipo"));
    const QCommandLineOption Loja(
        QStringLiteral("loja"),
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
    static const QMap<QString, TTipoEnvio> Tipos = {
        {QStringLiteral("produtos"), TTipoEnvio::teProdutos},
        {QStringLiteral("promocoes"), TTipoEnvio::tePromocoes},
        {QStringLiteral("vendas"), TTipoEnvio::teVendas}};
    if (!Tipos.contains(TextoTipo)) {
        Erro(QStringLiteral("Tipo de envio inválido: \"%1\". Use produtos, promocoes ou vendas.")
                 .arg(Parser.value(Run)));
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
    QList<int> LojasPedidas;
    for (const QString& L : Parser.values(Loja)) {
        bool Ok = false;
        const int Codigo = L.toInt(&Ok);
        if (!Ok || Codigo <= 0) {
            Erro(QStringLiteral("Código de loja inválido: \"%1\".").arg(L));
            return 2;
        }
        if (!LojasPedidas.contains(Codigo))
            LojasPedidas << Codigo;
    }

    // Two runs on one ERP would send the same records twice: a window or another run
    // of this user holds the guard, this one does not start. Its options are its own
    // and are not handed over.
    try {
        if (Guarda.AlreadyRunning(TInstanciaUnica::KChaveInstancia, false)) {
            Erro(QStringLiteral("Outra instância do KelQuorvanta já está em execução para este "
                                "usuário; o envio não foi iniciado."));
            return 2;
        }
    } catch (const std::exception& E) {
        Erro(MensagemDe(E));
        return 2;
    }

    try {
        TInicializacao::Iniciar();
    } catch (const std::exception& E) {
        Erro(MensagemDe(E));
        TInicializacao::Finalizar();
        return 2;
    }
    // A store outside the participating list has no service codes or credentials
    // of its own: sending it would use whatever store was current before.
    QStringList Lojas;
    for (const int L : LojasPedidas) {
        if (!TListaLojas::Lojas().contains(L)) {
            Erro(QStringLiteral(
                     "A loja %1 não participa do envio ao Quorvanta: não existe, está desativada "
                     "ou não tem o código de empresa do Quorvanta nos parâmetros da loja.")
                     .arg(L));
            TInicializacao::Finalizar();
            return 2;
        }
        Lojas << QString::number(L);
    }
    const TTipoEnvio Tipo = Tipos.value(TextoTipo);
    // A sales run without a day sends the next pending day (of the chosen stores).
    if (TRegistroRotinas::TrabalhaDiaDeVenda(Tipo) && !Parser.isSet(Data)) {
        std::optional<TRetornoItemPendente> Proximo;
        while (!Proximo && TListaPendencias::HasNext()) {
            const TRetornoItemPendente Item = TListaPendencias::Get(true);
            if (LojasPedidas.isEmpty() || LojasPedidas.contains(Item.CodLoja))
                Proximo = Item;
        }
        if (!Proximo) {
            Escreve(QStringLiteral("Nenhum dia de vendas pendente de envio."));
            TInicializacao::Finalizar();
            return 0;
        }
        Dia = Proximo->DtaVenda;
        if (Lojas.isEmpty())
            Lojas << QString::number(Proximo->CodLoja);
    }
    if (Lojas.isEmpty())
        for (const int L : TListaLojas::Lojas())
            Lojas << QString::number(L);
    if (TSinaisPrograma::TerminoPedido()) {
        Erro(QStringLiteral("Envio cancelado antes de começar."));
        TInicializacao::Finalizar();
        return 1;
    }

    QObject Contexto;
    QObject::connect(&TLog::MemLogs(), &TMemLogs::RegistroAdicionado, &Contexto,
                     [](int Linha) { Escreve(TextoEntrada(TLog::MemLogs().Registro(Linha))); });
    TProgressoTexto Progresso;
    TProgresso::Definir(&Progresso);

    int Codigo = 0;
    try {
        const TRetornoEnvio Retorno = TInicioEnvio::Enviar(
            Tipo, QDateTime(Dia, QTime(0, 0)), TMetodosEnvio::tmtManual, 0, Lojas,
            [](const TResultadoEnvio&) {},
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
            // The day was checked and refused: a result of the run, told with its
            // warnings on standard output.
            Escreve(QStringLiteral(
                "As vendas do dia não conferem com o resumo fiscal; o envio não começou."));
            Codigo = 1;
            break;
        default: {
            QEventLoop Laco;
            QTimer Verifica;
            bool Cancelado = false;
            QObject::connect(&Verifica, &QTimer::timeout, &Laco, [&Laco, &Cancelado] {
                if (!Cancelado && TSinaisPrograma::TerminoPedido()) {
                    Cancelado = true;
                    Escreve(QStringLiteral("[status] Cancelando o envio..."));
                    TProcesso::Abortar();
                }
                if (TExecProcesso::CanExecute())
                    Laco.quit();
            });
            Verifica.start(50);
            if (!TExecProcesso::CanExecute())
                Laco.exec();
            // The driver keeps the run's result also when a step failed and the run
            // stopped without its end.
            Codigo = !Cancelado && TExecProcesso::Resultado().Sucesso() ? 0 : 1;
        }
        }
    } catch (const std::exception& E) {
        Erro(QStringLiteral("Erro ao inicializar a rotina: ") + MensagemDe(E));
        Codigo = 2;
    }
    TProgresso::Definir(nullptr);
    TInicializacao::Finalizar();
    return Codigo;
}
