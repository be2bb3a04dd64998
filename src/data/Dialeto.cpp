/*
 * Gives each SQL fragment that differs between Firebird and Oracle its text in either dialect, and
 * picks the dialect from a database kind code. Texto treats every kind other than Firebird as
 * Oracle. Macro yields nothing for an unknown kind, so the caller can keep its default.
 * AlteraSchemaOracle checks a user name before putting it into a statement.
 */
#include "Dialeto.h"

#include "util/Excecao.h"

#include <QRegularExpression>

// The switch names every enumerator, so the empty return after it is reached only by a value cast
// from outside the enum.
QString TDialeto::Oracle(TFragmentoSQL Fragmento) {
    switch (Fragmento) {
    case TFragmentoSQL::DataHoraAtual:
        return QStringLiteral("SYSDATE");
    case TFragmentoSQL::DataAtual:
        return QStringLiteral("TRUNC(SYSDATE)");
    case TFragmentoSQL::Maior:
        return QStringLiteral("GREATEST");
    case TFragmentoSQL::Ontem:
        return QStringLiteral("TRUNC(SYSDATE - 1)");
    case TFragmentoSQL::HoraVenda:
        return QStringLiteral("TO_CHAR(TAB_PRODUTO_PDV.TIM_HORA, 'HH24:MI:SS')");
    case TFragmentoSQL::DataEnvioPendente:
        return QStringLiteral("TRUNC(COALESCE(MIN(TAB_QUORVANTA_ENVIO.DTA_ENVIO), SYSDATE - 1))");
    // The caller writes "CAST(" and the expression, so this piece opens with " AS" and carries the
    // closing parenthesis: "CAST(X" plus this gives "CAST(X AS NUMBER(10, 0))".
    case TFragmentoSQL::FimCastInteiro:
        return QStringLiteral(" AS NUMBER(10, 0))");
    case TFragmentoSQL::TipoInteiroTabela:
        return QStringLiteral("NUMBER(10)");
    }
    return {};
}

QString TDialeto::Firebird(TFragmentoSQL Fragmento) {
    switch (Fragmento) {
    case TFragmentoSQL::DataHoraAtual:
        return QStringLiteral("CURRENT_TIMESTAMP");
    case TFragmentoSQL::DataAtual:
        return QStringLiteral("CAST(CURRENT_TIMESTAMP AS DATE)");
    case TFragmentoSQL::Maior:
        return QStringLiteral("MAXVALUE");
    case TFragmentoSQL::Ontem:
        return QStringLiteral("CURRENT_DATE - 1");
    case TFragmentoSQL::HoraVenda:
        return QStringLiteral(
            "SUBSTRING(CAST(TAB_PRODUTO_PDV.TIM_HORA AS VARCHAR(20)) FROM 1 FOR 8)");
    case TFragmentoSQL::DataEnvioPendente:
        return QStringLiteral(
            "CAST(COALESCE(MIN(TAB_QUORVANTA_ENVIO.DTA_ENVIO), CURRENT_TIMESTAMP - 1) AS DATE)");
    case TFragmentoSQL::FimCastInteiro:
        return QStringLiteral(" AS INTEGER)");
    case TFragmentoSQL::TipoInteiroTabela:
        return QStringLiteral("INTEGER");
    }
    return {};
}

// Any kind other than 0 falls to Oracle: kinds 3 and 7 both give the Oracle text.
QString TDialeto::Texto(TFragmentoSQL Fragmento, int TipoBD) {
    return TipoBD == KTipoBDFirebird ? Firebird(Fragmento) : Oracle(Fragmento);
}

std::optional<QString> TDialeto::Macro(TFragmentoSQL Fragmento, int TipoBD) {
    if (TipoBD == KTipoBDFirebird)
        return Firebird(Fragmento);
    if (TipoBD == KTipoBDOracle)
        return Oracle(Fragmento);
    return std::nullopt;
}

// The static pattern is compiled once. It takes a letter followed by at most 127 letters, digits,
// underscores, dollars or hashes. "ERP_1" yields the statement with ERP_1 appended; a name with a
// space, quote or semicolon raises before any text is built.
QString TDialeto::AlteraSchemaOracle(const QString& Usuario) {
    static const QRegularExpression Identificador(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,127}$"));
    if (!Identificador.match(Usuario).hasMatch())
        throw TExcecao(QStringLiteral("Usuário de banco de dados inválido: \"%1\".").arg(Usuario));
    return QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + Usuario;
}
