/*
 * Puts the program into its started state for one test and undoes it afterwards. The constructor
 * points KELQUORVANTA_HOME at the temporary folder and freezes the clock first, so the database,
 * sconf.xml, the log and the main connection made next all find the test's folder and time. The
 * destructor ends the program's life cycle, drops the database, restores the clock and puts back
 * the previous home value.
 */
#include "AmbienteTeste.h"
#include "util/CicloVida.h"

#include "data/DMDados.h"
#include "data/ListaLojas.h"
#include "data/DadosServidor.h"
#include "log/Log.h"

#include <QFile>

TAmbienteTeste::TAmbienteTeste(const QList<TLojaTeste>& Lojas, const QDateTime& Agora,
                               const TServidorFirebird* Servidor)
    : FHomeAnterior(qgetenv("KELQUORVANTA_HOME")), FRelogio(Agora) {
    qputenv("KELQUORVANTA_HOME", FHome.path().toLocal8Bit());
    TRelogio::Definir(&FRelogio);
    FBanco = std::make_unique<TBancoTeste>(TBancoTeste::EsquemaErp(), Servidor);
    if (!Lojas.isEmpty())
        FBanco->InsereLojas(Lojas);
    FBanco->GravaSCONF(FHome.path());
    TLog::Inicializar();
    TDMDados::Conectar();
}

TAmbienteTeste::~TAmbienteTeste() {
    TCicloVida::Finalizar();
    FBanco.reset();
    TRelogio::Restaura();
    qputenv("KELQUORVANTA_HOME", FHomeAnterior);
}

// Answers an empty string when the day's file cannot be opened, so callers compare text without
// checking for errors.
QString TAmbienteTeste::ConteudoLog() const {
    QFile F(TLog::GetPathName() + TLog::GetFileName());
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(F.readAll());
}
