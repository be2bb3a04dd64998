#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// One logged event as the window's log grid shows it.
struct TRegistroLog {
    int CodLog = 0;
    QDate DtaEnvio;             // null date: the event concerns no sales day
    std::optional<int> CodLoja; // empty: the event concerns no store
    QString DesRotina;
    QString DesLog;
    int NumTotalExecutado = 0;
    int NumTotalErro = 0;
    int NumTotal = 0;
    QString FlgConcluido;
    int TipoResultado = 0;
    QDateTime DtaInicio;
    QDateTime DtaFim;
    int TipoRotina = 0;

    // DTA_FIM - DTA_INICIO as hh:nn:ss.zzz; whole days are not shown.
    QString TempoExecucao() const;
};

// The in-memory log of the program's life, a table model for the log grid.
// Rows are only ever appended; appending is amortised constant time however long
// the program has been running.
class TMemLogs : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColuna {
        COD_LOG,
        DTA_ENVIO,
        COD_LOJA,
        DES_ROTINA,
        DES_LOG,
        NUM_TOTAL_EXECUTADO,
        NUM_TOTAL_ERRO,
        NUM_TOTAL,
        FLG_CONCLUIDO,
        TIPO_RESULTADO,
        DTA_INICIO,
        DTA_FIM,
        VAL_TMP_EXECUCAO,
        TIPO_ROTINA,
        NumColunas
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& Pai = {}) const override;
    int columnCount(const QModelIndex& Pai = {}) const override;
    QVariant data(const QModelIndex& Indice, int Papel = Qt::DisplayRole) const override;
    QVariant headerData(int Secao, Qt::Orientation Orientacao,
                        int Papel = Qt::DisplayRole) const override;

    void Adiciona(TRegistroLog Registro);
    const TRegistroLog& Registro(int Linha) const {
        return FRegistros.at(static_cast<size_t>(Linha));
    }
    int Count() const { return static_cast<int>(FRegistros.size()); }
    void Limpa();

    static QString NomeCampo(int Coluna);
    static QString Legenda(int Coluna);
    // FLG_CONCLUIDO as the grid shows it.
    static QString TextoConcluido(const QString& Flg);

signals:
    void RegistroAdicionado(int Linha);

private:
    std::vector<TRegistroLog> FRegistros;
};
