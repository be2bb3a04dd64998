#pragma once

// The main window over a test's started program: its settings file, opening it and
// finding its controls by name. Base is the fixture that started the program (it holds
// Ambiente); the window goes before it.
#include "IniTeste.h"
#include "ui/FrmPrincipal.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>

template <typename Base> class JanelaTeste : public Base {
protected:
    using Base::Base;
    ~JanelaTeste() override { Janela.reset(); }

    QString Ini() const {
        return QDir(this->Ambiente.Home()).filePath(QStringLiteral("kelquorvanta.ini"));
    }
    void EscreveIni(const QByteArray& Texto) { EscreveArquivoIni(Ini(), Texto); }
    QStringList Secao(const QString& Nome) const { return SecaoIni(Ini(), Nome); }

    TFrmPrincipal& Abre(bool Mostra = true) {
        Janela = std::make_unique<TFrmPrincipal>();
        if (Mostra) {
            Janela->show();
            QApplication::processEvents();
        }
        return *Janela;
    }
    // The window's control of that name (a failure when there is none).
    template <typename T> T* C(const char* Nome) const {
        T* W = Janela->findChild<T*>(QLatin1String(Nome));
        EXPECT_NE(W, nullptr) << Nome;
        return W;
    }

    std::unique_ptr<TFrmPrincipal> Janela;
};
