#pragma once

#include "engine/Progresso.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

struct TRegistroLog;

// What the runs without a window write: lines on standard output and standard error,
// each flushed at once, the log entries as they are added and the progress of the
// routine being sent.
namespace SaidaTexto {

void Escreve(const QString& Linha);
void Erro(const QString& Linha);
QString TextoEntrada(const TRegistroLog& R);

} // namespace SaidaTexto

// Prints every entry of the run log as it is added, and the progress of the routine
// being sent (a line at most twice a second while it runs, and one final line per
// routine and store with what was done of the total and the rate over the routine's
// whole time), for as long as it lives.
class TSaidaLog : public IProgresso {
public:
    TSaidaLog();
    ~TSaidaLog() override;

    void SetVelocidade(const QString& Texto) override { FVelocidade = Texto; }
    void SetVelocidadeTotal(const QString& Texto) override { FVelocidadeTotal = Texto; }
    void SetProgresso(int Posicao, int Maximo) override {
        FPosicao = Posicao;
        FMaximo = Maximo;
    }
    void SetTextoProgresso(const QString&) override {}
    void Inicio(int) override;
    void Repinta() override;
    void Fim(int Executados, int Total, qint64 Milissegundos) override;

private:
    QObject FContexto;
    int FPosicao = 0;
    int FMaximo = 0;
    QString FVelocidade;
    QString FVelocidadeTotal;
    QElapsedTimer FRelogio;
};
