/*
 * Builds the whole demo in a fixed order. It checks the options and picks the reference date. It
 * creates the ERP database, runs its schema, and fills stores, then catalogue with ERP promotions,
 * then sales, each in its own transaction. It then writes the service's promotions JSON and, if
 * asked, the concentrator, which opens the finished ERP through its own connection. The sconf.xml
 * and the date summary come last. TResumoDemoErp collects paths, counts and dates as each step
 * runs, and later steps read what earlier ones stored in it.
 */
#include "DemoErp.h"

#include "CatalogoDemo.h"
#include "ConcentradorDemo.h"
#include "InsercaoLote.h"
#include "LojasDemo.h"
#include "PromocoesDemo.h"
#include "VendasDemo.h"
#include "data/ArquivoSCONF.h"
#include "data/Conexao.h"
#include "data/CriaBanco.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

const QString TDemoErp::KArquivoBanco = QStringLiteral("ERP.FDB");
const QString TDemoErp::KArquivoConcentrador = QStringLiteral("CONCENTRADOR.FDB");
const QString TDemoErp::KArquivoResumo = QStringLiteral("demo-erp.txt");
const QString TDemoErp::KArquivoPromocoes = QStringLiteral("promocoes.json");
const QString TDemoErp::KVendorLib = QStringLiteral("libfbclient.so.2");

namespace {

// The development schema, built into the program so that it runs from anywhere.
const QString KEsquema = QStringLiteral(":/demo-erp/erp_schema.sql");

// The message names the option and its allowed range, for example "lojas" between 1 and 999.
void Confere(bool Valido, const QString& Opcao, int Min, int Max) {
    if (!Valido)
        throw TExcecao(
            QStringLiteral("O valor de %1 deve estar entre %2 e %3.").arg(Opcao).arg(Min).arg(Max));
}

void ConfereFaixa(int Valor, const QString& Opcao, int Min, int Max) {
    Confere(Valor >= Min && Valor <= Max, Opcao, Min, Max);
}

void ConfereOpcoes(const TOpcoesDemoErp& O) {
    ConfereFaixa(O.NumProdutos, QStringLiteral("produtos"), 1, 999999);
    ConfereFaixa(O.NumLojas, QStringLiteral("lojas"), 1, 999);
    ConfereFaixa(O.NumDias, QStringLiteral("dias"), 1, 366);
    // Zero tickets per day is allowed, unlike every other count here.
    ConfereFaixa(O.NumCuponsDia, QStringLiteral("cupons"), 0, 100000);
    ConfereFaixa(O.NumPdvs, QStringLiteral("pdvs"), 1, 999);
}

QString GravaSCONF(const TOpcoesDemoErp& Opcoes, const TResumoDemoErp& Resumo) {
    const QString Arquivo =
        QFileInfo(QDir(Opcoes.Pasta), QStringLiteral("sconf.xml")).absoluteFilePath();
    // The first set of database settings holds the server, a "0", the ERP file, the client library
    // name and the credentials, under CAMPO keys as they stand.
    QMap<QString, QString> Valores{{QStringLiteral("CAMPO_01"), Opcoes.ServidorBD},
                                   {QStringLiteral("CAMPO_03"), QStringLiteral("0")},
                                   {QStringLiteral("CAMPO_05"), Resumo.ArquivoBanco},
                                   {QStringLiteral("CAMPO_07"), TDemoErp::KVendorLib},
                                   {QStringLiteral("CAMPO_08"), Opcoes.UsuarioBD},
                                   {QStringLiteral("CAMPO_09"), Opcoes.SenhaBD}};
    // The second set of database settings names the concentrator.
    if (!Resumo.ArquivoConcentrador.isEmpty())
        Valores.insert({{QStringLiteral("CAMPO_44"), Opcoes.ServidorBD},
                        {QStringLiteral("CAMPO_45"), Resumo.ArquivoConcentrador},
                        {QStringLiteral("CAMPO_47"), Opcoes.UsuarioBD},
                        {QStringLiteral("CAMPO_48"), Opcoes.SenhaBD}});
    TArquivoSCONF::Gravar(Arquivo, Valores);
    return Arquivo;
}

// Writes four key=date lines. An invalid QDate gives an empty string from toString, so a missing
// day comes out as, for example, "ultimo_dia_completo=".
QString GravaResumo(const TOpcoesDemoErp& Opcoes, const TResumoDemoErp& Resumo) {
    const QString Arquivo =
        QFileInfo(QDir(Opcoes.Pasta), TDemoErp::KArquivoResumo).absoluteFilePath();
    QFile Saida(Arquivo);
    if (!Saida.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw TExcecao(QStringLiteral("Não foi possível gravar %1.").arg(Arquivo));
    const auto Linha = [&](const char* Chave, const QDate& Dia) {
        Saida.write(QByteArray(Chave) + '=' + Dia.toString(Qt::ISODate).toLatin1() + '\n');
    };
    Linha("referencia", Resumo.Referencia);
    Linha("primeiro_dia", Resumo.PrimeiroDia);
    Linha("ultimo_dia", Resumo.UltimoDia);
    Linha("ultimo_dia_completo", Resumo.UltimoDiaCompleto);
    // A failed flush raises the same error as a failed open; the file closes when Saida leaves
    // scope.
    if (!Saida.flush())
        throw TExcecao(QStringLiteral("Não foi possível gravar %1.").arg(Arquivo));
    return Arquivo;
}

QString GravaPromocoes(const TOpcoesDemoErp& Opcoes, const QJsonObject& Promocoes) {
    const QString Arquivo =
        QFileInfo(QDir(Opcoes.Pasta), TDemoErp::KArquivoPromocoes).absoluteFilePath();
    QFile Saida(Arquivo);
    // Raises if the open, the write or the flush fails; the JSON is written indented.
    if (!Saida.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        Saida.write(QJsonDocument(Promocoes).toJson(QJsonDocument::Indented)) < 0 || !Saida.flush())
        throw TExcecao(QStringLiteral("Não foi possível gravar %1.").arg(Arquivo));
    return Arquivo;
}

} // namespace

TResumoDemoErp TDemoErp::Criar(const TOpcoesDemoErp& Opcoes) {
    ConfereOpcoes(Opcoes);
    // An invalid date in the options falls back to today's date from TRelogio.
    const QDate Referencia =
        Opcoes.DataReferencia.isValid() ? Opcoes.DataReferencia : TRelogio::Hoje();
    TResumoDemoErp Resumo;
    Resumo.ArquivoBanco = PreparaArquivo(Opcoes, KArquivoBanco);
    TCriaBanco::CriaBancoVazio(Resumo.ArquivoBanco, Opcoes.UsuarioBD, Opcoes.SenhaBD);
    {
        TParamsConexao Params;
        Params.Database = Resumo.ArquivoBanco;
        Params.Usuario = Opcoes.UsuarioBD;
        Params.Senha = Opcoes.SenhaBD;
        TConexao Cnx(QStringLiteral("DemoErp"), Params);
        for (const QString& Comando : TCriaBanco::ComandosDoScript(KEsquema))
            Cnx.Executa(Comando);

        const QList<TLojaDemo> Lojas = LojasDemo(Opcoes.NumLojas);
        const QList<TProdutoDemo> Produtos = CatalogoDemo(Opcoes.NumProdutos);
        QSqlDatabase Banco = Cnx.Banco();
        // Each step commits before the next begins, so a failure in sales leaves stores and
        // catalogue committed and raises out of Criar.
        EmTransacao(Banco, [&] { InsereLojas(Banco, Opcoes, Lojas); });
        EmTransacao(Banco, [&] {
            InsereCatalogo(Banco, Produtos, Lojas, Referencia, Resumo);
            InserePromocoesErp(Banco, Produtos, Lojas, Referencia);
        });
        EmTransacao(Banco,
                    [&] { InsereVendas(Banco, Opcoes, Lojas, Produtos, Referencia, Resumo); });
        // Uses Resumo.PrimeiroDia, which the preceding steps fill, so it must run after the sales.
        Resumo.ArquivoPromocoes = GravaPromocoes(
            Opcoes, PromocoesServicoDemo(Produtos, Lojas, Resumo.PrimeiroDia, Referencia));
        Resumo.Lojas = int(Lojas.size());
        // Counts stores whose Desativada flag is false.
        Resumo.LojasAtivas = int(std::count_if(Lojas.cbegin(), Lojas.cend(),
                                               [](const TLojaDemo& L) { return !L.Desativada; }));
    }
    if (Opcoes.Concentrador)
        CriaConcentradorDemo(Opcoes, Resumo);
    // Runs after the concentrator, so that the concentrator's path is already in Resumo when
    // sconf.xml is written.
    Resumo.ArquivoSCONF = GravaSCONF(Opcoes, Resumo);
    Resumo.ArquivoResumo = GravaResumo(Opcoes, Resumo);
    return Resumo;
}

QString TDemoErp::PreparaArquivo(const TOpcoesDemoErp& Opcoes, const QString& Nome) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(Opcoes.Pasta))
        throw TExcecao(QStringLiteral("Não foi possível criar a pasta %1.").arg(Opcoes.Pasta));
    const QString Arquivo = QFileInfo(QDir(Opcoes.Pasta), Nome).absoluteFilePath();
    // An existing file raises when Substituir is off. Otherwise it is deleted, so the file is
    // always absent on return.
    if (QFileInfo::exists(Arquivo)) {
        if (!Opcoes.Substituir)
            throw TExcecao(QStringLiteral("O banco %1 já existe.").arg(Arquivo));
        if (!QFile::remove(Arquivo))
            throw TExcecao(QStringLiteral("Não foi possível apagar o banco %1.").arg(Arquivo));
    }
    return Arquivo;
}
