/*
 * Runs a plain program's send. ExecutaEnvioBench splits the rows into contiguous ranges and starts
 * one EnviaFaixa thread per range. Each thread opens its own connection, gets a TTrabalhoBench
 * from the factory, and for each row calls Prepara, POSTs with retries and then calls Grava. Each
 * thread writes only its own slot in Parciais, and the slots are summed once every thread has been
 * joined.
 */
#include "EnvioBench.h"

#include "ClienteHttpBench.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

constexpr int KNumTentativas = 3;

void EnviaFaixa(const TOpcoesEnvioBench& Opcoes, const QString& Nome,
                const TNovoTrabalhoBench& NovoTrabalho, int NumThread, int Inicio, int Fim,
                TResultadoEnvioBench& R) {
    TConexao Cnx(Nome + QString::number(NumThread), Opcoes.Banco);
    Cnx.Abrir();
    // Its statements go before its connection.
    const std::unique_ptr<TTrabalhoBench> Trabalho = NovoTrabalho(Cnx, NumThread);
    TClienteHttpBench Http(Opcoes.Usuario, Opcoes.Senha);
    for (int Idx = Inicio; Idx <= Fim; ++Idx) {
        const TEnvioRegistroBench Envio = Trabalho->Prepara(Idx);
        long Codigo = 0;
        // The loop stops at the first 200. Any other status, 0 included, is tried again, up to
        // three attempts in all.
        for (int Tentativa = 0; Tentativa < KNumTentativas && Codigo != 200; ++Tentativa)
            Codigo = Http.Post(Envio.Url, Envio.Corpo);
        // A row that never got a 200 counts as an error, and Grava is not called for it.
        if (Codigo != 200) {
            ++R.Erro;
            continue;
        }
        ++R.Sucesso;
        // StatusGravados counts only accepted rows whose status row was written, so it never
        // exceeds Sucesso.
        if (Trabalho->Grava(Idx, Envio, Http.Resposta()))
            ++R.StatusGravados;
    }
}

} // namespace

TResultadoEnvioBench ExecutaEnvioBench(const TOpcoesEnvioBench& Opcoes, const QString& Nome,
                                       const TNovoTrabalhoBench& NovoTrabalho) {
    TResultadoEnvioBench Total;
    if (Opcoes.NumRegistros <= 0)
        return Total;
    // The split is the same as in MedePiso. For example, 7 rows on 3 threads give the ranges 0–1,
    // 2–3 and 4–6.
    const int T = std::max(1, std::min(Opcoes.NumThreads, Opcoes.NumRegistros));
    const int B = Opcoes.NumRegistros / T;
    const int Resto = Opcoes.NumRegistros % T;
    // Parciais is sized before any thread starts, so the references handed to the threads stay
    // valid.
    std::vector<TResultadoEnvioBench> Parciais(static_cast<size_t>(T));
    std::vector<std::thread> Threads;
    for (int K = 0; K < T; ++K)
        Threads.emplace_back(
            EnviaFaixa, std::cref(Opcoes), std::cref(Nome), std::cref(NovoTrabalho), K, B * K,
            B * (K + 1) - 1 + (K == T - 1 ? Resto : 0), std::ref(Parciais[static_cast<size_t>(K)]));
    for (auto& Th : Threads)
        Th.join();
    for (const auto& P : Parciais) {
        Total.Sucesso += P.Sucesso;
        Total.Erro += P.Erro;
        Total.StatusGravados += P.StatusGravados;
    }
    return Total;
}
