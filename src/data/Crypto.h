#pragma once

#include <QString>

// The ERP scrambles every value of its configuration file with one key byte; the
// same operation scrambles and unscrambles, so the writer of test and demo files
// uses it too.
inline constexpr unsigned char KChaveCrypto = 0xA7;

// Each character keeps only its low byte, combined by exclusive-or with the key.
QString Descriptografar(const QString& Texto);
inline QString Criptografar(const QString& Texto) {
    return Descriptografar(Texto);
}
