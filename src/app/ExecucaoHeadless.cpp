#include "ExecucaoHeadless.h"

#include "app/Inicializacao.h"
#include "app/InstanciaUnica.h"
#include "app/OpcoesPrograma.h"
#include "app/SaidaTexto.h"
#include "app/SinaisPrograma.h"
#include "data/ListaLojas.h"
#include "data/ListaPendencias.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/Processo.h"
#include "engine/RegistroRotinas.h"
#include "engine/Simulacao.h"
#include "log/Log.h"
#include "util/Excecao.h"
#include "util/ModoSimulacao.h"
#include "util/Relogio.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <optional>

using namespace SaidaTexto;

bool TExecucaoHeadless::TomaGuarda(TInstanciaUnica& Guarda, const QString& Recusa) {
    // Two runs on one ERP would send the same records twice: a window or another run
    // of this user holds the guard, this one does not start. Its options are its own
    // and are not handed over.
    try {
        if (Guarda.AlreadyRunning(TInstanciaUnica::KChaveInstancia, false)) {
            Erro(QStringLiteral("Outra instância do KelQuorvanta já está em execução para este "
                                "usuário; %1.")
                     .arg(Recusa));
            return false;
        }
    } catch (const std::exception& E) {
        Erro(MensagemDe(E));
        return false;
    }
    return true;
}

bool TExecucaoHeadless::Inicia() {
    try {
        TInicializacao::Iniciar();
        return true;
    } catch (const std::exception& E) {
        Erro(MensagemDe(E));
        TInicializacao::Finalizar();
        return false;
    }
}

namespace {

// The files an earlier dry run left in the folder: a new one replaces them, so that the
// folder holds one run's requests only.
int RemoveSimulacaoAnterior(const QString& Pasta) {
    static const QRegularExpression Nome(QStringLiteral("^\\d{6}-[A-Za-z0-9]+-loja\\d+\\.txt$"));
    int Removidos = 0;
    QDir D(Pasta);
    for (const QString& Arquivo : D.entryList(QDir::Files))
        if ((Nome.match(Arquivo).hasMatch() || Arquivo == TExecucaoHeadless::KLogSimulacao) &&
            D.remove(Arquivo))
            ++Removidos;
    return Removidos;
}

// The dry run's folder ready: the given one or the JSON folder, the log's lines
// there. False, with the reason on standard error, when it cannot be made.
bool PreparaSimulacao(const QString& PastaPedida) {
    const QString Pasta = PastaPedida.isEmpty() ? TLog::GetPathJSONs() : PastaPedida;
    try {
        TSimulacao::Iniciar(Pasta);
    } catch (const std::exception& E) {
        Erro(MensagemDe(E));
        return false;
    }
    if (const int Removidos = RemoveSimulacaoAnterior(TSimulacao::Pasta()))
        Escreve(QStringLiteral("%1 arquivo(s) de uma simulação anterior removido(s) da pasta.")
                    .arg(Removidos));
    TLog::SetArquivoSimulacao(QDir(TSimulacao::Pasta()).filePath(TExecucaoHeadless::KLogSimulacao));
    return true;
}

// What a dry run would have sent, per routine and store, and for the requests that
// only ask (the promotion lists) each of them.
void ResumoSimulacao() {
    Escreve(QStringLiteral("Requisições montadas por rotina e loja (nada foi enviado):"));
    for (const TSimulacao::TPasso& P : TSimulacao::Passos()) {
        Escreve(QStringLiteral("  %1, loja %2: %3 requisição(ões)")
                    .arg(P.Rotina)
                    .arg(P.CodLoja)
                    .arg(P.Requisicoes));
        for (const QString& C : P.Consultas)
            Escreve(QStringLiteral("    %1").arg(C));
    }
    Escreve(QStringLiteral("Total: %1 requisição(ões) gravada(s) em %2; nada foi enviado ao "
                           "Quorvanta e nada foi gravado no ERP.")
                .arg(TSimulacao::Total())
                .arg(QDir::toNativeSeparators(TSimulacao::Pasta())));
}

} // namespace

int TExecucaoHeadless::Executar(const TOpcoesPrograma& Opcoes, TInstanciaUnica& Guarda) {
    QDate Dia = Opcoes.Data.value_or(TRelogio::Hoje());
    const QList<int>& LojasPedidas = Opcoes.Lojas;

    if (!TomaGuarda(Guarda, QStringLiteral("o envio não foi iniciado")))
        return 2;
    // Switched on before anything starts, so that not even the start writes into the ERP.
    if (Opcoes.Simular) {
        TModoSimulacao::Define(true);
        Escreve(KCabecalhoSimulacao);
    }
    if (!Inicia())
        return 2;
    if (Opcoes.Simular && !PreparaSimulacao(Opcoes.Pasta)) {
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
    const TTipoEnvio Tipo = Opcoes.Tipo;
    // A sales run without a day sends the next pending day (of the chosen stores).
    if (TRegistroRotinas::TrabalhaDiaDeVenda(Tipo) && !Opcoes.Data) {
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

    std::optional<TSaidaLog> Saida(std::in_place);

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
    Saida.reset();
    if (TSimulacao::Ativa())
        ResumoSimulacao();
    TInicializacao::Finalizar();
    return Codigo;
}
