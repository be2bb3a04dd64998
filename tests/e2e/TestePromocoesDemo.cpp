// The promotions as an operator downloads them: the demo ERP, the simulator serving the
// demo's own promotions fixture and the program run as a process, twice.
#include "DemoTeste.h"
#include "PromocoesDemo.h"
#include "engine/TiposEnvio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class PromocoesDemo : public TDemoTeste {
protected:
    // The promotions need the first products only, and no sales day is sent.
    PromocoesDemo()
        : TDemoTeste([](TOpcoesDemoErp& O) {
              O.NumProdutos = 10;
              O.NumDias = 1;
              O.NumCuponsDia = 1;
          }) {
        Simulador->CarregaPromocoes(Resumo.ArquivoPromocoes.toStdString());
    }

    int Sincroniza(QString* Saida) { return Executa({"--run", "promocoes"}, Saida); }

    // "store|promotion|article" of a table's rows (and "|barcode" of the barcode tables:
    // "principal" when it is the article's main one); a promotion is the service's id,
    // or "erp<code>" for the ERP's own.
    QStringList Itens(const char* Tabela, bool ComEan = false) {
        return Linhas(
            QStringLiteral(
                "SELECT I.COD_LOJA, COALESCE(CAST(P.COD_QUORVANTA AS VARCHAR(10)), 'erp' || "
                "P.COD_PROG) PROMO, I.COD_PRODUTO %1 FROM %2 I JOIN TAB_PROGRAMACAO P ON "
                "P.COD_PROG = I.COD_PROG %3 ORDER BY 1, 2, 3")
                .arg(ComEan ? QStringLiteral(", CASE WHEN I.COD_EAN = A.COD_BARRA_PRINCIPAL THEN "
                                             "'principal' ELSE I.COD_EAN END EAN")
                            : QString(),
                     QLatin1String(Tabela),
                     ComEan ? QStringLiteral("JOIN TAB_PRODUTO A ON A.COD_PRODUTO = I.COD_PRODUTO "
                                             "WHERE P.COD_QUORVANTA IS NOT NULL")
                            : QString()));
    }

    // Everything the promotions download writes, to tell whether a run changed anything.
    QStringList Tudo() {
        QStringList R;
        for (const char* Sql :
             {"SELECT * FROM TAB_PROGRAMACAO ORDER BY COD_PROG",
              "SELECT * FROM TAB_PRODUTO_PROG ORDER BY COD_PROG, COD_PRODUTO",
              "SELECT * FROM TAB_PRODUTO_PROG_BRINDES ORDER BY COD_PROG, COD_PRODUTO",
              "SELECT * FROM TAB_PROGRAMACAO_EAN ORDER BY COD_PROG, COD_PRODUTO, COD_EAN",
              "SELECT * FROM TAB_PROGRAMACAO_BRINDES_EAN ORDER BY COD_PROG, COD_PRODUTO, COD_EAN",
              "SELECT * FROM TAB_PROXIMO_CODIGO"})
            R << Linhas(QString::fromLatin1(Sql)) << QString();
        return R;
    }

    // The run's warnings in the day file, from byte Inicio: "store|service
    // promotion|warning" each, sorted.
    QStringList Avisos(qint64 Inicio) {
        QFile Arquivo(
            QDir(Pasta.path())
                .filePath(QStringLiteral("KELQUORVANTA_LOGS/%1.log")
                              .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))));
        EXPECT_TRUE(Arquivo.open(QIODevice::ReadOnly));
        Arquivo.seek(Inicio);
        const QString Texto = QString::fromUtf8(Arquivo.readAll());
        QStringList R;
        const QRegularExpression Aviso(QStringLiteral(
            "Programação\\(Quorvanta\\) = (\\d+)\r\n(?:.*\r\n)*?Loja = (\\d+)\r\n(?:.*\r\n)*?"
            "Aviso = ([^\r\n]*)"));
        for (auto It = Aviso.globalMatch(Texto); It.hasNext();) {
            const auto M = It.next();
            R << M.captured(2) + u'|' + M.captured(1) + u'|' + M.captured(3);
        }
        R.sort();
        return R;
    }
    qint64 TamanhoLog() {
        return QFileInfo(QDir(Pasta.path())
                             .filePath(QStringLiteral("KELQUORVANTA_LOGS/%1.log")
                                           .arg(QDate::currentDate().toString(
                                               QStringLiteral("yyyy-MM-dd")))))
            .size();
    }

    // The run's warning counts in TAB_QUORVANTA_LOG, from log code Depois on.
    QStringList ContagensAvisos(qint64 Depois) {
        return Linhas(QStringLiteral("SELECT DES_LOG FROM TAB_QUORVANTA_LOG WHERE TIPO_ROTINA "
                                     "= %1 AND COD_LOG > %2 ORDER BY COD_LOG")
                          .arg(200 + Codigo(TIndiceRotina::irPromocoes))
                          .arg(Depois));
    }
    qint64 UltimoLog() {
        return Conta(QStringLiteral("SELECT COALESCE(MAX(COD_LOG), 0) N FROM TAB_QUORVANTA_LOG"));
    }
};

const QString KEanNaoEncontrado =
    QStringLiteral("Código de barras não encontrado, o produto não foi adicionado a oferta.");

QString ContagemAvisos(int N) {
    return QStringLiteral("Rotina executado com alguns avisos(%1), verifique o arquivo de logs.")
        .arg(N);
}

} // namespace

TEST_F(PromocoesDemo, TheDemosPromotionsAreCreatedCancelledAndSettledOnceAndThenOnlyRefreshed) {
    const QString Cola = KProdCola, Guarana = KProdGuarana, Biscoito = KProdBiscoito,
                  Cafe = KProdCafe, Arroz = KProdArroz;
    const auto Linha = [](std::initializer_list<QString> Colunas) {
        return QStringList(Colunas).join(u'|');
    };
    const QString P501 = QString::number(KPromoLevaPaga), P502 = QString::number(KPromoDesconto),
                  P503 = QString::number(KPromoPrecoFixo), P509 = QString::number(KPromoRecusada);
    const QString Erp1 = QStringLiteral("erp%1").arg(KProgCafeLoja1),
                  Erp2 = QStringLiteral("erp%1").arg(KProgCafeLoja2);

    QString Saida;
    const qint64 LogAntes = UltimoLog();
    ASSERT_EQ(Sincroniza(&Saida), 0) << Saida.toStdString();

    // Stores 1 and 2 (company 10) get every supported promotion once; the kind the agent
    // does not know is skipped; the refused one is cancelled where the ERP held it (it
    // ends at 01:00 today) and not created elsewhere; store 3 is offered nothing.
    EXPECT_EQ(
        Linhas(QStringLiteral(
            "SELECT COD_LOJA, COD_QUORVANTA, FLG_QUORVANTA_ACEITA, DES_PROGRAMACAO, "
            "QTD_LIMITE, CASE WHEN DTA_FINAL = CURRENT_DATE AND HOR_FINAL = 1 THEN 'fim hoje' "
            "ELSE 'vigente' END FIM FROM TAB_PROGRAMACAO WHERE COD_QUORVANTA IS NOT NULL "
            "ORDER BY COD_LOJA, COD_QUORVANTA")),
        (QStringList{
            Linha({"1", P501, "S", "LEVE 3 PAGUE 2 REFRIGERANTE", "2", "vigente"}),
            Linha({"1", P502, "S", "BISCOITO 20% NA SEGUNDA UNIDADE", "1", "vigente"}),
            Linha({"1", P503, "S", "CAFE 500G POR 12,90", "5", "vigente"}),
            Linha({"1", P509, "N", "ARROZ 5KG POR 19,90[CANCELADA]", "1", "fim hoje"}),
            Linha({"2", P501, "S", "LEVE 3 PAGUE 2 REFRIGERANTE", "2", "vigente"}),
            Linha({"2", P502, "S", "BISCOITO 20% NA SEGUNDA UNIDADE", "1", "vigente"}),
            Linha({"2", P503, "S", "CAFE 500G POR 12,90", "5", "vigente"}),
        }));
    // Coffee runs in the ERP's own offer at both stores: store 1 (the service first)
    // moves it into the service's fixed price, store 2 (the ERP first) keeps it. The
    // unknown barcode adds nothing; the cancelled promotion keeps its article.
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG"),
              (QStringList{Linha({"1", P501, Cola}), Linha({"1", P501, Guarana}),
                           Linha({"1", P502, Biscoito}), Linha({"1", P503, Cafe}),
                           Linha({"1", P509, Arroz}), Linha({"2", P501, Cola}),
                           Linha({"2", P501, Guarana}), Linha({"2", P502, Biscoito}),
                           Linha({"2", Erp2, Cafe})}));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) N FROM TAB_PRODUTO_PROG WHERE COD_PROG = %1")
                        .arg(KProgCafeLoja1)),
              0);
    // Only the promotion without a benefit block makes its articles gifts; the barcodes
    // are the articles' own (guaraná's EAN-8 found through its padded form).
    const QStringList Brindes{Linha({"1", P501, Cola}), Linha({"1", P501, Guarana}),
                              Linha({"2", P501, Cola}), Linha({"2", P501, Guarana})};
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG_BRINDES"), Brindes);
    const auto Principal = [](QStringList L) {
        for (QString& I : L)
            I += QStringLiteral("|principal");
        return L;
    };
    EXPECT_EQ(Itens("TAB_PROGRAMACAO_EAN", true),
              Principal({Linha({"1", P501, Cola}), Linha({"1", P501, Guarana}),
                         Linha({"1", P502, Biscoito}), Linha({"1", P503, Cafe}),
                         Linha({"1", P509, Arroz}), Linha({"2", P501, Cola}),
                         Linha({"2", P501, Guarana}), Linha({"2", P502, Biscoito})}));
    EXPECT_EQ(Itens("TAB_PROGRAMACAO_BRINDES_EAN", true), Principal(Brindes));
    // New promotions only: their articles wait to be loaded into the tills.
    EXPECT_EQ(Linhas(QStringLiteral(
                  "SELECT DISTINCT I.FLG_CARGA_PDV FROM TAB_PRODUTO_PROG I JOIN TAB_PROGRAMACAO "
                  "P ON P.COD_PROG = I.COD_PROG WHERE P.FLG_QUORVANTA_ACEITA = 'S'")),
              QStringList{"N"});
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) N FROM TAB_PROXIMO_CODIGO WHERE CAMPO = "
                                   "'COD_PROG' AND PROXIMO_VALOR = (SELECT MAX(COD_PROG) + 1 FROM "
                                   "TAB_PROGRAMACAO)")),
              1);

    // Each store's warnings: the counts in the log table, the texts in the day file.
    EXPECT_EQ(ContagensAvisos(LogAntes), (QStringList{ContagemAvisos(2), ContagemAvisos(2)}));
    EXPECT_EQ(Avisos(0),
              (QStringList{
                  Linha({"1", P501, KEanNaoEncontrado}),
                  Linha({"1", P503,
                         QStringLiteral("Produto foi removido de outra programação ativa, código "
                                        "da programação do qual foi removido: %1.")
                             .arg(KProgCafeLoja1)}),
                  Linha({"2", P501, KEanNaoEncontrado}),
                  Linha({"2", P503,
                         QStringLiteral("Produto já está participando de outra programação, "
                                        "código da programação ativa: %1.")
                             .arg(KProgCafeLoja2)}),
              }));

    // Everything is there: a second run creates, moves and removes nothing; coffee at
    // store 2 and the unknown barcode are noted again.
    const QStringList Antes = Tudo();
    const qint64 Tamanho = TamanhoLog();
    const qint64 LogMeio = UltimoLog();
    ASSERT_EQ(Sincroniza(&Saida), 0) << Saida.toStdString();
    EXPECT_EQ(Tudo(), Antes);
    EXPECT_EQ(ContagensAvisos(LogMeio), (QStringList{ContagemAvisos(1), ContagemAvisos(2)}));
    EXPECT_EQ(
        Avisos(Tamanho),
        (QStringList{Linha({"1", P501, KEanNaoEncontrado}), Linha({"2", P501, KEanNaoEncontrado}),
                     Linha({"2", P503,
                            QStringLiteral("Produto já está participando de outra "
                                           "programação, código da programação ativa: %1.")
                                .arg(KProgCafeLoja2)})}));
}
