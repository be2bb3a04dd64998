#pragma once

#include <QString>

// The agent is released together with the ERP, which records in its store table the
// executable and database versions it expects. VersaoExe is the agent's own version
// ("E0.E1.E2.E3"), NumVerExeR the executable version the ERP recorded (four whole
// numbers, only checked to be so) and NumVerBdR the database version ("B0.B1.B2").
//
// An agent older than the database (E0 < B0, or, with E2 not 0, E1 < B1 or B2 > E2)
// asks through the dialogs whether to go on; a release number B2 other than E2 is
// refused with a warning. Raises EEncerramentoPedido when the program is to end (the
// user declined or the release differs), EConversao when a piece is missing or not a
// whole number. The numbers are compared as unsigned 16-bit values.
void VerificaVersaoKelmaro(const QString& VersaoExe, const QString& NumVerExeR,
                           const QString& NumVerBdR);
