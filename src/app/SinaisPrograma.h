#pragma once

// The program, not the database client library, decides what SIGINT and SIGTERM
// do: the first one asks the run to stop (the rows in flight finish and their
// statuses are written, then the connections close and the program ends); a
// second one ends the process at once. The Firebird client installs its own
// handlers, which would shut its engine down under the program's feet; it is told
// to leave the signals alone, and is shut down explicitly at the very end instead.
class TSinaisPrograma {
public:
    // Installs the handlers; call once, before the first database connection.
    static void Instalar();
    // A first SIGINT or SIGTERM has arrived since Instalar.
    static bool TerminoPedido();
    // After every connection is closed: shuts the database client down so that
    // nothing of it runs while the process exits. The client cannot be used after.
    static void FinalizarClienteBanco();
};
