/*
 * Writes each logged event to up to three places: the day's text file (or a dry run's file), the
 * in-memory grid model, and the database through TLogBanco when asked and connected. Inicializar
 * must run first. It fixes the folder and file names that WriteLog and WriteJSON check, and
 * registers Limpa to run at shutdown. AddLog builds a TRegistroLog, saves it to the database first
 * to get its code, composes its file lines, appends it to the grid and then writes the lines; the
 * shorter overloads fill in defaults. All file output goes through AcrescentaLinha, which opens,
 * appends and closes the file on each call under one lock.
 */
#include "Log.h"

#include "log/LogBanco.h"
#include "util/Caminhos.h"
#include "util/Dialogos.h"
#include "util/Excecao.h"
#include "util/Relogio.h"
#include "util/CicloVida.h"
#include "util/ModoSimulacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The logs and the JSON copies hold the documents sent to the service and its
// answers: only the user the program runs as may read them.
constexpr QFileDevice::Permissions PermissoesPasta =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions PermissoesArquivo =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OutrosUsuarios =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

void CriaPasta(const QString& Pasta) {
    // Created with its final permissions, so that it is never open to others, not
    // even for a moment; a folder left by an earlier version is closed as well.
    const bool Criada = QDir().mkdir(Pasta, PermissoesPasta) || QDir().mkpath(Pasta);
    // mkdir fails when the folder exists or a parent is missing, and mkpath then creates the
    // parents or accepts the existing folder. A path that names a file passes both, so isDir is
    // checked as well.
    if (!Criada || !QFileInfo(Pasta).isDir())
        throw TExcecao(QStringLiteral("Não foi possível criar a pasta %1")
                           .arg(QDir::toNativeSeparators(Pasta)));
    if (QFile::permissions(Pasta) & OutrosUsuarios)
        QFile::setPermissions(Pasta, PermissoesPasta);
}

} // namespace

void TLog::Inicializar() {
    TCicloVida::AoFinalizar(QStringLiteral("TLog"), &TLog::Limpa);
    // The names are set before the dry-run return so that WriteLog and WriteJSON do not throw "not
    // initialised" during a dry run.
    FFileName = TRelogio::Agora().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    FPathName = TCaminhos::NaBase(QStringLiteral("KELQUORVANTA_LOGS/"));
    FPathJSONs = TCaminhos::NaBase(QStringLiteral("KELQUORVANTA_JSONS/"));
    // A dry run leaves the day's log alone: what it did goes into its own folder.
    if (TModoSimulacao::Ativo())
        return;
    for (const QString& Pasta : {FPathName, FPathJSONs})
        CriaPasta(Pasta);
    // An empty line only opens the file. This creates the day's log with owner-only permissions,
    // or tightens an existing one, and writes nothing.
    WriteLog(QString());
}

TMemLogs& TLog::MemLogs() {
    if (!FMemLogs)
        FMemLogs = std::make_unique<TMemLogs>();
    return *FMemLogs;
}

void TLog::Limpa() {
    FMemLogs.reset();
    // With the names cleared, WriteLog and WriteJSON throw until Inicializar runs again.
    FPathName.clear();
    FPathJSONs.clear();
    FFileName.clear();
    FArquivoSimulacao.clear();
    FCodUltLog = 0;
    FIndiceRotinaAtual = nullptr;
}

void TLog::AcrescentaLinha(const QString& Arquivo, const QString& Linha) {
    // The mutex is recursive, so a thread that already holds it can write again without deadlock.
    // QFile's destructor closes the file at the end of each call.
    std::lock_guard L(FMutexArquivo);
    QFile F(Arquivo);
    // A new file is created readable by its owner only; one that already exists is
    // closed to others before anything more is added to it.
    if (!F.open(QIODevice::WriteOnly | QIODevice::Append, PermissoesArquivo))
        throw TExcecao(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(Arquivo), F.errorString()));
    if (F.permissions() & OutrosUsuarios)
        F.setPermissions(PermissoesArquivo);
    if (!Linha.isEmpty()) {
        // Each line gets CR LF, so "abc" becomes "abc\r\n", and is converted to the local 8-bit
        // encoding. A short write or a failed flush raises with the file's error text.
        const QByteArray Dados = (Linha + QStringLiteral("\r\n")).toLocal8Bit();
        if (F.write(Dados) != Dados.size() || !F.flush())
            throw TExcecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(QDir::toNativeSeparators(Arquivo), F.errorString()));
    }
}

void TLog::WriteLog(const QString& DesLog) {
    if (FFileName.isEmpty())
        throw TExcecao(QStringLiteral("O log não foi inicializado."));
    if (TModoSimulacao::Ativo()) {
        // A dry run with no file set drops the line without error.
        if (!FArquivoSimulacao.isEmpty())
            AcrescentaLinha(FArquivoSimulacao, DesLog);
        return;
    }
    AcrescentaLinha(FPathName + FFileName, DesLog);
}

void TLog::WriteJSON(const QString& NomeArquivo, const QString& DesLog) {
    if (FPathJSONs.isEmpty())
        throw TExcecao(QStringLiteral("O log não foi inicializado."));
    // NomeArquivo is relative to the JSON folder. Each call appends DesLog as one more line, and
    // this happens even during a dry run.
    AcrescentaLinha(FPathJSONs + NomeArquivo, DesLog);
}

QStringList TLog::ComporEntrada(const TRegistroLog& R) {
    // Every line starts with the same head, such as "dd/MM/yyyy HH:mm:ss(00:00:01.500) #12" for a
    // 1.5 s event with code 12. The code is 0 when no database code was obtained.
    const QString Cabeca = R.DtaInicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                           QStringLiteral("(") + R.TempoExecucao() + QStringLiteral(") #") +
                           QString::number(R.CodLog);
    QStringList Linhas;
    // Three lines are always written: separator, routine and text. A send-date line is added when
    // the event has a date, and a status line when it has a store, so an entry has 3 to 5 lines.
    Linhas << Cabeca + QStringLiteral(", ") + QString(82, u'*');
    Linhas << Cabeca + QStringLiteral(", Rotina: ") + R.DesRotina;
    Linhas << Cabeca + QStringLiteral(", Log: ") + R.DesLog;
    if (!R.DtaEnvio.isNull())
        Linhas << Cabeca + QStringLiteral(", Data de Envio: ") +
                      R.DtaEnvio.toString(QStringLiteral("dd/MM/yyyy"));
    // For example, 8 done and 2 failed out of 10 gives "(Sucesso = 8/ Falha = 2/ Total = 10)".
    if (R.CodLoja)
        Linhas << Cabeca + QStringLiteral(", Concluído com Sucesso? ") + R.FlgConcluido +
                      QStringLiteral(", Status: (Sucesso = %1/ Falha = %2/ Total = %3)")
                          .arg(R.NumTotalExecutado)
                          .arg(R.NumTotalErro)
                          .arg(R.NumTotal);
    return Linhas;
}

int TLog::AddLog(int CodLoja, const QDateTime& DtaEnvio, const QDateTime& DtaInicio,
                 const QDateTime& DtaFim, const QString& FlgConcluido, const QString& DesRotina,
                 const QString& DesLog, int NumTotExec, int NumTotErro, int NumTot,
                 int TipoResultado, int TipoRotina, bool FlgSalvaNoBanco) {
    TRegistroLog R;
    // Store 0 means no store and an invalid send date means no date. Only the date part of
    // DtaEnvio is kept.
    R.CodLoja = CodLoja != 0 ? std::optional<int>(CodLoja) : std::nullopt;
    R.DtaEnvio = DtaEnvio.isValid() ? DtaEnvio.date() : QDate();
    R.DesRotina = DesRotina;
    R.DesLog = DesLog;
    R.NumTotalExecutado = NumTotExec;
    R.NumTotalErro = NumTotErro;
    R.NumTotal = NumTot;
    R.FlgConcluido = FlgConcluido;
    R.TipoResultado = TipoResultado;
    R.DtaInicio = DtaInicio;
    R.DtaFim = DtaFim;
    R.TipoRotina = TipoRotina;

    // A database error reaches the caller before anything else is written.
    if (FlgSalvaNoBanco && TLogBanco::Conectado() && !TModoSimulacao::Ativo()) {
        const int Codigo = TLogBanco::InsereLog(R, TRelogio::Agora());
        // Only a positive code is kept. Otherwise the event keeps code 0 and FCodUltLog keeps the
        // previous code.
        if (Codigo > 0) {
            R.CodLog = Codigo;
            FCodUltLog = Codigo;
        }
    }
    // The code is read here because R is moved into the grid model below.
    const int CodLog = R.CodLog;
    try {
        // The lines are composed before the move empties R. The grid model gets the event before
        // the file, so a failed file write still leaves it in the grid. That failure is shown in a
        // dialog rather than raised, and the code is returned either way.
        const QStringList Linhas = ComporEntrada(R);
        MemLogs().Adiciona(std::move(R));
        WriteLog(Linhas.join(QStringLiteral("\r\n")));
    } catch (const std::exception& E) {
        TDialogos::Erro(MensagemDe(E));
    }
    return CodLog;
}

int TLog::AddLog(int CodLoja, const QDateTime& DtaEnvio, const QString& DesRotina,
                 const QString& DesLog, int TipoRotina) {
    const QDateTime Agora = TRelogio::Agora();
    // Start equals end, so the time shown is 00:00:00.000. The event is not concluded, has zero
    // totals and result type, and is saved to the database when connected.
    return AddLog(CodLoja, DtaEnvio, Agora, Agora, QStringLiteral("N"), DesRotina, DesLog, 0, 0, 0,
                  0, TipoRotina, true);
}

int TLog::AddLog(const QString& DesRotina, const QString& DesLog, int TipoRotina) {
    return AddLog(0, QDateTime(), DesRotina, DesLog, TipoRotina);
}

int TLog::AddLogFalha(const QString& DesRotina, const QString& DesLog) {
    const QDateTime Agora = TRelogio::Agora();
    return AddLog(0, QDateTime(), Agora, Agora, QStringLiteral("N"), DesRotina, DesLog, 0, 0, 0, 0,
                  -1, false);
}

void TLog::WriteLogsFromStringList(std::unique_ptr<QStringList>& Stl, TTiposLog Tipo,
                                   bool Cabecalho) {
    if (!Stl)
        return;
    if (!Stl->isEmpty() && Cabecalho) {
        // With no callback set, the index is 0. For example, routine index 3 with 4 errors logs
        // "erros(4)" with routine type 103, which also goes to the database through the short
        // AddLog, and then writes the heading line. Any Tipo other than tplAviso takes the error
        // branch.
        const int Indice = FIndiceRotinaAtual ? FIndiceRotinaAtual() : 0;
        if (Tipo == tplAviso) {
            AddLog(QStringLiteral("Execução"),
                   QStringLiteral(
                       "Rotina executado com alguns avisos(%1), verifique o arquivo de logs.")
                       .arg(Stl->size()),
                   Indice + 200);
            WriteLog(QStringLiteral("\r\nAvisos(s) ocorrido(s) durante a execução da rotina:\r\n"));
        } else {
            AddLog(QStringLiteral("Execução"),
                   QStringLiteral(
                       "Rotina executado com alguns erros(%1), verifique o arquivo de logs.")
                       .arg(Stl->size()),
                   Indice + 100);
            WriteLog(QStringLiteral("\r\nErro(s) ocorrido(s) durante a execução da rotina:\r\n"));
        }
    }
    for (const QString& Linha : std::as_const(*Stl))
        WriteLog(Linha);
    // A single-space line separates a non-empty block from what follows. The reset below frees
    // even an empty list.
    if (!Stl->isEmpty())
        WriteLog(QStringLiteral(" "));
    Stl.reset();
}

void TLog::AddEnvio(int CodLoja, const QDate& DtaEnvio, const QString& DesLog) {
    if (TModoSimulacao::Ativo())
        return;
    try {
        TLogBanco::InsereEnvio(CodLoja, DtaEnvio, DesLog);
    } catch (...) {
        // A day that already has its send row keeps it: the insert's failure is expected.
    }
}

void TLog::SetEnvio(int CodLoja, const QDate& DtaEnvio, const QString& FlgConcluido,
                    const QString& DesLog) {
    // A dry run neither opens, reopens nor concludes a day.
    if (TModoSimulacao::Ativo())
        return;
    TLogBanco::AtualizaEnvio(CodLoja, DtaEnvio, FlgConcluido, DesLog);
}
