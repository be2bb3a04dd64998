/*
 * Builds a JSON tree in memory and writes it as one compact string. Each TJsonValor holds one
 * variant alternative; objects and arrays are shared vectors, so Add and Append grow them in
 * place, and copies of a value see the same container. Objects keep their members in the order Add
 * was called. Escreve walks the tree recursively through a visitor, and EscreveTextoJson writes
 * every key and every string value.
 */
#include "JsonEscritor.h"

#include "Arredondamento.h"
#include "Excecao.h"

TJsonValor TJsonValor::Objeto() {
    TJsonValor V;
    V.FValor = std::make_shared<TMembros>();
    return V;
}

TJsonValor TJsonValor::Array() {
    TJsonValor V;
    V.FValor = std::make_shared<TElementos>();
    return V;
}

TJsonValor TJsonValor::Numero(const QString& TextoDecimal) {
    // The text is normalised through ArredondaTexto and stored as it comes back, to be written
    // unquoted; an empty result raises EConversao with the input in the message.
    const auto Normal = ArredondaTexto(TextoDecimal, 1000);
    if (!Normal)
        throw EConversao(QStringLiteral("'%1' não é um número válido").arg(TextoDecimal));
    TJsonValor V;
    V.FValor = TNumeroTexto{*Normal};
    return V;
}

TJsonValor& TJsonValor::Add(const QString& Chave, TJsonValor Valor) {
    // Only an object accepts members; on any other alternative the call raises instead of turning
    // the value into an object.
    auto* M = std::get_if<std::shared_ptr<TMembros>>(&FValor);
    if (!M)
        throw TExcecao(QStringLiteral("Valor JSON não é um objeto"));
    (*M)->emplace_back(Chave, std::move(Valor));
    return *this;
}

TJsonValor& TJsonValor::Append(TJsonValor Valor) {
    auto* E = std::get_if<std::shared_ptr<TElementos>>(&FValor);
    if (!E)
        throw TExcecao(QStringLiteral("Valor JSON não é um array"));
    (*E)->push_back(std::move(Valor));
    return *this;
}

int TJsonValor::Count() const {
    if (const auto* E = std::get_if<std::shared_ptr<TElementos>>(&FValor))
        return static_cast<int>((*E)->size());
    if (const auto* M = std::get_if<std::shared_ptr<TMembros>>(&FValor))
        return static_cast<int>((*M)->size());
    // Null and every scalar count 0.
    return 0;
}

QString TJsonValor::ToJSON() const {
    QString Saida;
    Escreve(Saida);
    return Saida;
}

void EscreveTextoJson(const QString& Texto, QString& Saida) {
    static const char Hex[] = "0123456789ABCDEF";
    Saida += u'"';
    for (const QChar C : Texto) {
        const char16_t U = C.unicode();
        switch (U) {
        case u'"':
            Saida += QLatin1String("\\\"");
            break;
        case u'\\':
            Saida += QLatin1String("\\\\");
            break;
        case u'/':
            Saida += QLatin1String("\\/");
            break;
        case u'\b':
            Saida += QLatin1String("\\b");
            break;
        case u'\t':
            Saida += QLatin1String("\\t");
            break;
        case u'\n':
            Saida += QLatin1String("\\n");
            break;
        case u'\f':
            Saida += QLatin1String("\\f");
            break;
        case u'\r':
            Saida += QLatin1String("\\r");
            break;
        default:
            // DEL (127) is kept as it is; every other unit outside 32-127 becomes four upper-case
            // hex digits, so a character above U+FFFF is written as its two surrogate escapes.
            if (U < 32 || U > 127) {
                Saida += QLatin1String("\\u");
                for (int Desloc = 12; Desloc >= 0; Desloc -= 4)
                    Saida += QLatin1Char(Hex[(U >> Desloc) & 0xF]);
            } else {
                Saida += C;
            }
        }
    }
    Saida += u'"';
}

void TJsonValor::Escreve(QString& Saida) const {
    struct TVisitante {
        QString& S;
        void operator()(std::monostate) { S += QLatin1String("null"); }
        void operator()(bool B) { S += B ? QLatin1String("true") : QLatin1String("false"); }
        void operator()(qint64 I) { S += QString::number(I); }
        void operator()(double D) { S += TextoDecimalDe(D); }
        void operator()(const QString& T) { EscreveTextoJson(T, S); }
        // Decimal text from Numero is written verbatim, without quotes.
        void operator()(const TNumeroTexto& N) { S += N.Texto; }
        void operator()(const std::shared_ptr<TElementos>& E) {
            S += u'[';
            for (size_t I = 0; I < E->size(); ++I) {
                // A comma goes before every element but the first, so an empty array gives [].
                if (I)
                    S += u',';
                (*E)[I].Escreve(S);
            }
            S += u']';
        }
        void operator()(const std::shared_ptr<TMembros>& M) {
            S += u'{';
            for (size_t I = 0; I < M->size(); ++I) {
                if (I)
                    S += u',';
                EscreveTextoJson((*M)[I].first, S);
                S += u':';
                (*M)[I].second.Escreve(S);
            }
            S += u'}';
        }
    };
    std::visit(TVisitante{Saida}, FValor);
}
