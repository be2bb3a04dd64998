// Every statement the program sends, prepared on the Firebird stand-in: a statement
// that names a missing table or column, or a schema that lost one, fails here. New
// statements join the table below.
#include "BancoTeste.h"
#include "data/DMDados.h"
#include "data/Dialeto.h"
#include "data/ListaLojas.h"
#include "data/Query.h"
#include "routines/CodigoBarras.h"
#include "routines/Precos.h"
#include "routines/Produtos.h"
#include "util/Excecao.h"

#include <gtest/gtest.h>

namespace {

struct TComando {
    const char* Nome;
    QString Sql;
    QMap<QString, QString> Macros;
};

QList<TComando> Comandos() {
    const QMap<QString, QString> UmaLoja{{QStringLiteral("COD_LOJA"), QStringLiteral(" = 1")}};
    const QMap<QString, QString> VariasLojas{
        {QStringLiteral("COD_LOJA"), QStringLiteral(" IN (1, 2)")}};
    QList<TComando> Lista{
        {"FQryLojas", TDMDados::KSqlLojas, {}},
        {"FQryLojasEmpresa", TDMDados::KSqlLojasEmpresa, UmaLoja},
        {"FQryLojasEmpresa, several stores", TDMDados::KSqlLojasEmpresa, VariasLojas},
        {"TListaLojas stores", TListaLojas::KSqlLojasParticipantes, {}},
        {"TListaLojas stores of a company", TListaLojas::KSqlLojasDaEmpresa, {}},
        {"TListaLojas companies", TListaLojas::KSqlEmpresas, {}},
        {"FQryProdutos", TProdutos::KSqlProdutos, UmaLoja},
        {"FQryPrecos", TPrecos::KSqlPrecos, UmaLoja},
        {"FQryCodigoBarras", TCodigoBarras::KSqlCodigoBarras, UmaLoja},
    };
    // Counting queries wrap any of the above.
    for (const TComando& C : QList<TComando>(Lista)) {
        TComando Contagem = C;
        Contagem.Nome = "GetQryCount";
        Contagem.Sql = QStringLiteral("SELECT COUNT(*) NUM_TOTAL FROM ( \n") + C.Sql +
                       QStringLiteral("\n) T ");
        Lista << Contagem;
    }
    // Status statements, which the counting wrap does not apply to.
    Lista << TComando{"TProdutos QryIns", TProdutos::SqlIns(KTipoBDFirebird), {}}
          << TComando{"TProdutos QryUpd", TProdutos::SqlUpd(KTipoBDFirebird), {}}
          << TComando{"TPrecos status", TPrecos::SqlUpd(KTipoBDFirebird), {}}
          << TComando{"TCodigoBarras QryIns", TCodigoBarras::SqlIns(KTipoBDFirebird), {}}
          << TComando{"TCodigoBarras QryUpd", TCodigoBarras::SqlUpd(KTipoBDFirebird), {}};
    return Lista;
}

} // namespace

TEST(PreparaSQL, EveryStatementPreparesOnTheFirebirdSchema) {
    TBancoTeste Banco;
    for (const TComando& C : Comandos()) {
        TQuery Q(Banco.Cnx(), C.Sql);
        Q.SetMacros(C.Macros);
        try {
            Q.Preparar();
        } catch (const TExcecao& E) {
            ADD_FAILURE() << C.Nome << ": " << E.what() << "\n" << qPrintable(Q.SQLExpandido());
        }
    }
}
