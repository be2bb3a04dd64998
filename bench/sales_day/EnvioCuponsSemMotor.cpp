/*
 * Sends a day's tickets without the engine and the routine, one worker per connection. For each
 * record index of the source query, Prepara builds the ticket's URL and a JSON body from the
 * ticket row plus its lines and payments, read with statements prepared once in the constructor;
 * after the POST, Grava receives that same body with the response and writes the ticket's status
 * row. The body is built by appending fields that each end in a comma: FechaObjeto turns the last
 * comma into a brace, and Fecha does the same for arrays. Executa passes ExecutaEnvioBench a
 * factory that makes one TTrabalhoCupons per connection, and every worker reads the same source
 * query.
 */
#include "EnvioCuponsSemMotor.h"

#include "data/Query.h"
#include "routines/Cupons.h"
#include "util/Excecao.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace {

// A JSON string: the ERP's texts hold no control characters, only quotes and
// backslashes need escaping.
void AnexaTexto(QByteArray& Json, const QString& Texto) {
    Json += '"';
    // The text is escaped byte by byte in UTF-8; bytes of multibyte characters have the high bit
    // set, so they never match a quote or a backslash and pass through unchanged.
    for (const char C : Texto.toUtf8()) {
        if (C == '"' || C == '\\')
            Json += '\\';
        Json += C;
    }
    Json += '"';
}

void AnexaCampo(QByteArray& Json, const char* Nome, const QString& Texto) {
    Json += '"';
    Json += Nome;
    Json += "\":";
    AnexaTexto(Json, Texto);
    Json += ',';
}

// A number as the driver read it.
void AnexaNumero(QByteArray& Json, const char* Nome, const QVariant& Valor) {
    Json += '"';
    Json += Nome;
    Json += "\":";
    // A null value is written as 0; any other value is written unquoted, as the text that toString
    // gives for it.
    Json += Valor.isNull() ? QByteArray("0") : Valor.toString().toLatin1();
    Json += ',';
}

void FechaObjeto(QByteArray& Json) {
    // Overwrites the comma after the last field, so the object needs at least one field after its
    // '{'; every caller appends several.
    Json.back() = '}';
}

// One thread's work on its own connection, with the two reads and the status insert
// prepared once on it.
class TTrabalhoCupons final : public TTrabalhoBench {
public:
    TTrabalhoCupons(const TQuery& Qry, const TOpcoesEnvioBench& Opcoes, TConexao& Cnx)
        : FQry(Qry), FOpcoes(Opcoes), FItens(Cnx.Banco()), FPagtos(Cnx.Banco()),
          FStatus(Cnx.Banco()) {
        // Each statement is prepared once and reused for every ticket; forward-only because the
        // rows are read once, in order. A failed prepare throws from the constructor, so the
        // worker is never built.
        for (auto [Q, Sql] : {std::pair{&FItens, TCupons::KSqlCupomItens},
                              std::pair{&FPagtos, TCupons::KSqlCupomPagtos},
                              std::pair{&FStatus, TCupons::SqlIns(Cnx.TipoBD())}}) {
            Q->setForwardOnly(true);
            if (!Q->prepare(Sql))
                throw EBancoDados(Q->lastError().text());
        }
    }

    TEnvioRegistroBench Prepara(int Idx) override {
        const TQuery& Qry = FQry;
        // For example, with company "10", store "1" and till "3", the URL is the base followed by
        // "minoristas/10/locales/1/cajas/3/movimientos".
        const std::string Url =
            FOpcoes.BaseProdutos + "minoristas/" +
            Qry.Texto(Idx, QStringLiteral("COD_EMPRESA_QUORVANTA")).toStdString() + "/locales/" +
            Qry.Texto(Idx, QStringLiteral("COD_LOJA_QUORVANTA")).toStdString() + "/cajas/" +
            Qry.Texto(Idx, QStringLiteral("NUM_PDV")).toStdString() + "/movimientos";
        return {Url, Corpo(Qry, Idx)};
    }

    bool Grava(int Idx, const TEnvioRegistroBench& Envio, const std::string& Resposta) override {
        // The status row takes the ticket's key and marks it sent (status 0, HTTP 200), storing
        // the body that was posted and the response.
        DefineChave(FStatus, FQry, Idx);
        FStatus.bindValue(QStringLiteral(":TIPO_STATUS_ENVIO"), 0);
        FStatus.bindValue(QStringLiteral(":TIPO_HTTP_STATUS"), 200);
        FStatus.bindValue(QStringLiteral(":DES_JSON_ERRO"), QString());
        FStatus.bindValue(QStringLiteral(":DES_JSON_ENVIO"), QString::fromUtf8(Envio.Corpo));
        FStatus.bindValue(QStringLiteral(":DES_JSON_RETORNO"), QString::fromStdString(Resposta));
        const bool Ok = FStatus.exec();
        // Releases the statement so that it can run again for the next ticket.
        FStatus.finish();
        return Ok;
    }

private:
    // The ticket's body, its lines and payments read with the ticket's key.
    QByteArray Corpo(const TQuery& Qry, int Idx) {
        QByteArray Json;
        Json.reserve(4096);
        Json += '{';
        AnexaCampo(Json, "cnpjLocal", Qry.Texto(Idx, QStringLiteral("NUM_CGC")));
        AnexaCampo(Json, "fechaOperacion",
                   Qry.Valor(Idx, QStringLiteral("DTA_SAIDA")).toDate().toString(Qt::ISODate) +
                       u'T' + Qry.Texto(Idx, QStringLiteral("TIM_HORA")) +
                       QStringLiteral(".000-0300"));
        AnexaCampo(Json, "numeroSerieEcf", Qry.Texto(Idx, QStringLiteral("NUM_SERIE_FABR")));
        AnexaNumero(Json, "total", Qry.Valor(Idx, QStringLiteral("VAL_TOTAL")));
        AnexaNumero(Json, "descuentoTotal", Qry.Valor(Idx, QStringLiteral("VAL_DESCONTO")));
        AnexaCampo(Json, "numeroCuponFiscal", Qry.Texto(Idx, QStringLiteral("NUM_CUPOM_FISCAL")));
        AnexaNumero(Json, "numeroOperacionFiscal",
                    Qry.Valor(Idx, QStringLiteral("NUM_CUPOM_FISCAL")));

        // The lines are read with the ticket's key, and their columns are taken by position in the
        // routine's statement.
        Abre(FItens, Qry, Idx);
        int Itens = 0;
        Json += "\"detalles\":[";
        while (FItens.next()) {
            ++Itens;
            Json += '{';
            AnexaNumero(Json, "codigoTipoDetalle", FItens.value(0));
            AnexaCampo(Json, "codigoArticulo", FItens.value(1).toString());
            AnexaCampo(Json, "codigoBarras", FItens.value(2).toString());
            AnexaCampo(Json, "descripcionArticulo", FItens.value(3).toString());
            AnexaNumero(Json, "cantidad", FItens.value(4));
            AnexaNumero(Json, "importeUnitario", FItens.value(6));
            AnexaNumero(Json, "importe", FItens.value(7));
            AnexaNumero(Json, "descuento", FItens.value(8));
            FechaObjeto(Json);
            Json += ',';
        }
        FItens.finish();
        Fecha(Json, Itens > 0);
        Json += "\"pagos\":[";
        Abre(FPagtos, Qry, Idx);
        bool Algum = false;
        while (FPagtos.next()) {
            Algum = true;
            Json += '{';
            AnexaNumero(Json, "importe", FPagtos.value(2));
            AnexaNumero(Json, "codigoTipoPago", FPagtos.value(0));
            AnexaCampo(Json, "descripcionFormaPago", FPagtos.value(1).toString());
            FechaObjeto(Json);
            Json += ',';
        }
        FPagtos.finish();
        Fecha(Json, Algum);
        // The item count is the number of line rows read. Fecha has already written "],", so the
        // object ends with this field.
        Json += "\"cantidadItems\":" + QByteArray::number(Itens) + '}';
        return Json;
    }

    static void DefineChave(QSqlQuery& Q, const TQuery& Qry, int Idx) {
        // All three statements must use these parameter names: the three key columns are bound as
        // integers, and the date as the driver read it.
        for (const char* Campo : {"NUM_CUPOM_FISCAL", "NUM_PDV", "COD_LOJA"})
            Q.bindValue(QLatin1Char(':') + QLatin1String(Campo),
                        Qry.Inteiro(Idx, QString::fromLatin1(Campo)));
        Q.bindValue(QStringLiteral(":DTA_SAIDA"), Qry.Valor(Idx, QStringLiteral("DTA_SAIDA")));
    }

    static void Abre(QSqlQuery& Q, const TQuery& Qry, int Idx) {
        DefineChave(Q, Qry, Idx);
        if (!Q.exec())
            throw EBancoDados(Q.lastError().text());
    }

    // Ends an array whose entries each left a trailing comma.
    static void Fecha(QByteArray& Json, bool Algum) {
        // An empty array has no trailing comma to chop, so it comes out as "[]".
        if (Algum)
            Json.chop(1);
        Json += "],";
    }

    // Both are held by reference, so the query and the options must outlive the worker; every
    // thread reads the same query.
    const TQuery& FQry;
    const TOpcoesEnvioBench& FOpcoes;
    QSqlQuery FItens;
    QSqlQuery FPagtos;
    QSqlQuery FStatus;
};

} // namespace

TResultadoEnvioBench TEnvioCuponsSemMotor::Executa(const TQuery& Qry,
                                                   const TOpcoesEnvioBench& Opcoes) {
    // The factory is called once for each connection; its integer argument is ignored.
    return ExecutaEnvioBench(
        Opcoes, QStringLiteral("EnvioCuponsSemMotor"),
        [&](TConexao& Cnx, int) { return std::make_unique<TTrabalhoCupons>(Qry, Opcoes, Cnx); });
}
