#pragma once

#include "data/Conexao.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A participating store as the ERP records it (TAB_LOJA + TAB_PARAMETRO_LOJA).
struct TLojaTeste {
    int CodLoja = 0;
    QVariant Empresa{};    // COD_EMPRESA_QUORVANTA; QVariant() for NULL
    int LojaQuorvanta = 0; // COD_LOJA_QUORVANTA
    QString Url{};
    QString Usuario{};
    QString Senha{};
    QString Desativada = QStringLiteral("N");
    QString VerExe{}; // NUM_VER_EXE_R
    QString VerBd{};  // NUM_VER_BD_R
};

class TServidorFirebird;

// A fresh Firebird database built from a schema of db/firebird/ in its own temporary
// folder, removed with the object. Embedded, or reached through Servidor when one is
// given (which must outlive the object).
class TBancoTeste {
public:
    // The schemas of db/firebird/: the ERP stand-in and the till concentrator.
    static QString EsquemaErp();
    static QString EsquemaConcentrador();

    explicit TBancoTeste(const QString& Esquema = EsquemaErp(),
                         const TServidorFirebird* Servidor = nullptr);
    ~TBancoTeste();

    QString Caminho() const { return FCaminho; } // the database file
    QString Pasta() const { return FPasta.path(); }
    TParamsConexao Params() const;
    // The fixture's own connection, for rows a case needs and for checks.
    TConexao& Cnx() { return *FCnx; }

    void Executa(const QString& Sql);
    void Executa(const QStringList& Comandos);
    void InsereLojas(const QList<TLojaTeste>& Lojas);

    // Plain values of an sconf.xml that reaches this database; Ajustes replace fields.
    QMap<QString, QString> ValoresSCONF(const QMap<QString, QString>& Ajustes = {}) const;
    // Writes sconf.xml into Pasta and answers its path.
    QString GravaSCONF(const QString& Pasta, const QMap<QString, QString>& Ajustes = {}) const;

    // Creates an empty Firebird database file (default character set UTF8).
    static void CriaBancoVazio(const QString& Caminho);
    // The statements of a script file (";" ends a statement, "--" starts a comment).
    static QStringList ComandosDoScript(const QString& Arquivo);

private:
    QTemporaryDir FPasta;
    QString FCaminho;
    const TServidorFirebird* FServidor = nullptr;
    std::unique_ptr<TConexao> FCnx;
};
