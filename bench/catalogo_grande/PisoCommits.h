#pragma once

#include "data/Conexao.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TQuery;

// A routine's status rows written by a plain program: what the ERP itself allows, one
// transaction per record on a few connections, with no request, body or engine around
// it. The routine's rate is measured against this floor.
struct TStatusPiso {
    QString SqlIns; // the record's row is new ("I"); empty when the routine only updates
    QString SqlUpd;
    QStringList Parametros; // bound from the source row's columns of the same names
    // The source column whose parameter name differs: {parameter, column}.
    std::vector<std::pair<QString, QString>> Colunas;
};

struct TResultadoPiso {
    int Registros = 0;
    int Gravados = 0;
    double Segundos = 0;
    double Taxa() const { return Segundos > 0 ? Registros / Segundos : 0; }
};

// Writes the status row of every row of Fonte as Status says, the rows split into
// contiguous ranges as the engine splits them, one thread and connection each; each
// statement commits on its own. The clock runs from the threads' start to the last
// one's end, their connections' opening included, as the engine's workers open theirs.
TResultadoPiso MedePiso(const TQuery& Fonte, const TStatusPiso& Status, const TParamsConexao& Banco,
                        int NumThreads);
