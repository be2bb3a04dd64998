#include "BancoTeste.h"

#include "data/ArquivoSCONF.h"
#include "util/Excecao.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <ibase.h>

#ifndef KQ_SOURCE_DIR
#error "KQ_SOURCE_DIR must name the source tree"
#endif

namespace {

const QString KUsuario = QStringLiteral("SYSDBA");
const QString KSenha = QStringLiteral("masterkey");

QString MensagemFirebird(const ISC_STATUS* Status) {
    QStringList Partes;
    char Texto[512];
    const ISC_STATUS* Vetor = Status;
    while (fb_interpret(Texto, sizeof Texto, &Vetor))
        Partes << QString::fromLocal8Bit(Texto);
    return Partes.join(QLatin1String(" - "));
}

} // namespace

void TBancoTeste::CriaBancoVazio(const QString& Caminho) {
    ISC_STATUS_ARRAY Status{};
    isc_db_handle Banco = 0;
    isc_tr_handle Transacao = 0;
    QString Caminhoescapado = Caminho;
    Caminhoescapado.replace(QLatin1Char('\''), QLatin1String("''"));
    const QByteArray Comando = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' "
                                              "PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                                   .arg(Caminhoescapado, KUsuario, KSenha)
                                   .toUtf8();
    if (isc_dsql_execute_immediate(Status, &Banco, &Transacao, 0, Comando.constData(), 3, nullptr))
        throw TExcecao(QStringLiteral("Não foi possível criar o banco de teste %1: %2")
                           .arg(Caminho, MensagemFirebird(Status)));
    isc_detach_database(Status, &Banco);
}

QStringList TBancoTeste::ComandosDoScript(const QString& Arquivo) {
    QFile Script(Arquivo);
    if (!Script.open(QIODevice::ReadOnly | QIODevice::Text))
        throw TExcecao(QStringLiteral("Não foi possível ler %1.").arg(Arquivo));
    QString SemComentarios;
    QTextStream Entrada(&Script);
    while (!Entrada.atEnd()) {
        const QString Linha = Entrada.readLine();
        if (!Linha.trimmed().startsWith(QLatin1String("--")))
            SemComentarios += Linha + QLatin1Char('\n');
    }
    QStringList Comandos;
    for (const QString& Comando : SemComentarios.split(QLatin1Char(';')))
        if (!Comando.trimmed().isEmpty())
            Comandos << Comando.trimmed();
    return Comandos;
}

TBancoTeste::TBancoTeste() {
    if (!FPasta.isValid())
        throw TExcecao(
            QStringLiteral("Não foi possível criar a pasta temporária do banco de teste."));
    FCaminho = QDir(FPasta.path()).filePath(QStringLiteral("ERP.FDB"));
    CriaBancoVazio(FCaminho);
    FCnx = std::make_unique<TConexao>(QStringLiteral("BancoTeste"), Params());
    Executa(ComandosDoScript(QStringLiteral(KQ_SOURCE_DIR "/db/firebird/erp_schema.sql")));
}

TBancoTeste::~TBancoTeste() = default;

TParamsConexao TBancoTeste::Params() const {
    TParamsConexao P;
    P.TipoBD = 0;
    P.Database = FCaminho;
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
    auto Texto = [](const QString& Valor) {
        return QLatin1Char('\'') + QString(Valor).replace(QLatin1Char('\''), QLatin1String("''")) +
               QLatin1Char('\'');
    };
    for (const TLojaTeste& L : Lojas) {
        Executa(QStringLiteral("INSERT INTO TAB_LOJA (COD_LOJA, FLG_DESATIVADA, NUM_CGC, "
                               "NUM_VER_EXE_R, NUM_VER_BD_R) VALUES (%1, %2, '%3', %4, %5)")
                    .arg(L.CodLoja)
                    .arg(Texto(L.Desativada))
                    .arg(QStringLiteral("%1").arg(L.CodLoja, 14, 10, QLatin1Char('0')))
                    .arg(L.VerExe.isNull() ? QStringLiteral("NULL") : Texto(L.VerExe),
                         L.VerBd.isNull() ? QStringLiteral("NULL") : Texto(L.VerBd)));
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
        {QStringLiteral("CAMPO_05"), FCaminho},
        {QStringLiteral("CAMPO_07"), QStringLiteral("fbclient.dll")},
        {QStringLiteral("CAMPO_08"), KUsuario},
        {QStringLiteral("CAMPO_09"), KSenha},
    };
    for (auto It = Ajustes.cbegin(); It != Ajustes.cend(); ++It)
        Valores.insert(It.key(), It.value());
    return Valores;
}

QString TBancoTeste::GravaSCONF(const QString& Pasta, const QMap<QString, QString>& Ajustes) const {
    const QString Arquivo = QDir(Pasta).filePath(QStringLiteral("sconf.xml"));
    TArquivoSCONF::Gravar(Arquivo, ValoresSCONF(Ajustes));
    return Arquivo;
}
