/*
 * Turns the service's promotion answers into TDadosPromocao and TMecanicaPromocao values without
 * touching a connection. A list answer is split into promotion objects, each read by LePromocao. A
 * detail answer gives the per-ticket limit through LimiteDoDetalhe. MecanicaPromocao derives the
 * header mechanics from the promotion's kind. The member readers InteiroJson, DecimalJson and
 * DataJson raise EConversao naming the member, and TextoJson renders the offending value in those
 * messages.
 */
#include "LeituraPromocao.h"

#include "util/Arredondamento.h"
#include "util/Excecao.h"
#include "util/Utilidades.h"

#include <QJsonDocument>

#include <cmath>

QJsonArray PromocoesDaLista(const QString& Conteudo) {
    // A parse error gives a null document, and object() of anything but an object is empty, so
    // "results" is then undefined and toArray yields an empty array rather than raising.
    return QJsonDocument::fromJson(Conteudo.toUtf8())
        .object()
        .value(QStringLiteral("results"))
        .toArray();
}

TDadosPromocao LePromocao(const QJsonObject& P) {
    TDadosPromocao D;
    D.Tipo = P.value(QStringLiteral("tipo")).toString();
    // Only the id raises here; the text members read as empty when they are absent or not strings.
    D.Id = InteiroJson(P.value(QStringLiteral("id")), QStringLiteral("id"));
    D.Titulo = P.value(QStringLiteral("titulo")).toString();
    D.VigenciaDesde = P.value(QStringLiteral("vigenciaDesde")).toString();
    D.VigenciaHasta = P.value(QStringLiteral("vigenciaHasta")).toString();
    D.Detalhes = P.value(QStringLiteral("detalles")).toObject();
    // at(0) of an empty or missing array is undefined and toObject makes it empty, so a promotion
    // without conditions gets an empty Condicao and no Articulos, and MecanicaPromocao later
    // raises on "cantidad".
    D.Condicao = D.Detalhes.value(QStringLiteral("condiciones"))
                     .toObject()
                     .value(QStringLiteral("items"))
                     .toArray()
                     .at(0)
                     .toObject();
    D.Articulos = D.Condicao.value(QStringLiteral("articulos")).toArray();
    const QJsonValue Beneficios = D.Detalhes.value(QStringLiteral("beneficios"));
    // Only an explicit null takes the first branch; a missing "beneficios" is undefined, goes
    // through the second, and ends as undefined from at(0) of an empty array.
    D.Beneficio = Beneficios.isNull()
                      ? QJsonValue(QJsonValue::Null)
                      : Beneficios.toObject().value(QStringLiteral("items")).toArray().at(0);
    return D;
}

qint64 LimiteDoDetalhe(const QString& Conteudo) {
    // A non-object answer reads as an empty object, so the member is undefined and InteiroJson
    // raises.
    const QJsonObject Detalhe = QJsonDocument::fromJson(Conteudo.toUtf8()).object();
    return InteiroJson(Detalhe.value(QStringLiteral("limitePromocionesPorTicket")),
                       QStringLiteral("limitePromocionesPorTicket"));
}

TMecanicaPromocao MecanicaPromocao(const TDadosPromocao& D) {
    const auto Cantidad = [&D] {
        return InteiroJson(D.Condicao.value(QStringLiteral("cantidad")),
                           QStringLiteral("cantidad"));
    };
    TMecanicaPromocao M;
    // Take 3, pay 2: cantidad 3 and paga 2 give Tipo 1, QtdPrecoDif 2, QtdBrindes 1 and TipoAplic
    // 0, with TipoPrecoDif and ValPrecoDif left at 0.
    if (D.Tipo == u"LLEVA_PAGA") {
        const qint64 Paga =
            InteiroJson(D.Detalhes.value(QStringLiteral("paga")), QStringLiteral("paga"));
        M.Tipo = 1;
        M.QtdPrecoDif = Paga;
        // Two integers each in range can still differ beyond one.
        if (__builtin_sub_overflow(Cantidad(), Paga, &M.QtdBrindes))
            throw EConversao(
                QStringLiteral("Quantidades fora do limite na promoção leve e pague %1.")
                    .arg(D.Id));
        M.TipoAplic = 0;
    } else if (D.Tipo == u"DESCUENTO_VARIABLE") {
        M.QtdPrecoDif = Cantidad();
        M.TipoPrecoDif = 1;
        M.ValPrecoDif = double(InteiroJson(D.Detalhes.value(QStringLiteral("descuento")),
                                           QStringLiteral("descuento")));
    } else {
        const qint64 Quantidade = Cantidad();
        // Checked before the division below, which would otherwise divide by zero.
        if (Quantidade == 0)
            throw EConversao(
                QStringLiteral("Quantidade 0 na promoção de preço fixo %1.").arg(D.Id));
        M.QtdPrecoDif = Quantidade;
        M.ValPrecoDif =
            DecimalJson(D.Detalhes.value(QStringLiteral("precio")), QStringLiteral("precio")) /
            double(Quantidade);
    }
    return M;
}

QDate DataJson(const QString& Texto, const QString& Nome) {
    // left(10) keeps the day of a timestamp, so "2024-05-01T00:00:00.000-0300" reads as
    // 2024-05-01; empty or short text gives an invalid date and raises.
    const QDate D = QDate::fromString(Texto.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!D.isValid())
        throw EConversao(QStringLiteral("'%1' não é uma data válida (%2)").arg(Texto, Nome));
    return D;
}

QString TextoJson(const QJsonValue& Valor) {
    if (Valor.isString())
        return Valor.toString();
    if (Valor.isDouble())
        return TextoDecimalDe(Valor.toDouble());
    return QString();
}

QString CodigoBarrasRecebido(const QJsonValue& Artigo) {
    return TextoJson(Artigo.toObject().value(QStringLiteral("codigoBarras")));
}

QString EanDoCodigo(const QString& Recebido) {
    // Pads on the left with "0" to 13 characters, so "012345678905" becomes "0012345678905".
    return PreencheTexto(Recebido, 13, QStringLiteral("0"), QLatin1Char('L'));
}

bool TipoPromocaoSuportado(const QString& Tipo) {
    return Tipo == u"LLEVA_PAGA" || Tipo == u"DESCUENTO_VARIABLE" || Tipo == u"PRECIO_FIJO";
}

qint64 InteiroJson(const QJsonValue& Valor, const QString& Nome) {
    bool Ok = false;
    qint64 N = 0;
    if (Valor.isString()) {
        // Surrounding spaces are ignored; "12.0", "" or text with letters fail toLongLong and
        // leave Ok false.
        N = Valor.toString().trimmed().toLongLong(&Ok);
    } else if (Valor.isDouble()) {
        const double D = Valor.toDouble();
        // Converted only once known to fit: a number beyond the integers has no value.
        Ok = D == std::floor(D) && std::abs(D) < 9.0e15;
        if (Ok)
            N = qint64(D);
    }
    // Booleans, null, arrays, objects and undefined values never set Ok, so they raise here too.
    if (!Ok)
        throw EConversao(
            QStringLiteral("'%1' não é um valor inteiro válido (%2)").arg(TextoJson(Valor), Nome));
    return N;
}

double DecimalJson(const QJsonValue& Valor, const QString& Nome) {
    if (Valor.isDouble())
        return Valor.toDouble();
    bool Ok = false;
    // The service writes "." whatever the machine's regional settings.
    const double D = Valor.isString() ? Valor.toString().trimmed().toDouble(&Ok) : 0;
    // "inf" and "nan" read as numbers but are no price.
    if (!Ok || !std::isfinite(D))
        throw EConversao(
            QStringLiteral("'%1' não é um valor numérico válido (%2)").arg(TextoJson(Valor), Nome));
    return D;
}

QString TituloProgramacao(const QString& Titulo, int Tamanho) {
    // The title is cut before it is upper-cased, and only a to z shift by the code distance from
    // 'a' to 'A': "café promo" with Tamanho 6 gives "CAFé P".
    QString R = Titulo.left(Tamanho);
    for (QChar& C : R)
        if (C >= u'a' && C <= u'z')
            C = QChar(C.unicode() - (u'a' - u'A'));
    return R;
}
