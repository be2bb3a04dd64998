/*
 * Writes the windowless runs' output. Escreve and Erro send one line to standard output or
 * standard error and flush it at once, putting "[simulação] " in front while the dry-run mode is
 * active. TextoEntrada turns a log record into one line. TSaidaLog ties these to a run: its
 * constructor prints each log entry as the in-memory log adds it and makes itself the current
 * progress sink. After that, Inicio, Repinta and Fim, called in that order for each routine, print
 * throttled progress lines and a closing summary.
 */
#include "SaidaTexto.h"

#include "log/Log.h"
#include "log/MemLogs.h"
#include "util/ModoSimulacao.h"

#include <cstdio>

namespace SaidaTexto {

// A dry run's lines must not be taken for a run's: each one says what it is.
static QString Marcada(const QString& Linha) {
    // The mode is checked on every line, so lines written before and after the mode changes are
    // marked differently.
    return TModoSimulacao::Ativo() ? QStringLiteral("[simulação] ") + Linha : Linha;
}

void Escreve(const QString& Linha) {
    std::fprintf(stdout, "%s\n", Marcada(Linha).toLocal8Bit().constData());
    std::fflush(stdout);
}

void Erro(const QString& Linha) {
    std::fprintf(stderr, "%s\n", Marcada(Linha).toLocal8Bit().constData());
    std::fflush(stderr);
}

QString TextoEntrada(const TRegistroLog& R) {
    QString Linha = QStringLiteral("[log] %1 #%2 (%3) %4: %5")
                        .arg(R.DtaInicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                        .arg(R.CodLog)
                        .arg(R.TipoRotina)
                        .arg(R.DesRotina, R.DesLog);
    // Store counters are added only for records that carry a store code. Note the order: "sucesso"
    // is NumTotalExecutado and "falha" is NumTotalErro.
    if (R.CodLoja)
        Linha += QStringLiteral(" [loja %1: sucesso %2, falha %3, total %4]")
                     .arg(*R.CodLoja)
                     .arg(R.NumTotalExecutado)
                     .arg(R.NumTotalErro)
                     .arg(R.NumTotal);
    return Linha;
}

} // namespace SaidaTexto

using namespace SaidaTexto;

TSaidaLog::TSaidaLog() {
    // The connection is tied to FContexto, so Qt drops it when this object is destroyed and no
    // entry is printed through a dead sink.
    QObject::connect(&TLog::MemLogs(), &TMemLogs::RegistroAdicionado, &FContexto,
                     [](int Linha) { Escreve(TextoEntrada(TLog::MemLogs().Registro(Linha))); });
    TProgresso::Definir(this);
}

TSaidaLog::~TSaidaLog() {
    // Clears the global sink only if it is still this one, so a sink set later by another owner is
    // left in place.
    if (TProgresso::Atual() == this)
        TProgresso::Definir(nullptr);
}

void TSaidaLog::Inicio(int) {
    FVelocidade.clear();
    FVelocidadeTotal.clear();
    FRelogio.start();
}

void TSaidaLog::Repinta() {
    // An invalid clock means before Inicio or after Fim, so calls between routines print nothing.
    // Otherwise a line appears only once 500 ms have passed since the last one.
    if (!FRelogio.isValid() || FRelogio.elapsed() < 500)
        return;
    Escreve(QStringLiteral("[progresso] %1/%2 (%3 registro(s) por segundo; média %4)")
                .arg(FPosicao)
                .arg(FMaximo)
                .arg(FVelocidade.isEmpty() ? QStringLiteral("0") : FVelocidade,
                     FVelocidadeTotal.isEmpty() ? QStringLiteral("0") : FVelocidadeTotal));
    FRelogio.restart();
}

void TSaidaLog::Fim(int Executados, int Total, qint64 Milissegundos) {
    FRelogio.invalidate();
    if (Total == 0) {
        Escreve(QStringLiteral("[progresso] concluído: 0/0 (nada a enviar)"));
        return;
    }
    // Clamped to 1 ms so the rate never divides by zero. For example, 2500 rows in 2000 ms show
    // "2.0 s" and 1250 rows per second with no decimals. 15 rows in 2000 ms give 7.5, shown with
    // one decimal.
    const double Segundos = double(qMax<qint64>(Milissegundos, 1)) / 1000.0;
    Escreve(
        QStringLiteral("[progresso] concluído: %1/%2 em %3 s (%4 registro(s) por segundo)")
            .arg(Executados)
            .arg(Total)
            .arg(QString::number(Milissegundos / 1000.0, 'f', 1))
            .arg(QString::number(Executados / Segundos, 'f', Executados / Segundos < 10 ? 1 : 0)));
}
