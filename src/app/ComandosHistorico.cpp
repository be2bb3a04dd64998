/*
 * Runs the history commands for a terminal. Each command keeps a TDialogosTerminal alive as the
 * dialog handler and runs its body through ComProgramaIniciado. That helper starts the program,
 * turns an exception into a message on standard error with code 1 (2 if the start itself fails),
 * and finishes the program in every case. Historico prints a store filter's history rows as an
 * aligned text table. Reabrir checks that the day is in the history and concluded before asking
 * THistoricoEnvios to reopen it. ExportarJson loads a day's logs, exports them and lists each file
 * written.
 */
#include "ComandosHistorico.h"

#include "app/Inicializacao.h"
#include "app/SaidaTexto.h"
#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"

#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace {

using SaidaTexto::Erro;
using SaidaTexto::Escreve;

// Questions on the terminal: "s" (or "sim", "y") is yes, anything else no; with Sim set
// every question is answered yes without asking. Messages go to standard output, errors
// to standard error.
class TDialogosTerminal : public IDialogos {
public:
    // Installs itself as the dialog handler and restores the previous one on destruction. It must
    // therefore be declared before the command runs and outlive it.
    explicit TDialogosTerminal(bool Sim) : FSim(Sim) { TDialogos::Definir(this); }
    ~TDialogosTerminal() override { TDialogos::Restaura(); }

    void Mensagem(TTipoDialogo Tipo, const QString& Texto) override {
        (Tipo == TTipoDialogo::Erro ? Erro : Escreve)(Linhas(Texto));
    }
    bool Pergunta(const QString& Texto) override {
        // No newline is printed after the question, so stdout is flushed before reading stdin or
        // the prompt may not show.
        std::fprintf(stdout, "%s [s/N] ", Linhas(Texto).toLocal8Bit().constData());
        if (FSim) {
            // Echoing the automatic "s" keeps the terminal transcript showing which answer was
            // given.
            std::fprintf(stdout, "s\n");
            std::fflush(stdout);
            return true;
        }
        std::fflush(stdout);
        std::string Resposta;
        // End of input or a read failure counts as no.
        if (!std::getline(std::cin, Resposta))
            return false;
        // Trimming and lowercasing make " Sim " count as yes.
        const QString R = QString::fromLocal8Bit(Resposta).trimmed().toLower();
        return R == u"s" || R == u"sim" || R == u"y" || R == u"yes";
    }

private:
    // The dialogs' CR LF and LF CR breaks as the terminal's lines.
    static QString Linhas(QString Texto) {
        // Order matters: CR LF pairs become LF first, then any remaining CR is dropped. So
        // "a\n\rb" also ends as "a\nb".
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
        // Finalizar runs even after a failed start, to undo whatever was started.
        TInicializacao::Finalizar();
        return 2;
    }
    // Stays 1 when Comando throws.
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

// The rows of a query as a table with a header line, columns as wide as their texts.
void ImprimeTabela(const QStringList& Legendas, const QList<QStringList>& Linhas) {
    // Widths start at the header lengths and grow to the widest cell. A row must not have more
    // cells than there are legends, since Larguras is indexed by cell position.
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
    // "-+-" has the same three characters as " | ", so the ruler's joints line up under the
    // separators.
    Escreve(Tracos.join(QStringLiteral("-+-")));
    for (const QStringList& Linha : Linhas)
        Escreve(Formata(Linha));
}

} // namespace

int TComandosHistorico::Historico(TFiltroHistorico Filtro) {
    TDialogosTerminal Dialogos(false);
    return ComProgramaIniciado([&Filtro] {
        // Filtro is the by-value copy, so filling in every participating store does not affect the
        // caller.
        if (Filtro.Lojas.isEmpty())
            Filtro.Lojas = TListaLojas::Lojas();
        if (Filtro.Lojas.isEmpty()) {
            Erro(QStringLiteral("Nenhuma loja participa do envio ao Quorvanta."));
            return 1;
        }
        THistoricoEnvios H(TDMDados::CnxGestao());
        H.Pesquisar(Filtro);
        // Campos and Legendas are paired by position and must keep the same length and order.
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
        // The day is passed as midnight, the same form given to ReabrirDia below.
        Q.SetParam(QStringLiteral("DTA_ENVIO"), QDateTime(Dia, QTime(0, 0)));
        Q.Open();
        const QString Data = Dia.toString(QStringLiteral("dd/MM/yyyy"));
        if (Q.Vazia()) {
            Erro(QStringLiteral("O dia %1 da loja %2 não está no histórico de envio.")
                     .arg(Data)
                     .arg(CodLoja));
            return 1;
        }
        // Only an "S" after trimming counts as concluded.
        if (Q.Texto(0, QStringLiteral("FLG_CONCLUIDO")).trimmed() != u"S") {
            Erro(QStringLiteral("O dia %1 da loja %2 não está concluído; não há o que reabrir.")
                     .arg(Data)
                     .arg(CodLoja));
            return 1;
        }
        // Any false result from ReabrirDia is reported as a cancellation, with exit code 1.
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
        // Exportar returns the paths it wrote, and they are printed with the platform's
        // separators.
        const QStringList Arquivos = H.Exportar(CodLoja, Dia, Pasta, Opcoes);
        for (const QString& A : Arquivos)
            Escreve(QDir::toNativeSeparators(A));
        Escreve(QStringLiteral("%1 arquivo(s) gravado(s).").arg(Arquivos.size()));
        Escreve(QStringLiteral("Processo concluído com sucesso!"));
        return 0;
    });
}
