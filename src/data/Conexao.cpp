/*
 * Holds one named Qt database connection and the scope of a shared transaction on it. NomeUnico
 * gives every TConexao its own process-wide name. Abrir registers the driver under that name once
 * and then opens it as needed, and Banco() and Executa go through Abrir. TEscopoTransacao owns the
 * connection's FCompartilhada through friendship: the constructor creates it, Conclui commits it,
 * and the destructor or Fechar rolls it back.
 */
#include "Conexao.h"

#include "ComandoBD.h"
#include "Dialeto.h"
#include "util/Excecao.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// Qt connection names are process-wide, and several threads ask for connections of
// the same worker number; a serial keeps every name unique.
QString NomeUnico(const QString& NomeBase) {
    // The atomic counter lets threads create connections at the same time without two of them
    // drawing the same serial.
    static std::atomic<quint64> Serial{0};
    // The counter is pre-incremented from 0, so the first name built from base X is "X#1", the
    // next "X#2".
    return NomeBase + QLatin1Char('#') + QString::number(++Serial);
}

} // namespace

QString TParamsConexao::Driver() const {
    // Every TipoBD other than Oracle selects the Firebird driver.
    return TipoBD == KTipoBDOracle ? QStringLiteral("QOCI") : QStringLiteral("QIBASE");
}

TConexao::TConexao(const QString& NomeBase, const TParamsConexao& Params)
    : FNome(NomeUnico(NomeBase)), FParams(Params) {}

TConexao::~TConexao() {
    // A pending shared transaction is rolled back before the handle it uses goes away.
    if (FCompartilhada)
        FCompartilhada->Desfaz();
    FCompartilhada.reset();
    if (QSqlDatabase::contains(FNome)) {
        {
            // The handle lives in its own block so that no copy of it remains when removeDatabase
            // runs; Qt warns about connections still in use.
            QSqlDatabase Db = QSqlDatabase::database(FNome, false);
            if (Db.isOpen()) {
                Db.rollback();
                Db.close();
            }
        }
        QSqlDatabase::removeDatabase(FNome);
    }
}

void TConexao::Abrir() {
    // The name is registered only once. A later Abrir after Fechar just reopens the existing entry
    // with its stored settings.
    if (!QSqlDatabase::contains(FNome)) {
        const QString Driver = FParams.Driver();
        if (!QSqlDatabase::isDriverAvailable(Driver)) {
            if (FParams.TipoBD == KTipoBDOracle)
                throw TExcecao(QStringLiteral("O driver de acesso ao banco de dados Oracle (QOCI) "
                                              "não está instalado neste computador."));
            throw TExcecao(QStringLiteral("O driver de acesso ao banco de dados Firebird (QIBASE) "
                                          "não está instalado neste computador."));
        }
        QSqlDatabase Db = QSqlDatabase::addDatabase(Driver, FNome);
        Db.setDatabaseName(FParams.Database);
        Db.setUserName(FParams.Usuario);
        Db.setPassword(FParams.Senha);
        // Texts travel as UTF-8 so that accented letters survive both ways.
        if (FParams.TipoBD != KTipoBDOracle)
            Db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    QSqlDatabase Db = QSqlDatabase::database(FNome, false);
    // Opening twice is a no-op, so callers may call Abrir freely.
    if (Db.isOpen())
        return;
    if (!Db.open())
        throw EBancoDados(Db.lastError().text());
}

void TConexao::Fechar() {
    // Rolling back the shared transaction first leaves its object inert; the scope still owns it
    // until it ends.
    if (FCompartilhada)
        FCompartilhada->Desfaz();
    if (!QSqlDatabase::contains(FNome))
        return;
    QSqlDatabase Db = QSqlDatabase::database(FNome, false);
    if (Db.isOpen()) {
        Db.rollback();
        Db.close();
    }
}

bool TConexao::Aberta() const {
    return QSqlDatabase::contains(FNome) && QSqlDatabase::database(FNome, false).isOpen();
}

bool TConexao::Responde() {
    if (!Aberta())
        return false;
    QSqlQuery Ping(QSqlDatabase::database(FNome, false));
    // The query is only executed, not read; success of exec is the answer.
    return Ping.exec(FParams.TipoBD == KTipoBDOracle
                         ? QStringLiteral("SELECT 1 FROM DUAL")
                         : QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
}

QSqlDatabase TConexao::Banco() {
    Abrir();
    return QSqlDatabase::database(FNome, false);
}

void TConexao::Executa(const QString& Sql) {
    QSqlQuery Comando(Banco());
    if (!Comando.exec(Sql))
        throw EBancoDados(Comando.lastError().text());
}

TEscopoTransacao::TEscopoTransacao(TConexao& Cnx) : FCnx(Cnx) {
    if (FCnx.FCompartilhada)
        throw TExcecao(QStringLiteral("Já há uma transação em andamento nesta conexão."));
    // Only one scope may hold a connection's shared transaction at a time; the check above throws
    // for a second one.
    FCnx.FCompartilhada = NovaTransacaoCompartilhada(FCnx);
}

TEscopoTransacao::~TEscopoTransacao() {
    if (FCnx.FCompartilhada)
        FCnx.FCompartilhada->Desfaz();
    FCnx.FCompartilhada.reset();
}

void TEscopoTransacao::Inicia() {
    if (FCnx.FCompartilhada)
        FCnx.FCompartilhada->Inicia();
}

void TEscopoTransacao::Conclui() {
    // Ended either way: a failed commit has rolled back.
    const std::unique_ptr<TTransacaoCompartilhada> Transacao = std::move(FCnx.FCompartilhada);
    // After the move the connection holds no transaction, even if Confirma throws. The local then
    // destroys it, and its Desfaz does nothing because Confirma has already closed it.
    if (Transacao)
        Transacao->Confirma();
}
