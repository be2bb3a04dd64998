/*
 * Runs the log's SQL on the data module's main connection. Each event is inserted with its code
 * computed inside the statement, then read back with a second query. Each store-and-day send row
 * is inserted or updated. Texts are cut to the column sizes before binding, and send dates are
 * bound as midnight datetimes so that the insert and the update name the same row.
 */
#include "LogBanco.h"

#include "data/DMDados.h"
#include "data/Query.h"

namespace {

// COD_LOG is one more than the table's highest code, or 1 when the table is empty; for example, a
// highest code of 41 gives 42.
const QString KSqlInsLog = QStringLiteral(
    "INSERT INTO TAB_QUORVANTA_LOG(COD_LOG, COD_LOJA, DTA_ENVIO, DES_ROTINA, DES_LOG, "
    "NUM_TOTAL_EXECUTADO, "
    "NUM_TOTAL_ERRO, NUM_TOTAL, FLG_CONCLUIDO, TIPO_RESULTADO, DTA_EXECUCAO, DTA_INICIO, DTA_FIM, "
    "TIPO_ROTINA)\n"
    "VALUES(COALESCE((SELECT MAX(COD_LOG) + 1 FROM TAB_QUORVANTA_LOG), 1), :COD_LOJA, :DTA_ENVIO, "
    ":DES_ROTINA, "
    ":DES_LOG, :NUM_TOTAL_EXECUTADO, :NUM_TOTAL_ERRO, :NUM_TOTAL, :FLG_CONCLUIDO, :TIPO_RESULTADO, "
    ":DTA_EXECUCAO, :DTA_INICIO, :DTA_FIM, :TIPO_ROTINA)");

// The store and date conditions sit in blocks guarded by the FDTA_ENVIO and FCOD_LOJA macros.
// WHERE 0 = 0 gives each guarded AND something to follow.
const QString KSqlUltLogPorLojaDta = QStringLiteral(
    "SELECT\n MAX(COD_LOG) COD_LOG\nFROM\n TAB_QUORVANTA_LOG\nWHERE\n0 = 0\n{IF "
    "&FDTA_ENVIO}\nAND\n "
    "DTA_ENVIO = :DTA_ENVIO\n{FI}\n{IF &FCOD_LOJA}\nAND \n COD_LOJA = :COD_LOJA\n{FI}\n");

const QString KSqlInsEnvio = QStringLiteral(
    "INSERT INTO TAB_QUORVANTA_ENVIO(COD_LOJA, DTA_ENVIO, DTA_ATUALIZADO, FLG_CONCLUIDO, DES_LOG)\n"
    "VALUES(:COD_LOJA, :DTA_ENVIO, CURRENT_TIMESTAMP, :FLG_CONCLUIDO, :DES_LOG)");

const QString KSqlUpdEnvio = QStringLiteral(
    "UPDATE TAB_QUORVANTA_ENVIO SET\n DTA_ATUALIZADO = CURRENT_TIMESTAMP,\n FLG_CONCLUIDO = "
    ":FLG_CONCLUIDO,\n "
    "DES_LOG = :DES_LOG\nWHERE\n COD_LOJA = :COD_LOJA\nAND\n DTA_ENVIO = :DTA_ENVIO");

// Returns a value with no data that still carries its type. It is used for the store and date
// parameters when the event has neither.
QVariant Nulo(QMetaType::Type Tipo) {
    return QVariant(QMetaType(Tipo));
}

// The columns' sizes: a longer text would make the insert fail and lose the event.
constexpr int TamanhoDesRotina = 500;
constexpr int TamanhoDesLog = 4000;

} // namespace

const QString& TLogBanco::SqlInsLog() {
    return KSqlInsLog;
}
const QString& TLogBanco::SqlUltLogPorLojaDta() {
    return KSqlUltLogPorLojaDta;
}
const QString& TLogBanco::SqlInsEnvio() {
    return KSqlInsEnvio;
}
const QString& TLogBanco::SqlUpdEnvio() {
    return KSqlUpdEnvio;
}

bool TLogBanco::Conectado() {
    // Both the data module and the main connection must report open.
    return TDMDados::Conectado() && TDMDados::CnxGestao().Aberta();
}

int TLogBanco::InsereLog(const TRegistroLog& R, const QDateTime& DtaExecucao) {
    TQuery Ins(TDMDados::CnxGestao(), KSqlInsLog);
    Ins.SetParam(QStringLiteral("COD_LOJA"),
                 R.CodLoja ? QVariant(*R.CodLoja) : Nulo(QMetaType::Int));
    Ins.SetParam(QStringLiteral("DTA_ENVIO"),
                 R.DtaEnvio.isNull() ? Nulo(QMetaType::QDate) : QVariant(R.DtaEnvio));
    Ins.SetParam(QStringLiteral("DES_ROTINA"), R.DesRotina.left(TamanhoDesRotina));
    Ins.SetParam(QStringLiteral("DES_LOG"), R.DesLog.left(TamanhoDesLog));
    Ins.SetParam(QStringLiteral("NUM_TOTAL_EXECUTADO"), R.NumTotalExecutado);
    Ins.SetParam(QStringLiteral("NUM_TOTAL_ERRO"), R.NumTotalErro);
    Ins.SetParam(QStringLiteral("NUM_TOTAL"), R.NumTotal);
    Ins.SetParam(QStringLiteral("FLG_CONCLUIDO"), R.FlgConcluido);
    Ins.SetParam(QStringLiteral("TIPO_RESULTADO"), R.TipoResultado);
    Ins.SetParam(QStringLiteral("DTA_EXECUCAO"), DtaExecucao);
    Ins.SetParam(QStringLiteral("DTA_INICIO"), R.DtaInicio);
    Ins.SetParam(QStringLiteral("DTA_FIM"), R.DtaFim);
    Ins.SetParam(QStringLiteral("TIPO_ROTINA"), R.TipoRotina);
    Ins.Execute();

    TQuery Ult(TDMDados::CnxGestao(), KSqlUltLogPorLojaDta);
    // Each filter is switched on with "1", and its parameter bound, only when the event has that
    // value. An event with neither reads the highest code in the whole table.
    Ult.SetMacro(QStringLiteral("FDTA_ENVIO"),
                 R.DtaEnvio.isNull() ? QString() : QStringLiteral("1"));
    Ult.SetMacro(QStringLiteral("FCOD_LOJA"), R.CodLoja ? QStringLiteral("1") : QString());
    if (!R.DtaEnvio.isNull())
        Ult.SetParam(QStringLiteral("DTA_ENVIO"), R.DtaEnvio);
    if (R.CodLoja)
        Ult.SetParam(QStringLiteral("COD_LOJA"), *R.CodLoja);
    Ult.Open();
    // No row gives 0, which AddLog treats as having no code.
    return Ult.Vazia() ? 0 : static_cast<int>(Ult.Inteiro(0, QStringLiteral("COD_LOG")));
}

void TLogBanco::InsereEnvio(int CodLoja, const QDate& DtaEnvio, const QString& DesLog) {
    TQuery Ins(TDMDados::CnxGestao(), KSqlInsEnvio);
    Ins.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
    Ins.SetParam(QStringLiteral("DTA_ENVIO"), QDateTime(DtaEnvio, QTime(0, 0)));
    // A new send row always starts as not concluded ("N").
    Ins.SetParam(QStringLiteral("FLG_CONCLUIDO"), QStringLiteral("N"));
    Ins.SetParam(QStringLiteral("DES_LOG"), DesLog.left(TamanhoDesLog));
    Ins.Execute();
}

void TLogBanco::AtualizaEnvio(int CodLoja, const QDate& DtaEnvio, const QString& FlgConcluido,
                              const QString& DesLog) {
    TQuery Upd(TDMDados::CnxGestao(), KSqlUpdEnvio);
    Upd.SetParam(QStringLiteral("FLG_CONCLUIDO"), FlgConcluido);
    Upd.SetParam(QStringLiteral("DES_LOG"), DesLog.left(TamanhoDesLog));
    Upd.SetParam(QStringLiteral("COD_LOJA"), CodLoja);
    Upd.SetParam(QStringLiteral("DTA_ENVIO"), QDateTime(DtaEnvio, QTime(0, 0)));
    Upd.Execute();
}
