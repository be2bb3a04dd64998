/*
 * Runs SQL statements and transactions through Qt's own QSqlQuery and QSqlDatabase, and routes
 * Firebird connections to separate factories. PreparaComando and NovaTransacaoCompartilhada pick
 * the path by the connection's TipoBD, after Banco() has opened the connection. A TComandoQt is
 * prepared once. Executa then binds values by position and runs it, Colunas and Proxima read the
 * result forward only, and Encerra releases it. A TTransacaoQt starts a transaction when it is
 * built and ends it once, by Confirma or by Desfaz, which the destructor also calls.
 */
#include "ComandoBD.h"

#include "Conexao.h"
#include "Dialeto.h"
#include "util/Excecao.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace {

// A statement through the Qt driver's own QSqlQuery: the Oracle path. Under high
// precision the Oracle driver hands numbers over as the database's own text.
class TComandoQt final : public TComandoBD {
public:
    TComandoQt(const QSqlDatabase& Banco, int TipoBD, const QString& Texto)
        : FConsulta(Banco), FTipoBD(TipoBD) {
        // Forward-only keeps QSqlQuery from caching rows it has already passed, so Proxima can
        // only move ahead.
        FConsulta.setForwardOnly(true);
        FConsulta.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // A statement the driver refuses fails here, before any values are bound.
        if (!FConsulta.prepare(Texto))
            throw EBancoDados(FConsulta.lastError().text());
    }

    void Executa(const QList<QVariant>& Valores) override {
        // Values bind by position: the first goes to placeholder 0, the second to 1, and so on.
        // Extra placeholders keep whatever was bound before.
        for (int I = 0; I < int(Valores.size()); ++I)
            FConsulta.bindValue(I, Valores[I]);
        if (!FConsulta.exec())
            throw EBancoDados(FConsulta.lastError().text());
        // Column names and the blank-trimming flags are rebuilt on every execution, because a
        // statement can yield a different record each time.
        DescreveColunas(FConsulta.record());
    }

    QStringList Colunas() const override { return FNomes; }

    bool Proxima(QList<QVariant>& Linha) override {
        if (!FConsulta.next()) {
            // The end of the rows and a failed fetch both make next() return false. Only a valid
            // lastError tells them apart.
            if (FConsulta.lastError().isValid())
                throw EBancoDados(FConsulta.lastError().text());
            return false;
        }
        Linha.clear();
        Linha.reserve(FNomes.size());
        for (int I = 0; I < int(FNomes.size()); ++I) {
            QVariant Valor = FConsulta.value(I);
            // Null values stay null. Only flagged columns lose their trailing blanks, so 'S   ' is
            // returned as 'S', and leading blanks are kept.
            if (FFixo[size_t(I)] && !Valor.isNull()) {
                QString Texto = Valor.toString();
                qsizetype Fim = Texto.size();
                while (Fim > 0 && Texto[Fim - 1] == u' ')
                    --Fim;
                Texto.truncate(Fim);
                Valor = Texto;
            }
            Linha << Valor;
        }
        return true;
    }

    int LinhasAfetadas() override { return FConsulta.numRowsAffected(); }

    // Releases the active result so the connection can run other statements.
    void Encerra() override { FConsulta.finish(); }

private:
    void DescreveColunas(const QSqlRecord& Registro) {
        FNomes.clear();
        FFixo.clear();
        for (int I = 0; I < Registro.count(); ++I) {
            const QSqlField Campo = Registro.field(I);
            FNomes << Campo.name();
            // Fixed-length text comes padded with blanks up to the column's size;
            // flags are compared without them.
            constexpr int KCharOracle = 96;
            // A column is trimmed only when three things hold: Qt reports it as text, the
            // connection is Oracle, and the driver's own type id equals KCharOracle.
            FFixo.push_back(Campo.metaType().id() == QMetaType::QString &&
                            FTipoBD == KTipoBDOracle && Campo.typeID() == KCharOracle);
        }
    }

    QSqlQuery FConsulta;
    int FTipoBD;
    QStringList FNomes;
    // One flag per column, read by Proxima at the column's index.
    std::vector<bool> FFixo;
};

} // namespace

std::unique_ptr<TComandoBD> PreparaComandoQt(const QSqlDatabase& Banco, int TipoBD,
                                             const QString& Texto) {
    return std::make_unique<TComandoQt>(Banco, TipoBD, Texto);
}

std::unique_ptr<TComandoBD> PreparaComando(TConexao& Conexao, const QString& Texto) {
    const QSqlDatabase Banco = Conexao.Banco();
    // Banco() has already opened the connection, so both branches receive a live handle.
    if (Conexao.TipoBD() == KTipoBDFirebird)
        return PreparaComandoFirebird(Conexao, Banco, Texto);
    return PreparaComandoQt(Banco, Conexao.TipoBD(), Texto);
}

namespace {

// The driver's own transaction: its statements run in it while it is open.
class TTransacaoQt final : public TTransacaoCompartilhada {
public:
    explicit TTransacaoQt(const QSqlDatabase& Banco) : FBanco(Banco) {
        // A refused begin throws, so the object never exists without an open transaction.
        if (!FBanco.transaction())
            throw EBancoDados(FBanco.lastError().text());
    }
    ~TTransacaoQt() override { Desfaz(); }

    void Confirma() override {
        if (!FAberta)
            return;
        // FAberta is cleared before the commit. After a failed commit the explicit rollback is
        // then the only one, and the destructor's Desfaz does nothing.
        FAberta = false;
        if (!FBanco.commit()) {
            const QString Mensagem = FBanco.lastError().text();
            FBanco.rollback();
            throw EBancoDados(Mensagem);
        }
    }
    // Safe to call repeatedly: only the first call while open rolls back.
    void Desfaz() noexcept override {
        if (FAberta)
            FBanco.rollback();
        FAberta = false;
    }

private:
    QSqlDatabase FBanco;
    bool FAberta = true;
};

} // namespace

std::unique_ptr<TTransacaoCompartilhada> NovaTransacaoCompartilhada(TConexao& Conexao) {
    const QSqlDatabase Banco = Conexao.Banco();
    if (Conexao.TipoBD() == KTipoBDFirebird)
        return NovaTransacaoFirebird(Banco);
    return std::make_unique<TTransacaoQt>(Banco);
}
