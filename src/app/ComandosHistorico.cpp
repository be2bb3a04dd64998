#include "ComandosHistorico.h"

#include "app/Inicializacao.h"
#include "app/SaidaTerminal.h"
#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace {

using SaidaTerminal::Erro;
using SaidaTerminal::Escreve;

// Questions on the terminal: "s" (or "sim", "y") is yes, anything else no; with Sim set
// every question is answered yes without asking. Messages go to standard output, errors
// to standard error.
class TDialogosTerminal : public IDialogos {
public:
    explicit TDialogosTerminal(bool Sim) : FSim(Sim) { TDialogos::Definir(this); }
    ~TDialogosTerminal() override { TDialogos::Restaura(); }

    void Mensagem(TTipoDialogo Tipo, const QString& Texto) override {
        (Tipo == TTipoDialogo::Erro ? Erro : Escreve)(Linhas(Texto));
    }
    bool Pergunta(const QString& Texto) override {
        std::fprintf(stdout, "%s [s/N] ", Linhas(Texto).toLocal8Bit().constData());
        if (FSim) {
            std::fprintf(stdout, "s\n");
            std::fflush(stdout);
            return true;
        }
        std::fflush(stdout);
        std::string Resposta;
        if (!std::getline(std::cin, Resposta))
            return false;
        const QString R = QString::fromLocal8Bit(Resposta).trimmed().toLower();
        return R == u"s" || R == u"sim" || R == u"y" || R == u"yes";
    }

private:
    // The dialogs' CR LF and LF CR breaks as the terminal's lines.
    static QString Linhas(QString Texto) {
        Texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Texto.remove(u'\r');
        return Texto;
    }
    bool FSim;
};

// Runs Comando on a started program; a start that fails gives 2.
int ComProgramaIniciado(const std::function<int()>& Comando) {
    try {
        TInicializacao::Iniciar();
    } catch (const std::exception& E) {
        Erro(MensagemDe(E));
        TInicializacao::Finalizar();
        return 2;
    }
    int Codigo = 1;
    try {
        Codigo = Comando();
    } catch (const std::exception& E) {
        Erro(MensagemDe(E));
        Codigo = 1;
    }
    TInicializacao::Finalizar();
    return Codigo;
}

bool LeData(const QString& Texto, QDate& Data) {
    Data = QDate::fromString(Texto, QStringLiteral("yyyy-MM-dd"));
    if (!Data.isValid())
        Erro(QStringLiteral("Data inválida: \"%1\". Use AAAA-MM-DD.").arg(Texto));
    return Data.isValid();
}

bool LeLoja(const QString& Texto, int& Loja) {
    bool Ok = false;
    Loja = Texto.toInt(&Ok);
    if (!Ok || Loja <= 0)
        Erro(QStringLiteral("Código de loja inválido: \"%1\".").arg(Texto));
    return Ok && Loja > 0;
}

// The index of Texto among Opcoes (any case), -1 with a message when it is none.
int Escolha(const QString& Opcao, const QString& Texto, const QStringList& Opcoes) {
    const int I = int(Opcoes.indexOf(Texto.trimmed().toLower()));
    if (I < 0)
        Erro(QStringLiteral("Valor inválido para --%1: \"%2\". Use %3.")
                 .arg(Opcao, Texto, Opcoes.join(QStringLiteral(", "))));
    return I;
}

// The items of a comma-separated list, each one of Opcoes; false with a message otherwise.
bool Lista(const QString& Opcao, const QString& Texto, const QStringList& Opcoes,
           QList<bool>& Marcados) {
    Marcados = QList<bool>(Opcoes.size(), false);
    for (const QString& Item : Texto.split(u',', Qt::SkipEmptyParts)) {
        const int I = Escolha(Opcao, Item, Opcoes);
        if (I < 0)
            return false;
        Marcados[I] = true;
    }
    return true;
}

// The rows of a query as a table with a header line, columns as wide as their texts.
void ImprimeTabela(const QStringList& Legendas, const QList<QStringList>& Linhas) {
    QList<int> Larguras;
    for (const QString& L : Legendas)
        Larguras << int(L.size());
    for (const QStringList& Linha : Linhas)
        for (int I = 0; I < Linha.size(); ++I)
            Larguras[I] = std::max(Larguras[I], int(Linha[I].size()));
    const auto Formata = [&](const QStringList& Celulas) {
        QStringList R;
        for (int I = 0; I < Celulas.size(); ++I)
            R << (I + 1 < Celulas.size() ? Celulas[I].leftJustified(Larguras[I]) : Celulas[I]);
        return R.join(QStringLiteral(" | "));
    };
    Escreve(Formata(Legendas));
    QStringList Tracos;
    for (const int L : Larguras)
        Tracos << QString(L, u'-');
    Escreve(Tracos.join(QStringLiteral("-+-")));
    for (const QStringList& Linha : Linhas)
        Escreve(Formata(Linha));
}

} // namespace

bool TComandosHistorico::Pedido(const QStringList& Argumentos) {
    for (const QString& A : Argumentos.mid(1))
        if (A == u"--historico" || A == u"--reabrir" || A == u"--exportar-json")
            return true;
    return false;
}

int TComandosHistorico::Executar(const QStringList& Argumentos) {
    QCommandLineParser P;
    P.setApplicationDescription(QStringLiteral(
        "Histórico de envio de vendas sem janela:\n"
        "  --historico      lista os dias de venda enviados e pendentes;\n"
        "  --reabrir        reabre um dia de venda para que seja enviado de novo;\n"
        "  --exportar-json  grava os JSONs enviados e retornados de um dia, um arquivo por "
        "JSON.\n"
        "Sai com 0 quando concluído, 1 quando a operação falhou ou foi recusada, 2 com opções "
        "inválidas ou quando o programa não pôde iniciar."));
    P.addHelpOption();
    const QCommandLineOption OHistorico(QStringLiteral("historico"),
                                        QStringLiteral("Lista o histórico de envio."));
    const QCommandLineOption OReabrir(QStringLiteral("reabrir"),
                                      QStringLiteral("Reabre o dia de venda da loja."));
    const QCommandLineOption OExportar(QStringLiteral("exportar-json"),
                                       QStringLiteral("Exporta os JSONs do dia da loja."));
    const QCommandLineOption OLoja(QStringLiteral("loja"),
                                   QStringLiteral("Código da loja no ERP; com --historico pode "
                                                  "repetir (padrão: todas as participantes)."),
                                   QStringLiteral("N"));
    const QCommandLineOption ODe(QStringLiteral("de"), QStringLiteral("Primeiro dia listado."),
                                 QStringLiteral("AAAA-MM-DD"));
    const QCommandLineOption OAte(QStringLiteral("ate"), QStringLiteral("Último dia listado."),
                                  QStringLiteral("AAAA-MM-DD"));
    const QCommandLineOption OStatus(QStringLiteral("status"),
                                     QStringLiteral("todos (padrão), pendente ou enviado."),
                                     QStringLiteral("status"));
    const QCommandLineOption OData(QStringLiteral("data"), QStringLiteral("Dia de venda."),
                                   QStringLiteral("AAAA-MM-DD"));
    const QCommandLineOption OSim(QStringLiteral("sim"),
                                  QStringLiteral("Responde sim às perguntas da reabertura."));
    const QCommandLineOption OPasta(QStringLiteral("pasta"),
                                    QStringLiteral("Pasta onde os arquivos .json são gravados."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption OTipos(QStringLiteral("tipos"),
                                    QStringLiteral("envio, retorno ou ambos separados por "
                                                   "vírgula (padrão: envio,retorno)."),
                                    QStringLiteral("tipos"));
    const QCommandLineOption ORegistros(
        QStringLiteral("registros"),
        QStringLiteral("cupons, pdvs, promocoes separados por vírgula (padrão: todos)."),
        QStringLiteral("registros"));
    const QCommandLineOption OEnviados(QStringLiteral("enviados"),
                                       QStringLiteral("sim, nao (padrão) ou todos."),
                                       QStringLiteral("enviados"));
    P.addOptions({OHistorico, OReabrir, OExportar, OLoja, ODe, OAte, OStatus, OData, OSim, OPasta,
                  OTipos, ORegistros, OEnviados});
    if (!P.parse(Argumentos)) {
        Erro(P.errorText());
        return 2;
    }
    if (P.isSet(QStringLiteral("help"))) {
        Escreve(P.helpText());
        return 0;
    }
    if (!P.positionalArguments().isEmpty()) {
        Erro(QStringLiteral("Argumento inesperado: \"%1\".").arg(P.positionalArguments().first()));
        return 2;
    }
    if (int(P.isSet(OHistorico)) + int(P.isSet(OReabrir)) + int(P.isSet(OExportar)) != 1) {
        Erro(QStringLiteral("Use apenas um de --historico, --reabrir e --exportar-json."));
        return 2;
    }
    QList<int> Lojas;
    for (const QString& L : P.values(OLoja)) {
        int Loja = 0;
        if (!LeLoja(L, Loja))
            return 2;
        if (!Lojas.contains(Loja))
            Lojas << Loja;
    }

    if (P.isSet(OHistorico)) {
        TFiltroHistorico F;
        F.Lojas = Lojas;
        F.IgnorarInicio = !P.isSet(ODe);
        F.IgnorarFim = !P.isSet(OAte);
        if ((P.isSet(ODe) && !LeData(P.value(ODe), F.Inicio)) ||
            (P.isSet(OAte) && !LeData(P.value(OAte), F.Fim)))
            return 2;
        if (P.isSet(OStatus)) {
            F.Status = Escolha(
                QStringLiteral("status"), P.value(OStatus),
                {QStringLiteral("todos"), QStringLiteral("pendente"), QStringLiteral("enviado")});
            if (F.Status < 0)
                return 2;
        }
        return Historico(F);
    }

    // Reopening and export work on one store's day.
    if (Lojas.size() != 1 || !P.isSet(OData)) {
        Erro(QStringLiteral("Informe uma loja (--loja N) e o dia (--data AAAA-MM-DD)."));
        return 2;
    }
    QDate Dia;
    if (!LeData(P.value(OData), Dia))
        return 2;
    if (P.isSet(OReabrir))
        return Reabrir(Lojas.first(), Dia, P.isSet(OSim));

    if (!P.isSet(OPasta)) {
        Erro(QStringLiteral("Informe a pasta dos arquivos (--pasta DIR)."));
        return 2;
    }
    TOpcoesExportacao O;
    QList<bool> Tipos{true, true}, Registros{true, true, true};
    if ((P.isSet(OTipos) && !Lista(QStringLiteral("tipos"), P.value(OTipos),
                                   {QStringLiteral("envio"), QStringLiteral("retorno")}, Tipos)) ||
        (P.isSet(ORegistros) &&
         !Lista(QStringLiteral("registros"), P.value(ORegistros),
                {QStringLiteral("cupons"), QStringLiteral("pdvs"), QStringLiteral("promocoes")},
                Registros)))
        return 2;
    O.Envio = Tipos[0];
    O.Retorno = Tipos[1];
    O.Cupons = Registros[0];
    O.PDVs = Registros[1];
    O.Promocoes = Registros[2];
    if (P.isSet(OEnviados)) {
        O.Enviados =
            Escolha(QStringLiteral("enviados"), P.value(OEnviados),
                    {QStringLiteral("sim"), QStringLiteral("nao"), QStringLiteral("todos")});
        if (O.Enviados < 0)
            return 2;
    }
    return ExportarJson(Lojas.first(), Dia, P.value(OPasta), O);
}

int TComandosHistorico::Historico(TFiltroHistorico Filtro) {
    TDialogosTerminal Dialogos(false);
    return ComProgramaIniciado([&Filtro] {
        if (Filtro.Lojas.isEmpty())
            Filtro.Lojas = TListaLojas::Lojas();
        if (Filtro.Lojas.isEmpty()) {
            Erro(QStringLiteral("Nenhuma loja participa do envio ao Quorvanta."));
            return 1;
        }
        THistoricoEnvios H(TDMDados::CnxGestao());
        H.Pesquisar(Filtro);
        const QStringList Campos = {"COD_LOJA",       "DTA_ENVIO",         "FLG_CONCLUIDO",
                                    "NUM_TOTAL_LOG",  "NUM_TOTAL_LOG_VDA", "NUM_TOTAL_EXECUTADO",
                                    "NUM_TOTAL_ERRO", "NUM_TOTAL",         "DTA_ATUALIZADO",
                                    "DTA_ULT_LOG",    "DTA_ULT_LOG_VDA",   "DES_LOG"};
        const QStringList Legendas = {"Loja",
                                      "Data do Envio",
                                      "Concluído",
                                      "Logs",
                                      "Logs de Venda",
                                      "Sucesso",
                                      "Erros",
                                      "Total",
                                      "Data de execução",
                                      "Último Log",
                                      "Último Log de Venda",
                                      "Log"};
        QList<QStringList> Linhas;
        TQuery& Q = H.Historico();
        for (int I = 0; I < Q.RecordCount(); ++I) {
            QStringList Linha;
            for (const QString& C : Campos)
                Linha << (C == u"FLG_CONCLUIDO"
                              ? THistoricoEnvios::TextoConcluido(Q.Texto(I, C).trimmed())
                              : Q.Texto(I, C).simplified());
            Linhas << Linha;
        }
        ImprimeTabela(Legendas, Linhas);
        Escreve(QStringLiteral("%1 dia(s).").arg(Linhas.size()));
        return 0;
    });
}

int TComandosHistorico::Reabrir(int CodLoja, const QDate& Dia, bool Sim) {
    TDialogosTerminal Dialogos(Sim);
    return ComProgramaIniciado([&] {
        TQuery Q(TDMDados::CnxGestao(),
                 QStringLiteral("SELECT FLG_CONCLUIDO FROM TAB_QUORVANTA_ENVIO WHERE COD_LOJA = "
                                ":COD_LOJA AND DTA_ENVIO = :DTA_ENVIO"));
        Q.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
        Q.SetParam(QStringLiteral("DTA_ENVIO"), QDateTime(Dia, QTime(0, 0)));
        Q.Open();
        const QString Data = Dia.toString(QStringLiteral("dd/MM/yyyy"));
        if (Q.Vazia()) {
            Erro(QStringLiteral("O dia %1 da loja %2 não está no histórico de envio.")
                     .arg(Data)
                     .arg(CodLoja));
            return 1;
        }
        if (Q.Texto(0, QStringLiteral("FLG_CONCLUIDO")).trimmed() != u"S") {
            Erro(QStringLiteral("O dia %1 da loja %2 não está concluído; não há o que reabrir.")
                     .arg(Data)
                     .arg(CodLoja));
            return 1;
        }
        if (!THistoricoEnvios::ReabrirDia(TDMDados::CnxGestao(), CodLoja,
                                          QDateTime(Dia, QTime(0, 0)))) {
            Escreve(QStringLiteral("Reabertura cancelada."));
            return 1;
        }
        Escreve(QStringLiteral("O dia ") + Data + QStringLiteral(" foi reaberto com sucesso!"));
        return 0;
    });
}

int TComandosHistorico::ExportarJson(int CodLoja, const QDate& Dia, const QString& Pasta,
                                     const TOpcoesExportacao& Opcoes) {
    TDialogosTerminal Dialogos(false);
    return ComProgramaIniciado([&] {
        THistoricoEnvios H(TDMDados::CnxGestao());
        H.CarregaLogsDia(CodLoja, Dia);
        const QStringList Arquivos = H.Exportar(CodLoja, Dia, Pasta, Opcoes);
        for (const QString& A : Arquivos)
            Escreve(QDir::toNativeSeparators(A));
        Escreve(QStringLiteral("%1 arquivo(s) gravado(s).").arg(Arquivos.size()));
        Escreve(QStringLiteral("Processo concluído com sucesso!"));
        return 0;
    });
}
