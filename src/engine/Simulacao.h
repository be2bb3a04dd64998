#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TRestRequest;

// What a dry run keeps instead of sending: every request the engine would send, as a
// numbered file in a folder (the method and the address without credentials on the
// first line, an empty line, then the body exactly as it would go out), and how many
// each routine had per store. Numbers follow the run's order — routine, store, row —
// whatever worker built the request, so two dry runs of the same data give the same
// files. Active only while TModoSimulacao is on and a folder was given.
class TSimulacao {
public:
    // Records into Pasta from now on (created when missing); raises when it cannot be.
    static void Iniciar(const QString& Pasta);
    static bool Ativa();
    static QString Pasta();

    // Main thread, before a step's workers start: the routine and store the next
    // NumRegistros requests belong to.
    static void InicioPasso(const QString& Rotina, int CodLoja, int NumRegistros);
    // A worker's request for row Idx of the current step, its body already added. Raises,
    // as sending would, when the request has no usable address, or the file cannot be
    // written.
    static void Registra(int Idx, const TRestRequest& Request);

    struct TPasso {
        QString Rotina;
        int CodLoja = 0;
        int Requisicoes = 0;
        // "GET <address>" of the step's requests without a body: what would be asked
        // for and read from the answers (the promotion lists), in row order.
        QStringList Consultas;
    };
    static QList<TPasso> Passos();
    static int Total();

    static void Limpa();
};
