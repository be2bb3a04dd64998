#pragma once

#include "EstadoSimulador.h"

#include <string>

// The administration interface over the simulator's state, free of HTTP: a method,
// the path below /_admin/ and a body in, an answer out.
TResposta AtendeAdmin(TEstadoSimulador& Estado, const std::string& Metodo,
                      const std::string& Caminho, const std::string& Corpo);

nlohmann::json ContagemParaJson(const TContagem& Contagem);
nlohmann::json DocumentoParaJson(const TDocumento& Documento);
nlohmann::json RequisicaoParaJson(const TRequisicao& Requisicao);
