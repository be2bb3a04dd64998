#pragma once

// Records what the window would have opened with the desktop's programs.
#include "ui/AbrirNoShell.h"

#include <QStringList>

class TAbridorTeste : public IAbrirNoShell {
public:
    TAbridorTeste() { TAbrirNoShell::Definir(this); }
    ~TAbridorTeste() override { TAbrirNoShell::Definir(nullptr); }
    void Abrir(const QString& Caminho) override { Abertos << Caminho; }
    QStringList Abertos;
};
