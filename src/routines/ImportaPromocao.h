#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>

class TConexao;
class TQuery;

// A worker's statements of the promotion import, made on its own connection with the
// dialect of its database kind.
struct TQrysPromocao {
    std::unique_ptr<TQuery> QryPesqProgramacao;
    std::unique_ptr<TQuery> QryPesqProduto;
    std::unique_ptr<TQuery> QryPesqProdutoProg;
    std::unique_ptr<TQuery> QryDelItem;
    std::unique_ptr<TQuery> QryDelItemBrinde;
    std::unique_ptr<TQuery> QryDelItensSobra;
    std::unique_ptr<TQuery> QryDelItensBrindesSobra;
    std::unique_ptr<TQuery> QryDelItensSobraEAN;
    std::unique_ptr<TQuery> QryDelItensBrindesSobraEAN;
    std::unique_ptr<TQuery> QryUpdProgramacao;
    std::unique_ptr<TQuery> QryUpdProxCodigoProg;
    std::unique_ptr<TQuery> QryInsProgramacao;
    std::unique_ptr<TQuery> QryUpdFlgCargaItens;
    std::unique_ptr<TQuery> QryInsProgItens;
    std::unique_ptr<TQuery> QryInsProgBrindes;
    std::unique_ptr<TQuery> QryInsProgEAN;
    std::unique_ptr<TQuery> QryInsProgBrindeEAN;
    // Whether an article is already in the promotion, ended or not.
    std::unique_ptr<TQuery> QryPesqItemProg;

    static std::unique_ptr<TQrysPromocao> Cria(TConexao& Cnx);
};

// One promotion of the service as the import reads it.
struct TDadosPromocao {
    qint64 Id = 0;
    QString Tipo;
    QString Titulo;
    QString VigenciaDesde;
    QString VigenciaHasta;
    QJsonObject Detalhes;
    QJsonObject Condicao; // the first condition item
    QJsonArray Articulos; // its articles
    QJsonValue Beneficio; // the first benefit item, null when the block is null
    qint64 Limite = 0;    // applications per ticket
    bool Aceita = false;  // from the accepted list
    int CodLoja = 0;
    int TipoOrdemPromocao = 0; // 0: the ERP's running promotion keeps an article; 1: ours takes it
    int NumThread = 0;
    int Posicao = 0; // in the list, for warnings
};

// Creates, refreshes or cancels the promotion in the ERP for its store, then
// synchronises its articles. Warnings (barcode unknown, article kept by or taken from
// another promotion) go to Avisos. Raises on a value that cannot be read or a
// database error; what was written before stays.
void ImportaPromocao(TQrysPromocao& Qrys, const TDadosPromocao& Dados, QStringList& Avisos);

// The service's kinds this import understands.
bool TipoPromocaoSuportado(const QString& Tipo);

// Reading of the service's members, raising EConversao with the member's name.
qint64 InteiroJson(const QJsonValue& Valor, const QString& Nome);
double DecimalJson(const QJsonValue& Valor, const QString& Nome);

// Title as stored: letters a to z upper-cased (accented ones stay), cut to Tamanho.
QString TituloProgramacao(const QString& Titulo, int Tamanho);
