#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reading of the service's promotion answers into what the import writes, apart from
// the database: nothing here touches a connection, so any answer can be read and
// checked on its own.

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

// The promotions of a list answer: its "results", the first page only. An answer that
// is not an object with that list reads as no promotion.
QJsonArray PromocoesDaLista(const QString& Conteudo);

// What the service tells of one promotion of the list; the per-ticket limit and the
// store's context are the routine's to set. Raises EConversao when its "id" is not an
// integer.
TDadosPromocao LePromocao(const QJsonObject& Promocao);

// The per-ticket limit of a promotion's detail answer; raises EConversao when it is
// missing or not an integer.
qint64 LimiteDoDetalhe(const QString& Conteudo);

// The mechanics of a new promotion header, by kind.
struct TMecanicaPromocao {
    qint64 Tipo = 2;
    qint64 QtdBrindes = 0;
    qint64 TipoPrecoDif = 0;
    double ValPrecoDif = 0;
    qint64 TipoAplic = 2;
    qint64 QtdPrecoDif = 0;
};
// Raises EConversao on a member that cannot be read or a fixed price for 0 units.
TMecanicaPromocao MecanicaPromocao(const TDadosPromocao& Dados);

// The day of a service date ("2024-05-01" or "2024-05-01T00:00:00.000-0300"); raises
// EConversao naming the member when it is not one.
QDate DataJson(const QString& Texto, const QString& Nome);

// A member as text: a string as it is, a number in its decimal form, anything else
// empty.
QString TextoJson(const QJsonValue& Valor);

// An article's barcode as received, and as the ERP holds it: 13 characters, zeros on
// the left.
QString CodigoBarrasRecebido(const QJsonValue& Artigo);
QString EanDoCodigo(const QString& Recebido);

// The service's kinds this import understands.
bool TipoPromocaoSuportado(const QString& Tipo);

// Reading of the service's members, raising EConversao with the member's name.
qint64 InteiroJson(const QJsonValue& Valor, const QString& Nome);
double DecimalJson(const QJsonValue& Valor, const QString& Nome);

// Title as stored: letters a to z upper-cased (accented ones stay), cut to Tamanho.
QString TituloProgramacao(const QString& Titulo, int Tamanho);
