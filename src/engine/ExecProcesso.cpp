/*
 * Drives a send run on the main thread as a chain of steps. SetFiltros fixes the stores and day,
 * and Inicializar resets the result and hands control to Avancar. Each routine step (ExecutaPasso)
 * opens its cached source query for one store and hands it to the routine with a lambda that calls
 * Continuacao. Continuacao logs and records the step and calls Avancar, which moves to the next
 * store of the step's list, then to the next process of TListaProcessos, and finally to Concluir.
 * All state lives in static members shared by these methods, and Concluir or Limpa return it to
 * idle.
 */
#include "ExecProcesso.h"

#include "data/DMDados.h"
#include "data/Query.h"
#include "engine/ListaProcessos.h"
#include "engine/RegistroRotinas.h"
#include "engine/ServidorLoja.h"
#include "engine/Simulacao.h"
#include "engine/TiposEnvio.h"
#include "log/Log.h"
#include "util/CicloVida.h"
#include "util/Excecao.h"
#include "util/Relogio.h"
#include "util/Utilidades.h"

namespace {

// &COD_LOJA is a text macro that GetQuorvantaEnvioConcluido fills with " = " and the store code,
// while :DTA_ENVIO is a bound parameter.
const QString KSqlQuorvantaEnvio = QStringLiteral(
    "SELECT\n TAB_QUORVANTA_ENVIO.COD_LOJA,\n TAB_QUORVANTA_ENVIO.DTA_ENVIO,\n "
    "TAB_QUORVANTA_ENVIO.DTA_ATUALIZADO,\n "
    "TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO,\n TAB_QUORVANTA_ENVIO.DES_LOG\nFROM\n "
    "TAB_QUORVANTA_ENVIO\nWHERE\n "
    "TAB_QUORVANTA_ENVIO.DTA_ENVIO = :DTA_ENVIO\nAND\n TAB_QUORVANTA_ENVIO.COD_LOJA &COD_LOJA");

// Only whole numbers ever reach an SQL text built from these lists.
int Inteiro(const QString& Texto, const QString& Nome) {
    // The text is trimmed before conversion, so " 12 " gives 12, while "12a" or an empty text
    // raises TExcecao naming Nome and quoting the text as given.
    bool Ok = false;
    const int Codigo = Texto.trimmed().toInt(&Ok);
    if (!Ok)
        throw TExcecao(QStringLiteral("Código de %1 inválido: \"%2\".").arg(Nome, Texto));
    return Codigo;
}

int CodigoLoja(const QString& Loja) {
    return Inteiro(Loja, QStringLiteral("loja"));
}

} // namespace

QString TExecProcesso::TextoMetodo() {
    return TDMDados::GetMetodoEnvioString(Metodo);
}

// Without an installed status callback the status text is dropped.
void TExecProcesso::SetStatus(const QString& Status, int NumAtual, int NumTotal) {
    if (FProcSetStatus)
        FProcSetStatus(Status, NumAtual, NumTotal);
}

// Codes are written with QString::number from integers. The result begins with a space because it
// follows a column name in the SQL, and an empty list gives an empty macro.
QString TExecProcesso::FiltroLojas(const QList<int>& Items) {
    QStringList Codigos;
    for (const int Loja : Items)
        Codigos << QString::number(Loja);
    if (Codigos.isEmpty())
        return {};
    if (Codigos.size() == 1)
        return QStringLiteral(" = ") + Codigos.first();
    return QStringLiteral(" IN (") + Codigos.join(QStringLiteral(", ")) + QStringLiteral(")");
}

void TExecProcesso::AddLojas(TQuery& Qry, const QString& MacroName, const QList<int>& Items) {
    Qry.SetMacro(MacroName, FiltroLojas(Items));
}

// Registers Limpa with TCicloVida on every call and drops the excluded-till lists, so
// SetListaExcPdvs must come after SetFiltros. With no stores it returns false and leaves
// LojasEmpresa empty. Otherwise it appends each COD_LOJA row of FQryLojasEmpresa filtered by
// Lojas, which is why both SetFiltros clear LojasEmpresa first.
bool TExecProcesso::DefineLojasEmpresa() {
    TCicloVida::AoFinalizar(QStringLiteral("TExecProcesso"), &TExecProcesso::Limpa);
    FListasExcPdvs.clear();
    if (Lojas.isEmpty())
        return false;
    TQuery& Q = TDMDados::FQryLojasEmpresa();
    Q.Close();
    AddLojas(Q, QStringLiteral("COD_LOJA"), Lojas);
    Q.Open();
    for (int I = 0; I < Q.RecordCount(); ++I)
        LojasEmpresa << Q.Inteiro(I, QStringLiteral("COD_LOJA"));
    Q.Close();
    return true;
}

bool TExecProcesso::SetFiltros(const QStringList& LojasMarcadas, const QDateTime& Dta) {
    DtaFiltro = Dta.date();
    // The window's checked texts become codes here, once: only whole numbers ever
    // reach an SQL text built from the lists.
    Lojas.clear();
    // A text that is not a whole number raises TExcecao from CodigoLoja, and the call ends there,
    // before LojasEmpresa or the till lists are touched.
    for (const QString& Loja : LojasMarcadas)
        Lojas << CodigoLoja(Loja);
    LojasEmpresa.clear();
    return DefineLojasEmpresa();
}

bool TExecProcesso::SetFiltros(int CodLoja, const QDateTime& Dta) {
    DtaFiltro = Dta.date();
    Lojas.clear();
    LojasEmpresa.clear();
    // Zero or a negative code leaves both lists empty and returns false without querying the head
    // stores.
    if (CodLoja <= 0)
        return false;
    Lojas << CodLoja;
    return DefineLojasEmpresa();
}

QStringList TExecProcesso::GetListaExcPdvs(int CodLoja) {
    // A store with no list set gives an empty list, which ExecutaPasso reads as no excluded tills.
    const auto It = FListasExcPdvs.find(CodLoja);
    return It == FListasExcPdvs.end() ? QStringList() : It->second;
}

// Returns true only when the store has a row for that day and the first row's FLG_CONCLUIDO is
// "S"; no row means the day is still to send.
bool TExecProcesso::GetQuorvantaEnvioConcluido(int CodLoja, const QDate& DtaEnvio) {
    TQuery Q(TDMDados::CnxGestao(), KSqlQuorvantaEnvio);
    Q.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = ") + QString::number(CodLoja));
    Q.SetParam(QStringLiteral("DTA_ENVIO"), QDateTime(DtaEnvio, QTime(0, 0)));
    Q.Open();
    return !Q.Vazia() && Q.Texto(0, QStringLiteral("FLG_CONCLUIDO")) == u"S";
}

// Builds each routine's source query once, on first use, and keeps it in FFontes until Limpa.
// Later calls return the same query, so the steps and ConcluiDiaSeNadaFalta share its macros and
// open state.
TQuery& TExecProcesso::Fonte(TIndiceRotina Indice) {
    auto& Q = FFontes[Indice];
    if (!Q) {
        const TRotina* Rotina = TRegistroRotinas::Get(Indice);
        // For a routine missing from TRegistroRotinas the empty slot stays in FFontes, this call
        // raises, and the next call tries again.
        if (!Rotina)
            throw TExcecao(QStringLiteral("Rotina %1 não disponível.").arg(Codigo(Indice)));
        Q = std::make_unique<TQuery>(TDMDados::CnxGestao(), Rotina->SqlFonte);
    }
    return *Q;
}

// The store index is ignored. The run resets FResultado, so the previous run's result is gone from
// here on, then logs the start and calls Avancar with the last index of Lojas. That index already
// marks the end of the list, so unless the run is aborted Avancar goes to
// TListaProcessos::Proximo(0) or, with no process left, to Concluir.
void TExecProcesso::Inicializar(int) {
    Executando = true;
    Iniciando = false;
    DtaInicioEnvio = TRelogio::Agora();
    TLog::SetIndiceRotinaAtual([] { return TListaProcessos::IdxProcesso(); });
    FResultado = TResultadoEnvio();
    const TTipoEnvio Tipo = TListaProcessos::GetTipo();
    FResultado.Tipo = Tipo;
    SetStatus(QStringLiteral("Inicializando envio ") + TextoMetodo() + QStringLiteral(": ") +
                  TextoTipoEnvio(Tipo) + QStringLiteral(" ..."),
              TListaProcessos::IdxProcesso(), TListaProcessos::Count());
    // On sales-day runs each store gets its send entry for DtaFiltro before any step runs.
    if (TemDiaDeVenda())
        for (const int Loja : std::as_const(Lojas))
            TLog::AddEnvio(Loja, DtaFiltro, QString());
    TLog::AddLog(0, DataDoEnvio(TemDiaDeVenda()), DtaInicioEnvio, DtaInicioEnvio,
                 QStringLiteral("N"),
                 Capitaliza(TextoMetodo()) + QStringLiteral(": Início do Envio"),
                 QStringLiteral("Tipo de envio: ") + TextoTipoEnvio(Tipo), 0, 0, 0, 0, 0, true);
    Avancar(int(Lojas.size()) - 1, Lojas, nullptr);
}

void TExecProcesso::Avancar(int IdxLoja, const QList<int>& Items, TQuery* Qry) {
    auto Erros = std::make_unique<QStringList>();
    auto Avisos = std::make_unique<QStringList>();
    // Gathers the errors and warnings of every worker slot and clears them, so each message is
    // logged once, whichever step produced it.
    for (const auto& Slot : TProcesso::Threads()) {
        *Erros << Slot->Erros;
        *Avisos << Slot->Avisos;
        Slot->Erros.clear();
        Slot->Avisos.clear();
    }
    TLog::WriteLogsFromStringList(Erros, tplErro, true);
    TLog::WriteLogsFromStringList(Avisos, tplAviso, true);

    const TTipoEnvio Tipo = TListaProcessos::GetTipo();
    // An abort takes precedence: it logs the cancel with the negated process index and ends the
    // run through Concluir, which also clears Abortado.
    if (TProcesso::Abortado.load()) {
        FResultado.Cancelado = true;
        const QString Texto = QStringLiteral("Cancelado envio ") + TextoMetodo() +
                              QStringLiteral(": ") + TextoTipoEnvio(Tipo);
        SetStatus(Texto + QStringLiteral(" ..."), TListaProcessos::IdxProcesso(),
                  TListaProcessos::Count());
        TLog::AddLog(Items.value(IdxLoja, 0), QDateTime(), DtaInicioEnvio, DtaInicioEnvio,
                     QStringLiteral("N"), QStringLiteral("Processo abortado"), Texto, 0, 0, 0, 0,
                     -TListaProcessos::IdxProcesso(), true);
        Concluir();
        return;
    }
    // With stores left, TListaProcessos::Atual gets the next index. Example: with three stores,
    // IdxLoja 1 gives Atual(2), while IdxLoja 2 falls through to the next process.
    if (IdxLoja < Items.size() - 1) {
        TListaProcessos::Atual(IdxLoja + 1);
        return;
    }
    // The step's source is closed only at the end of the list; a null Qry (start of run,
    // out-of-range index, unavailable routine) closes nothing.
    if (Qry)
        Qry->Close();
    if (TListaProcessos::TemProximo()) {
        TListaProcessos::Proximo(0);
    } else {
        Concluir();
    }
}

// Concluir calls this from its catch handlers, so any failure of the logging itself is swallowed
// here.
void TExecProcesso::RegistraFalha(const QString& DesRotina, const std::exception& E) {
    FResultado.Erro = true;
    try {
        TLog::AddLogFalha(DesRotina, QStringLiteral("Erro: ") + MensagemDe(E));
    } catch (...) {
    }
}

void TExecProcesso::Concluir() {
    // Whatever fails here, the run ends: the flags are cleared and the failure is
    // logged, so that a later run can start and nothing escapes to the event loop.
    try {
        // The callback gets FResultado before the status and end log run, so a failure in those
        // later steps sets Erro without the callback seeing it.
        if (FProcConcluir)
            FProcConcluir(FResultado);
    } catch (const std::exception& E) {
        RegistraFalha(QStringLiteral("Erro ao concluir o envio"), E);
    }
    const TTipoEnvio Tipo = TListaProcessos::GetTipo();
    try {
        SetStatus(QStringLiteral("Fim do envio ") + TextoMetodo() + QStringLiteral(": ") +
                      TextoTipoEnvio(Tipo),
                  TListaProcessos::Count(), TListaProcessos::Count());
    } catch (const std::exception& E) {
        RegistraFalha(QStringLiteral("Erro ao concluir o envio"), E);
    }
    const QDateTime DtaEnvio = DataDoEnvio(TemDiaDeVenda());
    const QString DesRotina = Capitaliza(TextoMetodo()) + QStringLiteral(": Fim do Envio");
    const QString DesLog = QStringLiteral("Tipo de envio: ") + TextoTipoEnvio(Tipo);
    const QDateTime Fim = TRelogio::Agora();
    try {
        TLog::AddLog(0, DtaEnvio, DtaInicioEnvio, Fim, QStringLiteral("N"), DesRotina, DesLog, 0, 0,
                     0, 0, 99, true);
    } catch (const std::exception& E) {
        // The database refused the end entry: the file and the grid still get it.
        RegistraFalha(QStringLiteral("Erro ao concluir o envio"), E);
        try {
            TLog::AddLog(0, DtaEnvio, DtaInicioEnvio, Fim, QStringLiteral("N"), DesRotina, DesLog,
                         0, 0, 0, 0, 99, false);
        } catch (...) {
        }
    }
    // Flags are cleared last, so CanExecute turns true only after every end step. Abortado is
    // reset so that the next run is not cancelled at its first Avancar.
    Iniciando = false;
    Executando = false;
    TProcesso::Abortado.store(false);
}

// Each wrapper only fixes the routine index passed to ExecutaPasso.
void TExecProcesso::Produtos(int IdxLoja) {
    ExecutaPasso(TIndiceRotina::irProdutos, IdxLoja);
}
void TExecProcesso::Precos(int IdxLoja) {
    ExecutaPasso(TIndiceRotina::irPrecos, IdxLoja);
}
void TExecProcesso::CodigoBarras(int IdxLoja) {
    ExecutaPasso(TIndiceRotina::irCodigoBarras, IdxLoja);
}
void TExecProcesso::Promocoes(int IdxLoja) {
    ExecutaPasso(TIndiceRotina::irPromocoes, IdxLoja);
}
void TExecProcesso::Cupons(int IdxLoja) {
    ExecutaPasso(TIndiceRotina::irCupons, IdxLoja);
}
void TExecProcesso::FechamentosDiario(int IdxLoja) {
    ExecutaPasso(TIndiceRotina::irFechamentosDiario, IdxLoja);
}
void TExecProcesso::FechamentosPromocao(int IdxLoja) {
    ExecutaPasso(TIndiceRotina::irFechamentosPromocao, IdxLoja);
}

bool TExecProcesso::TemDiaDeVenda() {
    return TRegistroRotinas::TrabalhaDiaDeVenda(TListaProcessos::GetTipo());
}

// A null QDateTime is the sale date for work outside a sales day.
QDateTime TExecProcesso::DataDoEnvio(bool DiaDeVenda) {
    return DiaDeVenda ? QDateTime(DtaFiltro, QTime(0, 0)) : QDateTime();
}

void TExecProcesso::ExecutaPasso(TIndiceRotina Indice, int IdxLoja) {
    const TPassoRotina& P = TRegistroRotinas::Passo(Indice);
    // The step walks either the head stores or the checked stores, as its TPassoRotina says.
    const QList<int> Items = P.LojasEmpresa ? LojasEmpresa : Lojas;
    // An out-of-range index goes to Avancar with the list's last index, which moves on to the next
    // process. Example: with LojasEmpresa empty and IdxLoja 0, Avancar gets -1, and the test -1 <
    // -1 fails.
    if (IdxLoja < 0 || IdxLoja >= Items.size()) {
        // A company without an active head store leaves the list empty: nothing to send.
        Avancar(int(Items.size()) - 1, Items, nullptr);
        return;
    }
    const int CodLoja = Items[IdxLoja];
    // Each step sends with its own store's address and credentials, whichever list
    // the previous routine walked.
    TServidorLoja::Definir(CodLoja);
    const QDateTime DtaEnvio = DataDoEnvio(P.DiaDeVenda);

    const TRotina* Rotina = TRegistroRotinas::Get(Indice);
    // An unregistered routine is logged against the store and recorded with Disponivel false, so
    // Sucesso() fails. The run then moves to the next store without calling Fonte, which would
    // raise.
    if (!Rotina) {
        const QDateTime Agora = TRelogio::Agora();
        TLog::AddLog(CodLoja, DtaEnvio, Agora, Agora, QStringLiteral("N"),
                     QString::fromUtf8(P.Rotina),
                     QStringLiteral("Rotina não disponível nesta versão do programa: ") +
                         TListaProcessos::GetProcName(),
                     0, 0, 0, 0, TListaProcessos::IdxProcesso(), false);
        FResultado.Rotinas.push_back({Indice, CodLoja, 0, 0, 0, false});
        Avancar(IdxLoja, Items, nullptr);
        return;
    }

    // The source is fetched before the skip check, so a skipped last store still has it closed by
    // Avancar.
    TQuery& Q = Fonte(Indice);
    // A concluded day sends nothing; nothing of a kind that needs every till goes out
    // for a day some tills were left out of.
    if (P.DiaDeVenda && (GetQuorvantaEnvioConcluido(CodLoja, DtaFiltro) ||
                         (P.SemPdvsExcluidos && !GetListaExcPdvs(CodLoja).isEmpty()))) {
        Avancar(IdxLoja, Items, &Q);
        return;
    }
    SetStatus(QString::fromUtf8(P.Status) + QString::number(CodLoja) + QStringLiteral(" ..."),
              TListaProcessos::IdxProcesso(), TListaProcessos::Count());
    // Macros and parameters are set on the closed query in this order: the step's hook, then the
    // store filter and the day, then the routine's own hook, which runs last.
    Q.Close();
    if (P.AntesDeAbrir)
        P.AntesDeAbrir(Q, CodLoja);
    Q.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = ") + QString::number(CodLoja));
    if (P.DiaDeVenda)
        Q.SetParam(QStringLiteral("DTA_SAIDA"), DtaFiltro);
    if (Rotina->AntesDeAbrir)
        Rotina->AntesDeAbrir(Q);
    Q.Open();
    // Under simulation, the step's name, store and record count are reported before the routine
    // starts.
    if (TSimulacao::Ativa())
        TSimulacao::InicioPasso(QString::fromUtf8(P.Nome), CodLoja, Q.RecordCount());
    // The worker count comes from the step and the record count from the open query; the lambda
    // given to Execute calls Continuacao with this routine and store index.
    Rotina->Execute(P.Threads, Q.RecordCount(), Q,
                    [Indice, IdxLoja] { Continuacao(Indice, IdxLoja); });
}

// Marks the store's day as not concluded and filters out the excluded tills. Each till text goes
// through Inteiro, so a non-number raises TExcecao. Example: {"3", " 7"} gives " AND
// TAB_PRODUTO_PDV.NUM_PDV NOT IN (3, 7) ", and no tills give an empty macro.
void TExecProcesso::AbreDiaSemPdvsExcluidos(TQuery& Qry, int CodLoja) {
    TLog::SetEnvio(CodLoja, DtaFiltro, QStringLiteral("N"), QString());
    QStringList Pdvs;
    for (const QString& Pdv : GetListaExcPdvs(CodLoja))
        Pdvs << QString::number(Inteiro(Pdv, QStringLiteral("PDV")));
    Qry.SetMacro(QStringLiteral("NUM_PDV"),
                 Pdvs.isEmpty() ? QString()
                                : QStringLiteral(" AND TAB_PRODUTO_PDV.NUM_PDV NOT IN (") +
                                      Pdvs.join(QStringLiteral(", ")) + QStringLiteral(") "));
}

void TExecProcesso::Continuacao(TIndiceRotina Indice, int IdxLoja) {
    const TPassoRotina& P = TRegistroRotinas::Passo(Indice);
    const QList<int> Items = P.LojasEmpresa ? LojasEmpresa : Lojas;
    // An index outside the list gives store 0.
    const int CodLoja = Items.value(IdxLoja);
    if (P.AposConcluir)
        P.AposConcluir(CodLoja);
    const int Sucesso = TProcesso::TotalSucesso.load();
    const int Erro = TProcesso::TotalErro.load();
    const int Total = TProcesso::TotalRegistros.load();
    // The step counts as complete only when Sucesso equals Total, which logs "S" and a 0. Example:
    // 10 of 10 gives "S" and 0, while 9 of 10 gives "N" and 1.
    const bool Tudo = Sucesso == Total;
    FResultado.Rotinas.push_back({Indice, CodLoja, Sucesso, Erro, Total, true});
    TLog::AddLog(CodLoja, DataDoEnvio(P.DiaDeVenda), TProcesso::DtaInicioProcesso,
                 TProcesso::DtaFimProcesso, Tudo ? QStringLiteral("S") : QStringLiteral("N"),
                 QString::fromUtf8(P.Rotina),
                 QString::fromUtf8(P.TextoLog) + QString::number(CodLoja) + QStringLiteral(")"),
                 Sucesso, Erro, Total, Tudo ? 0 : 1, TListaProcessos::IdxProcesso(), true);
    // Passing the source lets Avancar close it after the last store.
    Avancar(IdxLoja, Items, &Fonte(Indice));
}

void TExecProcesso::ConcluiDiaSeNadaFalta(int CodLoja) {
    // The sources of the day's routines select only what is still unsent, so their
    // counts together are what remains of the store's day; every till counts.
    int Restantes = 0;
    // Example: two sales routines counting 0 and 3 leave Restantes at 3, so the day stays open; if
    // both count 0, the day is marked "S".
    for (const TPassoRotina& P : TRegistroRotinas::Passos()) {
        if (!P.DiaDeVenda)
            continue;
        // Each count query comes from TDMDados::GetQryCount on the cached source and is narrowed
        // to the one store.
        std::unique_ptr<TQuery> Contagem = TDMDados::GetQryCount(Fonte(P.Indice));
        Contagem->Close();
        Contagem->SetMacro(QStringLiteral("NUM_PDV"), QString());
        Contagem->SetMacro(QStringLiteral("COD_LOJA"),
                           QStringLiteral(" = ") + QString::number(CodLoja));
        Restantes += TDMDados::GetFieldTotal(*Contagem, QStringLiteral("NUM_TOTAL"));
    }
    if (Restantes < 1)
        TLog::SetEnvio(CodLoja, DtaFiltro, QStringLiteral("S"), QString());
}

// Returns every static to its start value, callbacks and cached sources included, so a later run
// needs SetFiltros and its callbacks set again.
void TExecProcesso::Limpa() {
    Lojas.clear();
    LojasEmpresa.clear();
    LojasHistorico.clear();
    FListasExcPdvs.clear();
    FFontes.clear();
    FProcConcluir = nullptr;
    FProcSetStatus = nullptr;
    Iniciando = false;
    Executando = false;
    Metodo = TMetodosEnvio::tmtManual;
    DtaFiltro = QDate();
    DtaInicioEnvio = QDateTime();
}
