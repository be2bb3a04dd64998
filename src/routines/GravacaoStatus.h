#pragma once

#include "data/Conexao.h"
#include "util/Excecao.h"

#include <utility>

// Runs a record's status write on the worker's connection. A failure that belongs
// to the record alone (a duplicate row, a value the column refuses) is swallowed:
// the record is simply selected again at the next run. A database error on a
// connection that no longer answers is passed on, so that the engine stops the
// run instead of sending records it could no longer mark as sent.
template <typename TGravacao> void GravaStatusRegistro(TConexao& Cnx, TGravacao&& Gravacao) {
    try {
        std::forward<TGravacao>(Gravacao)();
    } catch (const EBancoDados&) {
        if (!Cnx.Responde())
            throw;
    } catch (...) {
    }
}
