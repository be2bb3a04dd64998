/*
 * Turns the program's SQL text into what the database receives. ExpandeSQL walks the text once: it
 * copies quoted runs whole, evaluates each {IF} condition, tracks nested blocks on a stack and
 * replaces &NAME macros. ParametrosPosicionais then turns each :NAME into ? and lists the names.
 * Both share TamanhoCitacao, so markers inside quotes stay plain text. The literal helpers build
 * macro text from outside values.
 */
#include "TextoSQL.h"

#include "Dialeto.h"
#include "util/Excecao.h"

namespace {

bool InicioNome(QChar C) {
    return C.isLetter() || C == QLatin1Char('_');
}
bool ParteNome(QChar C) {
    return C.isLetterOrNumber() || C == QLatin1Char('_');
}

// Length of the quoted literal or identifier starting at I (a doubled quote is part
// of it); the rest of the text when it is not closed.
qsizetype TamanhoCitacao(const QString& Sql, qsizetype I) {
    // The closing quote must match the opening one, so a ' inside "…" does not end it. Example:
    // for 'it''s' x from 0, the quotes at 3 and 4 are skipped as a pair and the quote at 6 ends
    // it, giving 7.
    const QChar Aspa = Sql[I];
    qsizetype J = I + 1;
    while (J < Sql.size()) {
        if (Sql[J] == Aspa) {
            if (J + 1 < Sql.size() && Sql[J + 1] == Aspa) {
                J += 2;
                continue;
            }
            return J + 1 - I;
        }
        ++J;
    }
    // An unclosed quote swallows the rest, so no marker after it is ever read.
    return Sql.size() - I;
}

bool ECitacao(QChar C) {
    return C == QLatin1Char('\'') || C == QLatin1Char('"');
}

qsizetype FimNome(const QString& Sql, qsizetype I) {
    while (I < Sql.size() && ParteNome(Sql[I]))
        ++I;
    return I;
}

bool AvaliaCondicao(const QString& Condicao, const QMap<QString, QString>& Macros, int TipoBD) {
    // Trimmed and upper-cased, so "{IF  oracle }" matches ORACLE.
    const QString C = Condicao.trimmed().toUpper();
    if (C == QLatin1String("ORACLE"))
        return TipoBD == KTipoBDOracle;
    if (C == QLatin1String("FIREBIRD"))
        return TipoBD == KTipoBDFirebird;
    // The whole condition after & must be one name; a macro set to "" counts as unset.
    if (C.startsWith(QLatin1Char('&')) && C.size() > 1 && FimNome(C, 1) == C.size())
        return !Macros.value(C.mid(1)).isEmpty();
    throw TExcecao(QStringLiteral("Condição desconhecida no texto SQL: {IF %1}").arg(Condicao));
}

} // namespace

QString ExpandeSQL(const QString& Sql, const QMap<QString, QString>& Macros, int TipoBD) {
    static const QString AbreIf = QStringLiteral("{IF ");
    static const QString Fi = QStringLiteral("{FI}");
    QString Resultado;
    Resultado.reserve(Sql.size());
    // Descartando > 0 suppresses all output, so a kept block nested inside a discarded one still
    // emits nothing. Example: on Firebird with X set, {IF ORACLE}a{IF &X}b{FI}{FI} leaves Blocos
    // [false, true] and emits neither a nor b.
    QList<bool> Blocos;  // one entry per open block: whether it is kept
    int Descartando = 0; // open blocks that are not kept
    qsizetype I = 0;
    while (I < Sql.size()) {
        const QChar C = Sql[I];
        // Tested first, so "{IF" or "&" inside a literal is copied as text.
        if (ECitacao(C)) {
            const qsizetype N = TamanhoCitacao(Sql, I);
            if (Descartando == 0)
                Resultado += QStringView(Sql).mid(I, N);
            I += N;
        } else if (Sql.mid(I, AbreIf.size()).compare(AbreIf, Qt::CaseInsensitive) == 0) {
            // The condition ends at the first '}' and cannot contain one. Conditions are evaluated
            // even inside discarded blocks, so an unknown one raises there too.
            const qsizetype Fecha = Sql.indexOf(QLatin1Char('}'), I);
            if (Fecha < 0)
                throw TExcecao(QStringLiteral("Bloco {IF} sem fechamento no texto SQL."));
            const bool Mantem = AvaliaCondicao(
                Sql.mid(I + AbreIf.size(), Fecha - I - AbreIf.size()), Macros, TipoBD);
            Blocos << Mantem;
            if (!Mantem)
                ++Descartando;
            I = Fecha + 1;
        } else if (Sql.mid(I, Fi.size()).compare(Fi, Qt::CaseInsensitive) == 0) {
            if (Blocos.isEmpty())
                throw TExcecao(QStringLiteral("{FI} sem {IF} correspondente no texto SQL."));
            // Only closing a discarded block lowers the count.
            if (!Blocos.takeLast())
                --Descartando;
            I += Fi.size();
        } else if (C == QLatin1Char('&') && I + 1 < Sql.size() && InicioNome(Sql[I + 1])) {
            const qsizetype Fim = FimNome(Sql, I + 1);
            if (Descartando == 0)
                Resultado += Macros.value(Sql.mid(I + 1, Fim - I - 1).toUpper());
            I = Fim;
        } else {
            if (Descartando == 0)
                Resultado += C;
            ++I;
        }
    }
    if (!Blocos.isEmpty())
        throw TExcecao(QStringLiteral("Bloco {IF} sem {FI} no texto SQL."));
    return Resultado;
}

TSQLPosicional ParametrosPosicionais(const QString& Sql) {
    TSQLPosicional Resultado;
    Resultado.Texto.reserve(Sql.size());
    qsizetype I = 0;
    while (I < Sql.size()) {
        const QChar C = Sql[I];
        if (ECitacao(C)) {
            const qsizetype N = TamanhoCitacao(Sql, I);
            Resultado.Texto += QStringView(Sql).mid(I, N);
            I += N;
        } else if (C == QLatin1Char(':') && I + 1 < Sql.size() && InicioNome(Sql[I + 1]) &&
                   (I == 0 || (Sql[I - 1] != QLatin1Char(':') && !ParteNome(Sql[I - 1])))) {
            const qsizetype Fim = FimNome(Sql, I + 1);
            // Each occurrence is listed, so a repeated name takes one positional value per use.
            Resultado.Parametros << Sql.mid(I + 1, Fim - I - 1).toUpper();
            Resultado.Texto += QLatin1Char('?');
            I = Fim;
        } else {
            Resultado.Texto += C;
            ++I;
        }
    }
    return Resultado;
}

QString LiteralSQL(const QString& Texto) {
    QString Dobrado = Texto;
    // Only single quotes are doubled; every other character is kept as is.
    Dobrado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + Dobrado + QLatin1Char('\'');
}

QString ListaLiteraisSQL(const QStringList& Textos) {
    QStringList Literais;
    for (const QString& Texto : Textos)
        Literais << LiteralSQL(Texto);
    // An empty list gives "", which leaves nothing between the brackets of an IN (…).
    return Literais.join(QLatin1String(", "));
}

QString ListaInteirosSQL(const QList<qint64>& Numeros) {
    QStringList Textos;
    for (qint64 N : Numeros)
        Textos << QString::number(N);
    return Textos.join(QLatin1String(", "));
}
