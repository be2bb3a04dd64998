/*
 * Checks a demo ERP database builder end to end: it builds Firebird databases under temporary
 * folders, reconnects through the sconf.xml each build writes, and queries the result with the
 * same SQL constants the agent uses (DemoErpSql, TDMDados). One shared build with default sizes
 * serves the read-only cases of DemoErpTest, while the plain DemoErp tests build their own
 * databases to compare contents, vary sizes, run the command-line program and feed a correction
 * tool. The small helpers at the top wrap TQuery so that each check is a macro map, a parameter
 * map and a count or column read.
 */
#include "DemoErp.h"
#include "DemoErpSql.h"
#include "DialogosTeste.h"
#include "data/Conexao.h"
#include "data/CorrecaoTavix.h"
#include "data/DMDados.h"
#include "data/Query.h"
#include "util/Arredondamento.h"
#include "util/Utilidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using namespace DemoErpSql;

namespace {

// Every day in these checks is counted back from this date: Dia(1) is 2024-05-19 and Dia(5) is
// 2024-05-15, the dates that appear in the summary file and the pending list below.
const QDate KReferencia(2024, 5, 20);
const QString KUrl = QStringLiteral("http://127.0.0.1:8123/quorvanta");

// Fills only the folder, reference date and service credentials, so sizes stay at the builder's
// defaults unless a test sets them afterwards.
TOpcoesDemoErp Opcoes(const QString& Pasta) {
    TOpcoesDemoErp O;
    O.Pasta = Pasta;
    O.DataReferencia = KReferencia;
    O.UrlServico = KUrl;
    O.UsuarioServico = QStringLiteral("loja");
    O.SenhaServico = QStringLiteral("s3nha");
    return O;
}

// A connection made from the sconf.xml the demo wrote, as the agent would make it.
std::unique_ptr<TConexao> ConexaoDoSCONF(const QString& Arquivo) {
    // Reads the configuration back from disk rather than from the summary, so a wrong sconf.xml
    // fails every test that connects.
    const TConfigBD Config = TDMDados::LeConfiguracao(Arquivo);
    TParamsConexao P;
    P.TipoBD = Config.TipoBD;
    P.Database = Config.NomeBD;
    P.Usuario = Config.UsuarioBD;
    P.Senha = Config.SenhaBD;
    return std::make_unique<TConexao>(QStringLiteral("DemoErpTest"), P);
}

// Macros and parameters are both set before Open, so the SQL text is expanded first; the caller
// owns the returned query and it lives as long as the pointer.
std::unique_ptr<TQuery> Abre(TConexao& Cnx, const QString& Sql,
                             const QMap<QString, QString>& Macros = {},
                             const QMap<QString, QVariant>& Params = {}) {
    auto Qry = std::make_unique<TQuery>(Cnx, Sql);
    Qry->SetMacros(Macros);
    Qry->SetParams(Params);
    Qry->Open();
    return Qry;
}

// The SQL must return a column named N; only its first row is read.
qint64 Conta(TConexao& Cnx, const QString& Sql) {
    return Abre(Cnx, Sql)->Inteiro(0, QStringLiteral("N"));
}

// Rows of a query whose columns satisfy Condicao.
qint64 ContaOnde(TConexao& Cnx, const QString& Sql, const QMap<QString, QString>& Macros,
                 const QString& Condicao) {
    // Wrapping the query as a subquery aliased Q lets Condicao name its output columns and lets
    // correlated subqueries refer to Q, as the two-barcode case does; macros are applied to the
    // whole text, so placeholders inside Sql still expand.
    TQuery Qry(Cnx, QStringLiteral("SELECT COUNT(*) N FROM (") + Sql +
                        QStringLiteral(") Q WHERE ") + Condicao);
    Qry.SetMacros(Macros);
    Qry.Open();
    return Qry.Inteiro(0, QStringLiteral("N"));
}

QList<qint64> Coluna(const TQuery& Qry, const QString& Campo) {
    QList<qint64> Valores;
    for (int I = 0; I < Qry.RecordCount(); ++I)
        Valores << Qry.Inteiro(I, Campo);
    // Sorted so comparisons with expected lists do not depend on the order the database returns
    // rows.
    std::sort(Valores.begin(), Valores.end());
    return Valores;
}

double Centavos(const QString& Decimal) {
    return TextoParaValor(Decimal, -2);
}

// Every row of every table of the database, as text, in a fixed order.
QStringList Conteudo(TConexao& Cnx) {
    QStringList Linhas;
    // RDB$RELATIONS is Firebird's table catalogue; a system flag of 0 keeps only user tables, and
    // TRIM removes the padding of its fixed-width name column.
    const auto Tabelas = Abre(Cnx, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) T FROM "
                                                  "RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"));
    for (int T = 0; T < Tabelas->RecordCount(); ++T) {
        const QString Tabela = Tabelas->Texto(T, QStringLiteral("T"));
        const auto Linhas1 = Abre(Cnx, QStringLiteral("SELECT * FROM ") + Tabela);
        for (int I = 0; I < Linhas1->RecordCount(); ++I) {
            // Each line starts with its table name, so equal rows from different tables stay
            // distinct.
            QStringList Valores{Tabela};
            for (const QString& Campo : Linhas1->Campos())
                Valores << Linhas1->Texto(I, Campo);
            Linhas << Valores.join(QLatin1Char('|'));
        }
    }
    // Sorting makes the result independent of table and row order, so two databases with the same
    // data compare equal.
    Linhas.sort();
    return Linhas;
}

// One demo with the default sizes, built once for the cases that only read it.
class DemoErpTest : public ::testing::Test {
protected:
    // Built once for the whole suite and kept in static pointers; release hands the connection to
    // Cnx, which TearDownTestSuite deletes first, before the summary and the folder whose removal
    // deletes the database files.
    static void SetUpTestSuite() {
        Pasta = new QTemporaryDir;
        Resumo = new TResumoDemoErp(TDemoErp::Criar(Opcoes(Pasta->path())));
        Cnx = ConexaoDoSCONF(Resumo->ArquivoSCONF).release();
    }
    static void TearDownTestSuite() {
        delete Cnx;
        delete Resumo;
        delete Pasta;
    }

    // Dia(0) is the reference date itself; larger values go back in time.
    static QDate Dia(int DiasAntes) { return KReferencia.addDays(-DiasAntes); }

    static inline QTemporaryDir* Pasta = nullptr;
    static inline TResumoDemoErp* Resumo = nullptr;
    static inline TConexao* Cnx = nullptr;
};

// Store 4 exists in the default build but is deactivated, so it is left out of every per-store
// loop.
const QList<int> KLojasAtivas = {1, 2, 3};

} // namespace

TEST_F(DemoErpTest, StoresCarryTheServiceParametersGivenAndTheHeadStoresOfTwoCompanies) {
    // The configuration sits beside the database, and its database name is the database file path
    // itself.
    EXPECT_EQ(QFileInfo(Resumo->ArquivoSCONF).dir(), QFileInfo(Resumo->ArquivoBanco).dir());
    EXPECT_EQ(TDMDados::LeConfiguracao(Resumo->ArquivoSCONF).NomeBD, Resumo->ArquivoBanco);

    const auto Lojas = Abre(*Cnx, TDMDados::KSqlLojas);
    // The agent's store list returns only the active stores, leaving out the deactivated fourth.
    EXPECT_EQ(Coluna(*Lojas, QStringLiteral("COD_LOJA")), (QList<qint64>{1, 2, 3}));
    for (int I = 0; I < Lojas->RecordCount(); ++I) {
        EXPECT_EQ(Lojas->Texto(I, QStringLiteral("DES_URL_QUORVANTA")), KUrl);
        EXPECT_EQ(Lojas->Texto(I, QStringLiteral("DES_USUARIO_QUORVANTA")), "loja");
        EXPECT_EQ(Lojas->Texto(I, QStringLiteral("DES_SENHA_QUORVANTA")), "s3nha");
        // The agent's version check needs four numbers recorded for the executable and
        // a database release equal to its own third number.
        const QStringList Exe = Lojas->Texto(I, QStringLiteral("NUM_VER_EXE_R")).split('.');
        const QStringList Bd = Lojas->Texto(I, QStringLiteral("NUM_VER_BD_R")).split('.');
        ASSERT_EQ(Exe.size(), 4);
        ASSERT_EQ(Bd.size(), 3);
        EXPECT_EQ(Bd.at(2), Exe.at(2));
    }
    EXPECT_EQ(Coluna(*Abre(*Cnx, KEmpresas), QStringLiteral("COD_EMPRESA")),
              (QList<qint64>{10, 20}));
    const auto Matrizes = Abre(*Cnx, TDMDados::KSqlLojasEmpresa,
                               {{QStringLiteral("COD_LOJA"), QStringLiteral(" IN (1, 2, 3, 4)")}});
    // Of the four stores asked about, only stores 1 and 3 come back as heads of their companies.
    EXPECT_EQ(Coluna(*Matrizes, QStringLiteral("COD_LOJA")), (QList<qint64>{1, 3}));
    // Exactly one store is flagged as deactivated.
    EXPECT_EQ(Conta(*Cnx, QStringLiteral("SELECT COUNT(*) N FROM TAB_LOJA WHERE "
                                         "FLG_DESATIVADA <> 'N'")),
              1);
}

TEST_F(DemoErpTest, ConsistencyCheckTreatsStoreOnesSpecialDaysApart) {
    // Outcome of the consistency check per store and day: 0 agrees, -103 neither
    // summary nor note, -104 disagrees, -105 no summary but a note on the day without
    // sales.
    std::map<std::pair<int, QDate>, int> Esperado;
    // Starts with every active store agreeing on each of the five days, then overrides store 1's
    // three special days.
    for (const int Loja : KLojasAtivas)
        for (int D = 1; D <= 5; ++D)
            Esperado[{Loja, Dia(D)}] = 0;
    Esperado[{1, Dia(1)}] = -103;
    Esperado[{1, Dia(2)}] = -104;
    Esperado[{1, Dia(3)}] = -105;
    // The summary must name the same days and store the expected statuses below are keyed on.
    EXPECT_EQ(Resumo->DiaSemMR, Dia(1));
    EXPECT_EQ(Resumo->DiaDivergente, Dia(2));
    EXPECT_EQ(Resumo->DiaSemVendas, Dia(3));
    EXPECT_EQ(Resumo->DiaDiferencaPequena, Dia(4));
    EXPECT_EQ(Resumo->LojaSemMR, 1);
    EXPECT_EQ(Resumo->LojaDiferencaPequena, 1);

    for (const auto& [Chave, Status] : Esperado) {
        const auto& [Loja, Data] = Chave;
        SCOPED_TRACE(
            QStringLiteral("loja %1, dia %2").arg(Loja).arg(Data.toString()).toStdString());
        const QMap<QString, QVariant> Params{{QStringLiteral("COD_LOJA"), Loja},
                                             {QStringLiteral("DTA_ENVIO"), Data}};
        // The check runs with store and date as bound parameters, the way the agent passes them.
        const auto MR = Abre(*Cnx, KConferenciaMR, {}, Params);
        // With no summary row, only the sales log decides between -103 and -105.
        if (MR->Vazia()) {
            const auto Nota = Abre(*Cnx, KLogVenda, {}, Params);
            EXPECT_EQ(Nota->Vazia() ? -103 : -105, Status);
            continue;
        }
        const QString Pdv = MR->Decimal(0, QStringLiteral("VAL_TOT_PDV"));
        const QString Total = MR->Decimal(0, QStringLiteral("VAL_TOT_MR"));
        // The check compares the totals rounded to the hundred.
        const bool Bate = ArredondaTexto(Pdv, -2) == ArredondaTexto(Total, -2);
        EXPECT_EQ(Bate ? 0 : -104, Status) << Pdv.toStdString() << " / " << Total.toStdString();
        const double Diferenca = std::abs(Pdv.toDouble() - Total.toDouble());
        // Store 1's fourth day is the one allowed to differ slightly, so FLG_CONFERE is not
        // required there.
        if (Loja == 1 && Data == Dia(4)) {
            // Apart, but by less than 50.
            EXPECT_GT(Diferenca, 0.0);
            EXPECT_LT(Diferenca, 50.0);
        } else if (Status == 0) {
            // The other days that agree do so to the last decimal, as the pending-day
            // order expects.
            EXPECT_EQ(MR->Inteiro(0, QStringLiteral("FLG_CONFERE")), 1);
        }
    }

    // Each store's first day is pending and yesterday has its summary (store 1's is still
    // missing): they all agree.
    const auto Pendentes =
        Abre(*Cnx, KConferenciaMRsPendentesOntem,
             {{QStringLiteral("COD_LOJA"), QStringLiteral(" IN (1, 2, 3)")},
              {QStringLiteral("DTA_ONTEM"), QStringLiteral("CAST('2024-05-19' AS DATE)")}});
    // Each item is store code plus date as Texto renders it, day first, to match the expected set.
    QSet<QString> Itens;
    for (int I = 0; I < Pendentes->RecordCount(); ++I) {
        EXPECT_EQ(Pendentes->Inteiro(I, QStringLiteral("FLG_CONFERE")), 1);
        Itens << Pendentes->Texto(I, QStringLiteral("COD_LOJA")) + QLatin1Char(' ') +
                     Pendentes->Texto(I, QStringLiteral("DTA_ENVIO"));
    }
    EXPECT_EQ(Itens, (QSet<QString>{"1 15/05/2024", "2 15/05/2024", "3 15/05/2024", "2 19/05/2024",
                                    "3 19/05/2024"}));
}

TEST_F(DemoErpTest, TheLastCompleteDayIsTheLatestOnWhichEveryActiveStoreHasSalesThatPass) {
    // Sales to send and a check that lets them go: a summary that agrees to the hundred.
    const auto Completo = [](int Loja, const QDate& Data) {
        const auto MR =
            Abre(*Cnx, KConferenciaMR, {},
                 {{QStringLiteral("COD_LOJA"), Loja}, {QStringLiteral("DTA_ENVIO"), Data}});
        // Uses the same macros as the ticket test, with the store as a fragment and the date as a
        // parameter.
        const auto Cupons = Abre(*Cnx, KCupons,
                                 {{QStringLiteral("COD_LOJA"), QStringLiteral(" = %1").arg(Loja)},
                                  {QStringLiteral("TIM_HORA"), KTimHoraFirebird},
                                  {QStringLiteral("NUM_PDV"), QString()}},
                                 {{QStringLiteral("DTA_SAIDA"), Data}});
        return !MR->Vazia() && !Cupons->Vazia() &&
               ArredondaTexto(MR->Decimal(0, QStringLiteral("VAL_TOT_PDV")), -2) ==
                   ArredondaTexto(MR->Decimal(0, QStringLiteral("VAL_TOT_MR")), -2);
    };
    for (int D = 1; D <= 5; ++D) {
        bool Todas = true;
        for (const int Loja : KLojasAtivas)
            Todas = Completo(Loja, Dia(D)) && Todas;
        // Store 1 lacks its summary, disagrees and sold nothing on the three latest days.
        EXPECT_EQ(Todas, D >= 4) << D << " dia(s) antes";
    }
    // Dia(4) is 2024-05-16, the same date written as ultimo_dia_completo in the file below.
    EXPECT_EQ(Resumo->UltimoDiaCompleto, Dia(4));

    // The dates stay beside the database for a script that reuses it on a later date.
    EXPECT_EQ(QFileInfo(Resumo->ArquivoResumo).dir(), QFileInfo(Resumo->ArquivoBanco).dir());
    QFile Arquivo(Resumo->ArquivoResumo);
    ASSERT_TRUE(Arquivo.open(QIODevice::ReadOnly | QIODevice::Text));
    // The file is compared whole, so key order, spelling and the trailing newline are all fixed.
    EXPECT_EQ(QString::fromLatin1(Arquivo.readAll()),
              "referencia=2024-05-20\nprimeiro_dia=2024-05-15\nultimo_dia=2024-05-19\n"
              "ultimo_dia_completo=2024-05-16\n");
}

TEST_F(DemoErpTest, TicketQueriesFindEveryTicketNotCancelledWithItsItemsAndPayments) {
    // 12 tickets a day, the seventh cancelled; none on the day without sales.
    QSet<qint64> Tipos;
    int ComTroco = 0;
    for (const int Loja : KLojasAtivas)
        for (int D = 1; D <= 5; ++D) {
            SCOPED_TRACE(QStringLiteral("loja %1, dia %2").arg(Loja).arg(D).toStdString());
            const QMap<QString, QString> Macros{
                {QStringLiteral("COD_LOJA"), QStringLiteral(" = %1").arg(Loja)},
                {QStringLiteral("TIM_HORA"), KTimHoraFirebird},
                {QStringLiteral("NUM_PDV"), QString()}};
            const auto Cupons =
                Abre(*Cnx, KCupons, Macros, {{QStringLiteral("DTA_SAIDA"), Dia(D)}});
            // Store 1 three days back is the day without sales, which gives zero tickets and zero
            // closings.
            const bool SemVendas = Loja == 1 && D == 3;
            ASSERT_EQ(Cupons->RecordCount(), SemVendas ? 0 : 11);
            double TotalCupons = 0;
            for (int I = 0; I < Cupons->RecordCount(); ++I) {
                // Items and payments are looked up by ticket number, till, store and date
                // together.
                const QMap<QString, QVariant> Chave{
                    {QStringLiteral("NUM_CUPOM_FISCAL"),
                     Cupons->Inteiro(I, QStringLiteral("NUM_CUPOM_FISCAL"))},
                    {QStringLiteral("NUM_PDV"), Cupons->Inteiro(I, QStringLiteral("NUM_PDV"))},
                    {QStringLiteral("COD_LOJA"), Loja},
                    {QStringLiteral("DTA_SAIDA"), Dia(D)}};
                EXPECT_FALSE(Abre(*Cnx, KCupomItens, {}, Chave)->Vazia());
                // The time column must come back as text in hh:mm:ss form.
                EXPECT_TRUE(QTime::fromString(Cupons->Texto(I, QStringLiteral("TIM_HORA")),
                                              QStringLiteral("hh:mm:ss"))
                                .isValid());
                const double Total = Centavos(Cupons->Decimal(I, QStringLiteral("VAL_TOTAL")));
                TotalCupons += Total;
                const auto Pagtos = Abre(*Cnx, KCupomPagtos, {}, Chave);
                ASSERT_FALSE(Pagtos->Vazia());
                double Pago = 0;
                bool Dinheiro = false;
                for (int P = 0; P < Pagtos->RecordCount(); ++P) {
                    Tipos << Pagtos->Inteiro(P, QStringLiteral("COD_TIPO"));
                    Pago += Centavos(Pagtos->Decimal(P, QStringLiteral("VAL_LIQUIDO")));
                    Dinheiro |= Pagtos->Texto(P, QStringLiteral("DES_ENTIDADE")) == "DINHEIRO";
                }
                // The 0.001 margin absorbs floating-point error from summing converted values.
                EXPECT_GE(Pago + 0.001, Total);
                // Change is only ever given on cash, so a key read through another
                // store's keys, or the older cash entry, shows here.
                if (Pago > Total + 0.001) {
                    EXPECT_TRUE(Dinheiro);
                    ++ComTroco;
                }
            }
            // The daily closing of the tills adds up to the same sales.
            const auto Fechamentos =
                Abre(*Cnx, KFechamentosDiario, Macros, {{QStringLiteral("DTA_SAIDA"), Dia(D)}});
            // With the default options each store-day that has sales yields two closing rows.
            EXPECT_EQ(Fechamentos->RecordCount(), SemVendas ? 0 : 2);
            double TotalPdvs = 0;
            for (int I = 0; I < Fechamentos->RecordCount(); ++I)
                TotalPdvs += Centavos(Fechamentos->Decimal(I, QStringLiteral("VAL_TOTAL"))) -
                             Centavos(Fechamentos->Decimal(I, QStringLiteral("VAL_DESCONTO")));
            // Closing totals net of discount must match the sum of ticket totals to within 0.05.
            EXPECT_NEAR(TotalPdvs, TotalCupons, 0.05);
        }
    EXPECT_EQ(Tipos, (QSet<qint64>{9, 10, 11, 12, 13}));
    EXPECT_GT(ComTroco, 0);
}

TEST_F(DemoErpTest, DataHoldsEveryKindOfRowTheAgentTreatsApart) {
    const QMap<QString, QString> Loja1{{QStringLiteral("COD_LOJA"), QStringLiteral(" = 1")}};
    const QMap<QString, QString> Loja3{{QStringLiteral("COD_LOJA"), QStringLiteral(" = 3")}};
    const QString Itens = QStringLiteral("SELECT * FROM TAB_PRODUTO_PDV");
    const QString Vendidos = QStringLiteral("FLG_CUPOM_CANCELADO = 'N' AND ");
    // Each case names a query, its macros and a condition that at least one of its rows must meet;
    // failures print the case label.
    const struct {
        const char* Caso;
        QString Sql;
        QMap<QString, QString> Macros;
        QString Condicao;
    } KCasos[] = {
        {"produto por peso", KProdutos, Loja1, QStringLiteral("DES_UNIDADE_VENDA = 'P'")},
        {"produto por unidade", KProdutos, Loja1, QStringLiteral("DES_UNIDADE_VENDA = 'U'")},
        {"produto sem código de barras", KProdutos, Loja1,
         QStringLiteral("COD_BARRA_PRINCIPAL IS NULL")},
        {"produto sem preço na matriz", KProdutos, Loja1, QStringLiteral("VAL_VENDA IS NULL")},
        {"descrição acentuada", KProdutos, Loja3, QStringLiteral("DES_PRODUTO LIKE '%ç%'")},
        {"EAN-8 preenchido", KCodigoBarras, Loja1,
         QStringLiteral("COD_EAN LIKE '00000%' AND CHAR_LENGTH(COD_EAN) = 13")},
        {"EAN-13", KCodigoBarras, Loja3, QStringLiteral("COD_EAN NOT LIKE '00000%'")},
        {"produto com dois códigos", KCodigoBarras, Loja1,
         QStringLiteral("(SELECT COUNT(*) FROM TAB_CODIGO_BARRA B WHERE B.COD_PRODUTO = "
                        "Q.COD_PRODUTO) = 2")},
        {"preço da loja desativada",
         KPrecos,
         {{QStringLiteral("COD_LOJA"), QStringLiteral(" = 4")}},
         QStringLiteral("VAL_VENDA > 0")},
        {"cupom cancelado", Itens, {}, QStringLiteral("FLG_CUPOM_CANCELADO = 'S'")},
        {"desconto manual",
         Itens,
         {},
         Vendidos + QStringLiteral("COD_QUORVANTA IS NULL AND VAL_DESCONTO > 0")},
        {"desconto negativo",
         Itens,
         {},
         Vendidos + QStringLiteral("COD_QUORVANTA IS NULL AND VAL_DESCONTO < 0")},
        {"acréscimo", Itens, {}, Vendidos + QStringLiteral("VAL_ACRESCIMO > 0")},
        {"promoção inteira",
         Itens,
         {},
         Vendidos + QStringLiteral("QTD_TOTAL_PROMOCAO = QTD_TOTAL_PRODUTO")},
        {"promoção parcial",
         Itens,
         {},
         Vendidos + QStringLiteral("QTD_TOTAL_PROMOCAO < QTD_TOTAL_PRODUTO")},
        {"promoção parcial com acréscimo",
         Itens,
         {},
         Vendidos + QStringLiteral("QTD_TOTAL_PROMOCAO < QTD_TOTAL_PRODUTO AND VAL_ACRESCIMO > 0")},
        {"desconto da promoção e manual",
         Itens,
         {},
         Vendidos + QStringLiteral("VAL_DESCONTO_QUORVANTA > 0 AND "
                                   "VAL_DESCONTO > VAL_DESCONTO_QUORVANTA")},
        {"promoção com EAN-8",
         Itens,
         {},
         Vendidos + QStringLiteral("COD_QUORVANTA IS NOT NULL AND COD_EAN LIKE '00000%'")},
        {"produto por peso vendido",
         Itens,
         {},
         Vendidos + QStringLiteral("TRUNC(QTD_TOTAL_PRODUTO) <> QTD_TOTAL_PRODUTO")},
    };
    for (const auto& C : KCasos)
        EXPECT_GT(ContaOnde(*Cnx, C.Sql, C.Macros, C.Condicao), 0) << C.Caso;

    // Both head stores are offered the whole catalogue of kind 0.
    const qint64 Especie0 =
        Conta(*Cnx, QStringLiteral("SELECT COUNT(*) N FROM TAB_PRODUTO WHERE TIPO_ESPECIE = 0"));
    EXPECT_LT(Especie0, Resumo->Produtos);
    EXPECT_EQ(Abre(*Cnx, KProdutos, Loja1)->RecordCount(), Especie0);
    EXPECT_EQ(Abre(*Cnx, KProdutos, Loja3)->RecordCount(), Especie0);

    // The ERP's promotion code counter stays above its own promotions.
    EXPECT_EQ(Conta(*Cnx, QStringLiteral("SELECT COUNT(*) N FROM TAB_PROXIMO_CODIGO WHERE "
                                         "CAMPO = 'COD_PROG' AND PROXIMO_VALOR > (SELECT "
                                         "COALESCE(MAX(COD_PROG), 0) FROM TAB_PROGRAMACAO)")),
              1);
}

TEST_F(DemoErpTest, PromotionClosingsListTheServicePromotionsOfCompanyTenOnly) {
    QSet<qint64> Promocoes;
    for (const int Loja : KLojasAtivas)
        for (int D = 1; D <= 5; ++D) {
            // Closings are read per store and day, with the store as a macro and the date as a
            // parameter.
            const auto Linhas =
                Abre(*Cnx, KFechamentosPromocao,
                     {{QStringLiteral("COD_LOJA"), QStringLiteral(" = %1").arg(Loja)}},
                     {{QStringLiteral("DTA_SAIDA"), Dia(D)}});
            for (int I = 0; I < Linhas->RecordCount(); ++I) {
                EXPECT_EQ(Linhas->Inteiro(I, QStringLiteral("COD_EMPRESA_QUORVANTA")), 10);
                EXPECT_GT(Centavos(Linhas->Decimal(I, QStringLiteral("VAL_TOTAL"))), 0);
                Promocoes << Linhas->Inteiro(I, QStringLiteral("COD_QUORVANTA"));
            }
        }
    // Across all stores and days, exactly these three promotion codes appear.
    EXPECT_EQ(Promocoes, (QSet<qint64>{501, 502, 503}));
}

TEST(DemoErp, SameOptionsBuildTheSameDataAndAnotherDateOtherData) {
    // Each build gets its own folder, so the three databases never share files.
    QTemporaryDir A, B, C;
    TOpcoesDemoErp Outra = Opcoes(C.path());
    // Only the reference date differs from the options of the first two builds.
    Outra.DataReferencia = KReferencia.addDays(1);
    const auto Primeira = ConexaoDoSCONF(TDemoErp::Criar(Opcoes(A.path())).ArquivoSCONF);
    const auto Segunda = ConexaoDoSCONF(TDemoErp::Criar(Opcoes(B.path())).ArquivoSCONF);
    const auto Terceira = ConexaoDoSCONF(TDemoErp::Criar(Outra).ArquivoSCONF);
    const QStringList Conteudo1 = Conteudo(*Primeira);
    // Compares every row of every table, so the builder must produce identical data for identical
    // options.
    EXPECT_EQ(Conteudo1, Conteudo(*Segunda));
    EXPECT_NE(Conteudo1, Conteudo(*Terceira));
}

TEST(DemoErp, SizesFollowTheOptions) {
    const struct {
        int Produtos, Lojas, Dias, Cupons, Pdvs;
        // Active stores times days, less store 1's day without sales three days back;
        // the fourth store is deactivated. Store 1's yesterday has sales but no summary.
        int LojasDias;
        // Days before the reference of the last complete day; 0: none (store 1's three
        // latest days are never complete).
        int DiasAntesCompleto;
    } KCasos[] = {
        {1, 1, 1, 1, 1, 1, 0},
        {200, 6, 2, 3, 1, 5 * 2, 0},
        {30, 4, 4, 25, 3, 3 * 4 - 1, 4},
        {20, 2, 7, 2, 1, 2 * 7 - 1, 4},
    };
    for (const auto& C : KCasos) {
        // The product count differs in every case, so it identifies the failing case.
        SCOPED_TRACE(C.Produtos);
        QTemporaryDir Pasta;
        TOpcoesDemoErp O = Opcoes(Pasta.path());
        O.NumProdutos = C.Produtos;
        O.NumLojas = C.Lojas;
        O.NumDias = C.Dias;
        O.NumCuponsDia = C.Cupons;
        O.NumPdvs = C.Pdvs;
        const TResumoDemoErp R = TDemoErp::Criar(O);
        const auto Cnx = ConexaoDoSCONF(R.ArquivoSCONF);
        const auto N = [&](const char* Sql) { return Conta(*Cnx, QString::fromLatin1(Sql)); };
        EXPECT_EQ(N("SELECT COUNT(*) N FROM TAB_PRODUTO"), C.Produtos);
        EXPECT_EQ(N("SELECT COUNT(*) N FROM TAB_LOJA"), C.Lojas);
        // Each store gets NumPdvs tills, counting the deactivated one.
        EXPECT_EQ(N("SELECT COUNT(*) N FROM TAB_PDV"), C.Lojas * C.Pdvs);
        EXPECT_EQ(N("SELECT COUNT(DISTINCT DTA_SAIDA) N FROM TAB_PRODUTO_PDV"), C.Dias);
        EXPECT_EQ(N("SELECT COUNT(*) N FROM (SELECT DISTINCT COD_LOJA, NUM_PDV, "
                    "NUM_CUPOM_FISCAL, DTA_SAIDA FROM TAB_PRODUTO_PDV)"),
                  C.LojasDias * C.Cupons);
        // One fewer summary store-day than store-days with sales, for store 1's yesterday; in the
        // first case this is 0.
        EXPECT_EQ(N("SELECT COUNT(*) N FROM (SELECT DISTINCT COD_LOJA, DTA_LANCAMENTO "
                    "FROM TAB_MR)"),
                  C.LojasDias - 1);
        // The program's report tells what the database holds.
        EXPECT_EQ(R.Produtos, C.Produtos);
        EXPECT_EQ(R.Cupons, C.LojasDias * C.Cupons);
        EXPECT_EQ(R.Itens, N("SELECT COUNT(*) N FROM TAB_PRODUTO_PDV"));
        EXPECT_EQ(R.Pagamentos, N("SELECT COUNT(*) N FROM TAB_CUPOM_FINALIZADORA"));
        EXPECT_EQ(R.CodigosBarras, N("SELECT COUNT(*) N FROM TAB_CODIGO_BARRA"));
        EXPECT_EQ(R.Precos, N("SELECT COUNT(*) N FROM TAB_PRODUTO_LOJA"));
        // An unset date is expected when the case gives 0.
        EXPECT_EQ(R.UltimoDiaCompleto,
                  C.DiasAntesCompleto ? KReferencia.addDays(-C.DiasAntesCompleto) : QDate());
    }
}

TEST(DemoErp, ProgramBuildsOnceAndReplacesOnlyWhenAsked) {
    QTemporaryDir Pasta;
    // Runs the built program from the binary folder with a 120-second limit and returns its exit
    // code with standard output and error joined.
    const auto Roda = [&](QStringList Argumentos) {
        QProcess Programa;
        Programa.start(QStringLiteral(KQ_BINARY_DIR "/tools/demo-erp/demo-erp"), Argumentos);
        EXPECT_TRUE(Programa.waitForFinished(120000));
        return std::pair{Programa.exitCode(), QString::fromUtf8(Programa.readAllStandardOutput() +
                                                                Programa.readAllStandardError())};
    };
    const QStringList Base{"--pasta",    Pasta.path(), "--url",  KUrl, "--data",   "2024-05-20",
                           "--produtos", "10",         "--dias", "2",  "--cupons", "2"};

    const auto [Codigo1, Saida1] = Roda(Base);
    EXPECT_EQ(Codigo1, 0) << Saida1.toStdString();
    // The program prints the path of the database it created.
    EXPECT_TRUE(Saida1.contains(QDir(Pasta.path()).filePath("ERP.FDB"))) << Saida1.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(Pasta.path()).filePath("sconf.xml")));
    // Two days hold no complete one: the key stays, empty.
    EXPECT_TRUE(Saida1.contains(QStringLiteral("último dia completo: nenhum")))
        << Saida1.toStdString();
    QFile Resumo(QDir(Pasta.path()).filePath("demo-erp.txt"));
    ASSERT_TRUE(Resumo.open(QIODevice::ReadOnly | QIODevice::Text));
    // The key line is present with nothing after the equals sign.
    EXPECT_TRUE(Resumo.readAll().contains("\nultimo_dia_completo=\n"));

    const auto [Codigo2, Saida2] = Roda(Base);
    // A second run into the same folder without --substituir fails and says the database exists.
    EXPECT_EQ(Codigo2, 1);
    EXPECT_TRUE(Saida2.contains(QStringLiteral("já existe"))) << Saida2.toStdString();
    // With --substituir the run succeeds, and the new user then appears in four store parameter
    // rows.
    EXPECT_EQ(Roda(Base + QStringList{"--substituir", "--usuario", "outro"}).first, 0);
    const auto Cnx = ConexaoDoSCONF(QDir(Pasta.path()).filePath("sconf.xml"));
    EXPECT_EQ(Conta(*Cnx, QStringLiteral("SELECT COUNT(*) N FROM TAB_PARAMETRO_LOJA WHERE "
                                         "DES_USUARIO_QUORVANTA = 'outro'")),
              4);

    const struct {
        const char* Opcao;
        const char* Valor;
    } KInvalidas[] = {{"--dias", "0"}, {"--produtos", "dez"}, {"--data", "2024-02-30"}};
    for (const auto& I : KInvalidas) {
        // Each invalid value must fail with exit code 1 and mention either the value or the option
        // name; I.Opcao + 2 skips the leading dashes.
        const auto [Codigo, Saida] = Roda(Base + QStringList{"--substituir", I.Opcao, I.Valor});
        EXPECT_EQ(Codigo, 1) << I.Opcao;
        EXPECT_TRUE(Saida.contains(QString::fromLatin1(I.Valor)) ||
                    Saida.contains(QString::fromLatin1(I.Opcao + 2)))
            << Saida.toStdString();
    }

    // The help text must list every option the program accepts.
    const QString Ajuda = Roda({"--help"}).second;
    for (const char* Opcao :
         {"--pasta", "--url", "--usuario", "--senha", "--data", "--produtos", "--lojas", "--dias",
          "--cupons", "--pdvs", "--servidor", "--usuario-bd", "--senha-bd", "--substituir"})
        EXPECT_TRUE(Ajuda.contains(QString::fromLatin1(Opcao))) << Opcao;
}

TEST(DemoErp, WithItsConcentratorTheCorrectionToolRepairsStoreOnesItems) {
    QTemporaryDir Pasta;
    TOpcoesDemoErp O = Opcoes(Pasta.path());
    O.Concentrador = true;
    const TResumoDemoErp R = TDemoErp::Criar(O);
    // The build must contain items without quantity, and the concentrator holds three records
    // beyond them.
    ASSERT_GT(R.ItensSemQuantidade, 0);
    EXPECT_EQ(R.RegistrosConcentrador, R.ItensSemQuantidade + 3);
    const auto Erp = ConexaoDoSCONF(R.ArquivoSCONF);
    const TConfigBD Config = TDMDados::LeConfiguracao(R.ArquivoSCONF);
    EXPECT_EQ(Config.NomeBDConcentrador, R.ArquivoConcentrador);

    TDialogosTeste Dialogos;
    QStringList Log;
    // The tool works on the ERP connection and opens the concentrator through a callback that
    // builds its parameters from the same configuration.
    TCorrecaoTavix Correcao(
        *Erp,
        [&] {
            TParamsConexao P;
            P.Database = Config.NomeBDConcentrador;
            P.Usuario = Config.UsuarioConcentrador;
            P.Senha = Config.SenhaConcentrador;
            return P;
        },
        Config.UsuarioBD, [&](const QString& Texto, bool) { Log << Texto; });
    // Runs one step for store 1 and returns the row count of the query that step leaves, the
    // concentrator query for step 2 and the ERP query otherwise, or -1 when that query is absent
    // or not open.
    const auto Linhas = [&](int Processo) {
        Correcao.Executa(Processo, 1, {});
        const TQuery* Q = Processo == 2 ? Correcao.QryTavix() : Correcao.QryGestao();
        return Q && Q->Ativa() ? Q->RecordCount() : -1;
    };
    // The number of days step 1 finds first is the count steps 6 and 7 must return later.
    const int Dias = Linhas(1);
    EXPECT_GT(Dias, 0);
    // The cancelled record stays out.
    EXPECT_EQ(Linhas(2), R.RegistrosConcentrador - 1);
    EXPECT_EQ(Linhas(3), R.RegistrosConcentrador - 1);
    // The unknown barcode has no product to look for.
    Linhas(4);
    // After step 4 the ERP query holds the cross-check, one row per record with a yes/no column.
    const TQuery& Cruzamento = *Correcao.QryGestao();
    int Encontrados = 0, NaoEncontrados = 0;
    for (int I = 0; I < Cruzamento.RecordCount(); ++I)
        (Cruzamento.Texto(I, QStringLiteral("Encontrado na TAB_PRODUTO_PDV?")) == u"Sim"
             ? Encontrados
             : NaoEncontrados)++;
    EXPECT_GE(Encontrados, R.ItensSemQuantidade);
    EXPECT_EQ(NaoEncontrados, 1);
    // The test dialogs are set to answer yes before the repair step.
    Dialogos.Responde(true);
    // Step 5 touches exactly the items without quantity, and afterwards step 1 finds no days left.
    EXPECT_EQ(Linhas(5), R.ItensSemQuantidade);
    EXPECT_EQ(Linhas(1), 0) << Log.join('\n').toStdString();
    EXPECT_EQ(Linhas(6), Dias);
    EXPECT_EQ(Linhas(7), Dias);
    // Step 8 leaves no open query, so the helper returns -1.
    EXPECT_EQ(Linhas(8), -1);
    EXPECT_FALSE(Log.contains(QStringLiteral("Erro ao executar o processo de eliminar a "
                                             "TAB_PRODUTO_PDV_AUX:")));
}
