/*
 * Text, number and date helpers with no shared state, except that TextoParaValor sets the
 * process-wide decimal separator. StrToDataHora splits a text at its first space and reads the
 * date part through LeData and the time part through LeHora, both of which raise EConversao
 * through DataInvalida. EscapaControles uses EscapaComoU and AcrescentaHex to escape text for log
 * lines.
 */
#include "Utilidades.h"

#include "Arredondamento.h"
#include "ConfigRegional.h"
#include "Excecao.h"

#include <QTimeZone>

QString RemoveAcentos(const QString& Texto) {
    QString R = Texto;
    for (QChar& C : R) {
        const char16_t U = C.unicode();
        char16_t N = 0;
        // Each range is a run of Latin-1 code points sharing one base letter; any other character,
        // such as Ñ (209), keeps its value.
        if (U >= 192 && U <= 196)
            N = u'A';
        else if (U == 199)
            N = u'C';
        else if (U >= 200 && U <= 203)
            N = u'E';
        else if (U >= 204 && U <= 207)
            N = u'I';
        else if (U >= 210 && U <= 214)
            N = u'O';
        else if (U >= 217 && U <= 220)
            N = u'U';
        else if (U >= 224 && U <= 228)
            N = u'a';
        else if (U == 231)
            N = u'c';
        else if (U >= 232 && U <= 235)
            N = u'e';
        else if (U >= 236 && U <= 239)
            N = u'i';
        else if (U >= 242 && U <= 246)
            N = u'o';
        else if (U >= 249 && U <= 252)
            N = u'u';
        if (N)
            C = QChar(N);
    }
    return R;
}

QString NormalizaTexto(const QString& Texto) {
    QString R = RemoveAcentos(Texto.trimmed());
    for (QChar& C : R) {
        char16_t U = C.unicode();
        // Only ASCII letters are raised here; an accented letter RemoveAcentos left alone becomes
        // a space below, and "São Paulo-SP" gives "SAO PAULO SP".
        if (U >= u'a' && U <= u'z')
            U = U - u'a' + u'A';
        const bool Mantem = U == u' ' || U == u'.' || U == u'/' || (U >= u'0' && U <= u'9') ||
                            (U >= u'A' && U <= u'Z');
        C = Mantem ? QChar(U) : QChar(u' ');
    }
    return R;
}

QString Capitaliza(const QString& Texto) {
    if (Texto.isEmpty())
        return Texto;
    return Texto.left(1).toUpper() + Texto.mid(1);
}

QString PreencheTexto(const QString& Texto, int Tamanho, const QString& Preenchimento, QChar Lado) {
    const bool AEsquerda = Lado == u'L' || Lado == u'E';
    QString R = Texto.trimmed();
    // An empty fill could never lengthen the text, so it is only cut to Tamanho.
    if (Preenchimento.isEmpty())
        return R.size() > Tamanho ? (AEsquerda ? R.right(Tamanho) : R.left(Tamanho)) : R;
    while (R.size() < Tamanho)
        R = AEsquerda ? Preenchimento + R : R + Preenchimento;
    // A fill longer than one character can pass Tamanho, and the extra is cut from the padded
    // side; "7", 3, "0", 'L' gives "007".
    if (R.size() > Tamanho)
        R = AEsquerda ? R.right(Tamanho) : R.left(Tamanho);
    return R;
}

double TextoParaValor(const QString& Texto, int Casas) {
    QString T = Texto;
    T.replace(u',', u'.');
    // This changes the decimal separator for the whole process, not just for this call.
    TConfigRegional::SetDecimalSeparator(u'.');
    // A text ArredondaTexto rejects becomes 0.
    return ArredondaTexto(T, -Casas).value_or(QStringLiteral("0")).toDouble();
}

namespace {

[[noreturn]] void DataInvalida(const QString& Texto) {
    throw EConversao(QStringLiteral("'%1' não é uma data e hora válida").arg(Texto));
}

int Numero(const QString& Parte, const QString& Texto) {
    bool Ok = false;
    const int N = Parte.trimmed().toInt(&Ok);
    // toInt accepts a sign, so negative numbers are refused here; an empty or blank piece also
    // fails.
    if (!Ok || Parte.trimmed().isEmpty() || N < 0)
        DataInvalida(Texto);
    return N;
}

QDate LeData(const QString& Parte, const QString& Formato, QChar Separador, const QString& Texto) {
    // The order of day, month and year comes from the first letter of each group.
    QString Ordem;
    // Letters are taken in order of first appearance: "dd/mm/yyyy" gives "dmy", and "yyyy-mm-dd"
    // gives "ymd"; a format missing any of the three raises.
    for (const QChar C : Formato.toLower())
        if ((C == u'd' || C == u'm' || C == u'y') && !Ordem.contains(C))
            Ordem += C;
    if (Ordem.size() != 3)
        DataInvalida(Texto);
    const QStringList Pedacos = Parte.split(Separador);
    if (Pedacos.size() != 3)
        DataInvalida(Texto);
    int D = 0, M = 0, A = 0;
    for (int I = 0; I < 3; ++I) {
        const int N = Numero(Pedacos[I], Texto);
        if (Ordem[I] == u'd')
            D = N;
        else if (Ordem[I] == u'm')
            M = N;
        else
            A = Pedacos[I].trimmed().size() <= 2 ? 2000 + N : N;
    }
    // QDate rejects days past the month's end, so "31/02/2026" raises.
    const QDate Data(A, M, D);
    if (!Data.isValid())
        DataInvalida(Texto);
    return Data;
}

QTime LeHora(const QString& Parte, const QString& Texto) {
    QString Segundos;
    const QStringList Pedacos = Parte.split(u':');
    if (Pedacos.size() < 2 || Pedacos.size() > 3)
        DataInvalida(Texto);
    int Ms = 0, S = 0;
    if (Pedacos.size() == 3) {
        const QStringList SMs = Pedacos[2].split(u'.');
        if (SMs.size() > 2)
            DataInvalida(Texto);
        S = Numero(SMs[0], Texto);
        if (SMs.size() == 2)
            Ms = Numero(SMs[1].leftJustified(3, u'0').left(3), Texto);
    }
    const QTime Hora(Numero(Pedacos[0], Texto), Numero(Pedacos[1], Texto), S, Ms);
    if (!Hora.isValid())
        DataInvalida(Texto);
    return Hora;
}

} // namespace

QDateTime StrToDataHora(const QString& Texto, const QString& Formato, QChar Separador) {
    const QString T = Texto.trimmed();
    const qsizetype Espaco = T.indexOf(u' ');
    const QString ParteData = Espaco < 0 ? T : T.left(Espaco);
    const QString ParteHora = Espaco < 0 ? QString() : T.mid(Espaco + 1).trimmed();
    if (T.isEmpty())
        DataInvalida(Texto);
    // A lone time, with ':' and no date separator, gets the date 1899-12-30.
    if (Espaco < 0 && ParteData.contains(u':') && !ParteData.contains(Separador))
        return QDateTime(QDate(1899, 12, 30), LeHora(ParteData, Texto));
    const QDate Data = LeData(ParteData, Formato, Separador, Texto);
    // Without a time part, the moment is midnight.
    const QTime Hora = ParteHora.isEmpty() ? QTime(0, 0) : LeHora(ParteHora, Texto);
    return QDateTime(Data, Hora);
}

QString DataHoraISO8601(const QDateTime& DataHora) {
    // A moment given in a named zone keeps it; any other is shown in local time.
    const QDateTime Local = DataHora.timeSpec() == Qt::TimeZone ? DataHora : DataHora.toLocalTime();
    QString R = Local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const int Offset = Local.offsetFromUtc();
    if (Offset == 0)
        return R + u'Z';
    // offsetFromUtc is in seconds: -10800 gives 180 minutes, written "-0300".
    const int Minutos = qAbs(Offset) / 60;
    R += Offset < 0 ? u'-' : u'+';
    R += QStringLiteral("%1%2")
             .arg(Minutos / 60, 2, 10, QLatin1Char('0'))
             .arg(Minutos % 60, 2, 10, QLatin1Char('0'));
    return R;
}

QString GetVariavelAmbiente(const QString& Nome) {
    // The name is passed in the local 8-bit encoding.
    return qEnvironmentVariable(Nome.toLocal8Bit().constData());
}

QStringList DivideTexto(const QString& Texto, QChar Separador) {
    QStringList Lista;
    QString Pedaco;
    for (const QChar C : Texto) {
        if (C == Separador) {
            Lista << Pedaco;
            Pedaco.clear();
        } else {
            Pedaco += C;
        }
    }
    // Only a trailing empty piece is dropped: "a;;b;" gives a, an empty piece and b, and an empty
    // text gives no pieces.
    if (!Pedaco.isEmpty())
        Lista << Pedaco;
    return Lista;
}

QString CopiaInicio(const QString& Texto, int Tamanho) {
    // A negative Tamanho gives an empty text.
    return Texto.left(qMax(0, Tamanho));
}

namespace {

bool EscapaComoU(char16_t U) {
    return U == 0x2028 || U == 0x2029 || (U >= 0x202A && U <= 0x202E) ||
           (U >= 0x2066 && U <= 0x2069);
}

void AcrescentaHex(QString& Destino, const char* Prefixo, char16_t U, int Digitos) {
    Destino += QLatin1String(Prefixo);
    // Hex digits are lower case and zero-padded to Digitos.
    Destino += QStringLiteral("%1").arg(uint(U), Digitos, 16, QLatin1Char('0'));
}

} // namespace

QString EscapaControles(const QString& Texto) {
    QString R;
    R.reserve(Texto.size());
    const qsizetype N = Texto.size();
    for (qsizetype I = 0; I < N; ++I) {
        const char16_t U = Texto[I].unicode();
        if (U == u'\\') {
            R += QLatin1String("\\\\");
        } else if (U == u'\r') {
            R += QLatin1String("\\r");
        } else if (U == u'\n') {
            R += QLatin1String("\\n");
        } else if (U == u'\t') {
            R += QChar(U);
        } else if (U < 0x20 || (U >= 0x7F && U <= 0x9F)) {
            AcrescentaHex(R, "\\x", U, 2);
        } else if (QChar::isHighSurrogate(U) && I + 1 < N && Texto[I + 1].isLowSurrogate()) {
            R += QChar(U);
            R += Texto[++I];
        } else if (QChar::isSurrogate(U) || EscapaComoU(U)) {
            AcrescentaHex(R, "\\u", U, 4);
        } else {
            R += QChar(U);
        }
    }
    return R;
}
