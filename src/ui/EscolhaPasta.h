#pragma once

#include <QString>

#include <atomic>

class QWidget;

// Asking the user for a folder. The export asks where to write its files this way;
// tests install their own to answer without a dialog.
class IEscolhaPasta {
public:
    virtual ~IEscolhaPasta() = default;
    // The chosen folder, or an empty text when the user cancelled.
    virtual QString Escolher(QWidget* Pai, const QString& Titulo) = 0;
};

class TEscolhaPasta {
public:
    static QString Escolher(QWidget* Pai, const QString& Titulo);

    // Not owned; nullptr restores the platform's folder dialog.
    static void Definir(IEscolhaPasta* Escolha) { FEscolha.store(Escolha); }

private:
    static inline std::atomic<IEscolhaPasta*> FEscolha{nullptr};
};
