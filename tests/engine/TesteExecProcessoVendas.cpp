// The sales routines of a run (Cupons, FechamentosDiario, FechamentosPromocao) as the
// driver steps through them: which store and day each source query is opened for,
// the tills left out of the tickets, the days already concluded and the day's
// completion after the promotion closings. Stand-in routines read the real ERP sales
// rows and record each row's outcome in the send-status tables, as the routine
// classes do, without sending anything.
#include "ProcessoTeste.h"
#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "data/Query.h"
#include "engine/ExecProcesso.h"
#include "engine/InicioEnvio.h"
#include "engine/ListaProcessos.h"
#include "engine/RegistroRotinas.h"
#include "log/Log.h"

#include <QSet>

#include <map>

namespace {

const QDate Dia(2026, 12, 11);

const QList<TLojaTeste> Lojas = {
    {.CodLoja = 2,
     .Empresa = 10,
     .LojaQuorvanta = 1,
     .Url = "http://127.0.0.1:1/a",
     .Usuario = "u2",
     .Senha = "s2"},
    {.CodLoja = 5,
     .Empresa = 10,
     .LojaQuorvanta = 4,
     .Url = "http://127.0.0.1:1/b",
     .Usuario = "u5",
     .Senha = "s5"},
};

// The unsent part of each routine's source, keyed as its status table: tickets, tills
// of the day, and promotion lines.
const QString KSqlCupons = QStringLiteral(
    "SELECT TAB_PRODUTO_PDV.COD_LOJA, TAB_PRODUTO_PDV.NUM_PDV, TAB_PRODUTO_PDV.NUM_CUPOM_FISCAL\n"
    "FROM TAB_PRODUTO_PDV\n"
    "LEFT JOIN TAB_QUORVANTA_FECH_CUPOM ON TAB_PRODUTO_PDV.COD_LOJA = "
    "TAB_QUORVANTA_FECH_CUPOM.COD_LOJA\n"
    " AND TAB_PRODUTO_PDV.NUM_CUPOM_FISCAL = TAB_QUORVANTA_FECH_CUPOM.NUM_CUPOM_FISCAL\n"
    " AND TAB_PRODUTO_PDV.NUM_PDV = TAB_QUORVANTA_FECH_CUPOM.NUM_PDV\n"
    " AND TAB_PRODUTO_PDV.DTA_SAIDA = TAB_QUORVANTA_FECH_CUPOM.DTA_SAIDA\n"
    "WHERE TAB_PRODUTO_PDV.DTA_SAIDA = :DTA_SAIDA AND TAB_PRODUTO_PDV.COD_LOJA &COD_LOJA\n"
    " AND COALESCE(TAB_QUORVANTA_FECH_CUPOM.TIPO_STATUS_ENVIO, -1) <> 0 &NUM_PDV\n"
    "GROUP BY TAB_PRODUTO_PDV.COD_LOJA, TAB_PRODUTO_PDV.NUM_PDV, TAB_PRODUTO_PDV.NUM_CUPOM_FISCAL");

const QString KSqlFechamentosDiario = QStringLiteral(
    "SELECT TAB_PRODUTO_PDV.COD_LOJA, TAB_PRODUTO_PDV.NUM_PDV\n"
    "FROM TAB_PRODUTO_PDV\n"
    "LEFT JOIN TAB_QUORVANTA_FECH_PDV ON TAB_PRODUTO_PDV.COD_LOJA = "
    "TAB_QUORVANTA_FECH_PDV.COD_LOJA\n"
    " AND TAB_PRODUTO_PDV.NUM_PDV = TAB_QUORVANTA_FECH_PDV.NUM_PDV\n"
    " AND TAB_PRODUTO_PDV.DTA_SAIDA = TAB_QUORVANTA_FECH_PDV.DTA_SAIDA\n"
    "WHERE TAB_PRODUTO_PDV.DTA_SAIDA = :DTA_SAIDA AND TAB_PRODUTO_PDV.COD_LOJA &COD_LOJA\n"
    " AND COALESCE(TAB_QUORVANTA_FECH_PDV.TIPO_STATUS_ENVIO, -1) <> 0\n"
    "GROUP BY TAB_PRODUTO_PDV.COD_LOJA, TAB_PRODUTO_PDV.NUM_PDV");

const QString KSqlFechamentosPromocao = QStringLiteral(
    "SELECT TAB_PRODUTO_PDV.COD_LOJA, TAB_PRODUTO_PDV.NUM_PDV, TAB_PRODUTO_PDV.COD_PRODUTO,\n"
    " TAB_PRODUTO_PDV.COD_EAN, TAB_PRODUTO_PDV.COD_QUORVANTA\n"
    "FROM TAB_PRODUTO_PDV\n"
    "LEFT JOIN TAB_QUORVANTA_FECH_PROM ON TAB_PRODUTO_PDV.COD_LOJA = "
    "TAB_QUORVANTA_FECH_PROM.COD_LOJA\n"
    " AND TAB_PRODUTO_PDV.NUM_PDV = TAB_QUORVANTA_FECH_PROM.NUM_PDV\n"
    " AND TAB_PRODUTO_PDV.COD_PRODUTO = TAB_QUORVANTA_FECH_PROM.COD_PRODUTO\n"
    " AND TAB_PRODUTO_PDV.COD_EAN = TAB_QUORVANTA_FECH_PROM.COD_EAN\n"
    " AND TAB_PRODUTO_PDV.DTA_SAIDA = TAB_QUORVANTA_FECH_PROM.DTA_SAIDA\n"
    " AND TAB_PRODUTO_PDV.COD_QUORVANTA = TAB_QUORVANTA_FECH_PROM.COD_QUORVANTA\n"
    "WHERE TAB_PRODUTO_PDV.DTA_SAIDA = :DTA_SAIDA AND TAB_PRODUTO_PDV.COD_LOJA &COD_LOJA\n"
    " AND COALESCE(TAB_PRODUTO_PDV.COD_QUORVANTA, 0) <> 0\n"
    " AND COALESCE(TAB_QUORVANTA_FECH_PROM.TIPO_STATUS_ENVIO, -1) <> 0\n"
    "GROUP BY TAB_PRODUTO_PDV.COD_LOJA, TAB_PRODUTO_PDV.NUM_PDV, TAB_PRODUTO_PDV.COD_PRODUTO,\n"
    " TAB_PRODUTO_PDV.COD_EAN, TAB_PRODUTO_PDV.COD_QUORVANTA");

// Records a row's outcome: TIPO_STATUS_ENVIO 0 sent, 1 to be sent again.
const QString KSqlStatusCupom = QStringLiteral(
    "UPDATE OR INSERT INTO TAB_QUORVANTA_FECH_CUPOM\n"
    " (NUM_CUPOM_FISCAL, NUM_PDV, COD_LOJA, DTA_SAIDA, TIPO_STATUS_ENVIO)\n"
    "VALUES (:NUM_CUPOM_FISCAL, :NUM_PDV, :COD_LOJA, :DTA_SAIDA, :TIPO_STATUS_ENVIO)");
const QString KSqlStatusPdv =
    QStringLiteral("UPDATE OR INSERT INTO TAB_QUORVANTA_FECH_PDV\n"
                   " (NUM_PDV, COD_LOJA, DTA_SAIDA, TIPO_STATUS_ENVIO)\n"
                   "VALUES (:NUM_PDV, :COD_LOJA, :DTA_SAIDA, :TIPO_STATUS_ENVIO)");
const QString KSqlStatusPromocao = QStringLiteral(
    "UPDATE OR INSERT INTO TAB_QUORVANTA_FECH_PROM\n"
    " (COD_LOJA, NUM_PDV, COD_PRODUTO, COD_EAN, DTA_SAIDA, COD_QUORVANTA, TIPO_STATUS_ENVIO)\n"
    "VALUES (:COD_LOJA, :NUM_PDV, :COD_PRODUTO, :COD_EAN, :DTA_SAIDA, :COD_QUORVANTA,\n"
    " :TIPO_STATUS_ENVIO)");

// What a sales step handed to its routine: the query's store filter, till exclusion
// and day, the rows it found ("till/ticket" for tickets, the till otherwise) and the
// store's day row as the routine found it.
struct TChamadaVenda {
    int Rotina = 0;
    QString CodLoja;
    QString NumPdv;
    QVariant DtaSaida;
    QStringList Linhas;
    QString DiaNoInicio; // FLG_CONCLUIDO|DES_LOG of the day row, "-" without one
};

class ExecProcessoVendas : public ProcessoTeste {
protected:
    ExecProcessoVendas() : ProcessoTeste(Lojas) {
        TListaLojas::Definir();
        for (int I = 1; I <= 4; ++I)
            TRegistroRotinas::Registra(
                static_cast<TIndiceRotina>(I),
                {QStringLiteral("SELECT COD_LOJA FROM TAB_LOJA WHERE COD_LOJA &COD_LOJA"),
                 [](int NumThreads, int, const TQuery& Qry, TProc ProcApos) {
                     TProcesso::Execute(NumThreads, 0, &Qry, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, std::move(ProcApos));
                 }});
        RegistraVenda(5, KSqlCupons);
        RegistraVenda(6, KSqlFechamentosDiario);
        RegistraVenda(7, KSqlFechamentosPromocao);
        // The consistency check of the run is where a store's excluded tills are known.
        TInicioEnvio::SetVerificaConsistencia([this](int CodLoja, const QDate&) {
            const auto It = ExcluirPdvs.find(CodLoja);
            if (It != ExcluirPdvs.end())
                TExecProcesso::SetListaExcPdvs(CodLoja, It->second);
            return true;
        });
    }

    // A stand-in for a sales routine class: records what it was handed and, for each
    // row, the outcome in the routine's status table (a failure when Falhas names its store and
    // till), then lets the engine finish at once.
    void RegistraVenda(int Indice, const QString& Sql) {
        TRegistroRotinas::Registra(
            static_cast<TIndiceRotina>(Indice),
            {Sql, [this, Indice](int NumThreads, int, const TQuery& Qry, TProc ProcApos) {
                 TChamadaVenda C{Indice,
                                 Qry.Macro(QStringLiteral("COD_LOJA")),
                                 Qry.Macro(QStringLiteral("NUM_PDV")),
                                 Qry.Param(QStringLiteral("DTA_SAIDA")),
                                 {},
                                 LinhaDia(CodigoDoFiltro(Qry))};
                 for (int I = 0; I < Qry.RecordCount(); ++I) {
                     C.Linhas << Linha(Indice, Qry, I);
                     GravaStatus(Indice, Qry, I);
                 }
                 C.Linhas.sort();
                 Chamadas.push_back(C);
                 TProcesso::Execute(NumThreads, 0, &Qry, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, std::move(ProcApos));
             }});
    }

    static int CodigoDoFiltro(const TQuery& Qry) {
        return Qry.Macro(QStringLiteral("COD_LOJA")).remove(u'=').trimmed().toInt();
    }

    static QString Linha(int Indice, const TQuery& Qry, int I) {
        const QString Pdv = Qry.Texto(I, QStringLiteral("NUM_PDV"));
        if (Indice == 5)
            return Pdv + u'/' + Qry.Texto(I, QStringLiteral("NUM_CUPOM_FISCAL"));
        if (Indice == 7)
            return Pdv + u'/' + Qry.Texto(I, QStringLiteral("COD_QUORVANTA"));
        return Pdv;
    }

    void GravaStatus(int Indice, const TQuery& Qry, int I) {
        const QString Loja = Qry.Texto(I, QStringLiteral("COD_LOJA"));
        const int Pdv = int(Qry.Inteiro(I, QStringLiteral("NUM_PDV")));
        TQuery Q(TDMDados::CnxGestao(), Indice == 5   ? KSqlStatusCupom
                                        : Indice == 6 ? KSqlStatusPdv
                                                      : KSqlStatusPromocao);
        Q.SetParam(QStringLiteral("COD_LOJA"), Loja.toInt());
        Q.SetParam(QStringLiteral("NUM_PDV"), Pdv);
        Q.SetParam(QStringLiteral("DTA_SAIDA"), Qry.Param(QStringLiteral("DTA_SAIDA")));
        if (Indice == 5)
            Q.SetParam(QStringLiteral("NUM_CUPOM_FISCAL"),
                       Qry.Inteiro(I, QStringLiteral("NUM_CUPOM_FISCAL")));
        if (Indice == 7) {
            Q.SetParam(QStringLiteral("COD_PRODUTO"), Qry.Texto(I, QStringLiteral("COD_PRODUTO")));
            Q.SetParam(QStringLiteral("COD_EAN"), Qry.Texto(I, QStringLiteral("COD_EAN")));
            Q.SetParam(QStringLiteral("COD_QUORVANTA"),
                       Qry.Inteiro(I, QStringLiteral("COD_QUORVANTA")));
        }
        const bool Falhou =
            Falhas.contains(QStringLiteral("%1|%2|%3").arg(Indice).arg(Loja).arg(Pdv));
        Q.SetParam(QStringLiteral("TIPO_STATUS_ENVIO"), Falhou ? 1 : 0);
        Q.Execute();
    }

    // A sales line of a ticket; a promotion id makes it a line of the promotion closings.
    void Venda(int Loja, int Pdv, int Cupom, const QDate& Data = Dia, int Promocao = 0) {
        TQuery Q(
            Ambiente.Banco().Cnx(),
            QStringLiteral(
                "INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, NUM_CUPOM_FISCAL, "
                "DTA_SAIDA, COD_PRODUTO, COD_EAN, QTD_TOTAL_PRODUTO, QTD_TOTAL_PROMOCAO, "
                "COD_QUORVANTA) VALUES (:NUM_REGISTRO, :COD_LOJA, :NUM_PDV, :NUM_CUPOM_FISCAL, "
                ":DTA_SAIDA, '100', '7890000000017', 1, :QTD_TOTAL_PROMOCAO, :COD_QUORVANTA)"));
        Q.SetParam(QStringLiteral("NUM_REGISTRO"), ++UltimoRegistro);
        Q.SetParam(QStringLiteral("COD_LOJA"), Loja);
        Q.SetParam(QStringLiteral("NUM_PDV"), Pdv);
        Q.SetParam(QStringLiteral("NUM_CUPOM_FISCAL"), Cupom);
        Q.SetParam(QStringLiteral("DTA_SAIDA"), Data);
        Q.SetParam(QStringLiteral("QTD_TOTAL_PROMOCAO"), Promocao ? QVariant(1) : QVariant());
        Q.SetParam(QStringLiteral("COD_QUORVANTA"), Promocao ? QVariant(Promocao) : QVariant());
        Q.Execute();
    }

    // FLG_CONCLUIDO|DES_LOG of the store's row for the day, "-" when there is none.
    QString LinhaDia(int Loja) {
        TQuery Q(Ambiente.Banco().Cnx(),
                 QStringLiteral("SELECT FLG_CONCLUIDO, DES_LOG FROM TAB_QUORVANTA_ENVIO "
                                "WHERE COD_LOJA = :COD_LOJA AND DTA_ENVIO = :DTA_ENVIO"));
        Q.SetParam(QStringLiteral("COD_LOJA"), Loja);
        Q.SetParam(QStringLiteral("DTA_ENVIO"), QDateTime(Dia, QTime(0, 0)));
        Q.Open();
        return Q.Vazia() ? QStringLiteral("-")
                         : Q.Texto(0, QStringLiteral("FLG_CONCLUIDO")) + u'|' +
                               Q.Texto(0, QStringLiteral("DES_LOG"));
    }
    QString Concluido(int Loja) { return LinhaDia(Loja).section(u'|', 0, 0); }

    TRetornoEnvio EnviaVendas(const QStringList& LojasMarcadas) {
        return TInicioEnvio::Enviar(
            TTipoEnvio::teVendas, QDateTime(Dia, QTime(9, 0)), TMetodosEnvio::tmtManual, 0,
            LojasMarcadas, [this](const TResultadoEnvio&) { ++Conclusoes; },
            [this](const QString& S, int A, int T) {
                Status << QStringLiteral("%1 [%2/%3]").arg(S).arg(A).arg(T);
            });
    }

    // "routine|store" of the calls to the sales routines, in order.
    QStringList Passos() const {
        QStringList R;
        for (const TChamadaVenda& C : Chamadas)
            R << QStringLiteral("%1|%2").arg(C.Rotina).arg(C.CodLoja.trimmed());
        return R;
    }
    // The routine's call for the store; a routine never called for it shows so in every field.
    TChamadaVenda Chamada(int Rotina, int Loja) const {
        const QString Filtro = QStringLiteral(" = ") + QString::number(Loja);
        for (const TChamadaVenda& C : Chamadas)
            if (C.Rotina == Rotina && C.CodLoja == Filtro)
                return C;
        const QString Nenhuma = QStringLiteral("(sem chamada)");
        return {-1, Nenhuma, Nenhuma, {}, {Nenhuma}, Nenhuma};
    }

    // "routine|store|sale day|text" of the log entries of the sales routines.
    QStringList EntradasVendas() const {
        QStringList R;
        for (int I = 0; I < TLog::MemLogs().Count(); ++I) {
            const TRegistroLog& E = TLog::MemLogs().Registro(I);
            if (E.TipoRotina >= 5 && E.TipoRotina <= 7)
                R << QStringLiteral("%1|%2|%3|%4")
                         .arg(E.TipoRotina)
                         .arg(E.CodLoja.value_or(0))
                         .arg(E.DtaEnvio.toString(Qt::ISODate), E.DesLog);
        }
        return R;
    }

    std::map<int, QStringList> ExcluirPdvs;
    QSet<QString> Falhas; // "routine|store|till" whose rows fail
    std::vector<TChamadaVenda> Chamadas;
    QStringList Status;
    int Conclusoes = 0;
    int UltimoRegistro = 0;
};

} // namespace

TEST_F(ExecProcessoVendas, EachSalesRoutineOpensItsSourceForTheStoreAndTheRunsDay) {
    Venda(2, 1, 10, Dia, 900);
    Venda(2, 1, 10, Dia.addDays(-1)); // another day: not part of this run
    Venda(5, 4, 40);
    ASSERT_EQ(EnviaVendas({"2", "5"}), TRetornoEnvio::trOK);

    EXPECT_EQ(Passos(), (QStringList{"5|= 2", "5|= 5", "6|= 2", "6|= 5", "7|= 2", "7|= 5"}));
    for (const TChamadaVenda& C : Chamadas) {
        EXPECT_EQ(C.DtaSaida.toDate(), Dia) << C.Rotina;
        EXPECT_EQ(C.NumPdv, QString()) << C.Rotina;
    }
    EXPECT_EQ(Chamada(5, 2).Linhas, QStringList{"1/10"});
    EXPECT_EQ(Chamada(5, 5).Linhas, QStringList{"4/40"});
    EXPECT_EQ(Chamada(6, 2).Linhas, QStringList{"1"});
    EXPECT_EQ(Chamada(7, 2).Linhas, QStringList{"1/900"});
    EXPECT_EQ(Chamada(7, 5).Linhas, QStringList());
    EXPECT_EQ(EntradasVendas(),
              (QStringList{"5|2|2026-12-11|Envio de Cupons(Loja: 2)",
                           "5|5|2026-12-11|Envio de Cupons(Loja: 5)",
                           "6|2|2026-12-11|Envio de Fechamentos diários(Loja: 2)",
                           "6|5|2026-12-11|Envio de Fechamentos diários(Loja: 5)",
                           "7|2|2026-12-11|Envio de Fechamentos de promoções(Loja: 2)",
                           "7|5|2026-12-11|Envio de Fechamentos de promoções(Loja: 5)"}));
    EXPECT_TRUE(Status.contains(QStringLiteral("Enviando cupons da loja: 5 ... [5/8]")));
    EXPECT_TRUE(
        Status.contains(QStringLiteral("Enviando fechamentos diários da loja: 2 ... [6/8]")));
    EXPECT_TRUE(
        Status.contains(QStringLiteral("Enviando fechamentos de promoções da loja: 5 ... [7/8]")));
    EXPECT_EQ(Status.last(), QStringLiteral("Fim do envio manual: Vendas [8/8]"));
    EXPECT_EQ(Conclusoes, 1);
    EXPECT_TRUE(TExecProcesso::CanExecute());
}

TEST_F(ExecProcessoVendas, ExcludedTillsLeaveTheirTicketsOutAndTheStoresClosingsUnsent) {
    for (const int Pdv : {1, 3, 7})
        Venda(2, Pdv, 10 + Pdv);
    Venda(5, 3, 30);
    Venda(5, 7, 70);
    ExcluirPdvs[2] = {"3", "7"};
    ASSERT_EQ(EnviaVendas({"2", "5"}), TRetornoEnvio::trOK);

    // The tills of one store are left out of its own tickets only.
    EXPECT_EQ(Chamada(5, 2).NumPdv, QStringLiteral(" AND TAB_PRODUTO_PDV.NUM_PDV NOT IN (3, 7) "));
    EXPECT_EQ(Chamada(5, 2).Linhas, QStringList{"1/11"});
    EXPECT_EQ(Chamada(5, 5).NumPdv, QString());
    EXPECT_EQ(Chamada(5, 5).Linhas, (QStringList{"3/30", "7/70"}));
    // No closings go out for a day some tills were left out of; the other store's do.
    EXPECT_EQ(Passos(), (QStringList{"5|= 2", "5|= 5", "6|= 5", "7|= 5"}));
    const QStringList E = EntradasVendas();
    EXPECT_FALSE(
        E.contains(QStringLiteral("6|2|2026-12-11|Envio de Fechamentos diários(Loja: 2)")));
    EXPECT_FALSE(
        E.contains(QStringLiteral("7|2|2026-12-11|Envio de Fechamentos de promoções(Loja: 2)")));
    EXPECT_FALSE(
        Status.contains(QStringLiteral("Enviando fechamentos diários da loja: 2 ... [6/8]")));
    EXPECT_EQ(Concluido(2), QStringLiteral("N"));
    EXPECT_EQ(Concluido(5), QStringLiteral("S"));
    EXPECT_EQ(Conclusoes, 1);
}

TEST_F(ExecProcessoVendas, TillsExcludedBeforeTheRunStartsAreForgotten) {
    Venda(5, 3, 30);
    TExecProcesso::SetListaExcPdvs(5, {"3"}); // left from an earlier run
    ASSERT_EQ(EnviaVendas({"5"}), TRetornoEnvio::trOK);
    EXPECT_EQ(Passos(), (QStringList{"5|= 5", "6|= 5", "7|= 5"}));
    EXPECT_EQ(Chamada(5, 5).NumPdv, QString());
    EXPECT_EQ(Chamada(5, 5).Linhas, QStringList{"3/30"});
    EXPECT_TRUE(TExecProcesso::GetListaExcPdvs(5).isEmpty());
}

TEST_F(ExecProcessoVendas, AConcludedDaySendsAndLogsNothingForItsStore) {
    Venda(2, 1, 10, Dia, 900); // still unsent, but the day says otherwise
    Venda(5, 4, 40);
    TLog::AddEnvio(2, Dia, QString());
    TLog::SetEnvio(2, Dia, QStringLiteral("S"), QStringLiteral("concluído"));
    ASSERT_EQ(EnviaVendas({"2", "5"}), TRetornoEnvio::trOK);

    EXPECT_EQ(Passos(), (QStringList{"5|= 5", "6|= 5", "7|= 5"}));
    for (const QString& Entrada : EntradasVendas())
        EXPECT_FALSE(Entrada.startsWith(QStringLiteral("5|2|")) ||
                     Entrada.startsWith(QStringLiteral("6|2|")) ||
                     Entrada.startsWith(QStringLiteral("7|2|")))
            << Entrada.toStdString();
    for (const QString& Linha : std::as_const(Status)) {
        const bool PassoDeVendas = Linha.endsWith(QStringLiteral("[5/8]")) ||
                                   Linha.endsWith(QStringLiteral("[6/8]")) ||
                                   Linha.endsWith(QStringLiteral("[7/8]"));
        EXPECT_FALSE(PassoDeVendas && Linha.contains(QStringLiteral("da loja: 2 ...")))
            << Linha.toStdString();
    }
    EXPECT_EQ(LinhaDia(2), QStringLiteral("S|concluído"));
    EXPECT_EQ(Concluido(5), QStringLiteral("S"));
    EXPECT_EQ(Conclusoes, 1);
}

TEST_F(ExecProcessoVendas, EverySalesRunStoreGetsItsDayRowOpenedWhenItsTicketsStart) {
    Venda(2, 1, 10);
    Venda(2, 2, 20);
    Falhas << QStringLiteral("5|2|2"); // store 2 keeps a ticket to send again
    // A row of an earlier attempt: reopened with its text cleared.
    TLog::AddEnvio(5, Dia, QStringLiteral("tentativa anterior"));
    ASSERT_EQ(LinhaDia(2), QStringLiteral("-"));
    ASSERT_EQ(EnviaVendas({"2", "5"}), TRetornoEnvio::trOK);

    EXPECT_EQ(Chamada(5, 2).DiaNoInicio, QStringLiteral("N|"));
    EXPECT_EQ(Chamada(5, 5).DiaNoInicio, QStringLiteral("N|"));
    EXPECT_EQ(LinhaDia(2), QStringLiteral("N|"));
    EXPECT_EQ(LinhaDia(5), QStringLiteral("S|"));
}

TEST_F(ExecProcessoVendas, ACatalogueRunOpensNoSalesDay) {
    ASSERT_EQ(TInicioEnvio::Enviar(TTipoEnvio::teProdutos, QDateTime(Dia, QTime(9, 0)),
                                   TMetodosEnvio::tmtManual, 0, {"2", "5"}, nullptr, nullptr),
              TRetornoEnvio::trOK);
    EXPECT_EQ(LinhaDia(2), QStringLiteral("-"));
    EXPECT_EQ(LinhaDia(5), QStringLiteral("-"));
    EXPECT_TRUE(Chamadas.empty());
}

// The day is concluded after the promotion closings only when the three sources
// together have nothing of the store's day left to send.
TEST_F(ExecProcessoVendas, TheDayIsConcludedOnlyWhenNothingOfItIsLeftToSend) {
    struct TCaso {
        const char* Nome;
        QStringList Falhas;
        QString Esperado2;
        QString Esperado5;
    };
    const TCaso Casos[] = {
        {"everything sent", {}, "S", "S"},
        {"a ticket to send again", {"5|2|1"}, "N", "S"},
        {"a daily closing to send again", {"6|5|4"}, "S", "N"},
        {"a promotion closing to send again", {"7|2|1"}, "N", "S"},
        {"one of each store", {"5|5|4", "6|2|1"}, "N", "N"},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        Ambiente.Banco().Executa(
            QStringList{"DELETE FROM TAB_PRODUTO_PDV", "DELETE FROM TAB_QUORVANTA_FECH_CUPOM",
                        "DELETE FROM TAB_QUORVANTA_FECH_PDV", "DELETE FROM TAB_QUORVANTA_FECH_PROM",
                        "DELETE FROM TAB_QUORVANTA_ENVIO"});
        Chamadas.clear();
        Venda(2, 1, 10, Dia, 900);
        Venda(5, 4, 40, Dia, 901);
        // Unsent rows of other days are not this day's business.
        Venda(2, 1, 11, Dia.addDays(1), 900);
        Venda(5, 4, 41, Dia.addDays(-1), 901);
        Falhas = QSet<QString>(Caso.Falhas.begin(), Caso.Falhas.end());
        ASSERT_EQ(EnviaVendas({"2", "5"}), TRetornoEnvio::trOK);
        ASSERT_EQ(Passos().size(), 6);
        EXPECT_EQ(Concluido(2), Caso.Esperado2);
        EXPECT_EQ(Concluido(5), Caso.Esperado5);
    }
}

// The tickets' count is made without the last store's till exclusion: a ticket of
// an excluded till of another store still keeps this store's day open.
TEST_F(ExecProcessoVendas, TheDaysCountIgnoresAnotherStoresExcludedTills) {
    Venda(5, 3, 30);
    Venda(2, 3, 31);
    Falhas << QStringLiteral("5|5|3");
    ExcluirPdvs[2] = {"3"};
    ASSERT_EQ(EnviaVendas({"5", "2"}), TRetornoEnvio::trOK);
    EXPECT_EQ(Passos(), (QStringList{"5|= 5", "5|= 2", "6|= 5", "7|= 5"}));
    EXPECT_EQ(Chamada(5, 2).Linhas, QStringList());
    EXPECT_EQ(Concluido(5), QStringLiteral("N"));
    EXPECT_EQ(Concluido(2), QStringLiteral("N"));
}
