#pragma once

// The promotions routine run as its step runs it, against the simulator's promotion
// lists, on an ERP with a few articles: what the import wrote is read back from the
// promotion tables.
#include "RotinaTeste.h"
#include "data/Query.h"
#include "routines/Promocoes.h"

#include <nlohmann/json.hpp>

#include <QDate>

using nlohmann::json;

// Company 10: store 1 (service store 3) and store 2 (service store 5).
inline const QList<TLojaTeste> LojasPromocoes = {
    {.CodLoja = 1, .Empresa = 10, .LojaQuorvanta = 3},
    {.CodLoja = 2, .Empresa = 10, .LojaQuorvanta = 5},
};

class PromocoesTeste : public RotinaTeste<TPromocoes> {
protected:
    PromocoesTeste() : RotinaTeste(LojasPromocoes, TPromocoes::KSqlPromocoes) {
        // The database judges "ends today or later" by its own date: the program's
        // clock is put on the same day.
        Ambiente.Relogio().Definir(QDateTime(Hoje, QTime(10, 0)));
        // Articles A1..A4 in both stores; A5 only in store 2.
        QStringList Sql;
        const char* Artigos[][2] = {{"A1", "7891234567895"},
                                    {"A2", "0000007891234"},
                                    {"A3", "7890000000017"},
                                    {"A4", "7890000000024"},
                                    {"A5", "7890000000031"}};
        for (const auto& A : Artigos) {
            Sql << QStringLiteral("INSERT INTO TAB_PRODUTO VALUES ('%1', 'ARTIGO %1', 'N', "
                                  "NULL, 0, NULL)")
                       .arg(QLatin1String(A[0]))
                << QStringLiteral("INSERT INTO TAB_CODIGO_BARRA VALUES ('%1', '%2')")
                       .arg(QLatin1String(A[1]), QLatin1String(A[0]));
            for (const int Loja : {1, 2})
                if (Loja == 2 || QLatin1String(A[0]) != QLatin1String("A5"))
                    Sql << QStringLiteral("INSERT INTO TAB_PRODUTO_LOJA VALUES ('%1', %2, 9.90, "
                                          "NULL, NULL)")
                               .arg(QLatin1String(A[0]))
                               .arg(Loja);
        }
        Sql << "INSERT INTO TAB_PROXIMO_CODIGO VALUES ('COD_PROG', 1)";
        Ambiente.Banco().Executa(Sql);
    }

    // A promotion's validity by default: running today, whatever day the test runs.
    static QDate Inicio() { return QDate::currentDate().addDays(-11); }
    static QDate Fim() { return QDate::currentDate().addDays(19); }
    static QString Data(const QDate& D) { return D.toString(QStringLiteral("dd/MM/yyyy")); }

    // A promotion of the service as its list carries it.
    static json Promocao(qint64 Id, const std::string& Tipo, const std::vector<std::string>& Eans,
                         json Detalhes = json::object(), int Cantidad = 3) {
        json Artigos = json::array();
        for (const auto& E : Eans)
            Artigos.push_back({{"codigoBarras", E}});
        Detalhes["condiciones"] = {{"items", {{{"cantidad", Cantidad}, {"articulos", Artigos}}}}};
        if (!Detalhes.contains("beneficios"))
            Detalhes["beneficios"] = nullptr;
        return {
            {"id", std::to_string(Id)},
            {"tipo", Tipo},
            {"titulo", "Promocao " + std::to_string(Id)},
            {"vigenciaDesde", Inicio().toString(Qt::ISODate).toStdString() + "T00:00:00.000-0300"},
            {"vigenciaHasta", Fim().toString(Qt::ISODate).toStdString() + "T23:59:59.000-0300"},
            {"detalles", Detalhes}};
    }

    // The service's lists of service store 3 (store 1) and the per-ticket limit of
    // every promotion named in them (2 unless Limites says otherwise).
    void DefineListas(const json& Aceitas, const json& Rejeitadas = json::array(),
                      const std::map<std::string, json>& Limites = {},
                      const std::string& Loja = "10/3") {
        json Fixture = Simulador.Estado().Promocoes();
        if (!Fixture.is_object())
            Fixture = json::object();
        Fixture["promociones"][Loja + "/aceptada"] = {{"results", Aceitas}};
        Fixture["promociones"][Loja + "/rechazada"] = {{"results", Rejeitadas}};
        for (const json* Lista : {&Aceitas, &Rejeitadas})
            for (const auto& P : *Lista)
                if (P.contains("id")) {
                    const std::string Id =
                        P["id"].is_string() ? P["id"].get<std::string>() : P["id"].dump();
                    const auto It = Limites.find(Id);
                    Fixture["promocionesXTicket"][Loja + "/" + Id] =
                        It != Limites.end() ? It->second : json{{"limitePromocionesPorTicket", 2}};
                }
        Simulador.Estado().DefinePromocoes(Fixture);
    }

    // A promotion already in the ERP (not from the service unless CodQuorvanta), with
    // its articles.
    void ProgramacaoErp(int CodProg, const QDate& Inicio, int HoraInicio, const QDate& Fim,
                        int HoraFim, const QStringList& Artigos, int Loja = 1,
                        const QString& CodQuorvanta = QStringLiteral("NULL")) {
        QStringList Sql{
            QStringLiteral("INSERT INTO TAB_PROGRAMACAO (COD_PROG, DES_PROGRAMACAO, DTA_INICIAL, "
                           "DTA_FINAL, FLG_INICIO, HOR_INICIO, HOR_FINAL, TIPO_PROGRAMACAO, "
                           "COD_QUORVANTA, COD_LOJA, FLG_QUORVANTA_ACEITA) VALUES (%1, 'ERP %1', "
                           "'%2', '%3', 'S', %4, %5, 1, %6, %7, 'S')")
                .arg(CodProg)
                .arg(Inicio.toString(Qt::ISODate), Fim.toString(Qt::ISODate))
                .arg(HoraInicio)
                .arg(HoraFim)
                .arg(CodQuorvanta)
                .arg(Loja)};
        for (const QString& A : Artigos)
            Sql << QStringLiteral("INSERT INTO TAB_PRODUTO_PROG (COD_PROG, COD_PRODUTO, COD_LOJA, "
                                  "VAL_PROG, FLG_CARGA_PDV) VALUES (%1, '%2', %3, 0, 'S')")
                       .arg(CodProg)
                       .arg(A)
                       .arg(Loja)
                << QStringLiteral("INSERT INTO TAB_PRODUTO_PROG_BRINDES VALUES (%1, '%2', %3)")
                       .arg(CodProg)
                       .arg(A)
                       .arg(Loja);
        Ambiente.Banco().Executa(Sql);
    }

    void Prioridade(int Loja, int Tipo) {
        Ambiente.Banco().Executa(
            QStringList{QStringLiteral("UPDATE TAB_PARAMETRO_LOJA SET TIPO_ORDEM_PROMOCAO = %1 "
                                       "WHERE COD_LOJA = %2")
                            .arg(Tipo)
                            .arg(Loja)});
    }

    // "COD_PROG:COD_PRODUTO" of a table's rows of the store, in order.
    QStringList Itens(const QString& Tabela, int Loja = 1) {
        QStringList R;
        for (const QString& L :
             Linhas(QStringLiteral("SELECT COD_PROG, COD_PRODUTO FROM %1 WHERE COD_LOJA = %2 "
                                   "ORDER BY COD_PROG, COD_PRODUTO")
                        .arg(Tabela)
                        .arg(Loja)))
            R << L.section(u'|', 0, 0).section(u'=', 1) + u':' +
                     L.section(u'|', 1, 1).section(u'=', 1);
        return R;
    }

    // The warnings of the routine's worker.
    QStringList Avisos() const {
        QStringList R;
        for (const auto& T : TProcesso::Threads())
            R << T->Avisos;
        return R;
    }
    QStringList Erros() const {
        QStringList R;
        for (const auto& T : TProcesso::Threads())
            R << T->Erros;
        return R;
    }

    const QDate Hoje = QDate::currentDate();
};
