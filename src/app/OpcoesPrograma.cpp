/*
 * Parses the command line against one table of options, TLinhaComando::Tabela, and builds the
 * usage and help text from that same table. Each entry gives the option's name, its value
 * placeholder, its help group, the commands it may accompany, whether it may repeat or belongs to
 * the window only, a reader that fills TOpcoesPrograma from its value and, for commands, the
 * function that runs it with the options and the single-instance guard. Analisa walks the
 * arguments, reads each option through its reader, keeps the one command and then checks
 * companions, window-only options and stray parameters. The Executa functions here check each
 * command's own rules and hand over to the history commands, the headless run, help or version.
 */
#include "OpcoesPrograma.h"

#include "app/ComandosHistorico.h"
#include "app/ExecucaoAgendada.h"
#include "app/ExecucaoHeadless.h"
#include "app/SaidaTexto.h"
#include "app/Verificacao.h"
#include "util/VersaoArquivo.h"

#include <QCoreApplication>
#include <QMap>

namespace {

const QString KPrograma = QStringLiteral("kelquorvanta");

// Example: run gives "--run <tipo>" and simular gives "--simular".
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
    // Matched in lower case, so "Vendas" is accepted; an unknown type leaves Opcoes.Tipo as it
    // was.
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
    // toInt rejects anything that is not a whole number; zero and negative codes are refused as
    // well.
    if (!Ok || Codigo <= 0)
        return QStringLiteral("Código de loja inválido: \"%1\".").arg(Valor);
    // Repeated codes are kept once, in the order they first appear: "--loja 3 --loja 5 --loja 3"
    // gives [3, 5].
    if (!Opcoes.Lojas.contains(Codigo))
        Opcoes.Lojas << Codigo;
    return {};
}

QString LeData(const QString& Valor, TOpcoesPrograma& Opcoes) {
    const QDate Dia = QDate::fromString(Valor, QStringLiteral("yyyy-MM-dd"));
    // fromString returns an invalid date for text that is not in this format or names a day that
    // does not exist.
    if (!Dia.isValid())
        return QStringLiteral("Data inválida: \"%1\". Use AAAA-MM-DD.").arg(Valor);
    Opcoes.Data = Dia;
    return {};
}

// The index of Valor among Itens (any case); Indice -1 and the reason when it is none.
QString Escolha(const QString& Opcao, const QString& Valor, const QStringList& Itens, int& Indice) {
    // The value is trimmed and lowercased before the comparison, so Itens must be written in lower
    // case. indexOf gives -1 when nothing matches.
    Indice = int(Itens.indexOf(Valor.trimmed().toLower()));
    if (Indice >= 0)
        return {};
    return QStringLiteral("Valor inválido para --%1: \"%2\". Use %3.")
        .arg(Opcao, Valor, Itens.join(QStringLiteral(", ")));
}

// The items of a comma-separated list of Itens, each marked.
QString Lista(const QString& Opcao, const QString& Valor, const QStringList& Itens,
              QList<bool>& Marcados) {
    // Every item starts unmarked, so items not named stay false: "envio" alone gives [true,
    // false].
    Marcados = QList<bool>(Itens.size(), false);
    // Empty parts are skipped: "envio,,retorno" reads as "envio,retorno", and "," alone gives the
    // empty-value reason. Naming an item twice just marks it again.
    const QStringList Partes = Valor.split(u',', Qt::SkipEmptyParts);
    if (Partes.isEmpty())
        return QStringLiteral("Valor vazio para --%1. Use %2.")
            .arg(Opcao, Itens.join(QStringLiteral(", ")));
    for (const QString& Item : Partes) {
        int I = -1;
        // The first unknown item ends the read with its reason; the caller then returns before
        // using Marcados.
        if (QString Motivo = Escolha(Opcao, Item, Itens, I); !Motivo.isEmpty())
            return Motivo;
        Marcados[I] = true;
    }
    return {};
}

QString LeDe(const QString& Valor, TOpcoesPrograma& Opcoes) {
    // A scratch TOpcoesPrograma reuses LeData's parsing and message without touching Opcoes.Data,
    // which belongs to --data.
    TOpcoesPrograma Dia;
    if (QString Motivo = LeData(Valor, Dia); !Motivo.isEmpty())
        return Motivo;
    Opcoes.Historico.Inicio = *Dia.Data;
    // Clearing the flag makes the history filter apply this bound; without --de it stays ignored.
    Opcoes.Historico.IgnorarInicio = false;
    return {};
}

QString LeAte(const QString& Valor, TOpcoesPrograma& Opcoes) {
    TOpcoesPrograma Dia;
    if (QString Motivo = LeData(Valor, Dia); !Motivo.isEmpty())
        return Motivo;
    Opcoes.Historico.Fim = *Dia.Data;
    Opcoes.Historico.IgnorarFim = false;
    return {};
}

QString LeStatus(const QString& Valor, TOpcoesPrograma& Opcoes) {
    return Escolha(QStringLiteral("status"), Valor,
                   {QStringLiteral("todos"), QStringLiteral("pendente"), QStringLiteral("enviado")},
                   Opcoes.Historico.Status);
}

// A flag: Analisa refuses a value for it, and the empty string it passes is ignored.
QString LeCorrecao(const QString&, TOpcoesPrograma& Opcoes) {
    Opcoes.Correcao = true;
    return {};
}

QString LeSimular(const QString&, TOpcoesPrograma& Opcoes) {
    Opcoes.Simular = true;
    return {};
}

QString LeSim(const QString&, TOpcoesPrograma& Opcoes) {
    Opcoes.Sim = true;
    return {};
}

QString LePasta(const QString& Valor, TOpcoesPrograma& Opcoes) {
    // A name made only of spaces is refused; any other value is stored as given, without trimming.
    if (Valor.trimmed().isEmpty())
        return QStringLiteral("Pasta vazia para --pasta.");
    Opcoes.Pasta = Valor;
    return {};
}

QString LeTipos(const QString& Valor, TOpcoesPrograma& Opcoes) {
    QList<bool> M;
    if (QString Motivo = Lista(QStringLiteral("tipos"), Valor,
                               {QStringLiteral("envio"), QStringLiteral("retorno")}, M);
        !Motivo.isEmpty())
        return Motivo;
    // The marks follow the list's order, 0 envio and 1 retorno. Without --tipos, Exportacao keeps
    // its defaults.
    Opcoes.Exportacao.Envio = M[0];
    Opcoes.Exportacao.Retorno = M[1];
    return {};
}

QString LeRegistros(const QString& Valor, TOpcoesPrograma& Opcoes) {
    QList<bool> M;
    if (QString Motivo = Lista(
            QStringLiteral("registros"), Valor,
            {QStringLiteral("cupons"), QStringLiteral("pdvs"), QStringLiteral("promocoes")}, M);
        !Motivo.isEmpty())
        return Motivo;
    // Positions 0, 1 and 2 of the list above set cupons, pdvs and promocoes.
    Opcoes.Exportacao.Cupons = M[0];
    Opcoes.Exportacao.PDVs = M[1];
    Opcoes.Exportacao.Promocoes = M[2];
    return {};
}

QString LeEnviados(const QString& Valor, TOpcoesPrograma& Opcoes) {
    return Escolha(QStringLiteral("enviados"), Valor,
                   {QStringLiteral("sim"), QStringLiteral("nao"), QStringLiteral("todos")},
                   Opcoes.Exportacao.Enviados);
}

// Reopening and export work on one store's day; answers the reason when it is not given.
QString UmDiaDeLoja(const TOpcoesPrograma& Opcoes) {
    // Exactly one store: two --loja values fail just as none does.
    if (Opcoes.Lojas.size() != 1 || !Opcoes.Data)
        return QStringLiteral("Informe uma loja (--loja N) e o dia (--data AAAA-MM-DD).");
    return {};
}

// The reason, then the usage lines, go to standard error; the value returned becomes the process's
// exit code for bad options.
int Uso(const QString& Motivo) {
    SaidaTexto::Erro(Motivo);
    SaidaTexto::Erro(TLinhaComando::Uso());
    return TLinhaComando::KCodigoErroUso;
}

// The history's commands read and change only the history's tables: they run beside a
// window or a run, as the window's own history tab does, and leave the guard alone.
int ExecutaHistorico(const TOpcoesPrograma& Opcoes, TInstanciaUnica&) {
    // The filter built from --de, --ate and --status takes the --loja codes as given, including an
    // empty list.
    TFiltroHistorico F = Opcoes.Historico;
    F.Lojas = Opcoes.Lojas;
    return TComandosHistorico::Historico(F);
}

int ExecutaReabrir(const TOpcoesPrograma& Opcoes, TInstanciaUnica&) {
    if (QString Motivo = UmDiaDeLoja(Opcoes); !Motivo.isEmpty())
        return Uso(Motivo);
    // The lookups are sound because UmDiaDeLoja checked one store and a day. Opcoes.Sim answers
    // the reopening's questions.
    return TComandosHistorico::Reabrir(Opcoes.Lojas.first(), *Opcoes.Data, Opcoes.Sim);
}

int ExecutaExportarJson(const TOpcoesPrograma& Opcoes, TInstanciaUnica&) {
    if (QString Motivo = UmDiaDeLoja(Opcoes); !Motivo.isEmpty())
        return Uso(Motivo);
    // Only a missing --pasta gets here; LePasta already refuses an empty value.
    if (Opcoes.Pasta.isEmpty())
        return Uso(QStringLiteral("Informe a pasta dos arquivos (--pasta DIR)."));
    return TComandosHistorico::ExportarJson(Opcoes.Lojas.first(), *Opcoes.Data, Opcoes.Pasta,
                                            Opcoes.Exportacao);
}

int ExecutaRun(const TOpcoesPrograma& Opcoes, TInstanciaUnica& Guarda) {
    // The table lets --pasta accompany --run, so Analisa accepts it; this rule also requires
    // --simular.
    if (!Opcoes.Pasta.isEmpty() && !Opcoes.Simular)
        return Uso(QStringLiteral("A opção --pasta só vale com --run junto de --simular."));
    return TExecucaoHeadless::Executar(Opcoes, Guarda);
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
    // Linear search; the pointer returned points into the static table and stays valid for the
    // program's life.
    for (const TOpcaoPrograma& O : TLinhaComando::Tabela())
        if (O.Nome == Nome)
            return &O;
    return nullptr;
}

} // namespace

// Entries with Executa are commands, and at most one may be given. The others change them: Le
// reads the value, Acompanha limits which commands may be present, Repete allows repetition, and
// SoJanela forbids every command. The order of the entries is the order in Uso and within each
// Ajuda group.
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
         .Executa = ExecutaRun},
        {.Nome = QStringLiteral("loja"),
         .Valor = QStringLiteral("N"),
         .Grupo = TGrupoOpcao::Execucoes,
         .Ajuda = QStringLiteral("Código da loja no ERP; repita para várias. Sem ela, todas as "
                                 "lojas participantes."),
         .Acompanha = {QStringLiteral("run"), QStringLiteral("historico"),
                       QStringLiteral("reabrir"), QStringLiteral("exportar-json")},
         .Repete = true,
         .Le = LeLoja},
        {.Nome = QStringLiteral("data"),
         .Valor = QStringLiteral("AAAA-MM-DD"),
         .Grupo = TGrupoOpcao::Execucoes,
         .Ajuda = QStringLiteral("Dia de vendas: do envio (padrão: o próximo dia pendente), da "
                                 "reabertura ou da exportação."),
         .Acompanha = {QStringLiteral("run"), QStringLiteral("reabrir"),
                       QStringLiteral("exportar-json")},
         .Le = LeData},
        {.Nome = QStringLiteral("agendado"),
         .Grupo = TGrupoOpcao::Execucoes,
         .Ajuda = QStringLiteral(
             "Executa os agendamentos sem janela (servidor sem área de trabalho), com as "
             "chaves, horários e lojas marcadas de kelquorvanta.ini, e termina no horário de "
             "desligar ou às 23:59:00."),
         .Executa = TExecucaoAgendada::Executar},
        {.Nome = QStringLiteral("verificar"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral(
             "Verifica a instalação sem enviar nem gravar nada: sconf.xml, conexão e versão "
             "do ERP, lojas participantes e matrizes e, por loja, endereço do serviço, "
             "conexão (e certificado), credenciais, dias de venda pendentes; e o fim do "
             "último envio."),
         .Executa = TVerificacao::Executar},
        {.Nome = QStringLiteral("simular"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral(
             "Com --run: lê tudo e monta cada requisição como o envio faria, mas não envia "
             "nada e não grava nada no ERP; grava cada requisição (método, endereço sem "
             "credenciais e corpo) num arquivo numerado na pasta (--pasta; padrão: a pasta de "
             "JSONs) e mostra as contagens por rotina e loja."),
         .Acompanha = {QStringLiteral("run")},
         .Le = LeSimular},
        {.Nome = QStringLiteral("historico"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Lista os dias de venda enviados e pendentes das lojas (todas "
                                 "as participantes sem --loja), como a aba de histórico."),
         .Executa = ExecutaHistorico},
        {.Nome = QStringLiteral("de"),
         .Valor = QStringLiteral("AAAA-MM-DD"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Primeiro dia listado (padrão: sem limite)."),
         .Acompanha = {QStringLiteral("historico")},
         .Le = LeDe},
        {.Nome = QStringLiteral("ate"),
         .Valor = QStringLiteral("AAAA-MM-DD"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Último dia listado (padrão: sem limite)."),
         .Acompanha = {QStringLiteral("historico")},
         .Le = LeAte},
        {.Nome = QStringLiteral("status"),
         .Valor = QStringLiteral("todos|pendente|enviado"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Dias listados pela situação (padrão: todos)."),
         .Acompanha = {QStringLiteral("historico")},
         .Le = LeStatus},
        {.Nome = QStringLiteral("exportar-json"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Grava os JSONs enviados e retornados do dia da loja (--loja, "
                                 "--data) na pasta, um arquivo por JSON."),
         .Executa = ExecutaExportarJson},
        {.Nome = QStringLiteral("pasta"),
         .Valor = QStringLiteral("DIR"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Pasta onde os arquivos são gravados: os .json da exportação "
                                 "ou as requisições da simulação."),
         .Acompanha = {QStringLiteral("run"), QStringLiteral("exportar-json")},
         .Le = LePasta},
        {.Nome = QStringLiteral("tipos"),
         .Valor = QStringLiteral("envio,retorno"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("JSONs exportados: envio, retorno ou os dois (padrão)."),
         .Acompanha = {QStringLiteral("exportar-json")},
         .Le = LeTipos},
        {.Nome = QStringLiteral("registros"),
         .Valor = QStringLiteral("cupons,pdvs,promocoes"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Registros exportados (padrão: todos)."),
         .Acompanha = {QStringLiteral("exportar-json")},
         .Le = LeRegistros},
        {.Nome = QStringLiteral("enviados"),
         .Valor = QStringLiteral("sim|nao|todos"),
         .Grupo = TGrupoOpcao::Suporte,
         .Ajuda = QStringLiteral("Registros exportados pela situação de envio (padrão: nao)."),
         .Acompanha = {QStringLiteral("exportar-json")},
         .Le = LeEnviados},
        {.Nome = QStringLiteral("reabrir"),
         .Grupo = TGrupoOpcao::Manutencao,
         .Ajuda = QStringLiteral("Reabre o dia de venda da loja (--loja, --data) para que o "
                                 "próximo envio o mande inteiro de novo; pergunta antes."),
         .Executa = ExecutaReabrir},
        {.Nome = QStringLiteral("sim"),
         .Grupo = TGrupoOpcao::Manutencao,
         .Ajuda = QStringLiteral("Responde sim às perguntas da reabertura."),
         .Acompanha = {QStringLiteral("reabrir")},
         .Le = LeSim},
        {.Nome = QStringLiteral("correcao"),
         .Grupo = TGrupoOpcao::Manutencao,
         .Ajuda = QStringLiteral("Abre a janela com a aba da correção de quantidades de promoção "
                                 "(para o suporte)."),
         .SoJanela = true,
         .Le = LeCorrecao},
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

// Argumentos[0] is the program's path, so the loop starts at 1. Every error returns at once, with
// Erro set and Execucao null.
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
        // Text without a leading dash, and a lone "-", are plain parameters. The check at the end
        // allows them only when no command was chosen.
        if (!Arg.startsWith(u'-') || Arg == u"-") {
            A.Opcoes.Parametros << Arg;
            continue;
        }
        // mid(2) drops the "--". A single-dash form other than -h gets no lookup below and is
        // reported as unknown.
        QString Nome = Arg == u"-h" ? QStringLiteral("help") : Arg.mid(2);
        std::optional<QString> Valor;
        // "--loja=5" splits into name "loja" and value "5"; "--loja=" gives a value that is
        // present but empty.
        if (const qsizetype Igual = Nome.indexOf(u'='); Igual >= 0) {
            Valor = Nome.mid(Igual + 1);
            Nome.truncate(Igual);
        }
        const TOpcaoPrograma* O =
            (Arg.startsWith(QStringLiteral("--")) || Arg == u"-h") ? Procura(Nome) : nullptr;
        if (!O)
            return Falha(QStringLiteral("Opção desconhecida: \"%1\".").arg(Arg));
        // Repeats are detected by table entry, so only options marked Repete, such as --loja, may
        // appear twice.
        if (Dadas.contains(O) && !O->Repete)
            return Falha(QStringLiteral("A opção --%1 foi dada mais de uma vez.").arg(O->Nome));
        Dadas << O;
        // A flag written with a value, such as "--simular=1", is refused.
        if (O->Valor.isEmpty()) {
            if (Valor)
                return Falha(QStringLiteral("A opção --%1 não aceita valor.").arg(O->Nome));
        } else if (!Valor) {
            // Without "=", the next argument is the value unless nothing follows or it starts with
            // a dash: "--loja -3" reports the missing value, and a dashed value needs the
            // "--opcao=valor" form.
            if (I + 1 >= Argumentos.size() || Argumentos.at(I + 1).startsWith(u'-'))
                return Falha(
                    QStringLiteral("Falta o valor da opção --%1 (<%2>).").arg(O->Nome, O->Valor));
            Valor = Argumentos.at(++I);
        }
        // Readers run at once, in argument order; a flag's reader receives an empty string.
        if (O->Le)
            if (const QString Motivo = O->Le(Valor.value_or(QString()), A.Opcoes);
                !Motivo.isEmpty())
                return Falha(Motivo);
        if (O->Executa) {
            // Two different commands conflict: "--run vendas --verificar" fails. The same command
            // twice was already caught as a repeat.
            if (A.Execucao && A.Execucao != O)
                return Falha(QStringLiteral("As opções --%1 e --%2 não podem ser usadas juntas.")
                                 .arg(A.Execucao->Nome, O->Nome));
            A.Execucao = O;
        }
    }
    // Checked only after all arguments, since a command may come after its companions, as in
    // "--loja 3 --run vendas". The reason lists every allowed command: "só vale com --run,
    // --historico, --reabrir, --exportar-json".
    for (const TOpcaoPrograma* O : Dadas)
        if (!O->Acompanha.isEmpty() && (!A.Execucao || !O->Acompanha.contains(A.Execucao->Nome)))
            return Falha(QStringLiteral("A opção --%1 só vale com --%2.")
                             .arg(O->Nome, O->Acompanha.join(QStringLiteral(", --"))));
    // --correcao, the only SoJanela option, is refused next to any command.
    for (const TOpcaoPrograma* O : Dadas)
        if (O->SoJanela && A.Execucao)
            return Falha(QStringLiteral("A opção --%1 só vale com a janela (sem --%2).")
                             .arg(O->Nome, A.Execucao->Nome));
    // Only the first stray argument is named in the reason.
    if (A.Execucao && !A.Opcoes.Parametros.isEmpty())
        return Falha(QStringLiteral("Argumento inesperado: \"%1\".").arg(A.Opcoes.Parametros[0]));
    // A null Execucao with an empty Erro means no command was given: the window case, with any
    // plain parameters kept in Opcoes.
    return A;
}

QString TLinhaComando::Uso() {
    QStringList Linhas;
    Linhas << QStringLiteral("Uso: %1  (abre a janela)").arg(KPrograma);
    for (const TOpcaoPrograma& O : Tabela()) {
        if (!O.Executa)
            continue;
        // One line per command, followed by every option whose Acompanha names it, in brackets,
        // with "..." when it repeats. Example: "kelquorvanta --reabrir [--loja <N>]... [--data
        // <AAAA-MM-DD>] [--sim]".
        QString Linha = QStringLiteral("     %1 %2").arg(KPrograma, Apresenta(O));
        for (const TOpcaoPrograma& C : Tabela())
            if (C.Acompanha.contains(O.Nome))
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
        // A group with no options is skipped, so its heading never appears alone.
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
                             "o usuário.")
           << QStringLiteral("  --verificar: 0 tudo certo, 1 alguma verificação falhou (motivos "
                             "listados), 2 não foi possível verificar (sconf.xml ausente ou "
                             "ilegível).");
    return Linhas.join(u'\n');
}

QString TLinhaComando::Versao() {
    // The version is read from the running executable's own file.
    return KPrograma + u' ' + GetVersaoArquivo(QCoreApplication::applicationFilePath());
}
