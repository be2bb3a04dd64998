/*
 * Lets a sales routine's test write products, tills and sales lines into the test database, run
 * the routine for one store and day, and read back the bodies the simulator received. The
 * constructor seeds three products, and Pdv and Venda each insert one row per call. EnviaDia
 * installs the AntesDeAbrir hook before it calls Envia, so the hook is in place when the source is
 * opened. Corpos then filters the simulator's recorded requests by endpoint.
 */
#pragma once

// A sales routine run as its step runs it, on sales rows written by the test: the
// source opened for one store and day, then the routine's Execute.
#include "RotinaTeste.h"
#include "data/Query.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

// One sales line as the till records it; amounts as SQL literals.
struct TLinhaVenda {
    int Loja = 1;
    int Pdv = 7;
    int Cupom = 1001;
    QDate Dia{2026, 12, 11};
    QTime Hora{9, 0};
    QString Produto = QStringLiteral("P1");
    QString Ean = QStringLiteral("7891234567895");
    QString Qtd = QStringLiteral("1");
    QString Venda = QStringLiteral("5");
    QString Total = QStringLiteral("5");
    QString Desconto = QStringLiteral("0");
    QString DescontoQuorvanta = QStringLiteral("0");
    QString Acrescimo = QStringLiteral("0");
    // These fields go into the INSERT unquoted, so these defaults store real NULLs. Only Produto,
    // Ean, Cancelado and the date and time are quoted.
    QString QtdPromocao = QStringLiteral("NULL");
    QString CodQuorvanta = QStringLiteral("NULL");
    int TipoSaida = 0;
    QString Cancelado = QStringLiteral("N");
};

template <typename TRotina> class VendasTeste : public RotinaTeste<TRotina> {
protected:
    using Base = RotinaTeste<TRotina>;

    VendasTeste(const QList<TLojaTeste>& Lojas, const QString& SqlFonte) : Base(Lojas, SqlFonte) {
        // P1 is the product that TLinhaVenda names by default, so a default line finds its
        // product.
        Executa({"INSERT INTO TAB_PRODUTO VALUES ('P1', 'ARROZ 5KG', 'N', NULL, 0, NULL)",
                 "INSERT INTO TAB_PRODUTO VALUES ('P2', 'FEIJAO', 'N', NULL, 0, NULL)",
                 "INSERT INTO TAB_PRODUTO VALUES ('P3', 'OLEO \"SOJA\"', 'N', NULL, 0, NULL)"});
    }

    // The this-> is needed because Ambiente lives in a dependent base class.
    void Executa(const QStringList& Comandos) { this->Ambiente.Banco().Executa(Comandos); }

    void Pdv(int Loja, int Pdv, const QString& Serie) {
        Executa({QStringLiteral("INSERT INTO TAB_PDV VALUES (%1, %2, '%3')")
                     .arg(Loja)
                     .arg(Pdv)
                     .arg(Serie)});
    }

    // Each chained arg fills the lowest remaining placeholder, so the calls must follow the column
    // order. %12 appears twice, so VAL_PRECO_VENDA and VAL_VENDA_PDV both get Venda.
    void Venda(const TLinhaVenda& L) {
        Executa({QStringLiteral(
                     "INSERT INTO TAB_PRODUTO_PDV (NUM_REGISTRO, COD_LOJA, NUM_PDV, "
                     "NUM_CUPOM_FISCAL, DTA_SAIDA, TIM_HORA, COD_PRODUTO, COD_EAN, TIPO_SAIDA, "
                     "FLG_CUPOM_CANCELADO, QTD_TOTAL_PRODUTO, VAL_PRECO_VENDA, VAL_VENDA_PDV, "
                     "VAL_TOTAL_PRODUTO, VAL_DESCONTO, VAL_DESCONTO_QUORVANTA, VAL_ACRESCIMO, "
                     "QTD_TOTAL_PROMOCAO, COD_QUORVANTA) VALUES (%1, %2, %3, %4, '%5', '%6', "
                     "'%7', '%8', %9, '%10', %11, %12, %12, %13, %14, %15, %16, %17, %18)")
                     .arg(++FRegistro)
                     .arg(L.Loja)
                     .arg(L.Pdv)
                     .arg(L.Cupom)
                     .arg(L.Dia.toString(Qt::ISODate), L.Hora.toString(QStringLiteral("HH:mm:ss")),
                          L.Produto, L.Ean)
                     .arg(L.TipoSaida)
                     .arg(L.Cancelado, L.Qtd, L.Venda, L.Total, L.Desconto, L.DescontoQuorvanta,
                          L.Acrescimo, L.QtdPromocao, L.CodQuorvanta)});
    }

    // The store's source for the day, with tills left out when NumPdv says so.
    void EnviaDia(int Loja, const QDate& Dia, const QString& NumPdv = QString()) {
        // Dia and NumPdv are captured by value, so the stored hook keeps its own copies.
        this->AntesDeAbrir = [Dia, NumPdv, this](TQuery& Q) {
            Q.SetParam(QStringLiteral("DTA_SAIDA"), Dia);
            // Only a source whose text carries the &NUM_PDV macro gets it set.
            if (Q.SQL().contains(QStringLiteral("&NUM_PDV")))
                Q.SetMacro(QStringLiteral("NUM_PDV"), NumPdv);
            // Prepara runs after the date and the macro are set, so a derived test can add
            // parameters or overwrite them.
            Prepara(Q);
        };
        this->Envia(Loja);
    }
    virtual void Prepara(TQuery&) {}

    // Bodies the simulator received for an endpoint, in arrival order.
    QStringList Corpos(const std::string& Endpoint) {
        QStringList R;
        for (const auto& Req : this->Simulador.Requisicoes())
            if (Req.Endpoint == Endpoint)
                R << QString::fromStdString(Req.Corpo);
        return R;
    }

    // Starts at 0 for each fixture, so the first line written gets NUM_REGISTRO 1.
    int FRegistro = 0;
};
