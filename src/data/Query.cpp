/*
 * Runs SQL with named macros and parameters on a TConexao. Macros are expanded into the text and
 * named parameters turned into positional ones, and the result is cached until the SQL or a macro
 * changes. Open buffers every row for reads by index and field name, AbrirCursor and Proximo
 * stream one row at a time, and Execute runs writes. Open and Execute keep a prepared statement
 * while text and attachment stay the same, and drop it on any failure.
 */
#include "Query.h"

#include "ComandoBD.h"
#include "Conexao.h"
#include "TextoSQL.h"
#include "util/Excecao.h"
#include "util/ModoSimulacao.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

namespace {

bool ETextoNumerico(const QString& Texto) {
    bool Ok = false;
    Texto.toDouble(&Ok);
    return Ok;
}

} // namespace

// A null value gives an empty string. A date-time at midnight prints as the date alone, and
// doubles print in their shortest form: 12.0 gives "12" and 0.1 gives "0.1".
QString TextoDoValor(const QVariant& Valor) {
    if (Valor.isNull())
        return {};
    switch (Valor.typeId()) {
    case QMetaType::QDate:
        return Valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return Valor.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime DataHora = Valor.toDateTime();
        if (DataHora.time() == QTime(0, 0))
            return DataHora.toString(QStringLiteral("dd/MM/yyyy"));
        return DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(Valor.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(Valor.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return Valor.toString();
    }
}

// Only a pointer to the connection is kept, so the connection must outlive the query.
TQuery::TQuery(TConexao& Conexao, const QString& Sql) : FConexao(&Conexao), FSql(Sql) {}

TQuery::~TQuery() = default;

// Macros and parameter values survive; only the rows and the expanded text are dropped.
void TQuery::SetSQL(const QString& Sql) {
    Close();
    FSql = Sql;
    FPosicional.reset();
}

QString TQuery::SQLExpandido() const {
    return ExpandeSQL(FSql, FMacros, FConexao->TipoBD());
}

// Names are upper-cased, so "cod_loja" and "COD_LOJA" set the same macro; the cached text is
// dropped because the expansion changes.
void TQuery::SetMacro(const QString& Nome, const QString& TextoSQL) {
    FMacros.insert(Nome.toUpper(), TextoSQL);
    FPosicional.reset();
}

void TQuery::SetMacroTexto(const QString& Nome, const QString& Valor) {
    SetMacro(Nome, LiteralSQL(Valor));
}

void TQuery::SetMacroTextos(const QString& Nome, const QStringList& Valores) {
    SetMacro(Nome, ListaLiteraisSQL(Valores));
}

void TQuery::SetMacroInteiros(const QString& Nome, const QList<qint64>& Valores) {
    SetMacro(Nome, ListaInteirosSQL(Valores));
}

QString TQuery::Macro(const QString& Nome) const {
    return FMacros.value(Nome.toUpper());
}

void TQuery::SetMacros(const QMap<QString, QString>& Macros) {
    FMacros.clear();
    FPosicional.reset();
    for (auto It = Macros.cbegin(); It != Macros.cend(); ++It)
        SetMacro(It.key(), It.value());
}

void TQuery::SetParam(const QString& Nome, const QVariant& Valor) {
    FParams.insert(Nome.toUpper(), Valor);
}

QVariant TQuery::Param(const QString& Nome) const {
    return FParams.value(Nome.toUpper());
}

void TQuery::SetParams(const QMap<QString, QVariant>& Params) {
    FParams.clear();
    for (auto It = Params.cbegin(); It != Params.cend(); ++It)
        SetParam(It.key(), It.value());
}

// A parameter with no value raises, naming it, before anything is sent to the database.
QList<QVariant> TQuery::ValoresDosParametros(const QStringList& Nomes) const {
    QList<QVariant> Valores;
    Valores.reserve(Nomes.size());
    for (const QString& Nome : Nomes) {
        const auto It = FParams.constFind(Nome);
        if (It == FParams.constEnd())
            throw TExcecao(QStringLiteral("Parâmetro %1 sem valor.").arg(Nome));
        Valores << *It;
    }
    return Valores;
}

namespace {

// A dry run reads the ERP and changes nothing in it. Whatever layer would write skips
// the statement itself; this is the last line, so that a write nobody skipped fails
// loudly instead of changing the ERP.
void RecusaEscritaNaSimulacao(const QString& Texto) {
    if (!TModoSimulacao::Ativo())
        return;
    // The first whitespace-separated word decides: "  select *" passes, while "INSERT INTO" or a
    // statement opening with WITH raises.
    const QString Inicio = Texto.trimmed().section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    if (Inicio.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0)
        return;
    throw TExcecao(QStringLiteral("Simulação: o comando que alteraria o ERP não foi executado "
                                  "(%1).")
                       .arg(Texto.simplified().left(80)));
}

} // namespace

// The command is prepared afresh and handed to the caller, outside the kept prepared statement.
// The flag is cleared because the column names now describe this command.
std::unique_ptr<TComandoBD> TQuery::Executa() {
    const TSQLPosicional& Sql = Posicional();
    RecusaEscritaNaSimulacao(Sql.Texto);
    const QList<QVariant> Valores = ValoresDosParametros(Sql.Parametros);
    std::unique_ptr<TComandoBD> Comando = PreparaComando(*FConexao, Sql.Texto);
    Comando->Executa(Valores);
    DescreveColunas(Comando->Colunas());
    FColunasDaPreparada = false;
    return Comando;
}

const TSQLPosicional& TQuery::Posicional() {
    // Expanding the macros and finding the parameters cost about as much as a small
    // statement's execution: a query run once per record does it once.
    if (!FPosicional)
        FPosicional = ParametrosPosicionais(SQLExpandido());
    return *FPosicional;
}

void TQuery::Preparar() {
    const TSQLPosicional& Sql = Posicional();
    PreparaComando(*FConexao, Sql.Texto);
}

// With duplicate names the first index wins: ["A", "a"] gives Campos ["A", "A"] and A maps to 0.
void TQuery::DescreveColunas(const QStringList& Nomes) {
    FCampos.clear();
    FIndices.clear();
    for (int I = 0; I < int(Nomes.size()); ++I) {
        const QString Nome = Nomes[I].toUpper();
        if (!FIndices.contains(Nome))
            FIndices.insert(Nome, I);
        FCampos << Nome;
    }
}

// An active query returns without running again, so new parameters need a Close first. Rows gather
// in a local list and replace FLinhas only on success, so a failure leaves the query inactive.
void TQuery::Open() {
    if (FAtiva)
        return;
    const TSQLPosicional& Sql = Posicional();
    const QList<QVariant> Valores = ValoresDosParametros(Sql.Parametros);
    TComandoBD& Comando = Preparada(Sql.Texto);
    std::vector<QList<QVariant>> Linhas;
    try {
        Comando.Executa(Valores);
        // The kept statement has the columns it had.
        if (!FColunasDaPreparada) {
            DescreveColunas(Comando.Colunas());
            FColunasDaPreparada = true;
        }
        QList<QVariant> Linha;
        while (Comando.Proxima(Linha))
            Linhas.push_back(Linha);
        Comando.Encerra();
    } catch (...) {
        // Whatever went wrong, the next execution starts from a fresh statement.
        FPreparada.reset();
        throw;
    }
    FLinhas = std::move(Linhas);
    FAtiva = true;
}

// The prepared statement, macros and parameters stay; only rows, cursor and the active flag go.
void TQuery::Close() {
    FCursor.reset();
    FLinhaAtual.clear();
    FLinhas.clear();
    FAtiva = false;
}

TComandoBD& TQuery::Preparada(const QString& Texto) {
    // A statement run once per record (a worker's reads and status write) keeps its
    // prepared form while its text and its attachment stay the same: preparing it
    // again costs about as much as running it.
    const QVariant Anexo = FConexao->Banco().driver()->handle();
    // The driver's handle identifies the attachment: after a reconnect it differs and the
    // statement is prepared again.
    if (!FPreparada || FTextoPreparado != Texto || FAnexoPreparado != Anexo) {
        FPreparada.reset();
        // Clearing the flag makes the next Open read the new statement's column names.
        FColunasDaPreparada = false;
        FPreparada = PreparaComando(*FConexao, Texto);
        FTextoPreparado = Texto;
        FAnexoPreparado = Anexo;
    }
    return *FPreparada;
}

// Closing first drops any buffered rows; the return is the count of rows the statement affected.
int TQuery::Execute() {
    Close();
    const TSQLPosicional& Sql = Posicional();
    RecusaEscritaNaSimulacao(Sql.Texto);
    const QList<QVariant> Valores = ValoresDosParametros(Sql.Parametros);
    TComandoBD& Comando = Preparada(Sql.Texto);
    try {
        Comando.Executa(Valores);
        const int Linhas = Comando.LinhasAfetadas();
        Comando.Encerra();
        return Linhas;
    } catch (...) {
        // Whatever went wrong, the next execution starts from a fresh statement.
        FPreparada.reset();
        throw;
    }
}

QStringList TQuery::Campos() const {
    return FCampos;
}

int TQuery::IndiceCampo(const QString& Campo) const {
    // The names are kept in upper case, as the program writes them: only another
    // spelling needs converting.
    const auto It = FIndices.constFind(Campo);
    if (It != FIndices.constEnd())
        return *It;
    // "cod_loja" misses the first lookup and is found upper-cased; an unknown name gives -1.
    return FIndices.value(Campo.toUpper(), -1);
}

int TQuery::ColunaObrigatoria(const QString& Campo) const {
    const int Coluna = IndiceCampo(Campo);
    if (Coluna < 0)
        throw TExcecao(QStringLiteral("Campo %1 não encontrado.").arg(Campo));
    return Coluna;
}

const QVariant& TQuery::Celula(int Idx, const QString& Campo) const {
    // The field is checked before the row, so an unknown name raises even on an empty result.
    const int Coluna = ColunaObrigatoria(Campo);
    if (Idx < 0 || Idx >= RecordCount())
        throw TExcecao(QStringLiteral("Registro %1 fora dos limites (%2 registros).")
                           .arg(Idx)
                           .arg(RecordCount()));
    return FLinhas[size_t(Idx)][Coluna];
}

QVariant TQuery::Valor(int Idx, const QString& Campo) const {
    return Celula(Idx, Campo);
}

bool TQuery::Nulo(int Idx, const QString& Campo) const {
    return Celula(Idx, Campo).isNull();
}

QString TQuery::Texto(int Idx, const QString& Campo) const {
    return TextoDoValor(Celula(Idx, Campo));
}

qint64 TQuery::Inteiro(int Idx, const QString& Campo) const {
    const QVariant& Valor = Celula(Idx, Campo);
    // Null reads as 0. Text that is not an integer may still be a decimal with only zeros after
    // the point: "12.000" and "-3.00" give 12 and -3, while "12.5" and ".0" raise EConversao.
    if (Valor.isNull())
        return 0;
    const QString Texto = TextoDoValor(Valor).trimmed();
    bool Ok = false;
    const qint64 Numero = Texto.toLongLong(&Ok);
    if (Ok)
        return Numero;
    // A decimal without fraction ("12.000") is a whole number too.
    const qsizetype Ponto = Texto.indexOf(QLatin1Char('.'));
    if (Ponto > 0) {
        const QString Fracao = Texto.mid(Ponto + 1);
        if (!Fracao.isEmpty() && Fracao.count(QLatin1Char('0')) == Fracao.size()) {
            const qint64 Parte = Texto.left(Ponto).toLongLong(&Ok);
            if (Ok)
                return Parte;
        }
    }
    throw EConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(Texto));
}

// The number comes back as text, as TextoDoValor prints it; null gives an empty string.
QString TQuery::Decimal(int Idx, const QString& Campo) const {
    const QVariant& Valor = Celula(Idx, Campo);
    if (Valor.isNull())
        return {};
    const QString Texto = TextoDoValor(Valor);
    if (!ETextoNumerico(Texto))
        throw EConversao(QStringLiteral("'%1' não é um valor numérico válido.").arg(Texto));
    return Texto;
}

// The cursor runs through Executa, so writes are refused in a dry run here too and the kept
// prepared statement is not used.
void TQuery::AbrirCursor() {
    Close();
    FCursor = Executa();
    FAtiva = true;
}

bool TQuery::Proximo() {
    // The current row is cleared first, so after the last row ValorAtual raises; at the end the
    // command is closed and dropped, and later calls return false.
    FLinhaAtual.clear();
    if (!FCursor)
        return false;
    try {
        QList<QVariant> Linha;
        if (FCursor->Proxima(Linha)) {
            FLinhaAtual = std::move(Linha);
            return true;
        }
        FCursor->Encerra();
    } catch (...) {
        FCursor.reset();
        throw;
    }
    FCursor.reset();
    return false;
}

QVariant TQuery::ValorAtual(const QString& Campo) const {
    // The column comes from the names Executa described, and is checked before the row, so an
    // unknown field raises first.
    const int Coluna = ColunaObrigatoria(Campo);
    if (FLinhaAtual.isEmpty())
        throw TExcecao(QStringLiteral("Nenhum registro atual."));
    return FLinhaAtual[Coluna];
}

QString TQuery::TextoAtual(const QString& Campo) const {
    return TextoDoValor(ValorAtual(Campo));
}
