#pragma once

// Reopens the main ERP connection when it is closed; a failure is logged as a
// "Tentativa de conexão" entry (never to the database) and nothing is raised, so
// the window's timer simply tries again at its next tick.
void TentaReconectar();
