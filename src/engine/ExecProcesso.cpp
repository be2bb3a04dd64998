#include "ExecProcesso.h"

#include "data/DMDados.h"
#include "data/DadosServidor.h"
#include "data/Query.h"
#include "engine/ListaProcessos.h"
#include "engine/RegistroRotinas.h"
#include "log/Log.h"
#include "util/Excecao.h"
#include "util/Relogio.h"
#include "util/Utilidades.h"

namespace {

const QString KSqlQuorvantaEnvio = QStringLiteral(
    "SELECT\n TAB_QUORVANTA_ENVIO.COD_LOJA,\n TAB_QUORVANTA_ENVIO.DTA_ENVIO,\n TAB_QUORVANTA_ENVIO.DTA_ATUALIZADO,\n "
    "TAB_QUORVANTA_ENVIO.FLG_CONCLUIDO,\n TAB_QUORVANTA_ENVIO.DES_LOG\nFROM\n TAB_QUORVANTA_ENVIO\nWHERE\n "
    "TAB_QUORVANTA_ENVIO.DTA_ENVIO = :DTA_ENVIO\nAND\n TAB_QUORVANTA_ENVIO.COD_LOJA &COD_LOJA");

// Only whole numbers ever reach an SQL text built from these lists.
int Inteiro(const QString& Texto, const QString& Nome) {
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

// What sets one routine step apart from another.
struct TExecProcesso::TPasso {
    bool LojasEmpresa;  // walks the companies' head stores instead of the run's stores
    int Threads;
    const char* Status; // followed by the store and " ..."
    const char* Rotina; // routine text of the log entry
    const char* TextoLog; // followed by the store and ")"
    bool Vendas;        // a sales routine: works on the run's day
};

const TExecProcesso::TPasso& TExecProcesso::Passo(int Indice) {
    static const TPasso Passos[] = {
        {false, 0, "", "", "", false},
        {true, NumThreadsEnvio, "Enviando produtos da loja matriz: ", "Produtos", "Envio de Produtos(Loja matriz: ",
         false},
        {false, NumThreadsEnvio, "Enviando preços da loja: ", "Preços", "Envio de Preços(Loja: ", false},
        {true, NumThreadsEnvio, "Enviando código de barras da loja matriz: ", "Código de barras",
         "Envio de Código de barras(Loja matriz: ", false},
        {false, 1, "Sincronizando promoções da loja: ", "Promoções", "Sincronização de Promoções(Loja: ", false},
        {false, NumThreadsEnvio, "Enviando cupons da loja: ", "Cupons", "Envio de Cupons(Loja: ", true},
        {false, NumThreadsEnvio, "Enviando fechamentos diários da loja: ", "Fechamentos diários",
         "Envio de Fechamentos diários(Loja: ", true},
        {false, 1, "Enviando fechamentos de promoções da loja: ", "Fechamentos de promoções",
         "Envio de Fechamentos de promoções(Loja: ", true},
    };
    if (Indice < 1 || Indice > 7)
        throw TExcecao(QStringLiteral("Rotina %1 inexistente.").arg(Indice));
    return Passos[Indice];
}

QString TExecProcesso::TextoTipo(int Tipo) {
    switch (Tipo) {
    case 0: return QStringLiteral("Sincronização de Produtos");
    case 1: return QStringLiteral("Sincronização de Promoções");
    default: return QStringLiteral("Vendas");
    }
}

QString TExecProcesso::TextoMetodo() {
    return TDMDados::GetMetodoEnvioString(Metodo);
}

void TExecProcesso::SetStatus(const QString& Status, int NumAtual, int NumTotal) {
    if (FProcSetStatus)
        FProcSetStatus(Status, NumAtual, NumTotal);
}

QString TExecProcesso::FiltroLojas(const QStringList& Items) {
    QStringList Codigos;
    for (const QString& Loja : Items)
        Codigos << QString::number(CodigoLoja(Loja));
    if (Codigos.isEmpty())
        return {};
    if (Codigos.size() == 1)
        return QStringLiteral(" = ") + Codigos.first();
    return QStringLiteral(" IN (") + Codigos.join(QStringLiteral(", ")) + QStringLiteral(")");
}

void TExecProcesso::AddLojas(TQuery& Qry, const QString& MacroName, const QStringList& Items) {
    Qry.SetMacro(MacroName, FiltroLojas(Items));
}

bool TExecProcesso::DefineLojasEmpresa() {
    FListasExcPdvs.clear();
    if (Lojas.isEmpty())
        return false;
    TQuery& Q = TDMDados::FQryLojasEmpresa();
    Q.Close();
    AddLojas(Q, QStringLiteral("COD_LOJA"), Lojas);
    Q.Open();
    for (int I = 0; I < Q.RecordCount(); ++I)
        LojasEmpresa << Q.Texto(I, QStringLiteral("COD_LOJA"));
    Q.Close();
    return true;
}

bool TExecProcesso::SetFiltros(const QStringList& LojasMarcadas, const QDateTime& Dta) {
    DtaFiltro = Dta.date();
    Lojas = LojasMarcadas;
    LojasEmpresa.clear();
    return DefineLojasEmpresa();
}

bool TExecProcesso::SetFiltros(int CodLoja, const QDateTime& Dta) {
    DtaFiltro = Dta.date();
    Lojas.clear();
    LojasEmpresa.clear();
    if (CodLoja <= 0)
        return false;
    Lojas << QString::number(CodLoja);
    return DefineLojasEmpresa();
}

QStringList TExecProcesso::GetListaExcPdvs(int CodLoja) {
    const auto It = FListasExcPdvs.find(CodLoja);
    return It == FListasExcPdvs.end() ? QStringList() : It->second;
}

bool TExecProcesso::GetQuorvantaEnvioConcluido(int CodLoja, const QDate& DtaEnvio) {
    TQuery Q(TDMDados::CnxGestao(), KSqlQuorvantaEnvio);
    Q.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = ") + QString::number(CodLoja));
    Q.SetParam(QStringLiteral("DTA_ENVIO"), QDateTime(DtaEnvio, QTime(0, 0)));
    Q.Open();
    return !Q.Vazia() && Q.Texto(0, QStringLiteral("FLG_CONCLUIDO")) == u"S";
}

TQuery& TExecProcesso::Fonte(int Indice) {
    auto& Q = FFontes[Indice];
    if (!Q) {
        const TRotina* Rotina = TRegistroRotinas::Get(Indice);
        if (!Rotina)
            throw TExcecao(QStringLiteral("Rotina %1 não disponível.").arg(Indice));
        Q = std::make_unique<TQuery>(TDMDados::CnxGestao(), Rotina->SqlFonte);
    }
    return *Q;
}

void TExecProcesso::Inicializar(int) {
    Executando = true;
    Iniciando = false;
    DtaInicioEnvio = TRelogio::Agora();
    TLog::SetIndiceRotinaAtual([] { return TListaProcessos::IdxProcesso(); });
    const int Tipo = TListaProcessos::GetTipo();
    SetStatus(QStringLiteral("Inicializando envio ") + TextoMetodo() + QStringLiteral(": ") + TextoTipo(Tipo) +
                  QStringLiteral(" ..."),
              TListaProcessos::IdxProcesso(), TListaProcessos::Count());
    if (Tipo == 2)
        for (const QString& Loja : std::as_const(Lojas))
            TLog::AddEnvio(CodigoLoja(Loja), DtaFiltro, QString());
    TLog::AddLog(0, Tipo == 2 ? QDateTime(DtaFiltro, QTime(0, 0)) : QDateTime(), DtaInicioEnvio, DtaInicioEnvio,
                 QStringLiteral("N"), Capitaliza(TextoMetodo()) + QStringLiteral(": Início do Envio"),
                 QStringLiteral("Tipo de envio: ") + TextoTipo(Tipo), 0, 0, 0, 0, 0, true);
    Avancar(int(Lojas.size()) - 1, Lojas, nullptr);
}

void TExecProcesso::Avancar(int IdxLoja, const QStringList& Items, TQuery* Qry) {
    auto Erros = std::make_unique<QStringList>();
    auto Avisos = std::make_unique<QStringList>();
    for (const auto& Slot : TProcesso::Threads()) {
        *Erros << Slot->Erros;
        *Avisos << Slot->Avisos;
        Slot->Erros.clear();
        Slot->Avisos.clear();
    }
    TLog::WriteLogsFromStringList(Erros, tplErro, true);
    TLog::WriteLogsFromStringList(Avisos, tplAviso, true);

    const int Tipo = TListaProcessos::GetTipo();
    if (TProcesso::Abortado.load()) {
        const QString Texto = QStringLiteral("Cancelado envio ") + TextoMetodo() + QStringLiteral(": ") + TextoTipo(Tipo);
        SetStatus(Texto + QStringLiteral(" ..."), TListaProcessos::IdxProcesso(), TListaProcessos::Count());
        TLog::AddLog(CodigoLoja(Items.value(IdxLoja, QStringLiteral("0"))), QDateTime(), DtaInicioEnvio,
                     DtaInicioEnvio, QStringLiteral("N"), QStringLiteral("Processo abortado"), Texto, 0, 0, 0, 0,
                     -TListaProcessos::IdxProcesso(), true);
        Concluir();
        return;
    }
    if (IdxLoja < Items.size() - 1) {
        TDadosServidor::Definir(CodigoLoja(Items[IdxLoja + 1]));
        TListaProcessos::Atual(IdxLoja + 1);
        return;
    }
    if (Qry)
        Qry->Close();
    if (TListaProcessos::TemProximo()) {
        if (!Items.isEmpty())
            TDadosServidor::Definir(CodigoLoja(Items[0]));
        TListaProcessos::Proximo(0);
    } else {
        Concluir();
    }
}

void TExecProcesso::RegistraFalha(const QString& DesRotina, const std::exception& E) {
    try {
        const QDateTime Agora = TRelogio::Agora();
        TLog::AddLog(0, QDateTime(), Agora, Agora, QStringLiteral("N"), DesRotina,
                     QStringLiteral("Erro: ") + MensagemDe(E), 0, 0, 0, 0, -1, false);
    } catch (...) {
    }
}

void TExecProcesso::Concluir() {
    // Whatever fails here, the run ends: the flags are cleared and the failure is
    // logged, so that a later run can start and nothing escapes to the event loop.
    try {
        if (FProcConcluir)
            FProcConcluir();
    } catch (const std::exception& E) {
        RegistraFalha(QStringLiteral("Erro ao concluir o envio"), E);
    }
    const int Tipo = TListaProcessos::GetTipo();
    try {
        SetStatus(QStringLiteral("Fim do envio ") + TextoMetodo() + QStringLiteral(": ") + TextoTipo(Tipo),
                  TListaProcessos::Count(), TListaProcessos::Count());
    } catch (const std::exception& E) {
        RegistraFalha(QStringLiteral("Erro ao concluir o envio"), E);
    }
    const QDateTime DtaEnvio = Tipo == 2 ? QDateTime(DtaFiltro, QTime(0, 0)) : QDateTime();
    const QString DesRotina = Capitaliza(TextoMetodo()) + QStringLiteral(": Fim do Envio");
    const QString DesLog = QStringLiteral("Tipo de envio: ") + TextoTipo(Tipo);
    const QDateTime Fim = TRelogio::Agora();
    try {
        TLog::AddLog(0, DtaEnvio, DtaInicioEnvio, Fim, QStringLiteral("N"), DesRotina, DesLog, 0, 0, 0, 0, 99, true);
    } catch (const std::exception& E) {
        // The database refused the end entry: the file and the grid still get it.
        RegistraFalha(QStringLiteral("Erro ao concluir o envio"), E);
        try {
            TLog::AddLog(0, DtaEnvio, DtaInicioEnvio, Fim, QStringLiteral("N"), DesRotina, DesLog, 0, 0, 0, 0, 99,
                         false);
        } catch (...) {
        }
    }
    Iniciando = false;
    Executando = false;
    TProcesso::Abortado.store(false);
}

void TExecProcesso::Produtos(int IdxLoja) { ExecutaPasso(1, IdxLoja); }
void TExecProcesso::Precos(int IdxLoja) { ExecutaPasso(2, IdxLoja); }
void TExecProcesso::CodigoBarras(int IdxLoja) { ExecutaPasso(3, IdxLoja); }
void TExecProcesso::Promocoes(int IdxLoja) { ExecutaPasso(4, IdxLoja); }
void TExecProcesso::Cupons(int IdxLoja) { ExecutaPasso(5, IdxLoja); }
void TExecProcesso::FechamentosDiario(int IdxLoja) { ExecutaPasso(6, IdxLoja); }
void TExecProcesso::FechamentosPromocao(int IdxLoja) { ExecutaPasso(7, IdxLoja); }

void TExecProcesso::ExecutaPasso(int Indice, int IdxLoja) {
    const TPasso& P = Passo(Indice);
    const QStringList Items = P.LojasEmpresa ? LojasEmpresa : Lojas;
    if (IdxLoja < 0 || IdxLoja >= Items.size()) {
        // A company without an active head store leaves the list empty: nothing to send.
        Avancar(int(Items.size()) - 1, Items, nullptr);
        return;
    }
    const QString Loja = Items[IdxLoja];
    const int CodLoja = CodigoLoja(Loja);
    // Each step sends with its own store's address and credentials, whichever list
    // the previous routine walked.
    TDadosServidor::Definir(CodLoja);

    const TRotina* Rotina = TRegistroRotinas::Get(Indice);
    if (!Rotina) {
        const QDateTime Agora = TRelogio::Agora();
        TLog::AddLog(CodLoja, P.Vendas ? QDateTime(DtaFiltro, QTime(0, 0)) : QDateTime(), Agora, Agora,
                     QStringLiteral("N"), QString::fromUtf8(P.Rotina),
                     QStringLiteral("Rotina não disponível nesta versão do programa: ") + TListaProcessos::GetProcName(),
                     0, 0, 0, 0, TListaProcessos::IdxProcesso(), false);
        Avancar(IdxLoja, Items, nullptr);
        return;
    }

    TQuery& Q = Fonte(Indice);
    const QStringList Excluidos = P.Vendas ? GetListaExcPdvs(CodLoja) : QStringList();
    // A concluded day sends nothing; no closings go out for a day some tills were left out of.
    if (P.Vendas && (GetQuorvantaEnvioConcluido(CodLoja, DtaFiltro) || (Indice != 5 && !Excluidos.isEmpty()))) {
        Avancar(IdxLoja, Items, &Q);
        return;
    }
    SetStatus(QString::fromUtf8(P.Status) + Loja + QStringLiteral(" ..."), TListaProcessos::IdxProcesso(),
              TListaProcessos::Count());
    Q.Close();
    if (Indice == 5) {
        TLog::SetEnvio(CodLoja, DtaFiltro, QStringLiteral("N"), QString());
        QStringList Pdvs;
        for (const QString& Pdv : Excluidos)
            Pdvs << QString::number(Inteiro(Pdv, QStringLiteral("PDV")));
        Q.SetMacro(QStringLiteral("NUM_PDV"),
                   Pdvs.isEmpty() ? QString()
                                  : QStringLiteral(" AND TAB_PRODUTO_PDV.NUM_PDV NOT IN (") +
                                        Pdvs.join(QStringLiteral(", ")) + QStringLiteral(") "));
    }
    Q.SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = ") + QString::number(CodLoja));
    if (P.Vendas)
        Q.SetParam(QStringLiteral("DTA_SAIDA"), DtaFiltro);
    if (Rotina->AntesDeAbrir)
        Rotina->AntesDeAbrir(Q);
    Q.Open();
    Rotina->Execute(P.Threads, Q.RecordCount(), Q, [Indice, IdxLoja] { Continuacao(Indice, IdxLoja); });
}

void TExecProcesso::Continuacao(int Indice, int IdxLoja) {
    const TPasso& P = Passo(Indice);
    const QStringList Items = P.LojasEmpresa ? LojasEmpresa : Lojas;
    const QString Loja = Items.value(IdxLoja);
    if (Indice == 7)
        ConcluiDiaSeNadaFalta(Loja);
    const bool Tudo = TProcesso::TotalSucesso.load() == TProcesso::TotalRegistros.load();
    TLog::AddLog(CodigoLoja(Loja), P.Vendas ? QDateTime(DtaFiltro, QTime(0, 0)) : QDateTime(),
                 TProcesso::DtaInicioProcesso, TProcesso::DtaFimProcesso, Tudo ? QStringLiteral("S") : QStringLiteral("N"),
                 QString::fromUtf8(P.Rotina), QString::fromUtf8(P.TextoLog) + Loja + QStringLiteral(")"),
                 TProcesso::TotalSucesso.load(), TProcesso::TotalErro.load(), TProcesso::TotalRegistros.load(),
                 Tudo ? 0 : 1, TListaProcessos::IdxProcesso(), true);
    Avancar(IdxLoja, Items, &Fonte(Indice));
}

void TExecProcesso::ConcluiDiaSeNadaFalta(const QString& Loja) {
    // The sources select only what is still unsent, so their counts together are
    // what remains of the store's day.
    std::unique_ptr<TQuery> Contagens[3];
    int Restantes = 0;
    for (int I = 0; I < 3; ++I) {
        Contagens[I] = TDMDados::GetQryCount(Fonte(5 + I));
        Contagens[I]->Close();
        if (I == 0)
            Contagens[I]->SetMacro(QStringLiteral("NUM_PDV"), QString());
        Contagens[I]->SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = ") + QString::number(CodigoLoja(Loja)));
        Restantes += TDMDados::GetFieldTotal(*Contagens[I], QStringLiteral("NUM_TOTAL"));
    }
    if (Restantes < 1)
        TLog::SetEnvio(CodigoLoja(Loja), DtaFiltro, QStringLiteral("S"), QString());
}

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
