// The promotion answers read apart from the database, on answers the service should
// never send but a broken or hostile one could: what cannot be read raises EConversao
// naming the member, which ends the store's list as any unreadable promotion does.
// The answers that once broke the reading under the fuzzer (fuzz/corpus/promocoes) are
// rows here.
#include "routines/LeituraPromocao.h"
#include "util/Excecao.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The value read as text, or "erro: " and the message.
QString Lido(const std::function<QString()>& Leitura) {
    try {
        return Leitura();
    } catch (const EConversao& E) {
        return QStringLiteral("erro: ") + E.Mensagem();
    }
}

QString Limite(const char* Resposta) {
    return Lido([&] { return QString::number(LimiteDoDetalhe(QString::fromUtf8(Resposta))); });
}

} // namespace

TEST(LeituraPromocao, ThePerTicketLimitIsAnIntegerOrTheAnswerIsRefused) {
    const struct {
        const char* Resposta;
        const char* Esperado;
    } KCasos[] = {
        {R"({"limitePromocionesPorTicket":2})", "2"},
        {R"({"limitePromocionesPorTicket":" 5 "})", "5"},
        {R"({"limitePromocionesPorTicket":"9223372036854775807"})", "9223372036854775807"},
        {R"({"limitePromocionesPorTicket":2.5})",
         "erro: '2.5' não é um valor inteiro válido (limitePromocionesPorTicket)"},
        {R"({"limitePromocionesPorTicket":"dois"})",
         "erro: 'dois' não é um valor inteiro válido (limitePromocionesPorTicket)"},
        {R"({"limitePromocionesPorTicket":null})",
         "erro: '' não é um valor inteiro válido (limitePromocionesPorTicket)"},
        {R"({})", "erro: '' não é um valor inteiro válido (limitePromocionesPorTicket)"},
        {"<html>502</html>", "erro: '' não é um valor inteiro válido (limitePromocionesPorTicket)"},
        // Far beyond the integers: refused without converting it (the fuzzer's first
        // find, an undefined conversion of a double to an integer).
        {R"({"limitePromocionesPorTicket":-92233720368547758084})",
         "erro: '-92233720368547800000' não é um valor inteiro válido "
         "(limitePromocionesPorTicket)"},
    };
    for (const auto& C : KCasos)
        EXPECT_EQ(Limite(C.Resposta), QString::fromUtf8(C.Esperado)) << C.Resposta;
}

namespace {

// The header's mechanics of the first promotion of a list answer, as
// Tipo|QtdPrecoDif|QtdBrindes|TipoPrecoDif|ValPrecoDif|TipoAplic, or the error.
QString Mecanica(const char* Promocao) {
    return Lido([&] {
        const QJsonArray Lista = PromocoesDaLista(
            QStringLiteral(R"({"results":[%1]})").arg(QString::fromUtf8(Promocao)));
        const TMecanicaPromocao M = MecanicaPromocao(LePromocao(Lista.at(0).toObject()));
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(M.Tipo)
            .arg(M.QtdPrecoDif)
            .arg(M.QtdBrindes)
            .arg(M.TipoPrecoDif)
            .arg(M.ValPrecoDif)
            .arg(M.TipoAplic);
    });
}

} // namespace

TEST(LeituraPromocao, TheMechanicsOfEachKindOrWhyTheyCannotBeRead) {
    const struct {
        const char* Promocao;
        const char* Esperado;
    } KCasos[] = {
        {R"({"id":1,"tipo":"LLEVA_PAGA","detalles":{"paga":2,
             "condiciones":{"items":[{"cantidad":3}]}}})",
         "1|2|1|0|0|0"},
        {R"({"id":2,"tipo":"DESCUENTO_VARIABLE","detalles":{"descuento":"20",
             "condiciones":{"items":[{"cantidad":2}]}}})",
         "2|2|0|1|20|2"},
        {R"({"id":3,"tipo":"PRECIO_FIJO","detalles":{"precio":"12.90",
             "condiciones":{"items":[{"cantidad":2}]}}})",
         "2|2|0|0|6.45|2"},
        {R"({"id":4,"tipo":"PRECIO_FIJO","detalles":{"precio":1,
             "condiciones":{"items":[{"cantidad":0}]}}})",
         "erro: Quantidade 0 na promoção de preço fixo 4."},
        {R"({"id":5,"tipo":"LLEVA_PAGA","detalles":{"paga":2,"condiciones":{"items":[]}}})",
         "erro: '' não é um valor inteiro válido (cantidad)"},
        // Each count within the integers, their difference beyond them: refused
        // instead of an undefined subtraction.
        {R"({"id":6,"tipo":"LLEVA_PAGA","detalles":{"paga":"1",
             "condiciones":{"items":[{"cantidad":"-9223372036854775808"}]}}})",
         "erro: Quantidades fora do limite na promoção leve e pague 6."},
        {R"({"id":7,"tipo":"LLEVA_PAGA","detalles":{"paga":"-9223372036854775807",
             "condiciones":{"items":[{"cantidad":"9223372036854775807"}]}}})",
         "erro: Quantidades fora do limite na promoção leve e pague 7."},
        // Words a number reader takes for numbers are no price.
        {R"({"id":8,"tipo":"PRECIO_FIJO","detalles":{"precio":"inf",
             "condiciones":{"items":[{"cantidad":1}]}}})",
         "erro: 'inf' não é um valor numérico válido (precio)"},
        {R"({"id":9,"tipo":"PRECIO_FIJO","detalles":{"precio":" nan ",
             "condiciones":{"items":[{"cantidad":1}]}}})",
         "erro: ' nan ' não é um valor numérico válido (precio)"},
        {R"({"id":10,"tipo":"PRECIO_FIJO","detalles":{"precio":"1e999",
             "condiciones":{"items":[{"cantidad":1}]}}})",
         "erro: '1e999' não é um valor numérico válido (precio)"},
    };
    for (const auto& C : KCasos)
        EXPECT_EQ(Mecanica(C.Promocao), QString::fromUtf8(C.Esperado)) << C.Promocao;
}
