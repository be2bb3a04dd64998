/*
 * Records the requests of a dry run as numbered files, with all state kept in one static guarded
 * by a mutex. Iniciar sets the folder, InicioPasso opens a step and reserves a block of numbers
 * for its rows, and Registra writes one file per request and counts it. A file's number is the
 * step's base plus the row index, so the worker that writes it does not change its name. GET lines
 * wait per row and move into their step when the next step begins or Passos is read.
 */
#include "Simulacao.h"

#include "rest/RestRequest.h"
#include "util/CicloVida.h"
#include "util/Excecao.h"
#include "util/ModoSimulacao.h"

#include <QDir>
#include <QFile>

#include <map>
#include <mutex>

namespace {

constexpr QFileDevice::Permissions KPermissoesPasta =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions KPermissoesArquivo =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct TEstado {
    std::mutex Mutex;
    QString Pasta;
    int Proximo = 0; // number of the first request of the next step, less one
    // First number of the current step, less one; Proximo is the same for the step after it.
    int Base = 0;
    QList<TSimulacao::TPasso> Passos;
    // Per step, the GET lines by row, so that they are listed in row order.
    std::map<int, QString> Consultas;
    int Total = 0;
};

TEstado& Estado() {
    static TEstado E;
    return E;
}

QString Metodo(const TRestRequest& Request) {
    switch (Request.Method()) {
    case TRestMetodo::rmGET:
        return QStringLiteral("GET");
    case TRestMetodo::rmPUT:
        return QStringLiteral("PUT");
    case TRestMetodo::rmPOST:
        break;
    }
    return QStringLiteral("POST");
}

// Names in file names: letters and digits only.
QString ParteDoNome(const QString& Texto) {
    QString R;
    for (const QChar C : Texto)
        if (C.isLetterOrNumber() && C.unicode() < 128)
            R += C;
    return R;
}

void Zera(TEstado& E, const QString& Pasta) {
    E.Pasta = Pasta;
    E.Proximo = E.Base = E.Total = 0;
    E.Passos.clear();
    E.Consultas.clear();
}

// The map is ordered by Idx, which puts the lines in row order. With no step yet, the pending
// lines stay where they are.
void FechaConsultas(TEstado& E) {
    if (E.Passos.isEmpty())
        return;
    for (const auto& [Idx, Linha] : E.Consultas)
        E.Passos.last().Consultas << Linha;
    E.Consultas.clear();
}

} // namespace

void TSimulacao::Iniciar(const QString& Pasta) {
    TCicloVida::AoFinalizar(QStringLiteral("TSimulacao"), &TSimulacao::Limpa);
    // The files hold the documents a run would send, as the log's JSON folder does:
    // a folder made here is its owner's alone.
    const bool Existia = QDir(Pasta).exists();
    if (!QDir().mkpath(Pasta))
        throw TExcecao(QStringLiteral("Não foi possível criar a pasta %1")
                           .arg(QDir::toNativeSeparators(Pasta)));
    if (!Existia)
        QFile::setPermissions(Pasta, KPermissoesPasta);
    TEstado& E = Estado();
    std::lock_guard L(E.Mutex);
    // Stores the absolute path and resets the numbering, the steps and the total.
    Zera(E, QDir(Pasta).absolutePath());
}

bool TSimulacao::Ativa() {
    // Both the mode and a folder must be set.
    if (!TModoSimulacao::Ativo())
        return false;
    TEstado& E = Estado();
    std::lock_guard L(E.Mutex);
    return !E.Pasta.isEmpty();
}

QString TSimulacao::Pasta() {
    TEstado& E = Estado();
    std::lock_guard L(E.Mutex);
    return E.Pasta;
}

void TSimulacao::InicioPasso(const QString& Rotina, int CodLoja, int NumRegistros) {
    TEstado& E = Estado();
    std::lock_guard L(E.Mutex);
    FechaConsultas(E);
    // Steps of 5 then 3 rows: the first gets Base 0 and Proximo 5, the second Base 5 and Proximo
    // 8. Row 2 of the second step then names file 5+2+1 = 000008. A negative count reserves no
    // numbers.
    E.Base = E.Proximo;
    E.Proximo += qMax(0, NumRegistros);
    E.Passos.append(TPasso{Rotina, CodLoja, 0, {}});
}

void TSimulacao::Registra(int Idx, const TRestRequest& Request) {
    const QString Url = TRestRequest::SemCredenciais(Request.EnderecoDeEnvio());
    const QString Linha = Metodo(Request) + u' ' + Url;
    TEstado& E = Estado();
    QString Arquivo;
    {
        // The lock is held only while the file is named; the write itself runs unlocked, so
        // workers write in parallel.
        std::lock_guard L(E.Mutex);
        if (E.Pasta.isEmpty() || E.Passos.isEmpty())
            throw TExcecao(QStringLiteral("Simulação sem pasta ou sem rotina."));
        const TPasso& P = E.Passos.last();
        Arquivo = QDir(E.Pasta).filePath(QStringLiteral("%1-%2-loja%3.txt")
                                             .arg(E.Base + Idx + 1, 6, 10, QLatin1Char('0'))
                                             .arg(ParteDoNome(P.Rotina))
                                             .arg(P.CodLoja));
    }
    QFile F(Arquivo);
    QByteArray Conteudo = Linha.toUtf8() + "\n\n";
    // A GET file holds only its line and an empty line.
    if (Request.Method() != TRestMetodo::rmGET)
        Conteudo += Request.Body();
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate, KPermissoesArquivo) ||
        F.write(Conteudo) != Conteudo.size() || !F.flush())
        throw TExcecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(Arquivo), F.errorString()));
    // The counts change only after a successful write, so a request whose write failed is not
    // counted.
    std::lock_guard L(E.Mutex);
    ++E.Passos.last().Requisicoes;
    ++E.Total;
    if (Request.Method() == TRestMetodo::rmGET)
        E.Consultas[Idx] = Linha;
}

QList<TSimulacao::TPasso> TSimulacao::Passos() {
    TEstado& E = Estado();
    std::lock_guard L(E.Mutex);
    // Reading the steps moves the pending GET lines into the last step.
    FechaConsultas(E);
    return E.Passos;
}

int TSimulacao::Total() {
    TEstado& E = Estado();
    std::lock_guard L(E.Mutex);
    return E.Total;
}

void TSimulacao::Limpa() {
    TEstado& E = Estado();
    std::lock_guard L(E.Mutex);
    // An empty folder makes Ativa false and makes Registra throw.
    Zera(E, QString());
}
