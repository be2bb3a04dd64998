#pragma once

#include "routines/LeituraPromocao.h"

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

// Creates, refreshes or cancels the promotion in the ERP for its store, then
// synchronises its articles. Warnings (barcode unknown, article kept by or taken from
// another promotion) go to Avisos. Raises on a value that cannot be read or a
// database error; what was written before stays.
void ImportaPromocao(TQrysPromocao& Qrys, const TDadosPromocao& Dados, QStringList& Avisos);
