/*
 * Serves the logged events to Qt views as a flat table. Rows are the stored TRegistroLog records
 * in append order, and columns follow the TColuna enumeration, with Campos mapping each column to
 * its field name and caption. The display role turns dates and the concluded flag into text, while
 * the edit role returns the raw values.
 */
#include "MemLogs.h"

namespace {

// The Campos entries must stay in TColuna order, because NomeCampo and Legenda index Campos by
// column number.
struct TCampo {
    const char* Nome;
    const char* Legenda;
};

// Field names in column order with their grid captions.
const TCampo Campos[TMemLogs::NumColunas] = {
    {"COD_LOG", "Log"},
    {"DTA_ENVIO", "Envio"},
    {"COD_LOJA", "Loja"},
    {"DES_ROTINA", "Rotina"},
    {"DES_LOG", "Log"},
    {"NUM_TOTAL_EXECUTADO", "Sucesso"},
    {"NUM_TOTAL_ERRO", "Erros"},
    {"NUM_TOTAL", "Total"},
    {"FLG_CONCLUIDO", "Concluído"},
    {"TIPO_RESULTADO", "Tipo"},
    {"DTA_INICIO", "Início"},
    {"DTA_FIM", "Fim"},
    {"VAL_TMP_EXECUCAO", "Tempo"},
    {"TIPO_ROTINA", ""},
};

QString DataHoraTexto(const QDateTime& D) {
    return D.isValid() ? D.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

} // namespace

QString TRegistroLog::TempoExecucao() const {
    constexpr qint64 MsPorDia = 24LL * 60 * 60 * 1000;
    // Invalid ends give 0, a negative span is clamped to 0, and whole days are dropped. For
    // example, 1 h 2 min 3.5 s shows "01:02:03.500" and 25 h shows "01:00:00.000".
    qint64 Ms = (DtaInicio.isValid() && DtaFim.isValid()) ? DtaInicio.msecsTo(DtaFim) : 0;
    Ms = qMax<qint64>(0, Ms) % MsPorDia;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(Ms))
        .toString(QStringLiteral("HH:mm:ss.zzz"));
}

int TMemLogs::rowCount(const QModelIndex& Pai) const {
    // Items with a valid parent have no rows, which keeps the model flat.
    return Pai.isValid() ? 0 : Count();
}

int TMemLogs::columnCount(const QModelIndex& Pai) const {
    return Pai.isValid() ? 0 : NumColunas;
}

QString TMemLogs::NomeCampo(int Coluna) {
    return (Coluna >= 0 && Coluna < NumColunas) ? QString::fromLatin1(Campos[Coluna].Nome)
                                                : QString();
}

QString TMemLogs::Legenda(int Coluna) {
    return (Coluna >= 0 && Coluna < NumColunas) ? QString::fromUtf8(Campos[Coluna].Legenda)
                                                : QString();
}

QString TMemLogs::TextoConcluido(const QString& Flg) {
    // Only exactly "S" shows "Sim"; an empty or any other flag shows "Não".
    return Flg == u"S" ? QStringLiteral("Sim") : QStringLiteral("Não");
}

QVariant TMemLogs::data(const QModelIndex& Indice, int Papel) const {
    // Out-of-range rows and roles other than display and edit give an empty value.
    if (!Indice.isValid() || Indice.row() >= Count() ||
        (Papel != Qt::DisplayRole && Papel != Qt::EditRole))
        return {};
    const TRegistroLog& R = Registro(Indice.row());
    const bool Exibe = Papel == Qt::DisplayRole;
    switch (Indice.column()) {
    case COD_LOG:
        return R.CodLog;
    case DTA_ENVIO:
        // A missing send date or store gives an empty cell rather than a zero.
        if (R.DtaEnvio.isNull())
            return {};
        return Exibe ? QVariant(R.DtaEnvio.toString(QStringLiteral("dd/MM/yyyy")))
                     : QVariant(R.DtaEnvio);
    case COD_LOJA:
        return R.CodLoja ? QVariant(*R.CodLoja) : QVariant();
    case DES_ROTINA:
        return R.DesRotina;
    case DES_LOG:
        return R.DesLog;
    case NUM_TOTAL_EXECUTADO:
        return R.NumTotalExecutado;
    case NUM_TOTAL_ERRO:
        return R.NumTotalErro;
    case NUM_TOTAL:
        return R.NumTotal;
    case FLG_CONCLUIDO:
        return Exibe ? TextoConcluido(R.FlgConcluido) : R.FlgConcluido;
    case TIPO_RESULTADO:
        return R.TipoResultado;
    case DTA_INICIO:
        return Exibe ? QVariant(DataHoraTexto(R.DtaInicio)) : QVariant(R.DtaInicio);
    case DTA_FIM:
        return Exibe ? QVariant(DataHoraTexto(R.DtaFim)) : QVariant(R.DtaFim);
    case VAL_TMP_EXECUCAO:
        return R.TempoExecucao();
    case TIPO_ROTINA:
        return R.TipoRotina;
    default:
        return {};
    }
}

QVariant TMemLogs::headerData(int Secao, Qt::Orientation Orientacao, int Papel) const {
    // Vertical headers and other roles keep the base class behaviour.
    if (Orientacao != Qt::Horizontal || Papel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Secao, Orientacao, Papel);
    return Legenda(Secao);
}

void TMemLogs::Adiciona(TRegistroLog Registro) {
    const int Linha = Count();
    // The insert is announced around the push so that attached views add the row. The signal
    // follows with the new row's number.
    beginInsertRows({}, Linha, Linha);
    FRegistros.push_back(std::move(Registro));
    endInsertRows();
    emit RegistroAdicionado(Linha);
}

void TMemLogs::Limpa() {
    beginResetModel();
    FRegistros.clear();
    // shrink_to_fit also gives back the vector's capacity.
    FRegistros.shrink_to_fit();
    endResetModel();
}
