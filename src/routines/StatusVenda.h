#pragma once

#include "engine/ListaQry.h"
#include "routines/RespostaVenda.h"
#include "routines/StatusProduto.h"

#include <QString>

#include <functional>
#include <memory>

class TConexao;
class TQuery;
class TRestResponse;

// A worker's statements on one of the sales status tables (tickets, till closings,
// promotion closings): every object sent has one row there with the outcome of its
// last attempt. Like the catalogue's send marks, an INSERT for an object never
// attempted and an UPDATE (which keeps DTA_CADASTRO) for one that has its row.
using TQrysStatusVenda = TQrysProduto;

// Longest DES_JSON_ERRO kept.
inline constexpr int KTamanhoJsonErro = 4000;

// Writes the status row of row Idx of the source query Qry: INSERT when its
// TIPO_OPERACAO is "I", UPDATE otherwise; DefineChave sets the object's key
// parameters. A failure is passed on: the engine logs it and counts the object as an
// error, and the object stays in its previous state.
void GravaStatusVenda(TQrysStatusVenda& Qrys, const TQuery& Qry, int Idx,
                      const std::function<void(TQuery& Q)>& DefineChave, const QString& RequestStr,
                      const TRestResponse& Response, bool EnvioSucesso,
                      const QString& CodigoJaExiste);
