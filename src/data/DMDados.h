#pragma once

#include "Conexao.h"
#include "MetodosEnvio.h"
#include "Query.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// ERP connection settings read from sconf.xml.
struct TConfigBD {
    int TipoBD = 0;
    QString ServidorBD; // server name as written in the file
    QString NomeBD;     // value of the connection's database parameter
    QString VendorLibBD;
    QString UsuarioBD;
    QString SenhaBD;
    QString DriverIDBD; // "fB" or "Ora"
    // The second set of database settings of the file, which the correction tool reads
    // as the till concentrator's Firebird database: server, database (joined as for the
    // ERP when the server is "localhost"), user and password. Empty when the file has none.
    QString ServidorConcentrador; // CAMPO_44
    QString NomeBDConcentrador;   // CAMPO_45, see above
    QString UsuarioConcentrador;  // CAMPO_47
    QString SenhaConcentrador;    // CAMPO_48
};

// Outcome of the check of a store's sales day against its fiscal summary.
// TipoStatus: 0 the summary exists and agrees; -103 neither summary nor note of a day
// without sales (still being totalled); -104 the totals disagree; -105 no summary but
// a note telling why there were no sales. TipoStatus is also the event code of Aviso
// in the run log. The check leaves both lists empty; whoever fills them is the caller.
struct TFuncRetValidacaoMR {
    bool Sucesso = true;
    QString Aviso;
    QStringList Avisos;
    QStringList ListaExcPdvs;
    int TipoStatus = 0;
};

// The data module: the ERP's connection settings, the main connection, worker
// connections, and the queries of the participating stores. Class-level state, set
// up by Conectar on the main thread and cleared by Limpa.
class TDMDados {
public:
    // Reads sconf.xml and opens the connections; raises TExcecao with the wrapped
    // message of the step that failed.
    static void Conectar();
    // Settings of a configuration file (without the wrapper message).
    static TConfigBD LeConfiguracao(const QString& NomeArquivo);

    static QString GetSCONFFileName();
    static QString GetKelmaroPath();

    // A new connection for worker Idx with the main connection's parameters, opened
    // on first use. The caller owns it and must use and destroy it in the thread that
    // called this; every call gives another connection.
    static std::unique_ptr<TConexao> GetTFDConnectionObj(int Idx);

    // Rolls back and closes the connections the data module holds itself (the main
    // one and those opened at connection time); worker connections belong to the
    // threads that asked for them.
    static void FechaConexoes();

    // Reopens FQryLojas; fills Items (when given) with the store codes in query order
    // and keeps the version fields of the last row.
    static void SetListLojas(QStringList* Items = nullptr);

    // New, unopened query counting the rows of Qry, on Qry's connection, with Qry's
    // parameters and macros.
    static std::unique_ptr<TQuery> GetQryCount(const TQuery& Qry);
    // Opens Qry when closed; 0 without rows, else FieldName of the first row.
    static int GetFieldTotal(TQuery& Qry, const QString& FieldName);

    // Whether the sales of store CodLoja on day Dta agree with the day's fiscal summary
    // (ValidacaoMR.cpp). Database errors reach the caller. Main thread only.
    static TFuncRetValidacaoMR ValidacaoMR(int CodLoja, const QDate& Dta);

    static QString GetMetodoEnvioString(TMetodosEnvio Tipo);

    static bool Conectado();
    static TConexao& CnxGestao(); // raises when Conectar has not run
    static TQuery& FQryLojas();
    static TQuery& FQryLojasEmpresa();
    static TQuery& FQryConferenciaMR();
    static TQuery& FQryLogVenda();

    static const TConfigBD& Config();
    // Connection to the concentrator's database from the settings above; raises, with a
    // message that names the fields, when the file gives no database for it.
    static TParamsConexao ParamsConcentrador();
    static int TipoBD() { return Config().TipoBD; }
    static QString NumVerExeR();
    static QString NumVerBdR();

    // The ERP version check Conectar runs when NumVerExeR is not empty; the program's
    // start installs VerificaVersaoKELMARO_R. Without it, Conectar checks nothing. The
    // check's EEncerramentoPedido leaves Conectar as it is; any other error is wrapped
    // as a connection failure.
    static void SetVerificaVersaoKELMARO_R(std::function<void()> Verificacao);
    // The running executable's version against NumVerExeR and NumVerBdR
    // (VerificaVersaoKelmaro, VersaoKelmaro.h).
    static void VerificaVersaoKELMARO_R();

    // Closes and frees everything: connections, queries, settings, the check.
    static void Limpa();

    static const QString KSqlLojas;
    static const QString KSqlLojasEmpresa;
    static const QString KSqlConferenciaMR;
    static const QString KSqlLogVenda;
};
