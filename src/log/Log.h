#pragma once

#include "log/MemLogs.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

enum TTiposLog { tplAviso = 0, tplErro = 1 };

// The run log: every event goes to the day's text file, to the in-memory log the
// window shows, and (when asked and connected) to TAB_QUORVANTA_LOG. Class-level
// state only; used from the main thread.
class TLog {
public:
    // Fixes the folders and the day's file name (kept for the program's whole life,
    // so a run past midnight stays in its start day's file) and creates them.
    static void Inicializar();

    static int AddLog(int CodLoja, const QDateTime& DtaEnvio, const QDateTime& DtaInicio,
                      const QDateTime& DtaFim, const QString& FlgConcluido,
                      const QString& DesRotina, const QString& DesLog, int NumTotExec,
                      int NumTotErro, int NumTot, int TipoResultado, int TipoRotina,
                      bool FlgSalvaNoBanco);
    static int AddLog(int CodLoja, const QDateTime& DtaEnvio, const QString& DesRotina,
                      const QString& DesLog, int TipoRotina);
    static int AddLog(const QString& DesRotina, const QString& DesLog, int TipoRotina);
    // A failure outside any store's work (a step that could not start, the end of a
    // run, a lost connection): code -1, now, file and grid only, never the database,
    // which may be what failed.
    static int AddLogFalha(const QString& DesRotina, const QString& DesLog);

    // Send row of a store and day: AddEnvio swallows every error (a row that
    // already exists stays as it is); SetEnvio passes errors on.
    static void AddEnvio(int CodLoja, const QDate& DtaEnvio, const QString& DesLog);
    static void SetEnvio(int CodLoja, const QDate& DtaEnvio, const QString& FlgConcluido,
                         const QString& DesLog);

    // During a dry run (TModoSimulacao) nothing reaches the ERP: no log rows, no send
    // rows; the lines of the day's file go to this file instead (none when empty).
    static void SetArquivoSimulacao(const QString& Arquivo) { FArquivoSimulacao = Arquivo; }

    static void WriteLog(const QString& DesLog);
    static void WriteJSON(const QString& NomeArquivo, const QString& DesLog);
    // Writes an engine's error or warning lines into the day's file, with a logged
    // header event when asked, then frees the list and clears the reference.
    static void WriteLogsFromStringList(std::unique_ptr<QStringList>& Stl, TTiposLog Tipo,
                                        bool Cabecalho);

    static int GetCodUltLog() { return FCodUltLog; }
    static QString GetPathName() { return FPathName; }
    static QString GetPathJSONs() { return FPathJSONs; }
    static QString GetFileName() { return FFileName; }

    static TMemLogs& MemLogs();

    // The run driver tells which routine is current; its index offsets the event
    // codes of the error (100+) and warning (200+) headers.
    static void SetIndiceRotinaAtual(std::function<int()> Indice) {
        FIndiceRotinaAtual = std::move(Indice);
    }

    // Lines of the file entry of an event (joined with CR LF when written).
    static QStringList ComporEntrada(const TRegistroLog& Registro);

    // Back to the state before Inicializar; frees the in-memory log. Tests and the
    // program's clean-up call it.
    static void Limpa();

private:
    static void AcrescentaLinha(const QString& Arquivo, const QString& Linha);

    static inline QString FPathName;
    static inline QString FPathJSONs;
    static inline QString FFileName;
    static inline QString FArquivoSimulacao;
    static inline int FCodUltLog = 0;
    static inline std::function<int()> FIndiceRotinaAtual;
    static inline std::unique_ptr<TMemLogs> FMemLogs;
    static inline std::recursive_mutex FMutexArquivo;
};
