#pragma once

#include <QProcess>

#include <memory>
#include <string>

class TSimuladorQuorvanta;

// The simulator the benchmark sends to: by default the quorvanta-sim program as a
// child process, so that its work does not count against the measured process;
// in-process on request, or one already listening on a given port.
class TSimuladorBench {
public:
    enum class TModo { Processo, Interno, Existente };

    TSimuladorBench(TModo Modo, int PortaExistente, const std::string& Usuario,
                    const std::string& Senha);
    ~TSimuladorBench();
    TSimuladorBench(const TSimuladorBench&) = delete;
    TSimuladorBench& operator=(const TSimuladorBench&) = delete;

    int Porta() const { return FPorta; }
    // "http://127.0.0.1:<port>/"
    std::string Endereco() const;
    const char* Descricao() const;

    // Forgets documents and counts, so that every phase starts from nothing.
    void Reinicia();
    // Requests of Endpoint answered 200 since the last reset.
    long Aceitas(const std::string& Endpoint);
    // Every request of the service answered only after Ms milliseconds (until the next
    // reset); 0 answers at once.
    void DefineLatencia(int Ms);
    // CPU time the simulator's process has used so far, in seconds; 0 when it is not a
    // child of this one.
    double SegundosCpu() const;

private:
    std::string Admin(const std::string& Metodo, const std::string& Caminho,
                      const std::string& Corpo = {});

    TModo FModo;
    int FPorta = 0;
    std::unique_ptr<QProcess> FProcesso;
    std::unique_ptr<TSimuladorQuorvanta> FInterno;
};
