#include "ListaProcessos.h"

#include "engine/ExecProcesso.h"
#include "log/Log.h"
#include "util/Excecao.h"
#include "util/Relogio.h"

void TListaProcessos::Adiciona(const QString& Nome, TProcProcesso Processo) {
    FNomesProcessos << Nome;
    FProcessos.push_back(std::move(Processo));
}

void TListaProcessos::AddProcessosProdutos() {
    Limpa();
    FTipo = 0;
    Adiciona(QStringLiteral("Inicializar"), &TExecProcesso::Inicializar);
    Adiciona(QStringLiteral("Produtos"), &TExecProcesso::Produtos);
    Adiciona(QStringLiteral("Precos"), &TExecProcesso::Precos);
    Adiciona(QStringLiteral("CodigoBarras"), &TExecProcesso::CodigoBarras);
}

void TListaProcessos::AddProcessosPromocoes() {
    AddProcessosProdutos();
    FTipo = 1;
    Adiciona(QStringLiteral("Promocoes"), &TExecProcesso::Promocoes);
}

void TListaProcessos::AddProcessosVendas() {
    AddProcessosPromocoes();
    FTipo = 2;
    Adiciona(QStringLiteral("Cupons"), &TExecProcesso::Cupons);
    Adiciona(QStringLiteral("FechamentosDiario"), &TExecProcesso::FechamentosDiario);
    Adiciona(QStringLiteral("FechamentosPromocao"), &TExecProcesso::FechamentosPromocao);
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
        if (FIdxProcesso < 0 || FIdxProcesso >= Count())
            throw TExcecao(QStringLiteral("Rotina %1 inexistente.").arg(FIdxProcesso));
        FProcessos[static_cast<size_t>(FIdxProcesso)](IdxLoja);
    } catch (const std::exception& E) {
        TExecProcesso::Iniciando = false;
        TExecProcesso::Executando = false;
        const QDateTime Agora = TRelogio::Agora();
        try {
            TLog::AddLog(0, QDateTime(), Agora, Agora, QStringLiteral("N"), QStringLiteral("Erro ao executar rotina"),
                         QStringLiteral("Erro: ") + MensagemDe(E), 0, 0, 0, 0, -1, false);
        } catch (...) {
        }
    }
}

QString TListaProcessos::GetProcName() {
    return FIdxProcesso >= 0 && FIdxProcesso < Count() ? FNomesProcessos[FIdxProcesso] : QString();
}

void TListaProcessos::Limpa() {
    FProcessos.clear();
    FNomesProcessos.clear();
    FIdxProcesso = 0;
    FTipo = 0;
}
