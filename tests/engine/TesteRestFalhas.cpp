// Failures on the way to the service: no answer at all, and the faults the
// simulator injects.
#include "DocumentosTeste.h"
#include "ServicoTeste.h"

#include "rest/ErroRest.h"

#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

using namespace DocumentosTeste;
using Relogio = std::chrono::steady_clock;

namespace {

// Builds a simulator fault. The tests pass Quantidade -1 where the fault should stay active and a
// positive count where it should hit only that many requests; Erro500 with 2 fails two calls and
// the third gets 200. Taxa is the chance each request draws the fault, and AtrasoMs is used only
// with Latencia.
TFalha Falha(TTipoFalha Tipo, int Quantidade = -1, double Taxa = 1.0, int AtrasoMs = 0) {
    TFalha F;
    F.Tipo = Tipo;
    F.Quantidade = Quantidade;
    F.Taxa = Taxa;
    F.AtrasoMs = AtrasoMs;
    return F;
}

// Runs Execute and gives back the message of the ERestTransporte it must raise.
QString ErroTransporte(TRestRequest& Req, bool& TempoEsgotado) {
    try {
        Req.Execute();
    } catch (const ERestTransporte& E) {
        // TempoEsgotado is written only on the exception path. Callers seed it with the opposite
        // of the expected value, so a missing write makes their check fail.
        TempoEsgotado = E.TempoEsgotado();
        return E.Mensagem();
    }
    // If Execute returns normally, the test is marked failed with the status received, and the
    // empty message makes the caller's own checks fail as well.
    ADD_FAILURE() << "sem exceção; status " << Req.Resposta().StatusCode();
    return {};
}

} // namespace

// A 400 ms total limit against a service that never answers. Execute must raise a timeout after
// 350 ms to 3 s, with a message naming the address but not the password, and leave the status at
// 0.
TEST_F(ServicoTeste, TempoLimiteInterrompeServicoTravadoEOSimuladorParaLogo) {
    Cliente.SetTempoLimiteTotal(std::chrono::milliseconds(400));
    Simulador.DefineFalha("barras", Falha(TTipoFalha::Travamento));
    auto Req = PedidoBarras(Cliente);

    const auto Inicio = Relogio::now();
    bool TempoEsgotado = false;
    const QString Mensagem = ErroTransporte(*Req, TempoEsgotado);
    const auto Decorrido = Relogio::now() - Inicio;
    EXPECT_TRUE(TempoEsgotado);
    EXPECT_GE(Decorrido, std::chrono::milliseconds(350));
    EXPECT_LT(Decorrido, std::chrono::seconds(3));
    EXPECT_TRUE(Mensagem.contains("Tempo limite excedido")) << Mensagem.toStdString();
    EXPECT_TRUE(Mensagem.contains(Endereco())) << Mensagem.toStdString();
    EXPECT_FALSE(Mensagem.contains(Senha));
    EXPECT_EQ(Req->Resposta().StatusCode(), 0);

    // The held request is released by the stop instead of running out its ten minutes.
    const auto InicioParada = Relogio::now();
    // Stopping the simulator must also release the handler still holding the hung request, within
    // 3 s.
    Simulador.Parar();
    EXPECT_LT(Relogio::now() - InicioParada, std::chrono::seconds(3));
}

// A count of 1 drops only the first connection. The same request object then gets 200, so a
// transport failure leaves it reusable. TempoEsgotado starts true, so the check proves a drop is
// not reported as a timeout.
TEST_F(ServicoTeste, ConexaoDerrubadaEhFalhaDeTransporteEAProximaFunciona) {
    Simulador.DefineFalha("barras", Falha(TTipoFalha::Queda, 1));
    auto Req = PedidoBarras(Cliente);
    bool TempoEsgotado = true;
    const QString Mensagem = ErroTransporte(*Req, TempoEsgotado);
    EXPECT_FALSE(TempoEsgotado);
    EXPECT_TRUE(Mensagem.contains("interrompida")) << Mensagem.toStdString();
    Req->Execute();
    EXPECT_EQ(Req->Resposta().StatusCode(), 200);
}

TEST_F(ServicoTeste, ServicoForaDoArNomeiaOEnderecoSemASenha) {
    // The address is taken before stopping; afterwards nothing listens there, and every connection
    // to it is refused.
    const QString EnderecoParado = Endereco();
    Simulador.Parar();
    // A password written into the address itself must not leak either.
    const QString SenhaCodificada = QString::fromLatin1(QUrl::toPercentEncoding(Senha));
    const QString ComCredenciais =
        QString(EnderecoParado)
            .replace("http://", QString("http://%1:%2@").arg(Usuario, SenhaCodificada));
    // The plain address and the one carrying user and password must give the same message: the
    // full target URL, built from the stopped address, with no credentials in either form.
    for (const QString& Base : {EnderecoParado, ComCredenciais}) {
        TBaseServico::SetClientBaseProdutos(Base, &Cliente);
        auto Req = PedidoBarras(Cliente);
        bool TempoEsgotado = true;
        const QString Mensagem = ErroTransporte(*Req, TempoEsgotado);
        EXPECT_TRUE(Mensagem.startsWith("Não foi possível conectar")) << Mensagem.toStdString();
        EXPECT_TRUE(Mensagem.contains(EnderecoParado + "products.apibackend.rest.server/api/"
                                                       "minoristas/10/articulos/123/barras"))
            << Mensagem.toStdString();
        EXPECT_FALSE(Mensagem.contains(Senha)) << Mensagem.toStdString();
        EXPECT_FALSE(Mensagem.contains(SenhaCodificada)) << Mensagem.toStdString();
    }
}

// An empty, blank or scheme-less store address must fail with a plain TExcecao whose message
// contains the given text. An ERestTransporte here would mean a connection was attempted.
TEST_F(ServicoTeste, LojaSemEnderecoDoServicoFalhaComMensagemClara) {
    struct Caso {
        const char* EnderecoLoja;
        const char* Trecho;
    } Casos[] = {
        {"", "não foi informado"},
        {"   ", "não foi informado"},
        {"servidor.quorvanta.local/", "deve começar com http://"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.EnderecoLoja);
        TBaseServico::SetClientBaseProdutos(C.EnderecoLoja, &Cliente);
        auto Req = PedidoBarras(Cliente);
        try {
            Req->Execute();
            ADD_FAILURE() << "sem exceção";
        } catch (const ERestTransporte& E) {
            ADD_FAILURE() << "nenhuma conexão devia ser tentada: " << E.Mensagem().toStdString();
        } catch (const TExcecao& E) {
            EXPECT_TRUE(E.Mensagem().contains(QString::fromUtf8(C.Trecho)))
                << E.Mensagem().toStdString();
        }
    }
    // The simulator's request log stays empty, so none of the three cases sent anything.
    EXPECT_TRUE(Simulador.Requisicoes().empty());
}

TEST_F(ServicoTeste, FalhasInjetadasPorEndpoint) {
    auto Req = PedidoBarras(Cliente);
    // Every call reuses the same request object and returns the status of that execution.
    auto Status = [&] {
        Req->Execute();
        return Req->Resposta().StatusCode();
    };

    // Count 2: two 500s, then the third call gets the normal 200.
    Simulador.DefineFalha("barras", Falha(TTipoFalha::Erro500, 2));
    EXPECT_EQ(Status(), 500);
    // The injected 500 is not the service's error document: it carries no appErrorCode.
    EXPECT_FALSE(Req->Resposta().Content().contains("appErrorCode"));
    EXPECT_EQ(Status(), 500);
    EXPECT_EQ(Status(), 200);

    Simulador.DefineFalha("barras", Falha(TTipoFalha::Status201, 1));
    EXPECT_EQ(Status(), 201);

    Simulador.DefineFalha("barras", Falha(TTipoFalha::NaoJson, 1));
    EXPECT_EQ(Status(), 200);
    // NaoJson keeps status 200 but answers as text/html, so callers must check the media type, not
    // only the status.
    EXPECT_EQ(Req->Resposta().MediaType(), "text/html");

    // A fault of another endpoint, or one that never wins its draw, changes nothing.
    Simulador.DefineFalha("movimientos", Falha(TTipoFalha::Erro500));
    Simulador.DefineFalha("barras", Falha(TTipoFalha::Erro500, -1, 0.0));
    Simulador.DefineFalha("barras", Falha(TTipoFalha::Latencia, 1, 1.0, 50));
    EXPECT_EQ(Status(), 200);

    // "*" applies the fault to every endpoint, so barras also gets one 500.
    Simulador.DefineFalha("*", Falha(TTipoFalha::Erro500, 1));
    EXPECT_EQ(Status(), 500);

    // Seven calls reached barras. The five failures are the two 500s, the 201, the HTML answer and
    // the "*" 500. The two accepted are the plain 200 and the delayed one, so latency is not
    // counted as a failure. Only accepted requests are stored as documents.
    const TContagem C = Simulador.Contagem("barras");
    EXPECT_EQ(C.Recebidas, 7);
    EXPECT_EQ(C.Falhas, 5);
    EXPECT_EQ(C.Aceitas, 2);
    EXPECT_EQ(Simulador.Documentos("barras").size(), 2u);
}

// At rate 0.5 over 40 calls about 20 should fail. The bounds 6 to 34 are wide so that random draws
// do not make the test fail.
TEST_F(ServicoTeste, TaxaDeFalhaAtingeParteDasRequisicoes) {
    Simulador.DefineFalha("barras", Falha(TTipoFalha::Erro500, -1, 0.5));
    auto Req = PedidoBarras(Cliente);
    int Falhas = 0;
    for (int I = 0; I < 40; ++I) {
        Req->Execute();
        Falhas += Req->Resposta().StatusCode() == 500;
    }
    EXPECT_GT(Falhas, 5);
    EXPECT_LT(Falhas, 35);
}

// Against a 64 KB limit, each oversized case must raise an ERestTransporte flagged LimiteExcedido,
// not a timeout, within 2 s. A body of exactly the limit is kept whole, so the rule is "more than
// the limit".
TEST_F(ServicoTeste, RespostaMaiorQueOLimiteEhAbandonadaComMensagemClara) {
    constexpr qint64 Limite = 64 * 1024;
    Cliente.SetTamanhoMaximoResposta(Limite);
    struct Caso {
        const char* Nome;
        TFalha Falha;
        bool Excede;
    } Casos[] = {
        // Content-Length announced: refused before the body is read.
        {"anunciada acima",
         {.Tipo = TTipoFalha::Resposta,
          .Quantidade = 1,
          .Status = 500,
          .TipoConteudo = "text/plain",
          .Corpo = std::string(Limite + 1, 'x')},
         true},
        {"anunciada no limite",
         {.Tipo = TTipoFalha::Resposta,
          .Quantidade = 1,
          .Status = 500,
          .TipoConteudo = "text/plain",
          .Corpo = std::string(Limite, 'x')},
         false},
        // Sent in chunks with no size: stopped when it reaches the limit.
        {"em partes acima",
         {.Tipo = TTipoFalha::CorpoGrande, .Quantidade = 1, .Tamanho = Limite + 1},
         true},
        {"em partes sem fim",
         {.Tipo = TTipoFalha::CorpoGrande, .Quantidade = 1, .Tamanho = 4LL * 1024 * 1024 * 1024},
         true},
        {"em partes no limite",
         {.Tipo = TTipoFalha::CorpoGrande, .Quantidade = 1, .Tamanho = Limite},
         false},
    };
    auto Req = PedidoBarras(Cliente);
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Simulador.DefineFalha("barras", C.Falha);
        const auto Inicio = Relogio::now();
        // Bodies at the limit go through, and RawBytes holds exactly Limite bytes.
        if (!C.Excede) {
            Req->Execute();
            EXPECT_EQ(Req->Resposta().RawBytes().size(), Limite);
            continue;
        }
        try {
            Req->Execute();
            ADD_FAILURE() << "sem exceção; " << Req->Resposta().RawBytes().size() << " bytes";
        } catch (const ERestTransporte& E) {
            EXPECT_TRUE(E.LimiteExcedido());
            EXPECT_FALSE(E.TempoEsgotado());
            // The message names the full target URL and gives the limit in KB: 64 * 1024 bytes is
            // shown as "64 KB".
            EXPECT_EQ(E.Mensagem(),
                      "A resposta do serviço Quorvanta em " + Endereco() +
                          "products.apibackend.rest.server/api/minoristas/10/articulos/123/barras"
                          " passou do limite de 64 KB.");
        }
        EXPECT_LT(Relogio::now() - Inicio, std::chrono::seconds(2));
        // An abandoned answer leaves status 0 and no bytes, none of the partial body.
        EXPECT_EQ(Req->Resposta().StatusCode(), 0);
        EXPECT_TRUE(Req->Resposta().RawBytes().isEmpty());
    }
    // The next answer, of normal size, goes through on the same request.
    Req->Execute();
    EXPECT_EQ(Req->Resposta().StatusCode(), 200);

    // The limit of a client that was never set keeps a service's long answers apart
    // from a runaway one.
    EXPECT_EQ(TRestClient().TamanhoMaximoResposta(), 64LL * 1024 * 1024);
}

TEST_F(ServicoTeste, CancelamentoInterrompeRequisicaoQueEsperaOServico) {
    // A 20 s limit, so only the cancellation can end the hung request within the bounds checked
    // below.
    Cliente.SetTempoLimiteTotal(std::chrono::seconds(20));
    Simulador.DefineFalha("barras", Falha(TTipoFalha::Travamento, 1));
    auto Req = PedidoBarras(Cliente);
    // Atomic because the helper thread writes the flag while the predicate reads it on the thread
    // running Execute.
    std::atomic<bool> Cancelar = false;
    Req->SetCancelamento([&Cancelar] { return Cancelar.load(); });
    Relogio::time_point MomentoCancelamento{};

    const auto Inicio = Relogio::now();
    // Cancelled once the service holds the request, so that the hang is spent on it
    // however slowly the machine delivers it.
    std::thread Engenheiro([this, &Cancelar, &MomentoCancelamento] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int I = 0; I < 500 && Simulador.Contagem("barras").Recebidas < 1; ++I)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        MomentoCancelamento = Relogio::now();
        Cancelar = true;
    });
    try {
        Req->Execute();
        ADD_FAILURE() << "sem exceção; status " << Req->Resposta().StatusCode();
    } catch (const ERestCancelado& E) {
        EXPECT_TRUE(E.Mensagem().startsWith("Envio cancelado")) << E.Mensagem().toStdString();
        EXPECT_TRUE(E.Mensagem().contains(Endereco())) << E.Mensagem().toStdString();
        EXPECT_FALSE(E.TempoEsgotado());
    } catch (const ERestTransporte& E) {
        ADD_FAILURE() << "não foi cancelada: " << E.Mensagem().toStdString();
    }
    const auto Fim = Relogio::now();
    Engenheiro.join();
    // At least 300 ms proves Execute waited for the cancellation rather than failing at once.
    EXPECT_GE(Fim - Inicio, std::chrono::milliseconds(300));
    EXPECT_LT(Fim - MomentoCancelamento, std::chrono::milliseconds(1000));
    EXPECT_EQ(Req->Resposta().StatusCode(), 0);

    // Already cancelled: nothing is sent at all.
    const auto Recebidas = Simulador.Requisicoes().size();
    // With the flag still set, Execute throws before sending: the simulator's log does not grow.
    EXPECT_THROW(Req->Execute(), ERestCancelado);
    EXPECT_EQ(Simulador.Requisicoes().size(), Recebidas);

    // Once the flag is down again the same request sends as before.
    Cancelar = false;
    Req->Execute();
    EXPECT_EQ(Req->Resposta().StatusCode(), 200);
    // A predicate that throws passes its exception on and leaves the request usable.
    Simulador.DefineFalha("barras", Falha(TTipoFalha::Travamento, 1));
    const auto Antes = Simulador.Contagem("barras").Recebidas;
    // This predicate throws only once the simulator has the new request, so the exception arises
    // mid-wait. It must leave Execute unchanged, and once the predicate is cleared with nullptr
    // the same request works again.
    Req->SetCancelamento([this, Antes]() -> bool {
        if (Simulador.Contagem("barras").Recebidas > Antes)
            throw std::runtime_error("predicado");
        return false;
    });
    EXPECT_THROW(Req->Execute(), std::runtime_error);
    Req->SetCancelamento(nullptr);
    Req->Execute();
    EXPECT_EQ(Req->Resposta().StatusCode(), 200);
}
