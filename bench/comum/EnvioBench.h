#pragma once

#include "data/Conexao.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string>

// What the plain programs the routines are measured against have in common: a few
// threads, each with its own libcurl handle kept alive and its own database
// connection, sending a contiguous range of the rows of the source query.
struct TOpcoesEnvioBench {
    int NumThreads = 5;
    int NumRegistros = 0;     // rows 0 .. NumRegistros-1 of the source query
    std::string BaseProdutos; // "http://127.0.0.1:<port>/products.apibackend.rest.server/api/"
    std::string Usuario;
    std::string Senha;
    TParamsConexao Banco;
};

struct TResultadoEnvioBench {
    long Sucesso = 0;
    long Erro = 0;
    long StatusGravados = 0;
};

// One row as it is sent: where to and what.
struct TEnvioRegistroBench {
    std::string Url;
    QByteArray Corpo;
};

// What one thread does with each row, on its own connection.
class TTrabalhoBench {
public:
    virtual ~TTrabalhoBench() = default;
    virtual TEnvioRegistroBench Prepara(int Idx) = 0;
    // The status row of an accepted row; false when it could not be written.
    virtual bool Grava(int Idx, const TEnvioRegistroBench& Envio, const std::string& Resposta) = 0;
};

using TNovoTrabalhoBench =
    std::function<std::unique_ptr<TTrabalhoBench>(TConexao& Cnx, int NumThread)>;

// Splits the rows in contiguous ranges as the engine splits them (equal ranges, the
// last one also takes the rest), one plain thread each. Every thread opens its
// connection, makes its TTrabalhoBench with NovoTrabalho and, for each row, POSTs what
// Prepara gives (up to three attempts, until one is accepted) and has an accepted one
// recorded by Grava. Returns the totals when every thread has ended.
TResultadoEnvioBench ExecutaEnvioBench(const TOpcoesEnvioBench& Opcoes, const QString& Nome,
                                       const TNovoTrabalhoBench& NovoTrabalho);
