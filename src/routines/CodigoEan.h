#pragma once

#include <QString>

// The code the service expects for a barcode stored in the ERP: an EAN-8 that the
// ERP keeps left-padded with zeros to 13 digits ("0000078912345") goes out as its
// 8 digits ("78912345"); every other code goes out exactly as stored.
QString ReduzEan8(const QString& CodEan);
