#pragma once

#include "engine/Agendador.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

class TConfigLocal;

// The schedulers as the program runs them, with its window or without one: their settings
// as kelquorvanta.ini keeps them (the keys the window writes, with its defaults) and the
// actions on the program's own parts.
class TAgendadorPrograma {
public:
    static const QString KSecaoConf;
    static const QString KSecaoLojas;

    // A switch's key, and the key an earlier release wrote it under, the default of the
    // first when the file has only the second.
    struct TChave {
        QString Chave;
        QString ChaveAnterior;
    };
    static const TChave KSincronizacaoAutomatica;
    static const TChave KEnvioAutomatico;
    static const TChave KDesligarAutomatico;
    static bool LeChave(const TConfigLocal& Config, const TChave& Chave);

    static inline const QTime KIntervaloPadrao{2, 0};
    static inline const QTime KHorarioPadrao{8, 0};
    static inline const QTime KHorarioDesligarPadrao{22, 0};

    // Switches, times and the manual day as the file holds them; TemLojaMarcada is left
    // to the caller, who knows the participating stores.
    static TConfigAgendador LeConfig(const TConfigLocal& Config, const QDate& DiaPadrao);
    // The stores of Lojas (their codes as text) checked in the file.
    static QStringList LojasMarcadas(const TConfigLocal& Config, const QStringList& Lojas);
    // The moments kept by the file; Agora for each one it lacks.
    static void LeMomentos(TAgendador& Agendador, const TConfigLocal& Config,
                           const QDateTime& Agora);
    // The end of a run: the base of the promotions interval, kept in the file.
    static void GravaUltExecucao(TAgendador& Agendador, TConfigLocal& Config,
                                 const QDateTime& Agora);

    // Every action on the program's parts except Enviar, which the caller supplies with
    // the stores it has checked: the run driver's flags, the pending list, the ERP's
    // request flag on the main connection, reconnection, the moments written to Config
    // (which must outlive the schedulers), and the shut-down, which ends every copy of
    // the running executable (FinalizarProcessos).
    static TAcoesAgendador Acoes(TConfigLocal& Config);

    // The main connection is up.
    static bool VerificaConexoes();
};
