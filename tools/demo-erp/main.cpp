// demo-erp: builds a demo ERP database with its sconf.xml, so that the agent can be
// shown and measured without the ERP itself.
#include "DemoErp.h"
#include "util/Excecao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Pointer to a data member, so a single table both registers the option and stores its parsed
// value into TOpcoesDemoErp.
struct TOpcaoNumero {
    const char* Nome;
    int TOpcoesDemoErp::*Campo;
    const char* Descricao;
};

// Each name becomes a --option taking a value, and its text is shown by --help.
const TOpcaoNumero KNumeros[] = {
    {"produtos", &TOpcoesDemoErp::NumProdutos, "Número de produtos (padrão 60)."},
    {"lojas", &TOpcoesDemoErp::NumLojas,
     "Número de lojas (padrão 4): lojas 1 e 2 na empresa Quorvanta 10, 3 e 4 na 20, a 4 "
     "desativada; as seguintes alternam entre as duas empresas."},
    {"dias", &TOpcoesDemoErp::NumDias, "Dias de vendas antes da data de referência (padrão 5)."},
    {"cupons", &TOpcoesDemoErp::NumCuponsDia, "Cupons por loja ativa e dia (padrão 12)."},
    {"pdvs", &TOpcoesDemoErp::NumPdvs, "PDVs por loja (padrão 2)."},
};

// Same pattern as TOpcaoNumero for options whose value is kept as given, without conversion.
struct TOpcaoTexto {
    const char* Nome;
    QString TOpcoesDemoErp::*Campo;
    const char* Descricao;
};

const TOpcaoTexto KTextos[] = {
    {"pasta", &TOpcoesDemoErp::Pasta,
     "Pasta onde gravar ERP.FDB e sconf.xml (padrão: a pasta atual)."},
    {"url", &TOpcoesDemoErp::UrlServico,
     "Endereço do serviço Quorvanta gravado nos parâmetros das lojas "
     "(padrão http://127.0.0.1:8080/)."},
    {"usuario", &TOpcoesDemoErp::UsuarioServico, "Usuário do serviço nas lojas (padrão demo)."},
    {"senha", &TOpcoesDemoErp::SenhaServico, "Senha do serviço nas lojas (padrão demo)."},
    {"servidor", &TOpcoesDemoErp::ServidorBD,
     "Servidor gravado no sconf.xml (padrão demo: banco embarcado; localhost: o servidor "
     "Firebird local)."},
    {"usuario-bd", &TOpcoesDemoErp::UsuarioBD, "Usuário do banco (padrão SYSDBA)."},
    {"senha-bd", &TOpcoesDemoErp::SenhaBD, "Senha do banco (padrão masterkey)."},
};

// Any text QString::toInt accepts passes unchanged; anything else throws TExcecao, naming the
// option and the text.
int Numero(const QString& Opcao, const QString& Texto) {
    bool Ok = false;
    const int Valor = Texto.toInt(&Ok);
    if (!Ok)
        throw TExcecao(
            QStringLiteral("O valor de %1 deve ser um número inteiro: \"%2\".").arg(Opcao, Texto));
    return Valor;
}

QDate Data(const QString& Texto) {
    // The format requires four-digit years and two-digit months and days. A one-digit month gives
    // an invalid date, which is rejected below.
    const QDate Valor = QDate::fromString(Texto, QStringLiteral("yyyy-MM-dd"));
    if (!Valor.isValid())
        throw TExcecao(QStringLiteral("Data inválida: \"%1\" (use aaaa-mm-dd).").arg(Texto));
    return Valor;
}

// Lines for special days appear only when their store is non-zero, and the concentrator line only
// when a concentrator file was written.
void Relata(const TResumoDemoErp& R) {
    QTextStream Saida(stdout);
    const auto Dia = [](const QDate& D) { return D.toString(QStringLiteral("yyyy-MM-dd")); };
    Saida << "banco: " << R.ArquivoBanco << '\n'
          << "sconf: " << R.ArquivoSCONF << '\n'
          << "lojas: " << R.Lojas << " (" << R.LojasAtivas << " ativas)\n"
          << "produtos: " << R.Produtos << ", códigos de barras: " << R.CodigosBarras
          << ", preços: " << R.Precos << '\n'
          << "vendas: " << Dia(R.PrimeiroDia) << " a " << Dia(R.UltimoDia) << ", " << R.Cupons
          << " cupons (" << R.CuponsCancelados << " cancelados), " << R.Itens << " itens, "
          << R.Pagamentos << " pagamentos\n";
    if (R.LojaDivergente)
        Saida << "MR divergente: loja " << R.LojaDivergente << ", " << Dia(R.DiaDivergente) << '\n';
    if (R.LojaSemVendas)
        Saida << "sem vendas: loja " << R.LojaSemVendas << ", " << Dia(R.DiaSemVendas) << '\n';
    if (R.LojaSemMR)
        Saida << "sem MR: loja " << R.LojaSemMR << ", " << Dia(R.DiaSemMR) << '\n';
    if (R.LojaDiferencaPequena)
        Saida << "MR com diferença abaixo de 50: loja " << R.LojaDiferencaPequena << ", "
              << Dia(R.DiaDiferencaPequena) << '\n';
    if (!R.ArquivoConcentrador.isEmpty())
        Saida << "concentrador da loja 1: " << R.ArquivoConcentrador << ", "
              << R.RegistrosConcentrador << " registros; " << R.ItensSemQuantidade
              << " itens da loja sem a quantidade em promoção no ERP\n";
    // An invalid last complete day is printed as "nenhum" instead of an empty date.
    Saida << "último dia completo: "
          << (R.UltimoDiaCompleto.isValid() ? Dia(R.UltimoDiaCompleto) : QStringLiteral("nenhum"))
          << " (vendas e MR conferido em todas as lojas ativas)\n"
          << "resumo: " << R.ArquivoResumo << '\n'
          << "promoções do serviço (quorvanta-sim --promocoes): " << R.ArquivoPromocoes << '\n';
}

int Executa(const QCoreApplication& App) {
    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral(
        "Cria um ERP de demonstração: banco Firebird embarcado com lojas, produtos, preços, "
        "códigos de barras e o histórico de vendas dos últimos dias, e o sconf.xml que "
        "aponta para ele. Na loja 1, contando da data de referência: um dia antes ainda não há "
        "MR nem nota de dia sem vendas; dois dias antes o MR é divergente das vendas; três "
        "dias antes não há vendas (com a nota em TAB_LOG_VENDA); quatro dias antes o MR difere "
        "das vendas em menos de 50, e os totais batem quando arredondados à centena. O último "
        "dia completo (com vendas e MR conferido em todas as lojas ativas) e as demais datas "
        "ficam em demo-erp.txt, ao lado do banco. As promoções que o serviço oferece às lojas da "
        "empresa 10 ficam em promocoes.json, para o simulador (quorvanta-sim --promocoes): "
        "leve 3 pague 2, desconto e preço fixo, uma de tipo que o agente não importa e uma "
        "recusada que a loja 1 ainda tem como aceita; o café já está numa oferta do próprio "
        "ERP, vigente, nas lojas 1 e 2. As mesmas opções geram sempre os mesmos dados."));
    Parser.addHelpOption();
    // Text options are registered before numeric ones, which sets their order in the --help
    // output.
    for (const TOpcaoTexto& O : KTextos)
        Parser.addOption(
            {QString::fromUtf8(O.Nome), QString::fromUtf8(O.Descricao), QStringLiteral("valor")});
    for (const TOpcaoNumero& O : KNumeros)
        Parser.addOption(
            {QString::fromUtf8(O.Nome), QString::fromUtf8(O.Descricao), QStringLiteral("n")});
    const QCommandLineOption OpcaoData(
        QStringLiteral("data"),
        QStringLiteral("Data de referência (\"hoje\" da demonstração), aaaa-mm-dd; as vendas "
                       "são dos dias anteriores a ela (padrão: a data do relógio)."),
        QStringLiteral("aaaa-mm-dd"));
    const QCommandLineOption OpcaoConcentrador(
        QStringLiteral("concentrador"),
        QStringLiteral("Cria também o concentrador dos PDVs da loja 1 (CONCENTRADOR.FDB, no "
                       "sconf.xml) com os itens em promoção dos cupons da loja, e apaga a "
                       "quantidade em promoção desses itens no ERP: o caso que a ferramenta de "
                       "correção (kelquorvanta --correcao) resolve."));
    const QCommandLineOption OpcaoSubstituir(QStringLiteral("substituir"),
                                             QStringLiteral("Substitui um ERP.FDB que já exista."));
    Parser.addOption(OpcaoData);
    Parser.addOption(OpcaoSubstituir);
    Parser.addOption(OpcaoConcentrador);
    // process handles --help and unknown options itself, ending the program before the code below
    // runs.
    Parser.process(App);
    // Only options are accepted; the first stray argument is named in the error.
    if (!Parser.positionalArguments().isEmpty())
        throw TExcecao(QStringLiteral("Argumento inesperado: \"%1\".")
                           .arg(Parser.positionalArguments().first()));

    TOpcoesDemoErp Opcoes;
    // Options not given keep the defaults from TOpcoesDemoErp.
    for (const TOpcaoTexto& O : KTextos)
        if (Parser.isSet(QString::fromUtf8(O.Nome)))
            Opcoes.*O.Campo = Parser.value(QString::fromUtf8(O.Nome));
    // The values are converted through Numero, so a non-integer value stops the run with a message
    // before anything is built.
    for (const TOpcaoNumero& O : KNumeros)
        if (Parser.isSet(QString::fromUtf8(O.Nome)))
            Opcoes.*O.Campo =
                Numero(QString::fromUtf8(O.Nome), Parser.value(QString::fromUtf8(O.Nome)));
    // Without --data the reference date stays invalid, which the options define as meaning the
    // clock's date.
    if (Parser.isSet(OpcaoData))
        Opcoes.DataReferencia = Data(Parser.value(OpcaoData));
    Opcoes.Substituir = Parser.isSet(OpcaoSubstituir);
    Opcoes.Concentrador = Parser.isSet(OpcaoConcentrador);
    // Building and reporting happen only after all options have been parsed and checked.
    Relata(TDemoErp::Criar(Opcoes));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("demo-erp"));
    // Any std::exception escaping Executa is printed as the text MensagemDe gives, with exit
    // status 1.
    try {
        return Executa(App);
    } catch (const std::exception& Erro) {
        QTextStream(stderr) << MensagemDe(Erro) << Qt::endl;
        return 1;
    }
}
