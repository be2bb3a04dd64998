#pragma once

#include <QString>

// The automatic shut-down: closes the ERP connections, then ends every running process
// whose executable is NomeArquivo, this one included and last, with exit code 0.
// The process list and the ending go through TProcessosSistema.
void FinalizarProcessos(const QString& NomeArquivo);

// An executable is NomeArquivo when its file name, or else its whole text, is
// NomeArquivo without regard to case.
bool MesmoExecutavel(const QString& Executavel, const QString& NomeArquivo);
