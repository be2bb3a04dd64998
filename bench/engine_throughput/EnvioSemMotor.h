#pragma once

#include "data/Conexao.h"

#include <string>

class TQuery;

// What a plain program would do to send the products without the engine: a few
// threads, each with its own libcurl handle kept alive and its own database
// connection, posting the body of each row and recording an accepted one with the
// same status statement. It is the yardstick the engine is measured against.
struct TOpcoesEnvioSemMotor {
    int NumThreads = 5;
    int NumRegistros = 0;     // rows 0 .. NumRegistros-1 of the source query
    std::string BaseProdutos; // "http://127.0.0.1:<port>/products.apibackend.rest.server/api/"
    std::string Usuario;
    std::string Senha;
    TParamsConexao Banco;
};

struct TResultadoEnvioSemMotor {
    long Sucesso = 0;
    long Erro = 0;
    long StatusGravados = 0;
};

class TEnvioSemMotor {
public:
    // Sends rows of Qry (open, every row fetched) split in contiguous ranges as the
    // engine splits them; returns when every thread has finished.
    static TResultadoEnvioSemMotor Executa(const TQuery& Qry, const TOpcoesEnvioSemMotor& Opcoes);
};
