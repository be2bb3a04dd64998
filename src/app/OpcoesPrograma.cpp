#include "OpcoesPrograma.h"

#include "app/ExecucaoAgendada.h"
#include "app/ExecucaoHeadless.h"
#include "app/SaidaTexto.h"
#include "util/VersaoArquivo.h"

#include <QCoreApplication>
#include <QMap>

namespace {

const QString KPrograma = QStringLiteral("kelquorvanta");

QString Apresenta(const TOpcaoPrograma& O) {
    QString T = QStringLiteral("--") + O.Nome;
    if (!O.Valor.isEmpty())
        T += QStringLiteral(" <%1>").arg(O.Valor);
    return T;
}

QString LeTipo(const QString& Valor, TOpcoesPrograma& Opcoes) {
    static const QMap<QString, TTipoEnvio> Tipos = {
        {QStringLiteral("produtos"), TTipoEnvio::teProdutos},
        {QStringLiteral("promocoes"), TTipoEnvio::tePromocoes},
        {QStringLiteral("vendas"), TTipoEnvio::teVendas}};
    const auto I = Tipos.find(Valor.toLower());
    if (I == Tipos.end())
        return QStringLiteral("Tipo de envio inválido: \"%1\". Use produtos, promocoes ou vendas.")
            .arg(Valor);
    Opcoes.Tipo = *I;
    return {};
}

QString LeLoja(const QString& Valor, TOpcoesPrograma& Opcoes) {
    bool Ok = false;
    const int Codigo = Valor.toInt(&Ok);
    if (!Ok || Codigo <= 0)
        return QStringLiteral("Código de loja inválido: \"%1\".").arg(Valor);
    if (!Opcoes.Lojas.contains(Codigo))
        Opcoes.Lojas << Codigo;
    return {};
}

QString LeData(const QString& Valor, TOpcoesPrograma& Opcoes) {
    const QDate Dia = QDate::fromString(Valor, QStringLiteral("yyyy-MM-dd"));
    if (!Dia.isValid())
        return QStringLiteral("Data inválida: \"%1\". Use AAAA-MM-DD.").arg(Valor);
    Opcoes.Data = Dia;
    return {};
}

int MostraAjuda(const TOpcoesPrograma&, TInstanciaUnica&) {
    SaidaTexto::Escreve(TLinhaComando::Ajuda());
    return 0;
}

int MostraVersao(const TOpcoesPrograma&, TInstanciaUnica&) {
    SaidaTexto::Escreve(TLinhaComando::Versao());
    return 0;
}

const TOpcaoPrograma* Procura(const QString& Nome) {
    for (const TOpcaoPrograma& O : TLinhaComando::Tabela())
        if (O.Nome == Nome)
            return &O;
    return nullptr;
}

} // namespace

const std::vector<TOpcaoPrograma>& TLinhaComando::Tabela() {
    // Adding an option: one line here, and its handler.
    static const std::vector<TOpcaoPrograma> Opcoes = {
        {.Nome = QStringLiteral("run"),
         .Valor = QStringLiteral("tipo"),
         .Grupo = TGrupoOpcao::Execucoes,
         .Ajuda = QStringLiteral("Executa um envio sem janela e termina. Tipo: produtos (produtos, "
                                 "preços e códigos de barras), promocoes (o anterior e as "
                                 "promoções) ou vendas (tudo e as vendas do dia)."),
         .Le = LeTipo,
         .Executa = TExecucaoHeadless::Executar},
        {.Nome = QStringLiteral("loja"),
         .Valor = QStringLiteral("N"),
         .Grupo = TGrupoOpcao::Execucoes,
         .Ajuda = QStringLiteral("Código da loja no ERP; repita para várias. Sem ela, todas as "
                                 "lojas participantes."),
         .Acompanha = QStringLiteral("run"),
         .Repete = true,
         .Le = LeLoja},
        {.Nome = QStringLiteral("data"),
         .Valor = QStringLiteral("AAAA-MM-DD"),
         .Grupo = TGrupoOpcao::Execucoes,
         .Ajuda = QStringLiteral("Dia de vendas do envio (padrão: o próximo dia pendente)."),
         .Acompanha = QStringLiteral("run"),
         .Le = LeData},
        {.Nome = QStringLiteral("agendado"),
         .Grupo = TGrupoOpcao::Execucoes,
         .Ajuda = QStringLiteral(
             "Executa os agendamentos sem janela (servidor sem área de trabalho), com as "
             "chaves, horários e lojas marcadas de kelquorvanta.ini, e termina no horário de "
             "desligar ou às 23:59:00."),
         .Executa = TExecucaoAgendada::Executar},
        {.Nome = QStringLiteral("help"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Mostra esta ajuda e termina (também -h)."),
         .Executa = MostraAjuda},
        {.Nome = QStringLiteral("version"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Mostra a versão do programa e termina."),
         .Executa = MostraVersao},
    };
    return Opcoes;
}

TLinhaComando::TAnalise TLinhaComando::Analisa(const QStringList& Argumentos) {
    TAnalise A;
    QList<const TOpcaoPrograma*> Dadas;
    auto Falha = [&A](const QString& Motivo) {
        A.Erro = Motivo;
        A.Execucao = nullptr;
        return A;
    };
    for (qsizetype I = 1; I < Argumentos.size(); ++I) {
        const QString& Arg = Argumentos.at(I);
        if (!Arg.startsWith(u'-') || Arg == u"-") {
            A.Opcoes.Parametros << Arg;
            continue;
        }
        QString Nome = Arg == u"-h" ? QStringLiteral("help") : Arg.mid(2);
        std::optional<QString> Valor;
        if (const qsizetype Igual = Nome.indexOf(u'='); Igual >= 0) {
            Valor = Nome.mid(Igual + 1);
            Nome.truncate(Igual);
        }
        const TOpcaoPrograma* O =
            (Arg.startsWith(QStringLiteral("--")) || Arg == u"-h") ? Procura(Nome) : nullptr;
        if (!O)
            return Falha(QStringLiteral("Opção desconhecida: \"%1\".").arg(Arg));
        if (Dadas.contains(O) && !O->Repete)
            return Falha(QStringLiteral("A opção --%1 foi dada mais de uma vez.").arg(O->Nome));
        Dadas << O;
        if (O->Valor.isEmpty()) {
            if (Valor)
                return Falha(QStringLiteral("A opção --%1 não aceita valor.").arg(O->Nome));
        } else if (!Valor) {
            if (I + 1 >= Argumentos.size() || Argumentos.at(I + 1).startsWith(u'-'))
                return Falha(
                    QStringLiteral("Falta o valor da opção --%1 (<%2>).").arg(O->Nome, O->Valor));
            Valor = Argumentos.at(++I);
        }
        if (O->Le)
            if (const QString Motivo = O->Le(Valor.value_or(QString()), A.Opcoes);
                !Motivo.isEmpty())
                return Falha(Motivo);
        if (O->Executa) {
            if (A.Execucao && A.Execucao != O)
                return Falha(QStringLiteral("As opções --%1 e --%2 não podem ser usadas juntas.")
                                 .arg(A.Execucao->Nome, O->Nome));
            A.Execucao = O;
        }
    }
    for (const TOpcaoPrograma* O : Dadas)
        if (!O->Acompanha.isEmpty() && (!A.Execucao || A.Execucao->Nome != O->Acompanha))
            return Falha(
                QStringLiteral("A opção --%1 só vale com --%2.").arg(O->Nome, O->Acompanha));
    if (A.Execucao && !A.Opcoes.Parametros.isEmpty())
        return Falha(QStringLiteral("Argumento inesperado: \"%1\".").arg(A.Opcoes.Parametros[0]));
    return A;
}

QString TLinhaComando::Uso() {
    QStringList Linhas;
    Linhas << QStringLiteral("Uso: %1  (abre a janela)").arg(KPrograma);
    for (const TOpcaoPrograma& O : Tabela()) {
        if (!O.Executa)
            continue;
        QString Linha = QStringLiteral("     %1 %2").arg(KPrograma, Apresenta(O));
        for (const TOpcaoPrograma& C : Tabela())
            if (C.Acompanha == O.Nome)
                Linha += QStringLiteral(" [%1]%2").arg(
                    Apresenta(C), C.Repete ? QStringLiteral("...") : QString());
        Linhas << Linha;
    }
    return Linhas.join(u'\n');
}

QString TLinhaComando::Ajuda() {
    static const std::pair<TGrupoOpcao, QString> Grupos[] = {
        {TGrupoOpcao::Execucoes, QStringLiteral("Execuções:")},
        {TGrupoOpcao::Suporte, QStringLiteral("Suporte:")},
        {TGrupoOpcao::Manutencao, QStringLiteral("Manutenção:")},
    };
    QStringList Linhas;
    Linhas << Uso() << QString()
           << QStringLiteral(
                  "Agente de integração KelQuorvanta: mantém o ERP em dia com o serviço do "
                  "Quorvanta.")
           << QStringLiteral("Sem opções, abre a janela principal.");
    for (const auto& [Grupo, Titulo] : Grupos) {
        QStringList Itens;
        for (const TOpcaoPrograma& O : Tabela())
            if (O.Grupo == Grupo)
                Itens << QStringLiteral("  %1").arg(Apresenta(O), -22) + u' ' + O.Ajuda;
        if (Itens.isEmpty())
            continue;
        Linhas << QString() << Titulo << Itens;
    }
    Linhas << QString() << QStringLiteral("Códigos de saída:")
           << QStringLiteral("  0  tudo foi enviado com sucesso (--agendado: terminou no horário "
                             "ou por um sinal);")
           << QStringLiteral("  1  algum registro falhou ou o envio foi cancelado (Ctrl+C "
                             "cancela);")
           << QStringLiteral("  2  opções inválidas, ou nada começou (motivo na saída de erro), "
                             "também quando outra instância do programa está em execução para "
                             "o usuário.");
    return Linhas.join(u'\n');
}

QString TLinhaComando::Versao() {
    return KPrograma + u' ' + GetVersaoArquivo(QCoreApplication::applicationFilePath());
}
