#include "ComandoBD.h"
#include "Conexao.h"
#include "MensagemFirebird.h"

#include "util/Excecao.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The Qt Firebird driver passes every NUMERIC and DECIMAL value through a double,
// reading and writing, which keeps about 15 significant digits: a NUMERIC(18,2) of
// 1234567890123456.78 reads as ...456.75 and is written as ...456.80. Here the
// statement runs through the client library itself, on the attachment the Qt
// connection opened: the stored 64-bit integer is turned into decimal text digit by
// digit, and a decimal parameter reaches the database as text, which the database
// converts exactly as it converts the same literal. Every other type is read and
// written as the Qt driver does, so that values keep the Qt types the program knows.

QString MensagemFirebird(const ISC_STATUS* Status) {
    QStringList Partes;
    char Texto[512];
    const ISC_STATUS* Vetor = Status;
    while (fb_interpret(Texto, sizeof Texto, &Vetor))
        Partes << QString::fromUtf8(Texto);
    return Partes.join(QLatin1String(" - "));
}

namespace {

constexpr unsigned short KDialeto = SQL_DIALECT_V6;
constexpr int KTamanhoSegmento = 32767;

bool Falhou(const ISC_STATUS* Status) {
    return Status[0] == 1 && Status[1] != 0;
}

void Verifica(const ISC_STATUS* Status) {
    if (Falhou(Status))
        throw EBancoDados(MensagemFirebird(Status));
}

// Exact text of a scaled integer: 1234 with scale 2 is "12.34", -1 with scale 4 is
// "-0.0001".
QString TextoEscalado(qint64 Valor, int Escala) {
    const quint64 Modulo = Valor < 0 ? quint64(0) - quint64(Valor) : quint64(Valor);
    QString Texto = QString::number(Modulo).rightJustified(Escala + 1, u'0');
    Texto.insert(Texto.size() - Escala, u'.');
    if (Valor < 0)
        Texto.prepend(u'-');
    return Texto;
}

// A dialect 1 NUMERIC is a double with a scale; its text has the scale's digits.
QString TextoDecimalDe(double Valor, int Escala) {
    QString Texto = QString::number(Valor, 'f', Escala);
    // A value that rounds to zero keeps no sign.
    if (Texto.startsWith(u'-') && Texto.mid(1).remove(u'0') == QLatin1String("."))
        Texto.remove(0, 1);
    return Texto;
}

// A number for a scaled parameter, as the text the database converts: doubles in
// their shortest exact form, without exponent; anything else as Qt writes it.
QString TextoNumerico(const QVariant& Valor) {
    switch (Valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(Valor.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        return Valor.toString();
    }
}

// Which values the Qt driver writes as NULL: besides a null QVariant, a null text or
// byte array and a date or time that is not valid.
bool ValorNulo(const QVariant& Valor) {
    if (Valor.isNull())
        return true;
    switch (Valor.typeId()) {
    case QMetaType::QString:
        return Valor.toString().isNull();
    case QMetaType::QByteArray:
        return Valor.toByteArray().isNull();
    case QMetaType::QDate:
        return !Valor.toDate().isValid();
    case QMetaType::QTime:
        return !Valor.toTime().isValid();
    case QMetaType::QDateTime:
        return !Valor.toDateTime().isValid();
    default:
        return false;
    }
}

const QDate KDataBase(1858, 11, 17); // day 0 of Firebird's dates

ISC_TIME HoraFirebird(const QTime& Hora) {
    return ISC_TIME(QTime(0, 0).msecsTo(Hora)) * 10;
}

QTime HoraQt(ISC_TIME Hora) {
    return QTime(0, 0).addMSecs(int(Hora / 10));
}

template <typename T> T Le(const char* Dado) {
    T Valor;
    std::memcpy(&Valor, Dado, sizeof Valor);
    return Valor;
}

template <typename T> void Escreve(char* Dado, const T& Valor) {
    std::memcpy(Dado, &Valor, sizeof Valor);
}

bool Escalado(const XSQLVAR& Var) {
    const int Tipo = Var.sqltype & ~1;
    return Var.sqlscale < 0 && (Tipo == SQL_SHORT || Tipo == SQL_LONG || Tipo == SQL_INT64);
}

// The Qt type of a column's values, for its NULLs.
QMetaType TipoQt(const XSQLVAR& Var) {
    if (Var.sqlscale < 0)
        return QMetaType(QMetaType::QString); // decimal text
    switch (Var.sqltype & ~1) {
    case SQL_VARYING:
    case SQL_TEXT:
        return QMetaType(QMetaType::QString);
    case SQL_SHORT:
    case SQL_LONG:
        return QMetaType(QMetaType::Int);
    case SQL_INT64:
        return QMetaType(QMetaType::LongLong);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType(QMetaType::Double);
    case SQL_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case SQL_TYPE_TIME:
        return QMetaType(QMetaType::QTime);
    case SQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case SQL_BLOB:
        return QMetaType(QMetaType::QByteArray);
    case SQL_BOOLEAN:
        return QMetaType(QMetaType::Bool);
    default:
        return QMetaType();
    }
}

// An XSQLDA with room for its variables, each with its own buffer and null indicator.
class TDescritor {
public:
    TDescritor() { Reserva(1); }

    XSQLDA* Da() { return reinterpret_cast<XSQLDA*>(FMemoria.data()); }
    const XSQLDA* Da() const { return reinterpret_cast<const XSQLDA*>(FMemoria.data()); }
    int Quantas() const { return Da()->sqld; }
    bool Cabem() const { return Da()->sqld <= Da()->sqln; }
    XSQLVAR& Var(int I) { return Da()->sqlvar[I]; }
    const XSQLVAR& Var(int I) const { return Da()->sqlvar[I]; }

    void Reserva(int N) {
        FMemoria.assign(XSQLDA_LENGTH(std::max(N, 1)), 0);
        Da()->version = SQLDA_VERSION1;
        Da()->sqln = short(std::max(N, 1));
    }

    // Gives every described variable a buffer of the size its type needs.
    void AlocaBuffers() {
        FBuffers.assign(size_t(Quantas()), {});
        FIndicadores.assign(size_t(Quantas()), 0);
        for (int I = 0; I < Quantas(); ++I) {
            XSQLVAR& V = Var(I);
            const int Tamanho = (V.sqltype & ~1) == SQL_VARYING ? V.sqllen + 2 : V.sqllen;
            Buffer(I, Tamanho);
            V.sqlind = &FIndicadores[size_t(I)];
        }
    }

    // The variable's buffer, made at least Tamanho bytes long.
    char* Buffer(int I, int Tamanho) {
        std::vector<char>& B = FBuffers[size_t(I)];
        if (B.size() < size_t(std::max(Tamanho, 8)))
            B.resize(size_t(std::max(Tamanho, 8)));
        Var(I).sqldata = B.data();
        return B.data();
    }

private:
    // The buffers come from operator new and so are aligned for any scalar type.
    std::vector<char> FMemoria;
    std::vector<std::vector<char>> FBuffers;
    std::vector<short> FIndicadores;
};

// Read committed, as the Qt driver starts its own: a statement sees what other
// connections committed before it, and starting it costs no snapshot of every
// transaction in progress (the default, concurrency, would).
char KTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
               isc_tpb_wait};
// A read-only one is committed from its start: the database neither records its state
// nor writes its pages for it, which a worker reading for every record it sends would
// otherwise pay twice per read.
char KTpbLeitura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                      isc_tpb_wait};

// A transaction the database no longer knows (a lost attachment) is gone anyway.
void DesfazTransacao(isc_tr_handle& Transacao) noexcept {
    if (!Transacao)
        return;
    ISC_STATUS_ARRAY Status{};
    isc_rollback_transaction(Status, &Transacao);
    Transacao = 0;
}

// Raises EBancoDados, after rolling back, when the database refuses the commit.
void ConfirmaTransacao(isc_tr_handle& Transacao) {
    if (!Transacao)
        return;
    ISC_STATUS_ARRAY Status{};
    isc_commit_transaction(Status, &Transacao);
    if (Falhou(Status)) {
        const QString Mensagem = MensagemFirebird(Status);
        DesfazTransacao(Transacao);
        throw EBancoDados(Mensagem);
    }
    Transacao = 0;
}

class TTransacaoFirebird final : public TTransacaoCompartilhada {
public:
    explicit TTransacaoFirebird(isc_db_handle Banco) : FBanco(Banco) {}
    ~TTransacaoFirebird() override { Desfaz(); }

    bool Do(isc_db_handle Banco) const { return Banco == FBanco; }
    void Inicia() override { Transacao(); }
    // Started when a statement first needs it; it may write.
    isc_tr_handle& Transacao() {
        if (!FTransacao) {
            ISC_STATUS_ARRAY Status{};
            isc_start_transaction(Status, &FTransacao, 1, &FBanco, short(sizeof KTpb), KTpb);
            Verifica(Status);
        }
        return FTransacao;
    }
    void Confirma() override { ConfirmaTransacao(FTransacao); }
    void Desfaz() noexcept override { DesfazTransacao(FTransacao); }

private:
    isc_db_handle FBanco;
    isc_tr_handle FTransacao = 0;
};

class TComandoFirebird final : public TComandoBD {
public:
    TComandoFirebird(TConexao& Conexao, isc_db_handle Banco, const QString& Texto)
        : FConexao(Conexao), FBanco(Banco) {
        try {
            Prepara(Texto);
        } catch (...) {
            Libera();
            throw;
        }
    }

    ~TComandoFirebird() override { Libera(); }

    void Executa(const QList<QVariant>& Valores) override;
    QStringList Colunas() const override { return FNomes; }
    bool Proxima(QList<QVariant>& Linha) override;
    int LinhasAfetadas() override { return FLinhasAfetadas; }
    void Encerra() override;

private:
    struct TParametro {
        short Tipo;
        short Escala;
        short Tamanho;
        short SubTipo;
    };

    void Prepara(const QString& Texto);
    // A plain SELECT only reads.
    bool SoLeitura() const { return FTipo == isc_info_sql_stmt_select; }
    void IniciaTransacao(bool SomenteLeitura);
    void Confirma();
    void Desfaz() noexcept;
    // The end of an execution: its own transaction committed or undone; one of a scope
    // is left to the scope.
    void ConfirmaPropria() {
        if (FAtual == &FTransacao)
            Confirma();
    }
    void DesfazPropria() noexcept {
        if (FAtual == &FTransacao)
            Desfaz();
    }
    void Libera() noexcept;
    int TipoDoComando();
    int ContaLinhas();
    void Vincula(int I, const QVariant& Valor);
    QVariant ValorDaColuna(int I);
    QByteArray LeBlob(ISC_QUAD Id);
    ISC_QUAD GravaBlob(const QByteArray& Dados);

    ISC_STATUS_ARRAY FStatus{};
    TConexao& FConexao;
    isc_db_handle FBanco;
    isc_tr_handle FTransacao = 0;
    // The transaction the current execution runs in: FTransacao, or that of the
    // connection's open scope (then nothing is committed or undone here).
    isc_tr_handle* FAtual = &FTransacao;
    bool FTransacaoLeitura = false; // FTransacao was started read-only
    isc_stmt_handle FComando = 0;
    TDescritor FSaida;
    TDescritor FEntrada;
    std::vector<TParametro> FParametros; // each parameter as the statement describes it
    QStringList FNomes;
    int FTipo = 0;
    bool FComLinhas = false;  // a statement whose rows are fetched
    bool FEmExecucao = false; // an execution's rows are not ended yet
    bool FCursorAberto = false;
    bool FFimDasLinhas = false;
    bool FLinhaPendente = false; // the one row of EXECUTE PROCEDURE, not read yet
    int FLinhasAfetadas = -1;
};

void TComandoFirebird::Prepara(const QString& Texto) {
    // Preparing only reads the metadata. A query's first execution runs in the
    // preparation's transaction; any other statement gets one that may write.
    IniciaTransacao(true);
    isc_dsql_allocate_statement(FStatus, &FBanco, &FComando);
    Verifica(FStatus);
    const QByteArray Sql = Texto.toUtf8();
    isc_dsql_prepare(FStatus, &FTransacao, &FComando, 0, Sql.constData(), KDialeto, FSaida.Da());
    Verifica(FStatus);
    if (!FSaida.Cabem()) {
        FSaida.Reserva(FSaida.Quantas());
        isc_dsql_describe(FStatus, &FComando, KDialeto, FSaida.Da());
        Verifica(FStatus);
    }
    FSaida.AlocaBuffers();
    isc_dsql_describe_bind(FStatus, &FComando, KDialeto, FEntrada.Da());
    Verifica(FStatus);
    if (!FEntrada.Cabem()) {
        FEntrada.Reserva(FEntrada.Quantas());
        isc_dsql_describe_bind(FStatus, &FComando, KDialeto, FEntrada.Da());
        Verifica(FStatus);
    }
    FEntrada.AlocaBuffers();
    for (int I = 0; I < FEntrada.Quantas(); ++I) {
        const XSQLVAR& V = FEntrada.Var(I);
        FParametros.push_back({short(V.sqltype & ~1), V.sqlscale, V.sqllen, V.sqlsubtype});
    }
    FTipo = TipoDoComando();
    FComLinhas = FTipo == isc_info_sql_stmt_select || FTipo == isc_info_sql_stmt_select_for_upd;
    for (int I = 0; I < FSaida.Quantas(); ++I) {
        const XSQLVAR& V = FSaida.Var(I);
        FNomes << QString::fromUtf8(V.aliasname, V.aliasname_length).simplified();
    }
}

void TComandoFirebird::IniciaTransacao(bool SomenteLeitura) {
    if (FTransacao && FTransacaoLeitura && !SomenteLeitura)
        Confirma();
    if (FTransacao)
        return;
    char* const Parametros = SomenteLeitura ? KTpbLeitura : KTpb;
    const auto Tamanho = short(SomenteLeitura ? sizeof KTpbLeitura : sizeof KTpb);
    isc_start_transaction(FStatus, &FTransacao, 1, &FBanco, Tamanho, Parametros);
    Verifica(FStatus);
    FTransacaoLeitura = SomenteLeitura;
}

void TComandoFirebird::Confirma() {
    ConfirmaTransacao(FTransacao);
}

void TComandoFirebird::Desfaz() noexcept {
    DesfazTransacao(FTransacao);
}

void TComandoFirebird::Libera() noexcept {
    ISC_STATUS_ARRAY Status{};
    if (FCursorAberto)
        isc_dsql_free_statement(Status, &FComando, DSQL_close);
    FCursorAberto = false;
    if (FTransacao) {
        isc_commit_transaction(Status, &FTransacao);
        if (Falhou(Status))
            Desfaz();
    }
    FTransacao = 0;
    if (FComando)
        isc_dsql_free_statement(Status, &FComando, DSQL_drop);
    FComando = 0;
}

int TComandoFirebird::TipoDoComando() {
    const char Pedido[] = {isc_info_sql_stmt_type};
    char Resposta[16] = {};
    isc_dsql_sql_info(FStatus, &FComando, sizeof Pedido, Pedido, sizeof Resposta, Resposta);
    Verifica(FStatus);
    if (Resposta[0] != isc_info_sql_stmt_type)
        return 0;
    const short Tamanho = short(isc_vax_integer(Resposta + 1, 2));
    return int(isc_vax_integer(Resposta + 3, Tamanho));
}

int TComandoFirebird::ContaLinhas() {
    const char Pedido[] = {isc_info_sql_records};
    char Resposta[64] = {};
    isc_dsql_sql_info(FStatus, &FComando, sizeof Pedido, Pedido, sizeof Resposta, Resposta);
    Verifica(FStatus);
    if (Resposta[0] != isc_info_sql_records)
        return -1;
    int Total = -1;
    for (const char* P = Resposta + 3; P < Resposta + sizeof Resposta - 2 && *P != isc_info_end;) {
        const char Item = *P++;
        const short Tamanho = short(isc_vax_integer(P, 2));
        P += 2;
        const int Valor = int(isc_vax_integer(P, Tamanho));
        P += Tamanho;
        const bool Conta =
            FTipo == isc_info_sql_stmt_exec_procedure
                ? (Item == isc_info_req_insert_count || Item == isc_info_req_update_count ||
                   Item == isc_info_req_delete_count)
                : (FTipo == isc_info_sql_stmt_insert && Item == isc_info_req_insert_count) ||
                      (FTipo == isc_info_sql_stmt_update && Item == isc_info_req_update_count) ||
                      (FTipo == isc_info_sql_stmt_delete && Item == isc_info_req_delete_count);
        if (Conta)
            Total = std::max(Total, 0) + Valor;
    }
    return Total;
}

void TComandoFirebird::Executa(const QList<QVariant>& Valores) {
    if (int(Valores.size()) != FEntrada.Quantas())
        throw TExcecao(QStringLiteral("O comando tem %1 parâmetros e recebeu %2 valores.")
                           .arg(FEntrada.Quantas())
                           .arg(Valores.size()));
    if (FEmExecucao)
        Encerra();
    FLinhasAfetadas = -1;
    auto* Escopo = dynamic_cast<TTransacaoFirebird*>(FConexao.TransacaoCompartilhada());
    if (Escopo && Escopo->Do(FBanco)) {
        Confirma(); // the preparation's own
        FAtual = &Escopo->Transacao();
    } else {
        IniciaTransacao(SoLeitura());
        FAtual = &FTransacao;
    }
    try {
        for (int I = 0; I < int(Valores.size()); ++I)
            Vincula(I, Valores[I]);
        if (FTipo == isc_info_sql_stmt_exec_procedure) {
            isc_dsql_execute2(FStatus, FAtual, &FComando, KDialeto, FEntrada.Da(),
                              FSaida.Quantas() ? FSaida.Da() : nullptr);
            Verifica(FStatus);
            FLinhaPendente = FSaida.Quantas() > 0;
            FLinhasAfetadas = ContaLinhas();
            FEmExecucao = true;
        } else {
            isc_dsql_execute(FStatus, FAtual, &FComando, KDialeto, FEntrada.Da());
            Verifica(FStatus);
            if (FComLinhas) {
                FCursorAberto = true;
                FEmExecucao = true;
            } else {
                FLinhasAfetadas = ContaLinhas();
                ConfirmaPropria();
            }
        }
    } catch (...) {
        // In a scope the database has undone the failed statement alone.
        DesfazPropria();
        throw;
    }
}

bool TComandoFirebird::Proxima(QList<QVariant>& Linha) {
    if (FLinhaPendente) {
        FLinhaPendente = false;
    } else {
        if (!FCursorAberto || FFimDasLinhas)
            return false;
        const ISC_STATUS Resultado = isc_dsql_fetch(FStatus, &FComando, KDialeto, FSaida.Da());
        if (Resultado == 100) {
            FFimDasLinhas = true;
            return false;
        }
        if (Falhou(FStatus)) {
            // Whatever the statement did is undone; its cursor ends with its transaction.
            const QString Mensagem = MensagemFirebird(FStatus);
            FCursorAberto = false;
            FEmExecucao = false;
            DesfazPropria();
            throw EBancoDados(Mensagem);
        }
    }
    Linha.clear();
    Linha.reserve(FSaida.Quantas());
    for (int I = 0; I < FSaida.Quantas(); ++I)
        Linha << ValorDaColuna(I);
    return true;
}

void TComandoFirebird::Encerra() {
    FEmExecucao = false;
    FLinhaPendente = false;
    if (FCursorAberto) {
        FCursorAberto = false;
        FFimDasLinhas = false;
        isc_dsql_free_statement(FStatus, &FComando, DSQL_close);
        if (Falhou(FStatus)) {
            const QString Mensagem = MensagemFirebird(FStatus);
            DesfazPropria();
            FAtual = &FTransacao;
            throw EBancoDados(Mensagem);
        }
    }
    ConfirmaPropria();
    FAtual = &FTransacao;
}

QVariant TComandoFirebird::ValorDaColuna(int I) {
    const XSQLVAR& V = FSaida.Var(I);
    if ((V.sqltype & 1) && *V.sqlind < 0)
        return QVariant(TipoQt(V));
    const char* Dado = V.sqldata;
    switch (V.sqltype & ~1) {
    case SQL_VARYING:
        return QString::fromUtf8(Dado + 2, Le<short>(Dado));
    case SQL_TEXT: {
        // Fixed-length text comes padded with blanks up to the column's size in bytes
        // ("S   " for a CHAR(1) in UTF-8); flags are compared without them.
        int Tamanho = V.sqllen;
        while (Tamanho > 0 && Dado[Tamanho - 1] == ' ')
            --Tamanho;
        return QString::fromUtf8(Dado, Tamanho);
    }
    case SQL_SHORT:
        return Escalado(V) ? QVariant(TextoEscalado(Le<qint16>(Dado), -V.sqlscale))
                           : QVariant(int(Le<qint16>(Dado)));
    case SQL_LONG:
        return Escalado(V) ? QVariant(TextoEscalado(Le<qint32>(Dado), -V.sqlscale))
                           : QVariant(int(Le<qint32>(Dado)));
    case SQL_INT64:
        return Escalado(V) ? QVariant(TextoEscalado(Le<qint64>(Dado), -V.sqlscale))
                           : QVariant(qlonglong(Le<qint64>(Dado)));
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        const double Valor =
            (V.sqltype & ~1) == SQL_FLOAT ? double(Le<float>(Dado)) : Le<double>(Dado);
        return V.sqlscale < 0 ? QVariant(TextoDecimalDe(Valor, -V.sqlscale)) : QVariant(Valor);
    }
    case SQL_TIMESTAMP: {
        const auto Momento = Le<ISC_TIMESTAMP>(Dado);
        return QDateTime(KDataBase.addDays(Momento.timestamp_date), HoraQt(Momento.timestamp_time));
    }
    case SQL_TYPE_TIME:
        return HoraQt(Le<ISC_TIME>(Dado));
    case SQL_TYPE_DATE:
        return KDataBase.addDays(Le<ISC_DATE>(Dado));
    case SQL_BLOB:
        return LeBlob(Le<ISC_QUAD>(Dado));
    case SQL_BOOLEAN:
        return QVariant(Le<FB_BOOLEAN>(Dado) != FB_FALSE);
    case SQL_NULL:
        return QVariant();
    default:
        throw TExcecao(QStringLiteral("A coluna %1 tem um tipo de dado não suportado (%2).")
                           .arg(FNomes.value(I))
                           .arg(V.sqltype & ~1));
    }
}

void TComandoFirebird::Vincula(int I, const QVariant& Valor) {
    XSQLVAR& V = FEntrada.Var(I);
    const TParametro& P = FParametros[size_t(I)];
    // Each execution starts from the form the statement described: a decimal
    // parameter of the previous one may have gone as text.
    V.sqltype = short(P.Tipo | 1);
    V.sqlscale = P.Escala;
    V.sqllen = P.Tamanho;
    V.sqlsubtype = P.SubTipo;
    char* Dado = FEntrada.Buffer(I, P.Tipo == SQL_VARYING ? P.Tamanho + 2 : P.Tamanho);
    if (ValorNulo(Valor)) {
        *V.sqlind = -1;
        return;
    }
    *V.sqlind = 0;
    if (Escalado(V)) {
        const QByteArray Texto = TextoNumerico(Valor).toUtf8();
        if (Texto.size() > KTamanhoSegmento)
            throw EConversao(
                QStringLiteral("Valor numérico longo demais para o parâmetro %1.").arg(I + 1));
        V.sqltype = SQL_VARYING | 1;
        V.sqlscale = 0;
        V.sqlsubtype = 0;
        V.sqllen = short(Texto.size());
        Dado = FEntrada.Buffer(I, int(Texto.size()) + 2);
        Escreve(Dado, short(Texto.size()));
        std::memcpy(Dado + 2, Texto.constData(), size_t(Texto.size()));
        return;
    }
    switch (P.Tipo) {
    case SQL_SHORT:
        Escreve(Dado, qint16(Valor.toInt()));
        break;
    case SQL_LONG:
        Escreve(Dado, qint32(Valor.toInt()));
        break;
    case SQL_INT64:
        Escreve(Dado, qint64(Valor.toLongLong()));
        break;
    case SQL_FLOAT:
        Escreve(Dado, float(Valor.toDouble()));
        break;
    case SQL_DOUBLE:
        Escreve(Dado, Valor.toDouble());
        break;
    case SQL_TIMESTAMP: {
        const QDateTime Momento = Valor.toDateTime();
        ISC_TIMESTAMP Ts;
        Ts.timestamp_date = ISC_DATE(KDataBase.daysTo(Momento.date()));
        Ts.timestamp_time = HoraFirebird(Momento.time());
        Escreve(Dado, Ts);
        break;
    }
    case SQL_TYPE_TIME:
        Escreve(Dado, HoraFirebird(Valor.toTime()));
        break;
    case SQL_TYPE_DATE:
        Escreve(Dado, ISC_DATE(KDataBase.daysTo(Valor.toDate())));
        break;
    case SQL_VARYING:
    case SQL_TEXT: {
        // Text longer than the parameter's size is cut, as the Qt driver does; the
        // database then refuses what does not fit its column.
        const QByteArray Texto = Valor.toString().toUtf8();
        const int Tamanho = std::min(int(Texto.size()), int(P.Tamanho));
        if (P.Tipo == SQL_VARYING) {
            Escreve(Dado, short(Tamanho));
            std::memcpy(Dado + 2, Texto.constData(), size_t(Tamanho));
        } else {
            std::memset(Dado, ' ', size_t(P.Tamanho));
            std::memcpy(Dado, Texto.constData(), size_t(Tamanho));
        }
        break;
    }
    case SQL_BLOB:
        Escreve(Dado, GravaBlob(Valor.toByteArray()));
        break;
    case SQL_BOOLEAN:
        Escreve(Dado, FB_BOOLEAN(Valor.toBool() ? FB_TRUE : FB_FALSE));
        break;
    case SQL_NULL:
        break; // only the indicator counts
    default:
        throw TExcecao(QStringLiteral("O parâmetro %1 tem um tipo de dado não suportado (%2).")
                           .arg(I + 1)
                           .arg(P.Tipo));
    }
}

QByteArray TComandoFirebird::LeBlob(ISC_QUAD Id) {
    isc_blob_handle Blob = 0;
    isc_open_blob2(FStatus, &FBanco, FAtual, &Blob, &Id, 0, nullptr);
    Verifica(FStatus);
    QByteArray Dados;
    char Trecho[KTamanhoSegmento];
    for (;;) {
        unsigned short Lidos = 0;
        const ISC_STATUS Resultado = isc_get_segment(FStatus, &Blob, &Lidos, sizeof Trecho, Trecho);
        if (Resultado != 0 && Resultado != isc_segment)
            break;
        Dados.append(Trecho, Lidos);
    }
    const bool Fim = FStatus[1] == isc_segstr_eof;
    const QString Erro = Fim ? QString() : MensagemFirebird(FStatus);
    ISC_STATUS_ARRAY Status{};
    isc_close_blob(Status, &Blob);
    if (!Fim)
        throw EBancoDados(Erro);
    return Dados;
}

ISC_QUAD TComandoFirebird::GravaBlob(const QByteArray& Dados) {
    isc_blob_handle Blob = 0;
    ISC_QUAD Id{};
    isc_create_blob2(FStatus, &FBanco, FAtual, &Blob, &Id, 0, nullptr);
    Verifica(FStatus);
    for (qsizetype Feito = 0; Feito < Dados.size();) {
        const auto Parte = static_cast<unsigned short>(
            std::min<qsizetype>(Dados.size() - Feito, KTamanhoSegmento));
        if (isc_put_segment(FStatus, &Blob, Parte, Dados.constData() + Feito)) {
            const QString Erro = MensagemFirebird(FStatus);
            ISC_STATUS_ARRAY Status{};
            isc_cancel_blob(Status, &Blob);
            throw EBancoDados(Erro);
        }
        Feito += Parte;
    }
    isc_close_blob(FStatus, &Blob);
    Verifica(FStatus);
    return Id;
}

} // namespace

namespace {

isc_db_handle AnexoDe(const QSqlDatabase& Banco) {
    // The Qt driver shows its attachment as the client library's own handle, valid
    // here because both use the one libfbclient the process loaded.
    const QVariant Anexo = Banco.driver()->handle();
    if (Anexo.metaType() != QMetaType::fromType<isc_db_handle>() || !Anexo.value<isc_db_handle>())
        throw EBancoDados(QStringLiteral("A conexão Firebird (%1) não está aberta ou não é do "
                                         "driver QIBASE.")
                              .arg(Banco.driverName()));
    return Anexo.value<isc_db_handle>();
}

} // namespace

std::unique_ptr<TComandoBD> PreparaComandoFirebird(TConexao& Conexao, const QSqlDatabase& Banco,
                                                   const QString& Texto) {
    return std::make_unique<TComandoFirebird>(Conexao, AnexoDe(Banco), Texto);
}

std::unique_ptr<TTransacaoCompartilhada> NovaTransacaoFirebird(const QSqlDatabase& Banco) {
    return std::make_unique<TTransacaoFirebird>(AnexoDe(Banco));
}
