#pragma once

#include <QString>

#include <optional>

// Database kind codes of the ERP's configuration file.
inline constexpr int KTipoBDFirebird = 0;
inline constexpr int KTipoBDOracle = 3;

// The SQL fragments that differ between the two database kinds, kept in one place.
enum class TFragmentoSQL {
    DataHoraAtual,     // current date and time, for send-date and status columns
    DataAtual,         // today's date without time
    Maior,             // largest of several values
    Ontem,             // yesterday
    HoraVenda,         // time of a sale as text hh:mm:ss
    DataEnvioPendente, // oldest pending send day, or yesterday
    FimCastInteiro,    // end of an integer cast opened by "CAST("
    TipoInteiroTabela, // whole-number column type of a work table
};

class TDialeto {
public:
    static QString Oracle(TFragmentoSQL Fragmento);
    static QString Firebird(TFragmentoSQL Fragmento);

    // For statements assembled in code: Firebird for kind 0, Oracle for any other.
    static QString Texto(TFragmentoSQL Fragmento, int TipoBD);

    // For query macros set before opening: nothing for kinds other than Firebird and
    // Oracle, so that the macro keeps the value it already has.
    static std::optional<QString> Macro(TFragmentoSQL Fragmento, int TipoBD);

    // Statement that makes the database user's schema the session's on Oracle. The
    // user comes from a file, so it must be a plain identifier; raises otherwise.
    static QString AlteraSchemaOracle(const QString& Usuario);
};
