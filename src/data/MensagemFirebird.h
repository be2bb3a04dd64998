#pragma once

#include <QString>

#include <ibase.h>

// The messages of a Firebird client status vector, joined by " - ".
QString MensagemFirebird(const ISC_STATUS* Status);
