#pragma once

#include "BancoTeste.h"
#include "DialogosTeste.h"
#include "util/Relogio.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

// A program as it is after start-up: a private base folder, a fresh ERP database
// with the given stores, sconf.xml beside the program pointing at it, the main
// connection open, the run log initialised, a frozen clock and recorded dialogs.
// Everything is put back when the object goes.
class TAmbienteTeste {
public:
    // With Servidor, the ERP is a database of that server (which must outlive the object).
    explicit TAmbienteTeste(const QList<TLojaTeste>& Lojas = {},
                            const QDateTime& Agora = AgoraPadrao(),
                            const TServidorFirebird* Servidor = nullptr);
    // The frozen clock's moment unless a test names another.
    static QDateTime AgoraPadrao() { return QDateTime(QDate(2026, 12, 12), QTime(10, 0)); }
    ~TAmbienteTeste();

    TBancoTeste& Banco() { return *FBanco; }
    TRelogioFixo& Relogio() { return FRelogio; }
    TDialogosTeste& Dialogos() { return FDialogos; }
    QString Home() const { return FHome.path(); }

    // The day's log file as written so far.
    QString ConteudoLog() const;

private:
    QTemporaryDir FHome;
    QByteArray FHomeAnterior;
    TRelogioFixo FRelogio;
    TDialogosTeste FDialogos;
    std::unique_ptr<TBancoTeste> FBanco;
};
