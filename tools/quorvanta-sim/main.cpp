// quorvanta-sim: the Quorvanta service simulator as a program, for the demo and for
// trying the agent by hand. Runs until SIGINT or SIGTERM.
#include "SimuladorQuorvanta.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const Ajuda = R"(Uso: quorvanta-sim [opções]

Simulador do serviço Quorvanta. Escuta somente em 127.0.0.1 e, ao iniciar,
escreve a porta na primeira linha da saída ("PORTA=<número>").

Opções:
  --porta N              porta em 127.0.0.1 (padrão 0: o sistema escolhe uma livre)
  --usuario NOME:SENHA   usuário aceito na autenticação básica; repita para vários.
                         Sem nenhum usuário, as credenciais não são verificadas.
  --promocoes ARQUIVO    promoções por loja e estado, no formato
                           {"promociones": {"<minoId>/<idLocal>/<estado>": {"results": [...]}},
                            "promocionesXTicket": {"<minoId>/<idLocal>/<idPromo>":
                                                     {"limitePromocionesPorTicket": 2}}}
                         (estado: aceptada ou rechazada). Loja e estado ausentes
                         respondem {"results": []}; uma promoção listada sem limite
                         próprio responde limitePromocionesPorTicket 1.
  --falha ENDPOINT=TIPO[:QUANTIDADE[:TAXA[:ATRASO_MS]]]
                         falha injetada; repita para várias. ENDPOINT é articulos,
                         precios, barras, promociones, promocionesXTicket,
                         movimientos, cierresDiarios, cierresPromociones ou * (todos).
                         TIPO: erro500, status201, latencia, travamento, queda, naoJson,
                         corpoGrande (300 MB sem Content-Length).
                         QUANTIDADE: requisições atingidas (-1, o padrão: todas);
                         TAXA: chance de cada requisição ser atingida (0 a 1, padrão 1);
                         ATRASO_MS: demora da latência ou duração do travamento
                         (travamento padrão: 600000).
                         Ex.: --falha movimientos=erro500:3  --falha '*=latencia:-1:1:50'
  --threads N            requisições atendidas ao mesmo tempo (padrão 32); cada
                         conexão mantida aberta ocupa uma enquanto dura
  --keep-alive S         segundos que uma conexão ociosa fica aberta (padrão 1)
  --semente N            semente do sorteio das falhas por taxa (padrão: aleatória)
  --arquivo-porta ARQ    também grava a porta neste arquivo
  --certificado ARQ      certificado do servidor (PEM); com --chave, atende por https
  --chave ARQ            chave privada do certificado (PEM)
  -h, --help             mostra esta ajuda

Documentos recebidos (POST/PUT):
  o corpo deve ser um objeto JSON (senão 400 JSON_INVALIDO) enviado como
  application/json (senão 415). Os membros de cada endpoint são conferidos: um
  ausente responde 400 {"appErrorCode":"CAMPO_OBLIGATORIO","campo":"<caminho>"};
  um de tipo ou formato errado, 400 com CAMPO_INVALIDO. O caminho aponta o membro
  dentro do documento, com índices a partir de 0: "detalles[2].cantidad", "pagos[0]".
  Em movimientos são conferidos também os objetos de "detalles", "descuentos" e
  "pagos" ("descripcionArticulo" e "descripcionFormaPago" podem faltar;
  "descuentos", quando presente, não pode ser vazio; "idPromocion" é obrigatório
  no desconto DescXLineaCombo), "cantidadItems" igual ao número de detalles e
  "fechaOperacion" no formato 2020-05-22T14:03:09.000-0300 (ou terminado em Z).
  Em cierresDiarios e cierresPromociones, "fechaVentas" deve ser uma data
  aaaa-mm-dd existente. Um documento recusado não é guardado nem ocupa a sua
  chave. Outro com a chave de um já aceito (empresa, loja e caixa do endereço
  mais numeroCuponFiscal; fechaVentas; ou fechaVentas, codigoArticulo, codigoGTIN
  e codigoPromocion) responde 409 com MOVIMIENTO_YA_EXISTE, CIERRE_DIARIO_YA_EXISTE
  ou CIERRE_PROMOCION_YA_EXISTE.

Administração (HTTP, sem autenticação):
  GET /_admin/contagens, GET /_admin/documentos/<endpoint>, GET /_admin/requisicoes,
  GET|POST|DELETE /_admin/falhas, GET|PUT /_admin/promocoes, POST /_admin/reset.
  POST /_admin/falhas recebe {"endpoint":"movimientos","tipo":"erro500","quantidade":3,
  "taxa":1,"atrasoMs":0} ou uma lista; o tipo "resposta" aceita ainda "status",
  "tipoConteudo" e "corpo"; o tipo "corpoGrande" aceita "tamanho" (bytes); "trecho"
  restringe a falha às requisições cujo endereço o contém (ex.: "/cajas/3/").
Redirecionamento para testes: /_redirect/[CÓDIGO/]<caminho> responde CÓDIGO
  (padrão 307) com Location /<caminho>; um <caminho> que começa com http:// ou
  https:// é usado como está (ex.: /_redirect/http://127.0.0.1:8080/x).
)";

// Prints the message with a hint to stderr and ends the process with status 2, which sets option
// and startup errors apart from the status 0 of --help and of a normal shutdown.
[[noreturn]] void Falha(const std::string& Mensagem) {
    std::cerr << "quorvanta-sim: " << Mensagem << "\n(use --help para ver as opções)\n";
    std::exit(2);
}

// Accepts only text that std::stoi consumes to its last character, so "80x" stops with Fim at 2 of
// 3 and is refused. Non-numeric or out-of-range text throws a std::logic_error subclass that falls
// through to the same refusal, so the function never returns without a value.
int Inteiro(const std::string& Opcao, const std::string& Texto) {
    try {
        std::size_t Fim = 0;
        const int Valor = std::stoi(Texto, &Fim);
        if (Fim == Texto.size())
            return Valor;
    } catch (const std::logic_error&) {
    }
    Falha(Opcao + " espera um número: " + Texto);
}

// Holds what the command line gives. Faults stay as endpoint and fault pairs until the simulator
// exists, and the port file stays outside the simulator's configuration because only main writes
// it.
struct TOpcoes {
    TConfigSimulador Config;
    std::vector<std::pair<std::string, TFalha>> Falhas;
    std::string ArquivoPorta;
};

// Reads options left to right, so a later --porta overrides an earlier one, while --usuario and
// --falha build up across repeats.
TOpcoes LeOpcoes(int argc, char** argv) {
    TOpcoes O;
    for (int I = 1; I < argc; ++I) {
        const std::string Opcao = argv[I];
        if (Opcao == "-h" || Opcao == "--help") {
            std::cout << Ajuda;
            std::exit(0);
        }
        // Every option except help takes a value. An option in last position is refused here even
        // when it is unknown, and an unknown option earlier on consumes the next argument before
        // it is rejected.
        if (I + 1 >= argc)
            Falha("opção desconhecida ou sem valor: " + Opcao);
        const std::string Valor = argv[++I];
        if (Opcao == "--porta") {
            O.Config.Porta = Inteiro(Opcao, Valor);
        } else if (Opcao == "--usuario") {
            // The split is at the first colon, so a password may contain colons or be empty, but a
            // name may not be empty. Repeating a name replaces its password.
            const auto DoisPontos = Valor.find(':');
            if (DoisPontos == std::string::npos || DoisPontos == 0)
                Falha("--usuario espera NOME:SENHA");
            O.Config.Usuarios[Valor.substr(0, DoisPontos)] = Valor.substr(DoisPontos + 1);
        } else if (Opcao == "--promocoes") {
            O.Config.ArquivoPromocoes = Valor;
        } else if (Opcao == "--falha") {
            // The split is at the first '='. For "movimientos=erro500:3", "movimientos" is the
            // endpoint and "erro500:3" goes to FalhaDeTexto. Its std::invalid_argument becomes a
            // usage error, and its message is shown as given.
            const auto Igual = Valor.find('=');
            if (Igual == std::string::npos)
                Falha("--falha espera ENDPOINT=TIPO[:QUANTIDADE[:TAXA[:ATRASO_MS]]]");
            try {
                O.Falhas.emplace_back(Valor.substr(0, Igual),
                                      FalhaDeTexto(Valor.substr(Igual + 1)));
            } catch (const std::invalid_argument& E) {
                Falha(E.what());
            }
        } else if (Opcao == "--threads") {
            O.Config.Threads = Inteiro(Opcao, Valor);
        } else if (Opcao == "--keep-alive") {
            O.Config.KeepAliveSegundos = Inteiro(Opcao, Valor);
        } else if (Opcao == "--semente") {
            // A negative seed wraps modulo 2^32, so -1 becomes 4294967295.
            O.Config.Semente = static_cast<std::uint32_t>(Inteiro(Opcao, Valor));
        } else if (Opcao == "--arquivo-porta") {
            O.ArquivoPorta = Valor;
        } else if (Opcao == "--certificado") {
            O.Config.ArquivoCertificado = Valor;
        } else if (Opcao == "--chave") {
            O.Config.ArquivoChave = Valor;
        } else {
            Falha("opção desconhecida: " + Opcao);
        }
    }
    return O;
}

} // namespace

// Parses options, blocks the stop signals, configures and starts the simulator, announces the
// port, then waits for a signal and stops.
int main(int argc, char** argv) {
    TOpcoes Opcoes = LeOpcoes(argc, argv);

    // Signals are taken by sigwait below, not by a handler.
    sigset_t Sinais;
    // This runs before the simulator is constructed or started, so any thread created later
    // inherits the blocked mask. SIGINT and SIGTERM then stay pending for sigwait instead of
    // ending the process through their default action.
    sigemptyset(&Sinais);
    sigaddset(&Sinais, SIGINT);
    sigaddset(&Sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Sinais, nullptr);

    // A certificate and key must be given together. Neither means plain http, and only one is a
    // usage error.
    if (Opcoes.Config.ArquivoCertificado.empty() != Opcoes.Config.ArquivoChave.empty())
        Falha("--certificado e --chave vão juntos");
    TSimuladorQuorvanta Simulador(Opcoes.Config);
    try {
        // Faults are installed before Iniciar, so the first request already sees them. Inside this
        // loop, Falha names the pair's TFalha and hides the error function.
        for (const auto& [Endpoint, Falha] : Opcoes.Falhas)
            Simulador.DefineFalha(Endpoint, Falha);
        // An exception from DefineFalha or Iniciar, such as an unknown endpoint or a port that
        // cannot be bound, ends the program with status 2 through Falha.
        Simulador.Iniciar();
    } catch (const std::exception& E) {
        Falha(E.what());
    }
    // The file is complete before the port is announced, so either can be waited on.
    if (!Opcoes.ArquivoPorta.empty()) {
        std::ofstream Arquivo(Opcoes.ArquivoPorta);
        Arquivo << Simulador.Porta() << "\n";
    }
    // The PORTA line is the first line of standard output, and std::endl flushes it, so a parent
    // reading through a pipe sees it at once.
    std::cout << "PORTA=" << Simulador.Porta() << "\n"
              << "quorvanta-sim escutando em " << Simulador.Endereco() << std::endl;

    int Sinal = 0;
    // Blocks until SIGINT or SIGTERM arrives. Either one leads to the same shutdown, and the
    // signal number is not used.
    sigwait(&Sinais, &Sinal);
    std::cout << "quorvanta-sim encerrando" << std::endl;
    // Parar runs only after a signal has been received, so the process keeps serving until then.
    Simulador.Parar();
    return 0;
}
