#pragma once

#include <QList>
#include <QStringList>

// The participating stores, loaded once at start: the ERP store codes, the service
// companies and, per company, the service store codes of its active stores. Filled
// on the main thread; worker threads only read the per-company lists.
class TListaLojas {
public:
    // Rebuilds the lists from the ERP; raises when no store takes part.
    static void Definir();
    // Service store codes (decimal text) of company Empresa; nullptr when the company
    // is not in the list. Valid until the next Definir or Limpa.
    static const QStringList* Get(int Empresa);
    static void Limpa();

    static const QList<int>& Lojas();
    static const QList<int>& Empresas();

    static const QString KSqlLojasParticipantes;
    static const QString KSqlLojasDaEmpresa;
    static const QString KSqlEmpresas;
};
