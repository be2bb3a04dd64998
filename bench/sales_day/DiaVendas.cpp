#include "DiaVendas.h"

#include "CatalogoDemo.h"
#include "CupomDemo.h"
#include "DemoErp.h"
#include "InsercaoLote.h"
#include "LojasDemo.h"
#include "VendasDemo.h"
#include "data/Conexao.h"

namespace {

constexpr int KNumProdutos = 2000;
constexpr int KMinItens = 8;
constexpr int KMaxItens = 12;

// The schema of the development database indexes the till sales by store and day only.
// An ERP holding days of this size also finds a ticket's lines and payments by the
// ticket, or every ticket would read the whole day twice; the statistics of the
// day's index are brought up to date as the ERP's maintenance would.
const char* const KIndices[] = {
    "CREATE INDEX IX_BENCH_PRODUTO_PDV_CUPOM ON TAB_PRODUTO_PDV "
    "(COD_LOJA, NUM_PDV, NUM_CUPOM_FISCAL, DTA_SAIDA)",
    "CREATE INDEX IX_BENCH_CUPOM_FINALIZADORA ON TAB_CUPOM_FINALIZADORA "
    "(COD_LOJA, NUM_PDV, NUM_CUPOM_FISCAL, DTA_VENDA)",
    "SET STATISTICS INDEX IX_TAB_PRODUTO_PDV_DIA",
};

// Two payments: a part in cash or meal voucher, the rest by card or instant transfer.
void DoisPagamentos(TCupomDemo& Cupom, int Seq) {
    if (Cupom.Cancelado)
        return;
    const qint64 Total = Cupom.TotalCentavos();
    const qint64 Primeiro = qMax<qint64>(500, Total / 3 / 500 * 500);
    if (Primeiro >= Total) {
        Cupom.Pagamentos = {{KEntDinheiro, Total}};
        return;
    }
    static const int KSegundo[] = {KEntDebito, KEntCredito, KEntPix};
    Cupom.Pagamentos = {{Seq % 2 ? KEntVale : KEntDinheiro, Primeiro},
                        {KSegundo[Seq % 3], Total - Primeiro}};
}

} // namespace

TResumoDiaVendas CriaDiaVendas(const TOpcoesDiaVendas& Opcoes) {
    TOpcoesDemoErp Demo;
    Demo.Pasta = Opcoes.Pasta;
    Demo.Substituir = true;
    Demo.DataReferencia = Opcoes.Dia.addDays(1);
    Demo.UrlServico = Opcoes.UrlServico;
    Demo.UsuarioServico = Opcoes.UsuarioServico;
    Demo.SenhaServico = Opcoes.SenhaServico;
    Demo.NumProdutos = KNumProdutos;
    Demo.NumLojas = 1;
    Demo.NumDias = 1;
    Demo.NumCuponsDia = 0;
    Demo.NumPdvs = Opcoes.Pdvs;
    const TResumoDemoErp Base = TDemoErp::Criar(Demo);

    TParamsConexao Params;
    Params.Database = Base.ArquivoBanco;
    Params.Usuario = Demo.UsuarioBD;
    Params.Senha = Demo.SenhaBD;
    TConexao Cnx(QStringLiteral("DiaVendas"), Params);
    QSqlDatabase Banco = Cnx.Banco();
    const QList<TLojaDemo> Lojas = LojasDemo(1);
    const QList<TProdutoDemo> Produtos = CatalogoDemo(KNumProdutos);
    const TMontadorCupons Montador(Lojas.first(), Produtos, KMinItens, KMaxItens);
    // Cancelled tickets are every tenth: the day is spread over this many.
    const int Total = Opcoes.Cupons + Opcoes.Cupons / 9 + 1;
    TResumoDiaVendas Resumo;
    EmTransacao(Banco, [&] {
        TGravadorCupons Gravador(Banco);
        for (int Seq = 0; Resumo.Cupons < Opcoes.Cupons; ++Seq) {
            TCupomDemo Cupom = Montador.Monta(Opcoes.Dia, Seq, Total);
            DoisPagamentos(Cupom, Seq);
            const int Pdv = 1 + Seq % Opcoes.Pdvs;
            Gravador.Insere(KLojaDiaVendas, Pdv, 1 + Seq / Opcoes.Pdvs, Opcoes.Dia, Cupom);
            ++(Cupom.Cancelado ? Resumo.Cancelados : Resumo.Cupons);
        }
        Resumo.Itens = Gravador.Itens();
        Resumo.Pagamentos = Gravador.Pagamentos();
    });
    for (const char* Comando : KIndices)
        Cnx.Executa(QString::fromLatin1(Comando));
    return Resumo;
}
