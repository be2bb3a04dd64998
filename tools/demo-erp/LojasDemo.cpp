/*
 * Defines the demo stores and writes their ERP setup: store and service parameters, tills, and
 * payment entities with each store's key. Stores 1 to 4 come from a fixed table. Later stores are
 * derived from their code: odd codes go to company 10 and even codes to company 20. InsereLojas
 * writes parameters, then tills, then entities. Both version strings come from the compile-time
 * KQ_VERSAO_DEMO.
 */
#include "LojasDemo.h"

#include "CodigosDemo.h"
#include "InsercaoLote.h"

#ifndef KQ_VERSAO_DEMO
#error "KQ_VERSAO_DEMO must hold the program's four-number version"
#endif

namespace {

// FinalizadoraDemo cycles the keys through 1 to this value.
constexpr int KNumEntidadesComTecla = KEntPix;

struct TDadosEntidade {
    int Codigo;
    const char* Descricao;
    int NumTipo;
    bool Debito;
};

// The old-key cash entity and the exchange entity have no key of their own; Tecla below gives them
// their DES_TECLA.
const TDadosEntidade KEntidades[] = {
    {KEntDinheiro, "DINHEIRO", 0, false},
    {KEntCredito, "CARTÃO DE CRÉDITO", 1, false},
    {KEntDebito, "CARTÃO DE DÉBITO", 1, true},
    {KEntCheque, "CHEQUE", 2, false},
    {KEntVale, "VALE ALIMENTAÇÃO", 4, false},
    {KEntConvenio, "CONVÊNIO", 3, false},
    {KEntPix, "PIX", 8, false},
    {KEntDinheiroAntigo, "DINHEIRO (TECLA ANTIGA)", 0, false},
    {KEntTroca, "TROCA", 5, false},
};

// Expects CodLoja of at least 1, since codes up to 4 index the table directly. Store 5 becomes
// company 10 with 15 in its third field.
TLojaDemo Loja(int CodLoja) {
    static const TLojaDemo KPrimeiras[] = {
        {1, 10, 3, false, 1, {}},
        {2, 10, 5, false, 0, {}},
        {3, 20, 7, false, 0, {}},
        {4, 20, 8, true, 0, {}},
    };
    TLojaDemo L = CodLoja <= 4
                      ? KPrimeiras[CodLoja - 1]
                      : TLojaDemo{CodLoja, CodLoja % 2 ? 10 : 20, 10 + CodLoja, false, 0, {}};
    // The CNPJ root depends on the company, and the store's code serves as the branch number.
    L.Cnpj =
        Cnpj(L.Empresa == 10 ? QStringLiteral("11444777") : QStringLiteral("45997418"), CodLoja);
    return L;
}

// DES_TECLA as the ERP may hold it: zero-padded in some stores, plain in others, "0"
// or NULL for an entity without a key.
QVariant Tecla(int Entidade, int CodLoja) {
    // The exchange entity gets "0" in odd stores and NULL in even ones.
    if (Entidade == KEntTroca)
        return CodLoja % 2 ? QVariant(QStringLiteral("0"))
                           : QVariant(QMetaType::fromType<QString>());
    // The old-key cash entity shares the key of the ordinary cash entity.
    const int Chave =
        FinalizadoraDemo(Entidade == KEntDinheiroAntigo ? KEntDinheiro : Entidade, CodLoja);
    // Odd stores pad to two digits and even stores do not: key 3 is "03" in store 1 and "3" in
    // store 2.
    return CodLoja % 2 ? QStringLiteral("%1").arg(Chave, 2, 10, QLatin1Char('0'))
                       : QString::number(Chave);
}

void InsereParametros(QSqlDatabase& Banco, const TOpcoesDemoErp& Opcoes,
                      const QList<TLojaDemo>& Lojas) {
    TInsercaoLote Loja(
        Banco, QStringLiteral("TAB_LOJA"),
        {{"COD_LOJA"}, {"FLG_DESATIVADA"}, {"NUM_CGC"}, {"NUM_VER_EXE_R"}, {"NUM_VER_BD_R"}});
    TInsercaoLote Parametro(Banco, QStringLiteral("TAB_PARAMETRO_LOJA"),
                            {{"COD_LOJA"},
                             {"COD_EMPRESA_QUORVANTA"},
                             {"COD_LOJA_QUORVANTA"},
                             {"DES_URL_QUORVANTA"},
                             {"DES_USUARIO_QUORVANTA"},
                             {"DES_SENHA_QUORVANTA"},
                             {"TIPO_ORDEM_PROMOCAO"}});
    for (const TLojaDemo& L : Lojas) {
        Loja.Insere({L.CodLoja, L.Desativada ? QStringLiteral("S") : QStringLiteral("N"), L.Cnpj,
                     VersaoExeDemo(), VersaoBdDemo()});
        Parametro.Insere({L.CodLoja, L.Empresa, L.LojaQuorvanta, Opcoes.UrlServico,
                          Opcoes.UsuarioServico, Opcoes.SenhaServico, L.TipoOrdemPromocao});
    }
    TInsercaoLote Empresa(Banco, QStringLiteral("TAB_PARAMETRO_EMPRESA"),
                          {{"COD_EMPRESA"}, {"FLG_SINCRONIZA_QUORVANTA"}});
    // A single company row, code 1, with synchronisation off.
    Empresa.Insere({1, QStringLiteral("N")});
}

void InserePdvs(QSqlDatabase& Banco, const TOpcoesDemoErp& Opcoes, const QList<TLojaDemo>& Lojas) {
    TInsercaoLote Pdv(Banco, QStringLiteral("TAB_PDV"),
                      {{"COD_LOJA"}, {"COD_PDVINT"}, {"NUM_SERIE_FABR"}});
    for (const TLojaDemo& L : Lojas)
        for (int P = 1; P <= Opcoes.NumPdvs; ++P)
            Pdv.Insere({L.CodLoja, P,
                        QStringLiteral("DM%1%2")
                            .arg(L.CodLoja, 4, 10, QLatin1Char('0'))
                            .arg(P, 3, 10, QLatin1Char('0'))});
}

void InsereEntidades(QSqlDatabase& Banco, const QList<TLojaDemo>& Lojas) {
    TInsercaoLote Entidade(Banco, QStringLiteral("TAB_ENTIDADE"),
                           {{"COD_ENTIDADE"}, {"DES_ENTIDADE"}, {"NUM_TIPO"}, {"FLG_DEBITO"}});
    TInsercaoLote EntidadeLoja(Banco, QStringLiteral("TAB_ENTIDADE_LOJA"),
                               {{"COD_ENTIDADE"}, {"COD_LOJA"}, {"DES_TECLA"}});
    for (const TDadosEntidade& E : KEntidades) {
        Entidade.Insere({E.Codigo, QString::fromUtf8(E.Descricao), E.NumTipo,
                         E.Debito ? QStringLiteral("S") : QStringLiteral("N")});
        for (const TLojaDemo& L : Lojas)
            EntidadeLoja.Insere({E.Codigo, L.CodLoja, Tecla(E.Codigo, L.CodLoja)});
    }
}

} // namespace

QList<TLojaDemo> LojasDemo(int NumLojas) {
    QList<TLojaDemo> Lojas;
    for (int C = 1; C <= NumLojas; ++C)
        Lojas << Loja(C);
    return Lojas;
}

int FinalizadoraDemo(int Entidade, int CodLoja) {
    // Shifts the key by one for each store and wraps: with N keyed entities, entity 1 has key 1 in
    // store 1 and key 2 in store 2, and entity N has key 1 in store 2.
    return 1 + (Entidade - 1 + CodLoja - 1) % KNumEntidadesComTecla;
}

void InsereLojas(QSqlDatabase& Banco, const TOpcoesDemoErp& Opcoes, const QList<TLojaDemo>& Lojas) {
    InsereParametros(Banco, Opcoes, Lojas);
    InserePdvs(Banco, Opcoes, Lojas);
    // Parameters, then tills, then entities, all within the caller's transaction.
    InsereEntidades(Banco, Lojas);
}

QString VersaoExeDemo() {
    return QStringLiteral(KQ_VERSAO_DEMO);
}

QString VersaoBdDemo() {
    // Keeps the first three dot-separated parts, so "a.b.c.d" becomes "a.b.c".
    return VersaoExeDemo().section(QLatin1Char('.'), 0, 2);
}
