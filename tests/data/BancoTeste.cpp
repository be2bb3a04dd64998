/*
 * Builds a fresh Firebird database for a test: the constructor makes a temporary folder, creates
 * an empty database file in it, opens the fixture's own connection and runs the schema script one
 * statement at a time. Params decides how that file is reached, as a bare path or through a
 * server's address, and both the connection and the sconf.xml values take it from there, so every
 * client meets the same database. InsereLojas and GravaSCONF add the rows and configuration file a
 * case needs.
 */
#include "BancoTeste.h"

#include "ServidorFirebird.h"

#include "data/ArquivoSCONF.h"
#include "data/CriaBanco.h"
#include "util/Excecao.h"

#include <QDir>

#ifndef KQ_SOURCE_DIR
#error "KQ_SOURCE_DIR must name the source tree"
#endif

namespace {

// One pair of credentials serves the empty database, the fixture's connection and sconf.xml, so
// all three agree.
const QString KUsuario = QStringLiteral("SYSDBA");
const QString KSenha = QStringLiteral("masterkey");

} // namespace

void TBancoTeste::CriaBancoVazio(const QString& Caminho) {
    TCriaBanco::CriaBancoVazio(Caminho, KUsuario, KSenha);
}

QStringList TBancoTeste::ComandosDoScript(const QString& Arquivo) {
    return TCriaBanco::ComandosDoScript(Arquivo);
}

// Built from KQ_SOURCE_DIR at compile time, so a test finds the scripts from any working folder.
QString TBancoTeste::EsquemaErp() {
    return QStringLiteral(KQ_SOURCE_DIR "/db/firebird/erp_schema.sql");
}

QString TBancoTeste::EsquemaConcentrador() {
    return QStringLiteral(KQ_SOURCE_DIR "/db/firebird/concentrador_schema.sql");
}

TBancoTeste::TBancoTeste(const QString& Esquema, const TServidorFirebird* Servidor)
    : FServidor(Servidor) {
    if (!FPasta.isValid())
        throw TExcecao(
            QStringLiteral("Não foi possível criar a pasta temporária do banco de teste."));
    FCaminho = QDir(FPasta.path()).filePath(QStringLiteral("ERP.FDB"));
    // The file must exist before the connection opens it, and the schema then runs through that
    // connection.
    CriaBancoVazio(FCaminho);
    FCnx = std::make_unique<TConexao>(QStringLiteral("BancoTeste"), Params());
    Executa(ComandosDoScript(Esquema));
}

TBancoTeste::~TBancoTeste() = default;

TParamsConexao TBancoTeste::Params() const {
    TParamsConexao P;
    P.TipoBD = 0;
    // With a server, the address it gives for the file; otherwise the bare path.
    P.Database = FServidor ? FServidor->Endereco(FCaminho) : FCaminho;
    P.Usuario = KUsuario;
    P.Senha = KSenha;
    return P;
}

void TBancoTeste::Executa(const QString& Sql) {
    FCnx->Executa(Sql);
}

void TBancoTeste::Executa(const QStringList& Comandos) {
    for (const QString& Comando : Comandos)
        Executa(Comando);
}

void TBancoTeste::InsereLojas(const QList<TLojaTeste>& Lojas) {
    // Quotes a SQL string literal, doubling single quotes: O'Neil becomes 'O''Neil'.
    auto Texto = [](const QString& Valor) {
        return QLatin1Char('\'') + QString(Valor).replace(QLatin1Char('\''), QLatin1String("''")) +
               QLatin1Char('\'');
    };
    for (const TLojaTeste& L : Lojas) {
        // NUM_CGC is the store code zero-padded to 14 digits, e.g. 7 gives '00000000000007'; a
        // null VerExe or VerBd becomes SQL NULL, while an empty but non-null one becomes ''.
        Executa(QStringLiteral("INSERT INTO TAB_LOJA (COD_LOJA, FLG_DESATIVADA, NUM_CGC, "
                               "NUM_VER_EXE_R, NUM_VER_BD_R) VALUES (%1, %2, '%3', %4, %5)")
                    .arg(L.CodLoja)
                    .arg(Texto(L.Desativada))
                    .arg(QStringLiteral("%1").arg(L.CodLoja, 14, 10, QLatin1Char('0')))
                    .arg(L.VerExe.isNull() ? QStringLiteral("NULL") : Texto(L.VerExe),
                         L.VerBd.isNull() ? QStringLiteral("NULL") : Texto(L.VerBd)));
        // Empresa goes in unquoted: NULL when the QVariant is null, else its text, e.g. 10.
        Executa(QStringLiteral("INSERT INTO TAB_PARAMETRO_LOJA (COD_LOJA, COD_EMPRESA_QUORVANTA, "
                               "COD_LOJA_QUORVANTA, DES_URL_QUORVANTA, DES_USUARIO_QUORVANTA, "
                               "DES_SENHA_QUORVANTA) VALUES (%1, %2, %3, %4, %5, %6)")
                    .arg(L.CodLoja)
                    .arg(L.Empresa.isNull() ? QStringLiteral("NULL") : L.Empresa.toString())
                    .arg(L.LojaQuorvanta)
                    .arg(Texto(L.Url), Texto(L.Usuario), Texto(L.Senha)));
    }
}

QMap<QString, QString> TBancoTeste::ValoresSCONF(const QMap<QString, QString>& Ajustes) const {
    QMap<QString, QString> Valores{
        {QStringLiteral("CAMPO_01"), QStringLiteral("srv01")},
        {QStringLiteral("CAMPO_03"), QStringLiteral("0")},
        {QStringLiteral("CAMPO_05"), Params().Database},
        {QStringLiteral("CAMPO_07"), QStringLiteral("fbclient.dll")},
        {QStringLiteral("CAMPO_08"), KUsuario},
        {QStringLiteral("CAMPO_09"), KSenha},
    };
    // insert replaces a default that has the same key and adds any other field.
    for (auto It = Ajustes.cbegin(); It != Ajustes.cend(); ++It)
        Valores.insert(It.key(), It.value());
    return Valores;
}

QString TBancoTeste::GravaSCONF(const QString& Pasta, const QMap<QString, QString>& Ajustes) const {
    const QString Arquivo = QDir(Pasta).filePath(QStringLiteral("sconf.xml"));
    TArquivoSCONF::Gravar(Arquivo, ValoresSCONF(Ajustes));
    return Arquivo;
}
