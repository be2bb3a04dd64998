/*
 * Keeps the run's routines as a cursor over two parallel lists, names and callables, which
 * Adiciona always fills together. AddProcessos rebuilds both lists, and Primeiro and Proximo move
 * the cursor and run the routine there. A routine that raises becomes a logged failure that clears
 * the run flags instead of escaping.
 */
#include "ListaProcessos.h"

#include "engine/ExecProcesso.h"
#include "engine/RegistroRotinas.h"
#include "log/Log.h"
#include "util/Excecao.h"
#include "util/Relogio.h"
#include "util/CicloVida.h"

void TListaProcessos::Adiciona(const QString& Nome, TProcProcesso Processo) {
    FNomesProcessos << Nome;
    FProcessos.push_back(std::move(Processo));
}

void TListaProcessos::AddProcessos(TTipoEnvio Tipo) {
    TCicloVida::AoFinalizar(QStringLiteral("TListaProcessos"), &TListaProcessos::Limpa);
    Limpa();
    FTipo = Tipo;
    Adiciona(QStringLiteral("Inicializar"), &TExecProcesso::Inicializar);
    // A step is kept when its minimum type's code is not above the run type's, so a higher-coded
    // type runs every step a lower one does, plus its own.
    for (const TPassoRotina& P : TRegistroRotinas::Passos())
        if (Codigo(P.TipoMinimo) <= Codigo(Tipo))
            Adiciona(QString::fromUtf8(P.Nome), P.Executa);
}

void TListaProcessos::AddProcessosProdutos() {
    AddProcessos(TTipoEnvio::teProdutos);
}

void TListaProcessos::AddProcessosPromocoes() {
    AddProcessos(TTipoEnvio::tePromocoes);
}

void TListaProcessos::AddProcessosVendas() {
    AddProcessos(TTipoEnvio::teVendas);
}

void TListaProcessos::Primeiro(int IdxLoja) {
    FIdxProcesso = 0;
    Atual(IdxLoja);
}

void TListaProcessos::Proximo(int IdxLoja) {
    ++FIdxProcesso;
    Atual(IdxLoja);
}

void TListaProcessos::Atual(int IdxLoja) {
    try {
        // An index outside the list raises rather than indexing past the end, so Proximo after the
        // last routine ends in the failure path.
        if (FIdxProcesso < 0 || FIdxProcesso >= Count())
            throw TExcecao(QStringLiteral("Rotina %1 inexistente.").arg(FIdxProcesso));
        FProcessos[static_cast<size_t>(FIdxProcesso)](IdxLoja);
    } catch (const std::exception& E) {
        TExecProcesso::Iniciando = false;
        TExecProcesso::Executando = false;
        TExecProcesso::RegistraFalha(QStringLiteral("Erro ao executar rotina"), E);
    }
}

QString TListaProcessos::GetProcName() {
    return FIdxProcesso >= 0 && FIdxProcesso < Count() ? FNomesProcessos[FIdxProcesso] : QString();
}

void TListaProcessos::Limpa() {
    FProcessos.clear();
    FNomesProcessos.clear();
    // The cursor and type go back to their starting values, matching a list never filled.
    FIdxProcesso = 0;
    FTipo = TTipoEnvio::teProdutos;
}
