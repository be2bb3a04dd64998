#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Text, number and date helpers used throughout the agent.

// Accented Latin letters (À-Ä, Ç, È-Ë, Ì-Ï, Ò-Ö, Ù-Ü and their lower-case forms)
// lose their accent; every other character passes through.
QString RemoveAcentos(const QString& Texto);

// Upper-case text of letters A-Z, digits, spaces, "." and "/" for the service:
// every other character becomes a space (spaces are not collapsed).
QString NormalizaTexto(const QString& Texto);

// First character in upper case, the rest unchanged.
QString Capitaliza(const QString& Texto);

// Trimmed text padded with Preenchimento up to Tamanho characters, in front when
// Lado is 'L' or 'E', behind otherwise; a longer text keeps its last (front
// padding) or first Tamanho characters. Preenchimento must not be empty.
QString PreencheTexto(const QString& Texto, int Tamanho, const QString& Preenchimento, QChar Lado);

// Number of a text with "," or "." as decimal separator, 0 when it is not a
// number, rounded with Casas as the power of ten of the last digit kept (-2 keeps
// two decimals, ties to even). Switches the process-wide decimal separator to ".".
double TextoParaValor(const QString& Texto, int Casas);

// Date and optional time (hh:nn[:ss[.zzz]]) in the given short date format, whose
// "/" stand for Separador. Raises EConversao on an invalid text.
QDateTime StrToDataHora(const QString& Texto, const QString& Formato, QChar Separador);

// ISO 8601 local time with milliseconds and the UTC offset as +hhmm/-hhmm, or "Z"
// when the offset is zero: 2020-05-22T14:30:15.123-0300. A moment made in a named
// time zone (QTimeZone) is written in that zone instead of local time.
QString DataHoraISO8601(const QDateTime& DataHora);

// Value of an environment variable, empty when it is not set.
QString GetVariavelAmbiente(const QString& Nome);

// Pieces of Texto between each Separador; a last empty piece is dropped.
QStringList DivideTexto(const QString& Texto, QChar Separador);

// The first Tamanho characters (the whole text when it is shorter).
QString CopiaInicio(const QString& Texto, int Tamanho);

// Text that came from outside (an answer of the service, a value read from the
// ERP), made safe to write into a log line: nothing in it can start a new line,
// move the cursor or pass for a line the program wrote. Every character passes
// through except:
//   backslash              -> "\\" (doubled, so that no escape below can be forged)
//   CR, LF                 -> "\r", "\n"
//   the other characters of U+0000-U+001F, U+007F and U+0080-U+009F
//                          -> "\x" and two lower-case hex digits ("\x1b", "\x85")
//   U+2028 and U+2029 (line breaks), U+202A-U+202E and U+2066-U+2069 (direction
//   overrides), a surrogate without its pair
//                          -> "\u" and four lower-case hex digits ("\u202e", "\ud83d")
// TAB stays as it is. Cut a long text before escaping it (CopiaInicio), so that no
// escape is cut in half; a character cut in half then shows as its "\u" escape.
QString EscapaControles(const QString& Texto);

// Both values are computed by the caller before the choice, as with any call.
template <typename T> T IIf(bool Condicao, const T& SeVerdadeiro, const T& SeFalso) {
    return Condicao ? SeVerdadeiro : SeFalso;
}
inline QString IIf(bool Condicao, const char* SeVerdadeiro, const char* SeFalso) {
    return QString::fromUtf8(Condicao ? SeVerdadeiro : SeFalso);
}
