#include "Query.h"

#include "Conexao.h"
#include "Dialeto.h"
#include "TextoSQL.h"
#include "util/Excecao.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace {

bool ETextoNumerico(const QString& Texto) {
    bool Ok = false;
    Texto.toDouble(&Ok);
    return Ok;
}

QString TextoDecimalDe(double Valor, int Escala) {
    QString Texto = QString::number(Valor, 'f', Escala);
    // A value that rounds to zero keeps no sign.
    if (Texto.startsWith(QLatin1Char('-')) &&
        Texto.mid(1).remove(QLatin1Char('0')) == QLatin1String("."))
        Texto.remove(0, 1);
    return Texto;
}

} // namespace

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

TQuery::TQuery(TConexao& Conexao, const QString& Sql) : FConexao(&Conexao), FSql(Sql) {}

TQuery::~TQuery() = default;

void TQuery::SetSQL(const QString& Sql) {
    Close();
    FSql = Sql;
}

QString TQuery::SQLExpandido() const {
    return ExpandeSQL(FSql, FMacros, FConexao->TipoBD());
}

void TQuery::SetMacro(const QString& Nome, const QString& TextoSQL) {
    FMacros.insert(Nome.toUpper(), TextoSQL);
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

std::unique_ptr<QSqlQuery> TQuery::Executa(bool ComLinhas) {
    const TSQLPosicional Sql = ParametrosPosicionais(SQLExpandido());
    auto Consulta = std::make_unique<QSqlQuery>(FConexao->Banco());
    Consulta->setForwardOnly(true);
    Consulta->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!Consulta->prepare(Sql.Texto))
        throw EBancoDados(Consulta->lastError().text());
    for (const QString& Nome : Sql.Parametros) {
        const auto It = FParams.constFind(Nome);
        if (It == FParams.constEnd())
            throw TExcecao(QStringLiteral("Parâmetro %1 sem valor.").arg(Nome));
        Consulta->addBindValue(*It);
    }
    if (!Consulta->exec())
        throw EBancoDados(Consulta->lastError().text());
    if (ComLinhas)
        DescreveColunas(Consulta->record());
    return Consulta;
}

void TQuery::Preparar() {
    const TSQLPosicional Sql = ParametrosPosicionais(SQLExpandido());
    QSqlQuery Consulta(FConexao->Banco());
    if (!Consulta.prepare(Sql.Texto))
        throw EBancoDados(Consulta.lastError().text());
}

void TQuery::DescreveColunas(const QSqlRecord& Registro) {
    FColunas.clear();
    FIndices.clear();
    for (int I = 0; I < Registro.count(); ++I) {
        const QSqlField Campo = Registro.field(I);
        TColuna Coluna;
        Coluna.Nome = Campo.name().toUpper();
        // The Firebird driver describes NUMERIC and DECIMAL columns as floating point
        // with their scale as precision, and passes their values through a double; the
        // scale brings back the exact decimal (for up to 15 significant digits).
        Coluna.Escala = Campo.precision();
        Coluna.Decimal = FConexao->TipoBD() == KTipoBDFirebird &&
                         Campo.metaType().id() == QMetaType::Double && Coluna.Escala > 0;
        // Fixed-length text comes padded with blanks up to the column's size in bytes
        // ("S   " for a CHAR(1) in UTF-8); flags are compared without them.
        constexpr int KCharFirebird = 452;
        constexpr int KCharOracle = 96;
        // Firebird marks a nullable column by the type's lowest bit.
        const int Tipo = FConexao->TipoBD() == KTipoBDFirebird ? (Campo.typeID() & ~1) : Campo.typeID();
        Coluna.Fixo = Campo.metaType().id() == QMetaType::QString &&
                      Tipo == (FConexao->TipoBD() == KTipoBDFirebird ? KCharFirebird : KCharOracle);
        if (!FIndices.contains(Coluna.Nome))
            FIndices.insert(Coluna.Nome, I);
        FColunas.push_back(Coluna);
    }
}

QList<QVariant> TQuery::LeLinha(const QSqlQuery& Consulta) const {
    QList<QVariant> Linha;
    Linha.reserve(qsizetype(FColunas.size()));
    for (int I = 0; I < int(FColunas.size()); ++I) {
        QVariant Valor = Consulta.value(I);
        if (FColunas[size_t(I)].Decimal) {
            Valor = Valor.isNull()
                        ? QVariant(QMetaType(QMetaType::QString))
                        : QVariant(TextoDecimalDe(Valor.toDouble(), FColunas[size_t(I)].Escala));
        } else if (FColunas[size_t(I)].Fixo && !Valor.isNull()) {
            QString Texto = Valor.toString();
            qsizetype Fim = Texto.size();
            while (Fim > 0 && Texto[Fim - 1] == u' ')
                --Fim;
            Texto.truncate(Fim);
            Valor = Texto;
        }
        Linha << Valor;
    }
    return Linha;
}

void TQuery::Open() {
    if (FAtiva)
        return;
    std::unique_ptr<QSqlQuery> Consulta = Executa(true);
    std::vector<QList<QVariant>> Linhas;
    while (Consulta->next())
        Linhas.push_back(LeLinha(*Consulta));
    if (Consulta->lastError().isValid())
        throw EBancoDados(Consulta->lastError().text());
    Consulta->finish();
    FLinhas = std::move(Linhas);
    FAtiva = true;
}

void TQuery::Close() {
    FCursor.reset();
    FLinhaAtual.clear();
    FLinhas.clear();
    FAtiva = false;
}

int TQuery::Execute() {
    Close();
    const TSQLPosicional Sql = ParametrosPosicionais(SQLExpandido());
    QSqlDatabase Banco = FConexao->Banco();
    // A statement run once per record (a worker's status write) keeps its prepared
    // form while its text and its attachment stay the same: preparing it again
    // costs about as much as running it.
    const QVariant Anexo = Banco.driver()->handle();
    if (!FPreparada || FTextoPreparado != Sql.Texto || FAnexoPreparado != Anexo) {
        FPreparada.reset();
        auto Consulta = std::make_unique<QSqlQuery>(Banco);
        Consulta->setForwardOnly(true);
        Consulta->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!Consulta->prepare(Sql.Texto))
            throw EBancoDados(Consulta->lastError().text());
        FPreparada = std::move(Consulta);
        FTextoPreparado = Sql.Texto;
        FAnexoPreparado = Anexo;
    }
    for (int I = 0; I < int(Sql.Parametros.size()); ++I) {
        const auto It = FParams.constFind(Sql.Parametros[I]);
        if (It == FParams.constEnd())
            throw TExcecao(QStringLiteral("Parâmetro %1 sem valor.").arg(Sql.Parametros[I]));
        FPreparada->bindValue(I, *It);
    }
    if (!FPreparada->exec()) {
        const QString Erro = FPreparada->lastError().text();
        // Whatever went wrong, the next execution starts from a fresh statement.
        FPreparada.reset();
        throw EBancoDados(Erro);
    }
    const int Linhas = FPreparada->numRowsAffected();
    FPreparada->finish();
    return Linhas;
}

QStringList TQuery::Campos() const {
    QStringList Nomes;
    for (const TColuna& Coluna : FColunas)
        Nomes << Coluna.Nome;
    return Nomes;
}

int TQuery::IndiceCampo(const QString& Campo) const {
    return FIndices.value(Campo.toUpper(), -1);
}

int TQuery::ColunaObrigatoria(const QString& Campo) const {
    const int Coluna = IndiceCampo(Campo);
    if (Coluna < 0)
        throw TExcecao(QStringLiteral("Campo %1 não encontrado.").arg(Campo));
    return Coluna;
}

const QVariant& TQuery::Celula(int Idx, const QString& Campo) const {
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

QString TQuery::Decimal(int Idx, const QString& Campo) const {
    const QVariant& Valor = Celula(Idx, Campo);
    if (Valor.isNull())
        return {};
    const QString Texto = TextoDoValor(Valor);
    if (!ETextoNumerico(Texto))
        throw EConversao(QStringLiteral("'%1' não é um valor numérico válido.").arg(Texto));
    return Texto;
}

void TQuery::AbrirCursor() {
    Close();
    FCursor = Executa(true);
    FAtiva = true;
}

bool TQuery::Proximo() {
    FLinhaAtual.clear();
    if (!FCursor)
        return false;
    if (!FCursor->next()) {
        const QSqlError Erro = FCursor->lastError();
        FCursor.reset();
        if (Erro.isValid())
            throw EBancoDados(Erro.text());
        return false;
    }
    FLinhaAtual = LeLinha(*FCursor);
    return true;
}

QVariant TQuery::ValorAtual(const QString& Campo) const {
    const int Coluna = ColunaObrigatoria(Campo);
    if (FLinhaAtual.isEmpty())
        throw TExcecao(QStringLiteral("Nenhum registro atual."));
    return FLinhaAtual[Coluna];
}

QString TQuery::TextoAtual(const QString& Campo) const {
    return TextoDoValor(ValorAtual(Campo));
}
