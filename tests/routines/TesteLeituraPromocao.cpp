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
