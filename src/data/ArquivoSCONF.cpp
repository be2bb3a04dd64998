/*
 * Reads and writes the ERP's settings file in its data-packet form. Ler and LerConteudo turn bytes
 * into text with Decodifica, which tries UTF-16, then UTF-8, and otherwise takes each byte as its
 * own value. TLeitorPacote then walks the whole text once, keeping the attributes of the first ROW
 * and the field names declared under DATAPACKET/METADATA/FIELDS, and raises TExcecao with a line
 * and column on any malformed markup. Campo unscrambles a stored value each time it is asked for.
 * Gravar checks and scrambles the plain values, builds the document with Documento and
 * ValorAtributo, and replaces the file through QSaveFile.
 */
#include "ArquivoSCONF.h"

#include "Crypto.h"
#include "util/Excecao.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Limits the length of each plain value in Gravar, and is also the WIDTH written for every FIELD.
constexpr int KTamanhoCampo = 255;

// Every format error goes through this prefix, including the reader's positioned errors from
// TLeitorPacote::Erro.
QString ErroFormato(const QString& Arquivo, const QString& Detalhe) {
    return QStringLiteral("O arquivo %1 não é um arquivo de configuração válido: %2")
        .arg(Arquivo, Detalhe);
}

// ---- Decoding ---------------------------------------------------------------------

// The file as text. Raw characters of a single-byte file are its byte values; Cp1252
// tells that a character reference beyond one byte names a windows-1252 character,
// which stands for the byte it occupies in that code page.
struct TTextoArquivo {
    QString Texto;
    // Set only for single-byte text whose declaration names windows-1252 under one of three
    // spellings. UTF-8 and UTF-16 text leave it false, so numeric references in them stay plain
    // code points.
    bool Cp1252 = false;
};

// Characters of windows-1252's bytes 0x80 to 0x9F (zero where the code page has none).
constexpr char16_t KCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t ByteCp1252(char32_t Codigo) {
    for (int I = 0; I < 32; ++I)
        if (KCp1252[I] != 0 && KCp1252[I] == Codigo)
            return char32_t(0x80 + I);
    return Codigo;
}

// The stateless decoder takes the whole view at once, and any malformed sequence makes the result
// nullopt. Decodifica then falls back to single bytes, and Gravar reads the same nullopt as "would
// not read back as UTF-8".
std::optional<QString> DeUtf8(QByteArrayView Bytes) {
    QStringDecoder Decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Texto = Decodificador.decode(Bytes);
    if (Decodificador.hasError())
        return std::nullopt;
    return Texto;
}

// Encoding named by the XML declaration of an ASCII-compatible file, in lower case;
// empty when the file declares none.
QString CodificacaoDeclarada(QByteArrayView Bytes) {
    // Compiled once. The declaration must open the text, after optional white space, and the
    // backreference makes the closing quote match the opening one. Only the first 512 bytes are
    // searched, read as Latin-1. For example, encoding='Windows-1252' yields "windows-1252".
    static const QRegularExpression Declaracao(
        QStringLiteral(R"(^\s*<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([^"']*)\1)"));
    const QRegularExpressionMatch M =
        Declaracao.match(QString::fromLatin1(Bytes.first(std::min<qsizetype>(Bytes.size(), 512))));
    return M.hasMatch() ? M.captured(2).trimmed().toLower() : QString();
}

TTextoArquivo Decodifica(const QByteArray& Bytes, const QString& Arquivo) {
    // Skips Marca bytes of byte order mark. Invalid UTF-16 is refused outright rather than read
    // another way, and Cp1252 stays false.
    const auto Utf16 = [&](QStringDecoder::Encoding Codificacao, qsizetype Marca) {
        QStringDecoder Decodificador(Codificacao, QStringDecoder::Flag::Stateless);
        TTextoArquivo Resultado{Decodificador.decode(QByteArrayView(Bytes).sliced(Marca))};
        if (Decodificador.hasError())
            throw TExcecao(ErroFormato(Arquivo, QStringLiteral("texto UTF-16 inválido")));
        return Resultado;
    };
    // UTF-16, with a byte order mark or told by the zero byte beside the first "<".
    if (Bytes.startsWith("\xFF\xFE"))
        return Utf16(QStringDecoder::Utf16LE, 2);
    if (Bytes.startsWith("\xFE\xFF"))
        return Utf16(QStringDecoder::Utf16BE, 2);
    // Only consulted when no mark was found. A "<" followed by a zero byte can only be UTF-16LE
    // text, because the root must start with "<".
    if (Bytes.startsWith(QByteArrayView("<\0", 2)))
        return Utf16(QStringDecoder::Utf16LE, 0);
    if (Bytes.startsWith(QByteArrayView("\0<", 2)))
        return Utf16(QStringDecoder::Utf16BE, 0);

    const bool MarcaUtf8 = Bytes.startsWith("\xEF\xBB\xBF");
    // The UTF-8 mark is cut off before the declaration search; otherwise the regex's start anchor
    // could not match.
    const QByteArrayView Corpo = QByteArrayView(Bytes).sliced(MarcaUtf8 ? 3 : 0);
    // A declared encoding other than UTF-8 skips the UTF-8 attempt even for valid UTF-8. A file
    // that declares UTF-8 but is not valid UTF-8 falls back to single bytes instead of failing.
    const QString Codificacao = CodificacaoDeclarada(Corpo);
    // UTF-8 when the file says so or says nothing and is valid UTF-8. The ERP writes
    // its single bytes without a declaration, and they are almost never valid UTF-8
    // (a scrambled "0" or "3" alone is a stray continuation byte).
    if (MarcaUtf8 || Codificacao.isEmpty() || Codificacao == QLatin1String("utf-8") ||
        Codificacao == QLatin1String("utf8"))
        if (std::optional<QString> Texto = DeUtf8(Corpo))
            return {*Texto};
    // Otherwise a single-byte code page: every byte is the value it holds, whatever
    // character the code page would show for it.
    return {QString::fromLatin1(Corpo), Codificacao == QLatin1String("windows-1252") ||
                                            Codificacao == QLatin1String("cp1252") ||
                                            Codificacao == QLatin1String("x-cp1252")};
}

// ---- Data packet ------------------------------------------------------------------

// Value of an ASCII digit in the base, or -1.
int ValorDigito(QChar C, int Base) {
    // Letters count as digits only in bases above 10. The final comparison rejects a digit too
    // large for its base: 'a' is 10 and is refused in base 10. The value -1 is below any base, so
    // it stays -1.
    const char16_t U = C.unicode();
    const int Valor = U >= u'0' && U <= u'9'   ? U - u'0'
                      : U >= u'a' && U <= u'z' ? U - u'a' + 10
                      : U >= u'A' && U <= u'Z' ? U - u'A' + 10
                                               : -1;
    return Valor < Base ? Valor : -1;
}

// Exactly the four XML white-space characters. Other control characters are not skipped here, so
// in a value they are kept as written.
bool EhEspaco(QChar C) {
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r';
}

// Reads the markup of a data packet: element nesting, attributes with their
// references, comments and processing instructions. Unlike an XML parser it keeps
// every character of an attribute value as written, control characters included,
// and accepts references to any of them.
class TLeitorPacote {
public:
    // Keeps references to the text and to the file name, so neither may end before the reader
    // does. LerConteudo keeps both alive for the single call to Le.
    TLeitorPacote(const TTextoArquivo& Texto, const QString& Arquivo)
        : FTexto(Texto.Texto), FCp1252(Texto.Cp1252), FArquivo(Arquivo) {}

    // Attributes of the first ROW into Campos, the fields METADATA declares into
    // Declarados; answers whether there was a row. The whole text is read, so that a
    // damaged file is refused rather than half used.
    bool Le(QHash<QString, QString>& Campos, QSet<QString>& Declarados);

private:
    using TAtributos = QList<std::pair<QString, QString>>;

    // Never returns. Every check in the reader relies on this to stop reading at the first fault.
    [[noreturn]] void Erro(const QString& Detalhe) const;
    // Moves to the end of the text first, so the reported line and column point at the end of the
    // file.
    [[noreturn]] void FimInesperado() {
        FPos = FTexto.size();
        Erro(QStringLiteral("fim inesperado do arquivo"));
    }
    bool Fim() const { return FPos >= FTexto.size(); }
    // At the end of the text the slice is empty, so no piece matches.
    bool Em(QLatin1StringView Trecho) const {
        return QStringView(FTexto).sliced(FPos).startsWith(Trecho);
    }
    // Answers whether anything was skipped. Atributos uses this to demand a space before each
    // attribute.
    bool PulaEspacos();
    // Searches forward from the current position and leaves FPos just after the closing text. For
    // "<!--a-->" at 0, FPos ends at 8. A missing closing is an unexpected end.
    void PulaAte(QLatin1StringView Fecho);
    // Starts just past "<!". It tracks quotes and bracket depth, so a ">" inside a quoted string
    // or inside a bracketed subset does not end the declaration. In <!DOCTYPE a [<!ENTITY x
    // ">">]>, only the last ">" ends it.
    void PulaDeclaracaoTipo();
    QString Nome();
    bool Atributos(TAtributos& Lidos);
    QString Valor(QChar Aspas, const QString& Atributo);
    void Referencia(QString& Valor);

    const QString& FTexto;
    const bool FCp1252;
    const QString& FArquivo;
    // Index of the next character of FTexto. Erro works out its line and column from it.
    qsizetype FPos = 0;
};

void TLeitorPacote::Erro(const QString& Detalhe) const {
    const QStringView Lido = QStringView(FTexto).first(std::min(FPos, FTexto.size()));
    const qsizetype Linha = Lido.count(u'\n') + 1;
    const qsizetype Coluna = Lido.size() - Lido.lastIndexOf(u'\n');
    throw TExcecao(ErroFormato(
        FArquivo, QStringLiteral("%1 (linha %2, coluna %3)").arg(Detalhe).arg(Linha).arg(Coluna)));
}

bool TLeitorPacote::PulaEspacos() {
    const qsizetype Inicio = FPos;
    while (!Fim() && EhEspaco(FTexto[FPos]))
        ++FPos;
    return FPos > Inicio;
}

void TLeitorPacote::PulaAte(QLatin1StringView Fecho) {
    const qsizetype Achado = FTexto.indexOf(Fecho, FPos);
    if (Achado < 0)
        FimInesperado();
    FPos = Achado + Fecho.size();
}

void TLeitorPacote::PulaDeclaracaoTipo() {
    int Colchetes = 0;
    QChar Aspas;
    for (FPos += 2; !Fim(); ++FPos) {
        const QChar C = FTexto[FPos];
        if (!Aspas.isNull()) {
            if (C == Aspas)
                Aspas = QChar();
        } else if (C == u'"' || C == u'\'') {
            Aspas = C;
        } else if (C == u'[') {
            ++Colchetes;
        } else if (C == u']') {
            --Colchetes;
        } else if (C == u'>' && Colchetes <= 0) {
            ++FPos;
            return;
        }
    }
    FimInesperado();
}

QString TLeitorPacote::Nome() {
    const qsizetype Inicio = FPos;
    // A name ends at white space or at any of / > = < " ' &. No other character is refused, so the
    // first one of these decides where the name stops.
    while (!Fim() && !EhEspaco(FTexto[FPos]) && !QStringView(u"/>=<\"'&").contains(FTexto[FPos]))
        ++FPos;
    if (FPos == Inicio) {
        if (Fim())
            FimInesperado();
        Erro(QStringLiteral("nome esperado"));
    }
    return FTexto.sliced(Inicio, FPos - Inicio);
}

// Reads the attributes of a start tag up to its end; answers whether the element is
// empty ("/>").
bool TLeitorPacote::Atributos(TAtributos& Lidos) {
    // The names seen, so that a tag with many attributes is still read in one pass.
    QSet<QString> Vistos;
    for (;;) {
        const bool Espaco = PulaEspacos();
        if (Fim())
            FimInesperado();
        if (Em(QLatin1StringView("/>"))) {
            FPos += 2;
            return true;
        }
        if (FTexto[FPos] == u'>') {
            ++FPos;
            return false;
        }
        // Refuses attributes run together, such as a="1"b="2".
        if (!Espaco)
            Erro(QStringLiteral("espaço esperado antes do atributo"));
        // Kept so that a repeated attribute is reported at its name, not after its value.
        const qsizetype Inicio = FPos;
        const QString Atributo = Nome();
        PulaEspacos();
        if (Fim())
            FimInesperado();
        if (FTexto[FPos] != u'=')
            Erro(QStringLiteral("'=' esperado depois do atributo %1").arg(Atributo));
        ++FPos;
        PulaEspacos();
        if (Fim())
            FimInesperado();
        const QChar Aspas = FTexto[FPos];
        if (Aspas != u'"' && Aspas != u'\'')
            Erro(QStringLiteral("aspas esperadas no valor do atributo %1").arg(Atributo));
        ++FPos;
        QString Lido = Valor(Aspas, Atributo);
        // The value is read before the check so that the text is always consumed. With a repeated
        // name, the first one's value is already in Lidos and the whole read fails.
        if (Vistos.contains(Atributo)) {
            FPos = Inicio;
            Erro(QStringLiteral("atributo %1 repetido").arg(Atributo));
        }
        Vistos.insert(Atributo);
        Lidos.append({Atributo, std::move(Lido)});
    }
}

// Only the opening quote ends the value; the other kind of quote and a raw ">" are kept as
// written. A raw "<" is refused, and "&" hands over to Referencia, which appends the character and
// moves past the ";".
QString TLeitorPacote::Valor(QChar Aspas, const QString& Atributo) {
    QString Lido;
    for (;;) {
        if (Fim())
            FimInesperado();
        const QChar C = FTexto[FPos];
        if (C == Aspas) {
            ++FPos;
            return Lido;
        }
        if (C == u'<')
            Erro(QStringLiteral("caractere '<' no valor do atributo %1").arg(Atributo));
        if (C == u'&') {
            Referencia(Lido);
        } else {
            // Raw as written: no line-end or white-space folding, since a scrambled
            // byte that is a tab or a line end is part of the value.
            Lido += C;
            ++FPos;
        }
    }
}

void TLeitorPacote::Referencia(QString& Valor) {
    // The ";" must come within 32 characters of the "&", so an unterminated "&" fails here instead
    // of swallowing the rest of the file.
    const qsizetype Fecho = FTexto.indexOf(u';', FPos + 1);
    if (Fecho < 0 || Fecho - FPos > 32)
        Erro(QStringLiteral("referência sem ';'"));
    const QStringView Nome = QStringView(FTexto).sliced(FPos + 1, Fecho - FPos - 1);
    char32_t Codigo = 0;
    if (Nome == u"amp") {
        Codigo = u'&';
    } else if (Nome == u"lt") {
        Codigo = u'<';
    } else if (Nome == u"gt") {
        Codigo = u'>';
    } else if (Nome == u"quot") {
        Codigo = u'"';
    } else if (Nome == u"apos") {
        Codigo = u'\'';
    } else if (Nome.startsWith(u'#')) {
        // An "x" or "X" after "#" makes it hexadecimal: "&#x41;" and "&#65;" both give 65. An
        // empty digit run, such as "&#;" or "&#x;", is invalid.
        const bool Hexa = Nome.size() > 1 && (Nome[1] == u'x' || Nome[1] == u'X');
        const QStringView Digitos = Nome.sliced(Hexa ? 2 : 1);
        bool Valida = !Digitos.isEmpty();
        for (QChar D : Digitos) {
            const int Digito = ValorDigito(D, Hexa ? 16 : 10);
            // Stops once the value passes 0x10FFFF, before the next multiplication. The
            // 32-character limit on a reference also keeps the last step within char32_t.
            if (Digito < 0 || Codigo > 0x10FFFF) {
                Valida = false;
                break;
            }
            Codigo = Codigo * (Hexa ? 16 : 10) + char32_t(Digito);
        }
        if (!Valida || Codigo > 0x10FFFF)
            Erro(QStringLiteral("referência inválida &%1;").arg(Nome));
        // Only numeric references are mapped back to their byte; the named ones are all ASCII
        // anyway.
        if (FCp1252)
            Codigo = ByteCp1252(Codigo);
    } else {
        Erro(QStringLiteral("referência desconhecida &%1;").arg(Nome));
    }
    // Code points above U+FFFF are stored as a surrogate pair.
    if (QChar::requiresSurrogates(Codigo)) {
        Valor += QChar(QChar::highSurrogate(Codigo));
        Valor += QChar(QChar::lowSurrogate(Codigo));
    } else {
        Valor += QChar(char16_t(Codigo));
    }
    FPos = Fecho + 1;
}

bool TLeitorPacote::Le(QHash<QString, QString>& Campos, QSet<QString>& Declarados) {
    static const QStringList KCaminhoFields{QStringLiteral("DATAPACKET"),
                                            QStringLiteral("METADATA"), QStringLiteral("FIELDS")};
    // Stack of the open element names. An element that closes itself is never pushed.
    QStringList Abertos;
    bool TemRaiz = false;
    bool TemLinha = false;
    while (!Fim()) {
        if (FTexto[FPos] != u'<') {
            const qsizetype Inicio = FPos;
            while (!Fim() && FTexto[FPos] != u'<')
                ++FPos;
            // Text inside elements is skipped unread; outside the root only white space may
            // appear. The error points at the first character that is not white space.
            if (Abertos.isEmpty()) {
                const QStringView Texto = QStringView(FTexto).sliced(Inicio, FPos - Inicio);
                const auto Letra = std::find_if_not(Texto.begin(), Texto.end(), EhEspaco);
                if (Letra != Texto.end()) {
                    FPos = Inicio + (Letra - Texto.begin());
                    Erro(QStringLiteral("texto fora do elemento principal"));
                }
            }
        } else if (Em(QLatin1StringView("<?"))) {
            PulaAte(QLatin1StringView("?>"));
        } else if (Em(QLatin1StringView("<!--"))) {
            PulaAte(QLatin1StringView("-->"));
        } else if (Em(QLatin1StringView("<![CDATA["))) {
            // Processing instructions and comments are skipped anywhere, but CDATA only inside the
            // root.
            if (Abertos.isEmpty())
                Erro(QStringLiteral("texto fora do elemento principal"));
            PulaAte(QLatin1StringView("]]>"));
        } else if (Em(QLatin1StringView("<!"))) {
            // Any other "<!" is taken as a type declaration, allowed only before the root.
            if (TemRaiz)
                Erro(QStringLiteral("declaração de tipo depois do elemento principal"));
            PulaDeclaracaoTipo();
        } else if (Em(QLatin1StringView("</"))) {
            const qsizetype Inicio = FPos;
            FPos += 2;
            const QString Elemento = Nome();
            PulaEspacos();
            if (Fim())
                FimInesperado();
            if (FTexto[FPos] != u'>')
                Erro(QStringLiteral("'>' esperado"));
            ++FPos;
            // An end tag must close the innermost open element. Otherwise the error points at its
            // "</".
            if (Abertos.isEmpty() || Abertos.last() != Elemento) {
                FPos = Inicio;
                Erro(Abertos.isEmpty()
                         ? QStringLiteral("fim do elemento %1 sem o seu início").arg(Elemento)
                         : QStringLiteral("fim do elemento %1 dentro do elemento %2")
                               .arg(Elemento, Abertos.last()));
            }
            Abertos.removeLast();
        } else {
            const qsizetype Inicio = FPos;
            ++FPos;
            const QString Elemento = Nome();
            // The first element must be DATAPACKET; this error carries no position. Once the root
            // has closed, a second top-level element is refused.
            if (!TemRaiz) {
                if (Elemento != QLatin1String("DATAPACKET"))
                    throw TExcecao(
                        ErroFormato(FArquivo, QStringLiteral("elemento DATAPACKET ausente")));
                TemRaiz = true;
            } else if (Abertos.isEmpty()) {
                FPos = Inicio;
                Erro(QStringLiteral("mais de um elemento principal"));
            }
            TAtributos Lidos;
            const bool Vazio = Atributos(Lidos);
            // The first ROW anywhere in the packet fills Campos, whatever its parents; later rows
            // are read only for well-formedness. Keys cannot repeat, because Atributos already
            // refused repeated names.
            if (Elemento == QLatin1String("ROW") && !TemLinha) {
                TemLinha = true;
                for (const auto& [Campo, Valor] : Lidos)
                    Campos.insert(Campo, Valor);
            } else if (Elemento == QLatin1String("FIELD") && Abertos == KCaminhoFields) {
                for (const auto& [Atributo, Valor] : Lidos)
                    if (Atributo == QLatin1String("attrname"))
                        Declarados.insert(Valor);
            }
            if (!Vazio)
                Abertos.append(Elemento);
        }
    }
    // Checked only after the whole text is read, so a truncated file fails even after its first
    // ROW.
    if (!Abertos.isEmpty())
        Erro(QStringLiteral("fim inesperado do arquivo dentro do elemento %1").arg(Abertos.last()));
    if (!TemRaiz)
        Erro(QStringLiteral("nenhum elemento no arquivo"));
    return TemLinha;
}

// ---- Writing ------------------------------------------------------------------------

// A scrambled value as an attribute. Control characters go as character references:
// tab and line ends would otherwise be folded by XML readers, and the others have no
// other form at all. With AltosComoReferencia every byte from 0x80 up goes as a
// reference too.
QByteArray ValorAtributo(const QString& Embaralhado, TFormaSCONF Forma, bool AltosComoReferencia) {
    // Named references cover &, <, > and the double quote; an apostrophe stays raw, since
    // Documento always quotes with double quotes.
    QByteArray Texto;
    for (QChar C : Embaralhado) {
        const char16_t U = C.unicode();
        switch (U) {
        case u'&':
            Texto += "&amp;";
            break;
        case u'<':
            Texto += "&lt;";
            break;
        case u'>':
            Texto += "&gt;";
            break;
        case u'"':
            Texto += "&quot;";
            break;
        default:
            // Characters below 0x20 go as decimal references, so a tab becomes "&#9;". With
            // AltosComoReferencia, 0xE9 becomes "&#233;". Otherwise fsByte writes the character's
            // low byte, and fsUtf8 writes its UTF-8 bytes: two for 0xE9.
            if (U < 0x20 || (U >= 0x80 && AltosComoReferencia))
                Texto += "&#" + QByteArray::number(U) + ';';
            else if (Forma == TFormaSCONF::fsByte)
                Texto += char(U);
            else
                Texto += QString(C).toUtf8();
        }
    }
    return Texto;
}

QByteArray Documento(const QStringList& Nomes, const QMap<QString, QString>& Embaralhados,
                     TFormaSCONF Forma, bool AltosComoReferencia) {
    // Only the UTF-8 form declares an encoding. The byte form leaves it out, as the ERP does, and
    // Decodifica then falls back to single bytes.
    QByteArray Texto = Forma == TFormaSCONF::fsUtf8
                           ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           : "<?xml version=\"1.0\" standalone=\"yes\"?>\n";
    Texto += "<DATAPACKET Version=\"2.0\">\n    <METADATA>\n        <FIELDS>\n";
    // Every name is declared as a string field, whether or not it was given a value.
    for (const QString& Nome : Nomes)
        Texto += "            <FIELD attrname=\"" + Nome.toLatin1() +
                 "\" fieldtype=\"string\" WIDTH=\"" + QByteArray::number(KTamanhoCampo) + "\"/>\n";
    Texto += "        </FIELDS>\n        <PARAMS/>\n    </METADATA>\n    <ROWDATA>\n        <ROW";
    // A name absent from Embaralhados gets an empty value from value(), so the single ROW carries
    // all 79 attributes.
    for (const QString& Nome : Nomes)
        Texto += ' ' + Nome.toLatin1() + "=\"" +
                 ValorAtributo(Embaralhados.value(Nome), Forma, AltosComoReferencia) + '"';
    Texto += "/>\n    </ROWDATA>\n</DATAPACKET>\n";
    return Texto;
}

} // namespace

// Gives 79 names: CAMPO_01 to CAMPO_80 without 59. The width-2 zero fill turns 7 into "CAMPO_07".
QStringList TArquivoSCONF::NomesCampos() {
    QStringList Nomes;
    for (int N = 1; N <= 80; ++N)
        if (N != 59)
            Nomes << QStringLiteral("CAMPO_%1").arg(N, 2, 10, QLatin1Char('0'));
    return Nomes;
}

// Reads the whole file into memory. Open and read failures carry Qt's error text, and the checks
// on content are left to LerConteudo.
TArquivoSCONF TArquivoSCONF::Ler(const QString& NomeArquivo) {
    QFile Arquivo(NomeArquivo);
    if (!Arquivo.open(QIODevice::ReadOnly))
        throw TExcecao(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                           .arg(NomeArquivo, Arquivo.errorString()));
    const QByteArray Bytes = Arquivo.readAll();
    if (Arquivo.error() != QFileDevice::NoError)
        throw TExcecao(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                           .arg(NomeArquivo, Arquivo.errorString()));
    return LerConteudo(Bytes, NomeArquivo);
}

TArquivoSCONF TArquivoSCONF::LerConteudo(const QByteArray& Bytes, const QString& NomeArquivo) {
    TArquivoSCONF Resultado;
    Resultado.FArquivo = NomeArquivo;
    const TTextoArquivo Texto = Decodifica(Bytes, NomeArquivo);
    // The reader fills FCampos and FDeclarados directly. A well-formed packet without any ROW is
    // still refused.
    if (!TLeitorPacote(Texto, NomeArquivo).Le(Resultado.FCampos, Resultado.FDeclarados))
        throw TExcecao(ErroFormato(NomeArquivo, QStringLiteral("nenhuma linha de dados")));
    return Resultado;
}

// A value in the row wins; a name only declared in METADATA reads as empty. The value is
// unscrambled on every call, not kept.
QString TArquivoSCONF::Campo(const QString& Nome) const {
    const auto It = FCampos.constFind(Nome);
    if (It != FCampos.constEnd())
        return Descriptografar(*It);
    if (FDeclarados.contains(Nome))
        return QString();
    throw TExcecao(QStringLiteral("Campo %1 não encontrado no arquivo %2.").arg(Nome, FArquivo));
}

void TArquivoSCONF::Gravar(const QString& NomeArquivo, const QMap<QString, QString>& Valores,
                           TFormaSCONF Forma) {
    // All checks run before the file is opened, so an unknown field or a bad value leaves the
    // existing file untouched.
    const QStringList Nomes = NomesCampos();
    QMap<QString, QString> Embaralhados;
    for (auto It = Valores.cbegin(); It != Valores.cend(); ++It) {
        if (!Nomes.contains(It.key()))
            throw TExcecao(
                QStringLiteral("Campo %1 não existe no arquivo de configuração.").arg(It.key()));
        // The length counts characters of the plain value: 255 passes and 256 is refused.
        if (It.value().size() > KTamanhoCampo)
            throw TExcecao(QStringLiteral("O valor do campo %1 passa de %2 caracteres.")
                               .arg(It.key())
                               .arg(KTamanhoCampo));
        // Only the low byte of a character survives the scrambling.
        for (QChar C : It.value())
            if (C.unicode() > 0xFF)
                throw TExcecao(
                    QStringLiteral("O valor do campo %1 contém o caractere '%2', que não "
                                   "pode ser gravado no arquivo de configuração.")
                        .arg(It.key(), QString(C)));
        Embaralhados.insert(It.key(), Criptografar(It.value()));
    }

    // The retry applies only to the byte form, when some byte is 0x80 or above and the whole text
    // still decodes as UTF-8. The second document writes those characters as decimal references
    // and is pure ASCII. Decodifica then reads it as UTF-8 with Cp1252 false, so "&#233;" comes
    // back as 0xE9, the byte that was meant.
    QByteArray Texto = Documento(Nomes, Embaralhados, Forma, false);
    // Single bytes that happen to form valid UTF-8 would be read back as UTF-8; such a
    // file carries its bytes from 0x80 up as references instead.
    if (Forma == TFormaSCONF::fsByte &&
        std::any_of(Texto.cbegin(), Texto.cend(), [](char C) { return uchar(C) >= 0x80; }) &&
        DeUtf8(Texto))
        Texto = Documento(Nomes, Embaralhados, Forma, true);

    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile Arquivo(NomeArquivo);
    if (!Arquivo.open(QIODevice::WriteOnly))
        throw TExcecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(NomeArquivo, Arquivo.errorString()));
    // A short write or a failed commit raises. The uncommitted temporary file is dropped, and the
    // old file stays as it was.
    if (Arquivo.write(Texto) != Texto.size() || !Arquivo.commit())
        throw TExcecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(NomeArquivo, Arquivo.errorString()));
}
