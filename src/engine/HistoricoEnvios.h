#pragma once

#include "data/Query.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TConexao;

// The three kinds of send-status rows of a sales day, in the order of the day-log tabs.
enum class TTipoLogDia { Cupons = 0, PDVs = 1, Promocoes = 2 };

// What the history search looks for: stores, dates (each end may be ignored) and status
// (0 all, 1 pending, 2 sent).
struct TFiltroHistorico {
    QList<int> Lojas{};
    QDate Inicio{};
    QDate Fim{};
    bool IgnorarInicio = false;
    bool IgnorarFim = false;
    int Status = 0;
};

// Which bodies an export writes: sent and/or returned, of which kinds of rows, and of rows
// in which state (0 sent, 1 not sent, 2 all).
struct TOpcoesExportacao {
    bool Envio = false;
    bool Retorno = false;
    bool Cupons = false;
    bool PDVs = false;
    bool Promocoes = false;
    int Enviados = 1;
};

// The send history of the sales days and what it offers beside the list: the day's
// ticket, till and promotion-closing rows, reopening a day, one body of a row as a text
// file, and the export of a day's bodies as one file per body. Shared by the window and
// the command line; main thread only, on the ERP's main connection.
class THistoricoEnvios {
public:
    explicit THistoricoEnvios(TConexao& Conexao);
    ~THistoricoEnvios();

    // Fills the gaps of the last 60 days, then opens the history for the filter.
    void Pesquisar(const TFiltroHistorico& Filtro);
    TQuery& Historico() { return *FHistorico; }

    // Loads the ticket, till and promotion-closing rows of a store's day.
    void CarregaLogsDia(int CodLoja, const QDate& Dia);
    TQuery& LogsDia(TTipoLogDia Tipo) { return *FLogsDia[int(Tipo)]; }

    // The first day that the service still takes sales of: the first day of the month
    // two months before Hoje's.
    static QDate LimiteReabertura(const QDate& Hoje);
    // Asks (once, or twice for a day older than the limit) and reopens the store's day:
    // the day pending again and all its rows to be sent again. False when the user
    // declined. Raises TExcecao naming what was already done when a statement fails.
    static bool ReabrirDia(TConexao& Conexao, int CodLoja, const QDateTime& DtaEnvio);
    // The four statements alone.
    static void Reabre(TConexao& Conexao, int CodLoja, const QDateTime& DtaEnvio);

    // Writes the sent (Envio) or returned body of row Linha of the loaded day-log rows of
    // Tipo into "temp.txt" of the JSON folder and answers its path; an empty text when
    // there is no such row (nothing to open). A row gone since loading gives an empty file.
    QString GravaJSONTemporario(TTipoLogDia Tipo, int Linha, bool Envio);

    // The export's progress after each file: position, maximum.
    using TProcProgressoExportacao = std::function<void(int, int)>;
    // Writes the bodies of the store's day chosen by Opcoes, one file per body, into
    // Pasta; answers the paths written. Maximo is the number of rows of the loaded day
    // logs that the choice covers. Raises TExcecao naming the files already written.
    QStringList Exportar(int CodLoja, const QDate& Dia, const QString& Pasta,
                         const TOpcoesExportacao& Opcoes,
                         const TProcProgressoExportacao& Progresso = {});
    // A file name made safe to create inside a folder: every character a name cannot
    // hold becomes "_", and "." or ".." alone become "_".
    static QString NomeArquivoSeguro(const QString& Nome);

    static const QString KSqlHistoricoEnvios;
    static const QString KSqlLogsCupons;
    static const QString KSqlLogsPDVs;
    static const QString KSqlLogsPromocoes;
    static const QString KSqlBuscaLog;
    static const QString KSqlLogsHistorico;
    static const QStringList KSqlReabertura;
    // Captions of the day-log tabs, in TTipoLogDia order.
    static const QStringList KLegendasLogsDia;
    // Text of a send-status value and of a concluded flag as the lists show them.
    static QString TextoEnviado(const QVariant& TipoStatusEnvio);
    static QString TextoConcluido(const QString& FlgConcluido);

private:
    TConexao& FConexao;
    std::unique_ptr<TQuery> FHistorico;
    std::unique_ptr<TQuery> FLogsDia[3];
};
