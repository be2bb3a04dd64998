/*
 * Reads the participating stores and, for each company, its active stores' service codes from the
 * management connection. They are kept in one process-wide state that Get, Lojas and Empresas
 * read. Definir clears that state, then runs the store query, the company query and, per company,
 * the store query again with new text and a parameter. Limpa empties everything and is also
 * registered to run at shutdown.
 */
#include "ListaLojas.h"

#include "DMDados.h"
#include "Query.h"
#include "util/Excecao.h"
#include "util/CicloVida.h"

#include <memory>
#include <vector>

namespace {

// Empresas and ListasEmpresa run in parallel: the list at index i belongs to Empresas[i]. Each
// list sits behind a unique_ptr, so the pointer Get hands out keeps its address while the vector
// grows.
struct TEstado {
    QList<int> Lojas;
    QList<int> Empresas;
    std::vector<std::unique_ptr<QStringList>> ListasEmpresa; // same index as Empresas
};

TEstado& Estado() {
    static TEstado E;
    return E;
}

} // namespace

// COALESCE makes a null company code count as 0, so stores with no company or company 0 are left
// out.
const QString TListaLojas::KSqlLojasParticipantes = QStringLiteral(
    "SELECT\n TAB_PARAMETRO_LOJA.COD_LOJA\nFROM\n TAB_LOJA\nINNER JOIN TAB_PARAMETRO_LOJA ON\n"
    " TAB_LOJA.COD_LOJA = TAB_PARAMETRO_LOJA.COD_LOJA\nWHERE\n TAB_LOJA.FLG_DESATIVADA = 'N'\nAND\n"
    " COALESCE(TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, 0) <> 0");

const QString TListaLojas::KSqlLojasDaEmpresa = QStringLiteral(
    "SELECT\n TAB_PARAMETRO_LOJA.COD_LOJA_QUORVANTA COD_LOJA\nFROM\n TAB_LOJA\n"
    "INNER JOIN TAB_PARAMETRO_LOJA ON\n TAB_LOJA.COD_LOJA = TAB_PARAMETRO_LOJA.COD_LOJA\nWHERE\n"
    " TAB_LOJA.FLG_DESATIVADA = 'N'\nAND\n"
    " TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA = :COD_EMPRESA");

const QString TListaLojas::KSqlEmpresas = QStringLiteral(
    "SELECT\n TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA COD_EMPRESA\nFROM\n TAB_LOJA\n"
    "INNER JOIN TAB_PARAMETRO_LOJA ON\n TAB_LOJA.COD_LOJA = TAB_PARAMETRO_LOJA.COD_LOJA\nWHERE\n"
    " TAB_LOJA.FLG_DESATIVADA = 'N'\nAND\n"
    " COALESCE(TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA, 0) <> 0\nGROUP BY\n"
    " TAB_PARAMETRO_LOJA.COD_EMPRESA_QUORVANTA");

void TListaLojas::Definir() {
    TCicloVida::AoFinalizar(QStringLiteral("TListaLojas"), &TListaLojas::Limpa);
    Limpa();
    TEstado& E = Estado();
    TConexao& Cnx = TDMDados::CnxGestao();

    TQuery QryLojas(Cnx, KSqlLojasParticipantes);
    QryLojas.Open();
    // On this throw the state stays cleared, so Lojas and Empresas read empty.
    if (QryLojas.Vazia())
        throw TExcecao(QStringLiteral(
            "Nenhuma loja possui as parametrizações necessárias para efetuar essa "
            "integração.\r\n\r\n"
            "Verifique essas parametrizações na aba INTEGRAÇÃO em REGRAS DE NEGÓCIOS(LOJA) no "
            "ikelmaro E.R.P. com o usuário BRASTELVIN!"));
    for (int Idx = 0; Idx < QryLojas.RecordCount(); ++Idx)
        E.Lojas << int(QryLojas.Inteiro(Idx, QStringLiteral("COD_LOJA")));

    // SetSQL closes the query and drops its expanded text; from here QryLojas holds the
    // per-company query.
    QryLojas.SetSQL(KSqlLojasDaEmpresa);
    TQuery QryEmpresas(Cnx, KSqlEmpresas);
    QryEmpresas.Open();
    for (int Idx = 0; Idx < QryEmpresas.RecordCount(); ++Idx) {
        const int Empresa = int(QryEmpresas.Inteiro(Idx, QStringLiteral("COD_EMPRESA")));
        E.Empresas << Empresa;
        // The list is added before its stores are read, so a company with no active store still
        // gets an empty list and the indexes stay aligned.
        E.ListasEmpresa.push_back(std::make_unique<QStringList>());
        // Open returns at once on an active query, so this close is what makes each company's
        // parameter take effect.
        QryLojas.Close();
        QryLojas.SetParam(QStringLiteral("COD_EMPRESA"), Empresa);
        QryLojas.Open();
        for (int Loja = 0; Loja < QryLojas.RecordCount(); ++Loja)
            *E.ListasEmpresa.back()
                << QString::number(QryLojas.Inteiro(Loja, QStringLiteral("COD_LOJA")));
    }
}

// indexOf takes the first match: with Empresas [5, 9], Get(9) returns the second list and Get(4)
// returns nullptr.
const QStringList* TListaLojas::Get(int Empresa) {
    const TEstado& E = Estado();
    const qsizetype Idx = E.Empresas.indexOf(Empresa);
    return Idx < 0 ? nullptr : E.ListasEmpresa[size_t(Idx)].get();
}

void TListaLojas::Limpa() {
    TEstado& E = Estado();
    E.ListasEmpresa.clear();
    E.Empresas.clear();
    E.Lojas.clear();
}

const QList<int>& TListaLojas::Lojas() {
    return Estado().Lojas;
}

const QList<int>& TListaLojas::Empresas() {
    return Estado().Empresas;
}
