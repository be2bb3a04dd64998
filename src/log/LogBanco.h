#pragma once

#include "log/MemLogs.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The run log's statements on the ERP's main connection.
class TLogBanco {
public:
    static bool Conectado();
    // Inserts the event (its code computed inside the insert) and reads the new
    // code back; 0 when it cannot be read. Database errors are raised.
    static int InsereLog(const TRegistroLog& Registro, const QDateTime& DtaExecucao);
    static void InsereEnvio(int CodLoja, const QDate& DtaEnvio, const QString& DesLog);
    static void AtualizaEnvio(int CodLoja, const QDate& DtaEnvio, const QString& FlgConcluido,
                              const QString& DesLog);

    // The statements, for the schema tests.
    static const QString& SqlInsLog();
    static const QString& SqlUltLogPorLojaDta();
    static const QString& SqlInsEnvio();
    static const QString& SqlUpdEnvio();
};
