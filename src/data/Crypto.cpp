/*
 * Each character keeps its low byte, exclusive-or'd with the key byte.
 */
#include "Crypto.h"

QString Descriptografar(const QString& Texto) {
    QString Resultado(Texto.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < Texto.size(); ++I)
        Resultado[I] = QChar(char16_t((Texto[I].unicode() & 0xFF) ^ KChaveCrypto));
    return Resultado;
}
