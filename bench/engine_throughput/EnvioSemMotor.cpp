/*
 * Runs the baseline send. ExecutaEnvioBench builds one TTrabalhoProdutos per thread on that
 * thread's own connection, asks it to Prepara each row's URL and JSON body, and then calls Grava
 * to write the status row. The query and options are held by reference, so both must outlive the
 * whole run.
 */
#include "EnvioSemMotor.h"

#include "data/Query.h"
#include "routines/Produtos.h"

#include <QSqlQuery>
#include <QString>

#include <memory>

namespace {

// One thread's work: the products routine's body for each row, and the two status
// statements prepared once on the thread's connection.
class TTrabalhoProdutos final : public TTrabalhoBench {
public:
    TTrabalhoProdutos(const TQuery& Qry, const TOpcoesEnvioBench& Opcoes, TConexao& Cnx,
                      int NumThread)
        : FQry(Qry), FOpcoes(Opcoes), FNumThread(NumThread), FIns(Cnx.Banco()), FUpd(Cnx.Banco()) {
        // Both statements are prepared once here and reused for every row this thread records.
        FIns.prepare(TProdutos::SqlIns(Cnx.TipoBD()));
        FUpd.prepare(TProdutos::SqlUpd(Cnx.TipoBD()));
    }

    TEnvioRegistroBench Prepara(int Idx) override {
        return {FOpcoes.BaseProdutos + "minoristas/" +
                    FQry.Texto(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")).toStdString() +
                    "/articulos",
                TProdutos::GetJSON(FQry, Idx, FNumThread).toUtf8()};
    }

    bool Grava(int Idx, const TEnvioRegistroBench&, const std::string&) override {
        // A row whose TIPO_OPERACAO is "I" uses the insert statement; every other value uses the
        // update.
        QSqlQuery& Q = FQry.Texto(Idx, QStringLiteral("TIPO_OPERACAO")) == u"I" ? FIns : FUpd;
        Q.bindValue(QStringLiteral(":COD_EMPRESA"),
                    FQry.Inteiro(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")));
        Q.bindValue(QStringLiteral(":COD_PRODUTO"), FQry.Texto(Idx, QStringLiteral("COD_PRODUTO")));
        const bool Ok = Q.exec();
        // finish releases the statement's result, so the next bind and exec start from a clean
        // state.
        Q.finish();
        return Ok;
    }

private:
    const TQuery& FQry;
    const TOpcoesEnvioBench& FOpcoes;
    int FNumThread;
    QSqlQuery FIns;
    QSqlQuery FUpd;
};

} // namespace

TResultadoEnvioBench TEnvioSemMotor::Executa(const TQuery& Qry, const TOpcoesEnvioBench& Opcoes) {
    return ExecutaEnvioBench(
        Opcoes, QStringLiteral("EnvioSemMotor"), [&](TConexao& Cnx, int NumThread) {
            return std::make_unique<TTrabalhoProdutos>(Qry, Opcoes, Cnx, NumThread);
        });
}
