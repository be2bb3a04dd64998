// The articles of a downloaded promotion in the ERP: barcodes looked up in the
// store, articles other promotions hold settled by the store's priority, what a new
// download removes or keeps, one store's promotion never touching another's rows,
// and service data that try to break out of the removal statements.
#include "PromocoesTeste.h"

#include <functional>
#include <map>

namespace {

class ItensPromocao : public PromocoesTeste {
protected:
    // A "LLEVA_PAGA" promotion without benefit block (its articles are gifts too),
    // valid from yesterday for a month: it is still running at every later download.
    json Oferta(qint64 Id, const std::vector<std::string>& Eans) const {
        json P = Promocao(Id, "LLEVA_PAGA", Eans, {{"paga", 2}});
        P["vigenciaDesde"] =
            Hoje.addDays(-1).toString(Qt::ISODate).toStdString() + "T00:00:00.000-0300";
        P["vigenciaHasta"] =
            Hoje.addDays(30).toString(Qt::ISODate).toStdString() + "T23:59:59.000-0300";
        return P;
    }

    // A warning as the run log gets it: its lines, then the closing rule.
    static QString Aviso(const QStringList& Linhas) {
        return (Linhas + QStringList{QString(82, u'-')}).join(QStringLiteral("\r\n"));
    }
    // The lines every warning of the promotion starts with.
    static QStringList Cabeca(int Item, const QString& Metodo, qint64 Id, qint64 CodProg) {
        return {QStringLiteral("Log ocorrido ao executar o processo: "),
                QStringLiteral("THREAD = 0"),
                QStringLiteral("ITEM = %1").arg(Item),
                QStringLiteral("MÉTODO = %1 DA PROGRAMAÇÃO").arg(Metodo),
                QStringLiteral("Programação(Quorvanta) = %1").arg(Id),
                QStringLiteral("Programação = %1").arg(CodProg)};
    }

    // Every promotion gone, the code counter back at 1.
    void LimpaProgramacoes() {
        Ambiente.Banco().Executa(QStringList{
            "DELETE FROM TAB_PRODUTO_PROG", "DELETE FROM TAB_PRODUTO_PROG_BRINDES",
            "DELETE FROM TAB_PROGRAMACAO_EAN", "DELETE FROM TAB_PROGRAMACAO_BRINDES_EAN",
            "DELETE FROM TAB_PROGRAMACAO", "UPDATE TAB_PROXIMO_CODIGO SET PROXIMO_VALOR = 1"});
    }

    qint64 CodProg(qint64 Id, int Loja = 1) {
        TQuery Q(Ambiente.Banco().Cnx(),
                 QStringLiteral("SELECT COD_PROG FROM TAB_PROGRAMACAO WHERE COD_QUORVANTA = %1 "
                                "AND COD_LOJA = %2")
                     .arg(Id)
                     .arg(Loja));
        Q.Open();
        return Q.Vazia() ? -1 : Q.Inteiro(0, QStringLiteral("COD_PROG"));
    }

    // "COD_PRODUTO:COD_EAN" of a barcode table's rows of one promotion.
    QStringList Eans(const QString& Tabela, qint64 Prog) {
        QStringList R;
        for (const QString& L : Linhas(QStringLiteral("SELECT COD_PRODUTO, COD_EAN FROM %1 WHERE "
                                                      "COD_PROG = %2 ORDER BY 1, 2")
                                           .arg(Tabela)
                                           .arg(Prog)))
            R << L.section(u'|', 0, 0).section(u'=', 1) + u':' +
                     L.section(u'|', 1, 1).section(u'=', 1);
        return R;
    }

    // An article of both stores with one barcode, written as data (quotes and all).
    void Artigo(const QString& Codigo, const QString& Ean) {
        for (const char* Sql :
             {"INSERT INTO TAB_PRODUTO (COD_PRODUTO, DES_PRODUTO) VALUES (:P, 'HOSTIL')",
              "INSERT INTO TAB_CODIGO_BARRA (COD_EAN, COD_PRODUTO) VALUES (:E, :P)",
              "INSERT INTO TAB_PRODUTO_LOJA (COD_PRODUTO, COD_LOJA, VAL_VENDA) VALUES (:P, 1, 1)",
              "INSERT INTO TAB_PRODUTO_LOJA (COD_PRODUTO, COD_LOJA, VAL_VENDA) VALUES (:P, 2, "
              "1)"}) {
            TQuery Q(Ambiente.Banco().Cnx(), QString::fromLatin1(Sql));
            Q.SetParam(QStringLiteral("P"), Codigo);
            Q.SetParam(QStringLiteral("E"), Ean);
            Q.Execute();
        }
    }

    // Every row of the tables the import writes or reads, each table's rows sorted.
    using TEstado = std::map<QString, QStringList>;
    TEstado Estado() {
        TEstado R;
        for (const char* T : {"TAB_PROGRAMACAO", "TAB_PRODUTO_PROG", "TAB_PRODUTO_PROG_BRINDES",
                              "TAB_PROGRAMACAO_EAN", "TAB_PROGRAMACAO_BRINDES_EAN", "TAB_PRODUTO",
                              "TAB_PRODUTO_LOJA", "TAB_CODIGO_BARRA"}) {
            QStringList Conteudo = Linhas(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(T)));
            Conteudo.sort();
            R[QLatin1String(T)] = Conteudo;
        }
        return R;
    }
    // The state without the rows a filter picks.
    static TEstado Sem(TEstado E, const std::function<bool(const QString&)>& Filtro) {
        for (auto& [Tabela, Conteudo] : E)
            Conteudo.removeIf(Filtro);
        return E;
    }
    static std::function<bool(const QString&)> DaProgramacao(qint64 Prog) {
        const QString Prefixo = QStringLiteral("COD_PROG=%1|").arg(Prog);
        return [Prefixo](const QString& L) { return L.startsWith(Prefixo); };
    }
    static std::function<bool(const QString&)> DaLoja(int Loja) {
        const QString Campo = QStringLiteral("|COD_LOJA=%1|").arg(Loja);
        const QString Fim = QStringLiteral("|COD_LOJA=%1").arg(Loja);
        return [Campo, Fim](const QString& L) { return L.contains(Campo) || L.endsWith(Fim); };
    }

    // Table by table, so that a difference names its table.
    static void ComparaEstado(const TEstado& Atual, const TEstado& Esperado) {
        for (const auto& [Tabela, Conteudo] : Esperado) {
            SCOPED_TRACE(Tabela.toStdString());
            EXPECT_EQ(Atual.at(Tabela), Conteudo);
        }
    }

    void SemErros() { EXPECT_TRUE(Erros().isEmpty()) << Erros().join(u'\n').toStdString(); }
};

const QString EanA1 = QStringLiteral("7891234567895");

} // namespace

TEST_F(ItensPromocao, BarcodesAreLookedUpPaddedAndAnUnknownOneIsReportedWhileTheRestGoesOn) {
    // The promotion is the second element of the list: the first is of a kind that is
    // skipped, and still counts for the position the warning gives.
    DefineListas(json::array(
        {Promocao(500, "REGALO", {"7891234567895"}),
         Oferta(501, {"7891234", "999", " 7890000000024 ", "17890000000017", "7890000000031"})}));
    Envia(1, 1);
    SemErros();
    ASSERT_EQ(CodProg(501), 1);
    // 7891234 is A2's 0000007891234; blanks go; a longer code keeps its last 13 digits;
    // A5 is an article of store 2 only.
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG"), (QStringList{"1:A2", "1:A3", "1:A4"}));
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG_BRINDES"), (QStringList{"1:A2", "1:A3", "1:A4"}));
    const QStringList Esperados{"A2:0000007891234", "A3:7890000000017", "A4:7890000000024"};
    EXPECT_EQ(Eans("TAB_PROGRAMACAO_EAN", 1), Esperados);
    EXPECT_EQ(Eans("TAB_PROGRAMACAO_BRINDES_EAN", 1), Esperados);
    const QString Hifens(82, u'-');
    EXPECT_EQ(
        Avisos(),
        (QStringList{"Log ocorrido ao executar o processo: \r\nTHREAD = 0\r\nITEM = 1\r\n"
                     "MÉTODO = INSERÇÃO DA PROGRAMAÇÃO\r\nProgramação(Quorvanta) = 501\r\n"
                     "Programação = 1\r\nLoja = 1\r\nCódigo de barras = 999\r\n"
                     "Aviso = Código de barras não encontrado, o produto não foi adicionado a "
                     "oferta.\r\n" +
                         Hifens,
                     "Log ocorrido ao executar o processo: \r\nTHREAD = 0\r\nITEM = 1\r\n"
                     "MÉTODO = INSERÇÃO DA PROGRAMAÇÃO\r\nProgramação(Quorvanta) = 501\r\n"
                     "Programação = 1\r\nLoja = 1\r\nCódigo de barras = 7890000000031\r\n"
                     "Aviso = Código de barras não encontrado, o produto não foi adicionado a "
                     "oferta.\r\n" +
                         Hifens}));

    // The next download updates the promotion and says so.
    Envia(1, 1);
    SemErros();
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG"), (QStringList{"1:A2", "1:A3", "1:A4"}));
    ASSERT_EQ(Avisos().size(), 2);
    EXPECT_EQ(Avisos()[0],
              Aviso(Cabeca(1, QStringLiteral("ATUALIZAÇÃO"), 501, 1) +
                    QStringList{"Loja = 1", "Código de barras = 999",
                                "Aviso = Código de barras não encontrado, o produto não foi "
                                "adicionado a oferta."}));
}

TEST_F(ItensPromocao, AnArticleOfAnotherRunningPromotionIsSettledByTheStoresPriority) {
    enum TAviso { Nenhum, Mantido, Removido };
    struct {
        const char* Caso;
        int DiaInicio, HoraInicio, DiaFim, HoraFim; // days from today
        int Prioridade;
        bool Colocado;    // A2 placed in the service's promotion
        bool OutraMantem; // the other promotion keeps A2
        TAviso Aviso;
    } Casos[] = {
        {"running, the ERP first", -1, 1, 1, 23, 0, false, true, Mantido},
        {"running, the service first", -1, 1, 1, 23, 1, true, false, Removido},
        {"running, neither first", -1, 1, 1, 23, 2, true, true, Nenhum},
        {"running since 09:00 until 11:00 today", 0, 9, 0, 11, 1, true, false, Removido},
        {"ended yesterday, the ERP first", -10, 1, -1, 23, 0, true, true, Nenhum},
        {"ended yesterday, the service first", -10, 1, -1, 23, 1, true, true, Nenhum},
        {"starts tomorrow, the ERP first", 1, 1, 10, 23, 0, true, true, Nenhum},
        {"starts tomorrow, the service first", 1, 1, 10, 23, 1, true, true, Nenhum},
        {"ended today at 01:00, the ERP first", -10, 1, 0, 1, 0, true, true, Nenhum},
        {"ended today at 01:00, the service first", -10, 1, 0, 1, 1, true, true, Nenhum},
        {"starts at this very hour", 0, 10, 5, 23, 1, true, true, Nenhum},
        {"ends at this very hour", -5, 1, 0, 10, 0, true, true, Nenhum},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        LimpaProgramacoes();
        ProgramacaoErp(900, Hoje.addDays(C.DiaInicio), C.HoraInicio, Hoje.addDays(C.DiaFim),
                       C.HoraFim, {"A2"});
        Prioridade(1, C.Prioridade);
        DefineListas(json::array({Oferta(501, {"7891234", "7890000000024"})}));
        Envia(1, 1);
        SemErros();
        ASSERT_EQ(CodProg(501), 901);

        QStringList Esperados;
        if (C.OutraMantem)
            Esperados << "900:A2";
        if (C.Colocado)
            Esperados << "901:A2";
        Esperados << "901:A4";
        EXPECT_EQ(Itens("TAB_PRODUTO_PROG"), Esperados);
        EXPECT_EQ(Itens("TAB_PRODUTO_PROG_BRINDES"), Esperados);
        QStringList EansEsperados;
        if (C.Colocado)
            EansEsperados << "A2:0000007891234";
        EansEsperados << "A4:7890000000024";
        EXPECT_EQ(Eans("TAB_PROGRAMACAO_EAN", 901), EansEsperados);

        QStringList Texto = Cabeca(0, QStringLiteral("INSERÇÃO"), 501, 901) +
                            QStringList{"Produto = A2", "Loja = 1", "Código de barras = 7891234"};
        if (C.Aviso == Mantido)
            EXPECT_EQ(Avisos(), QStringList{Aviso(
                                    Texto + QStringList{"Prioridade da promoção = Vigente no ERP",
                                                        "Aviso = Produto já está participando de "
                                                        "outra programação, código da programação "
                                                        "ativa: 900."})});
        else if (C.Aviso == Removido)
            EXPECT_EQ(Avisos(), QStringList{Aviso(
                                    Texto + QStringList{"Prioridade da promoção = Vigente na "
                                                        "Quorvanta",
                                                        "Aviso = Produto foi removido de outra "
                                                        "programação ativa, código da programação "
                                                        "do qual foi removido: 900."})});
        else
            EXPECT_TRUE(Avisos().isEmpty()) << Avisos().join(u'\n').toStdString();
    }
}

TEST_F(ItensPromocao, ANewDownloadRemovesTheDroppedArticlesKeepsTheOthersAndMarksThemAll) {
    // A1 is also in an ERP promotion running now; with no priority on either side the
    // service's promotion gets it as well.
    ProgramacaoErp(900, Hoje.addDays(-1), 1, Hoje.addDays(5), 23, {"A1"});
    Prioridade(1, 2);
    DefineListas(json::array({Oferta(501, {EanA1.toStdString(), "7891234", "7890000000017"})}));
    Envia(1, 1);
    SemErros();
    ASSERT_EQ(CodProg(501), 901);
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG"), (QStringList{"900:A1", "901:A1", "901:A2", "901:A3"}));

    // Now the ERP's promotion would keep an article it shares: A1, already in the
    // service's promotion, stays there all the same. A3 was dropped, A4 is new.
    Prioridade(1, 0);
    Ambiente.Banco().Executa(QStringList{"UPDATE TAB_PRODUTO_PROG SET FLG_CARGA_PDV = 'S'"});
    DefineListas(json::array({Oferta(501, {EanA1.toStdString(), "7891234", "7890000000024"})}));
    Envia(1, 1);
    SemErros();
    EXPECT_TRUE(Avisos().isEmpty()) << Avisos().join(u'\n').toStdString();
    EXPECT_EQ(Linhas("SELECT COD_PROG, COD_PRODUTO, FLG_CARGA_PDV FROM TAB_PRODUTO_PROG ORDER BY "
                     "1, 2"),
              (QStringList{"COD_PROG=900|COD_PRODUTO=A1|FLG_CARGA_PDV=S",
                           "COD_PROG=901|COD_PRODUTO=A1|FLG_CARGA_PDV=N",
                           "COD_PROG=901|COD_PRODUTO=A2|FLG_CARGA_PDV=N",
                           "COD_PROG=901|COD_PRODUTO=A4|FLG_CARGA_PDV=N"}));
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG_BRINDES"),
              (QStringList{"900:A1", "901:A1", "901:A2", "901:A4"}));
    const QStringList Esperados{"A1:7891234567895", "A2:0000007891234", "A4:7890000000024"};
    EXPECT_EQ(Eans("TAB_PROGRAMACAO_EAN", 901), Esperados);
    EXPECT_EQ(Eans("TAB_PROGRAMACAO_BRINDES_EAN", 901), Esperados);
}

TEST_F(ItensPromocao, APromotionWithNothingPlacedKeepsWhatItHeld) {
    struct {
        const char* Caso;
        std::vector<std::string> Eans;
        int Avisos;
    } Casos[] = {
        {"only unknown barcodes", {"1111", "2222"}, 2},
        {"only an article of another store", {"7890000000031"}, 1},
        {"no articles at all", {}, 0},
    };
    DefineListas(json::array({Oferta(501, {EanA1.toStdString(), "7890000000017"})}));
    Envia(1, 1);
    const QStringList Itens1{"1:A1", "1:A3"};
    const QStringList Eans1{"A1:7891234567895", "A3:7890000000017"};
    ASSERT_EQ(Itens("TAB_PRODUTO_PROG"), Itens1);
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        DefineListas(json::array({Oferta(501, C.Eans)}));
        Envia(1, 1);
        SemErros();
        EXPECT_EQ(Avisos().size(), C.Avisos);
        EXPECT_EQ(Itens("TAB_PRODUTO_PROG"), Itens1);
        EXPECT_EQ(Itens("TAB_PRODUTO_PROG_BRINDES"), Itens1);
        EXPECT_EQ(Eans("TAB_PROGRAMACAO_EAN", 1), Eans1);
        EXPECT_EQ(Eans("TAB_PROGRAMACAO_BRINDES_EAN", 1), Eans1);
    }
}

TEST_F(ItensPromocao, ABarcodeRowAlreadyThereIsNoError) {
    DefineListas(json::array({Oferta(501, {EanA1.toStdString()})}));
    Envia(1, 1);
    ASSERT_EQ(CodProg(501), 1);
    // A3's barcode rows are there before A3 is: left by the ERP.
    Ambiente.Banco().Executa(QStringList{
        "INSERT INTO TAB_PROGRAMACAO_EAN VALUES (1, 'A3', 1, '7890000000017')",
        "INSERT INTO TAB_PROGRAMACAO_BRINDES_EAN VALUES (1, 'A3', 1, '7890000000017')"});
    // A2 comes twice, with its short and its full barcode; A4 after all of them.
    DefineListas(json::array({Oferta(501, {EanA1.toStdString(), "7890000000017", "7891234",
                                           "0000007891234", "7890000000024"})}));
    Envia(1, 1);
    SemErros();
    EXPECT_TRUE(Avisos().isEmpty()) << Avisos().join(u'\n').toStdString();
    const QStringList Itens1{"1:A1", "1:A2", "1:A3", "1:A4"};
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG"), Itens1);
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG_BRINDES"), Itens1);
    const QStringList Esperados{"A1:7891234567895", "A2:0000007891234", "A3:7890000000017",
                                "A4:7890000000024"};
    EXPECT_EQ(Eans("TAB_PROGRAMACAO_EAN", 1), Esperados);
    EXPECT_EQ(Eans("TAB_PROGRAMACAO_BRINDES_EAN", 1), Esperados);
}

TEST_F(ItensPromocao, EachStoresPromotionTouchesOnlyThatStoresRows) {
    // An ERP promotion running in both stores holds A3; store 1 gives the service's
    // promotions priority, store 2 the ERP's.
    ProgramacaoErp(900, Hoje.addDays(-1), 1, Hoje.addDays(5), 23, {"A3"}, 1);
    Ambiente.Banco().Executa(
        QStringList{"INSERT INTO TAB_PRODUTO_PROG VALUES (900, 'A3', 2, 0, 'S')",
                    "INSERT INTO TAB_PRODUTO_PROG_BRINDES VALUES (900, 'A3', 2)"});
    Prioridade(1, 1);
    // The same service promotion in both stores.
    DefineListas(
        json::array({Oferta(501, {EanA1.toStdString(), "7890000000017", "7890000000031"})}),
        json::array(), {}, "10/5");
    Envia(2, 1);
    SemErros();
    ASSERT_EQ(CodProg(501, 2), 901);
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG", 2), (QStringList{"900:A3", "901:A1", "901:A5"}));
    EXPECT_EQ(Avisos().size(), 1);

    Ambiente.Banco().Executa(QStringList{"UPDATE TAB_PRODUTO_PROG SET FLG_CARGA_PDV = 'S'"});
    const TEstado Loja2 = Sem(Estado(), [](const QString& L) { return !DaLoja(2)(L); });
    ASSERT_FALSE(Loja2.at("TAB_PROGRAMACAO_EAN").isEmpty());

    DefineListas(json::array({Oferta(501, {EanA1.toStdString(), "7891234", "7890000000017"})}));
    Envia(1, 1);
    SemErros();
    ASSERT_EQ(CodProg(501, 1), 902);
    // A3 left the ERP's promotion in store 1 only.
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG", 1), (QStringList{"902:A1", "902:A2", "902:A3"}));
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG_BRINDES", 1), (QStringList{"902:A1", "902:A2", "902:A3"}));
    ComparaEstado(Sem(Estado(), [](const QString& L) { return !DaLoja(2)(L); }), Loja2);

    // Store 1 drops A1 and A2: store 2's A1 stays.
    DefineListas(json::array({Oferta(501, {"7890000000017"})}));
    Envia(1, 1);
    SemErros();
    EXPECT_EQ(Itens("TAB_PRODUTO_PROG", 1), QStringList{"902:A3"});
    EXPECT_EQ(Eans("TAB_PROGRAMACAO_EAN", 902), QStringList{"A3:7890000000017"});
    ComparaEstado(Sem(Estado(), [](const QString& L) { return !DaLoja(2)(L); }), Loja2);
}

TEST_F(ItensPromocao, ServiceDataThatLookLikeSqlChangeNothingButTheIntendedRows) {
    // Articles whose barcodes or codes carry quotes and SQL: the ERP has them, so they
    // are placed and end up inside the removal statements.
    Artigo(QStringLiteral("H1"), QStringLiteral("0000000078'91"));
    Artigo(QStringLiteral("H2"), QStringLiteral("'))OR(('1'='1"));
    Artigo(QStringLiteral("D'AGUA"), QStringLiteral("7890000000055"));
    Artigo(QStringLiteral("') OR 0=0 OR ('"), QStringLiteral("7890000000062"));
    Artigo(QStringLiteral("H5"), QStringLiteral("0012:COD_LOJA"));
    Artigo(QStringLiteral("H6"), QStringLiteral("078&ORDENACAO"));
    Artigo(QStringLiteral("H7"), QStringLiteral("0000000ÇÃO'78"));
    // Other promotions: one of the ERP in store 1, with barcodes, and one of store 2.
    ProgramacaoErp(900, Hoje.addDays(-1), 1, Hoje.addDays(5), 23, {"A3", "A4"}, 1);
    ProgramacaoErp(800, Hoje.addDays(-1), 1, Hoje.addDays(5), 23, {"A1", "A2"}, 2);
    Ambiente.Banco().Executa(QStringList{
        "INSERT INTO TAB_PROGRAMACAO_EAN VALUES (900, 'A3', 1, '7890000000017')",
        "INSERT INTO TAB_PROGRAMACAO_EAN VALUES (900, 'A4', 1, '7890000000024')",
        "INSERT INTO TAB_PROGRAMACAO_BRINDES_EAN VALUES (900, 'A3', 1, '7890000000017')",
        "INSERT INTO TAB_PROGRAMACAO_EAN VALUES (800, 'A1', 2, '7891234567895')",
        "INSERT INTO TAB_PROGRAMACAO_BRINDES_EAN VALUES (800, 'A2', 2, '0000007891234')"});
    // A1 goes into every promotion of the cases, even while an earlier one holds it.
    Prioridade(1, 2);

    struct {
        const char* Caso;
        std::string Recebido; // as the service sends it
        QString Produto;      // the ERP's article, empty when the barcode is unknown
        QString Ean;          // its barcode
    } Casos[] = {
        {"a quote inside a barcode", "78'91", "H1", "0000000078'91"},
        {"a barcode that closes the condition", "'))OR(('1'='1", "H2", "'))OR(('1'='1"},
        {"an article code with a quote", "7890000000055", "D'AGUA", "7890000000055"},
        {"an article code that closes the list", "7890000000062", "') OR 0=0 OR ('",
         "7890000000062"},
        {"a parameter inside a barcode", "12:COD_LOJA", "H5", "0012:COD_LOJA"},
        {"a macro inside a barcode", "78&ORDENACAO", "H6", "078&ORDENACAO"},
        {"accented letters and a quote", "ÇÃO'78", "H7", "0000000ÇÃO'78"},
        {"an unknown barcode with a quote", "1' OR '1'='1", "", ""},
        {"an unknown barcode with a comment", "') OR 1=1 --", "", ""},
        {"an unknown barcode with a statement", "x'; DELETE FROM TAB_PRODUTO_PROG; --", "", ""},
    };
    qint64 Id = 950;
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        ++Id;
        // First download: the article and A1.
        TEstado Antes = Estado();
        DefineListas(json::array({Oferta(Id, {C.Recebido, EanA1.toStdString()})}));
        Envia(1, 1);
        SemErros();
        const qint64 Prog = CodProg(Id);
        ASSERT_GT(Prog, 0);
        QStringList Esperados;
        QStringList EansEsperados;
        if (!C.Produto.isEmpty()) {
            Esperados << QStringLiteral("%1:%2").arg(Prog).arg(C.Produto);
            EansEsperados << C.Produto + u':' + C.Ean;
        }
        Esperados << QStringLiteral("%1:A1").arg(Prog);
        EansEsperados << "A1:" + EanA1;
        Esperados.sort();
        EansEsperados.sort();
        EXPECT_EQ(Itens("TAB_PRODUTO_PROG").filter(QStringLiteral("%1:").arg(Prog)), Esperados);
        EXPECT_EQ(Itens("TAB_PRODUTO_PROG_BRINDES").filter(QStringLiteral("%1:").arg(Prog)),
                  Esperados);
        EXPECT_EQ(Eans("TAB_PROGRAMACAO_EAN", Prog), EansEsperados);
        EXPECT_EQ(Eans("TAB_PROGRAMACAO_BRINDES_EAN", Prog), EansEsperados);
        ComparaEstado(Sem(Estado(), DaProgramacao(Prog)), Antes);
        if (C.Produto.isEmpty()) {
            EXPECT_EQ(Avisos(),
                      QStringList{Aviso(
                          Cabeca(0, QStringLiteral("INSERÇÃO"), Id, Prog) +
                          QStringList{"Loja = 1",
                                      "Código de barras = " + QString::fromStdString(C.Recebido),
                                      "Aviso = Código de barras não encontrado, o "
                                      "produto não foi adicionado a oferta."})});
        }

        // Next download without A1: A1's four rows of this promotion go, nothing else.
        Antes = Estado();
        DefineListas(json::array({Oferta(Id, {C.Recebido})}));
        Envia(1, 1);
        SemErros();
        const auto DeA1 = [Prog](const QString& L) {
            return DaProgramacao(Prog)(L) && L.contains(u"|COD_PRODUTO=A1|");
        };
        // With nothing placed the promotion keeps A1.
        ComparaEstado(Estado(), C.Produto.isEmpty() ? Antes : Sem(Antes, DeA1));
    }
}

TEST_F(ItensPromocao, TitlesThatLookLikeSqlAreStoredAsWritten) {
    const std::vector<std::pair<std::string, QString>> Titulos = {
        {"Leve 3' OR '1'='1", "LEVE 3' OR '1'='1"},
        {"x'); DELETE FROM TAB_PRODUTO_PROG; --", "X'); DELETE FROM TAB_PRODUTO_PROG; --"},
        {":cod_prog &ordenacao {if oracle} \"q\" ?", ":COD_PROG &ORDENACAO {IF ORACLE} \"Q\" ?"},
        {"'; update tab_programacao set des_programacao = 'x' where 1=1; --",
         "'; UPDATE TAB_PROGRAMACAO SET DES_PROGRAMACAO = 'X"},
    };
    ProgramacaoErp(900, Hoje.addDays(-1), 1, Hoje.addDays(5), 23, {"A3"});
    Prioridade(1, 2);
    // Created with these titles, then updated with each the title of the next.
    for (const size_t Desloca : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(Desloca);
        json Lista = json::array();
        for (size_t I = 0; I < Titulos.size(); ++I) {
            json P = Oferta(qint64(601 + I), {EanA1.toStdString()});
            P["titulo"] = Titulos[(I + Desloca) % Titulos.size()].first;
            Lista.push_back(P);
        }
        DefineListas(Lista);
        Envia(1, 1);
        SemErros();
        QStringList Esperados{"COD_PROG=900|DES_PROGRAMACAO=ERP 900"};
        for (size_t I = 0; I < Titulos.size(); ++I)
            Esperados << QStringLiteral("COD_PROG=%1|DES_PROGRAMACAO=").arg(901 + I) +
                             Titulos[(I + Desloca) % Titulos.size()].second;
        EXPECT_EQ(Linhas("SELECT COD_PROG, DES_PROGRAMACAO FROM TAB_PROGRAMACAO ORDER BY 1"),
                  Esperados);
        EXPECT_EQ(Itens("TAB_PRODUTO_PROG"),
                  (QStringList{"900:A3", "901:A1", "902:A1", "903:A1", "904:A1"}));
    }
}
