/*
 * Reads and writes typed values in an INI file through QSettings, addressing every key as
 * "Section/Key". All reads pass through Le, which rejoins list values and trims the text. Each
 * reader then parses that text and returns the caller's default on failure. Writes go through
 * Grava or GravaMarcas, which sync to disk after setting. Dates and times use KFormatoData and
 * KFormatoHora, and reading also accepts looser forms.
 */
#include "ConfigLocal.h"

#include "util/Caminhos.h"

namespace {

QString FormatoDataHora() {
    // Gives "dd/MM/yyyy HH:mm:ss".
    return QStringLiteral("%1 %2").arg(QLatin1String(TConfigLocal::KFormatoData),
                                       QLatin1String(TConfigLocal::KFormatoHora));
}

QString Caminho(const QString& Secao, const QString& Chave) {
    // QSettings treats '/' as the group separator, so "Geral/Porta" is key Porta in group [Geral].
    return Secao + u'/' + Chave;
}

} // namespace

QString TConfigLocal::CaminhoPadrao() {
    return TCaminhos::NaBase(QStringLiteral("kelquorvanta.ini"));
}

TConfigLocal::TConfigLocal(const QString& Arquivo) : FSettings(Arquivo, QSettings::IniFormat) {}

bool TConfigLocal::Existe(const QString& Secao, const QString& Chave) const {
    return FSettings.contains(Caminho(Secao, Chave));
}

QString TConfigLocal::Le(const QString& Secao, const QString& Chave) const {
    const QVariant V = FSettings.value(Caminho(Secao, Chave));
    // A value the ERP's tools wrote with commas comes back as a list.
    if (V.typeId() == QMetaType::QStringList)
        return V.toStringList().join(u',').trimmed();
    return V.toString().trimmed();
}

void TConfigLocal::Grava(const QString& Secao, const QString& Chave, const QString& Valor) {
    FSettings.setValue(Caminho(Secao, Chave), Valor);
    // Syncs on every write so the file is current at once, at the cost of one file write per call.
    FSettings.sync();
}

bool TConfigLocal::LeBool(const QString& Secao, const QString& Chave, bool Padrao) const {
    const QString T = Le(Secao, Chave);
    bool Ok = false;
    // Numbers come first: "2" gives true and "0" false. Then "true" or "false" in any case.
    // Anything else, empty included, gives Padrao.
    const int N = T.toInt(&Ok);
    if (Ok)
        return N != 0;
    if (T.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (T.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return Padrao;
}

int TConfigLocal::LeInt(const QString& Secao, const QString& Chave, int Padrao) const {
    bool Ok = false;
    // Empty or non-integer text such as "12a" gives Padrao.
    const int N = Le(Secao, Chave).toInt(&Ok);
    return Ok ? N : Padrao;
}

QDateTime TConfigLocal::LeDataHora(const QString& Secao, const QString& Chave,
                                   const QDateTime& Padrao) const {
    const QString T = Le(Secao, Chave);
    // Tries the full date-time format first. If that fails, a date-only value is read as that date
    // at 00:00.
    QDateTime D = QDateTime::fromString(T, FormatoDataHora());
    if (!D.isValid()) {
        // A date-time at midnight is written as the date alone.
        const QDate Dia = QDate::fromString(T, QLatin1String(KFormatoData));
        if (Dia.isValid())
            D = QDateTime(Dia, QTime(0, 0));
    }
    return D.isValid() ? D : Padrao;
}

QDate TConfigLocal::LeData(const QString& Secao, const QString& Chave, const QDate& Padrao) const {
    const QString T = Le(Secao, Chave);
    QDate D = QDate::fromString(T, QLatin1String(KFormatoData));
    // Also accepts a full date-time text and keeps its date part.
    if (!D.isValid())
        D = QDateTime::fromString(T, FormatoDataHora()).date();
    return D.isValid() ? D : Padrao;
}

QTime TConfigLocal::LeHora(const QString& Secao, const QString& Chave, const QTime& Padrao) const {
    const QString T = Le(Secao, Chave);
    QTime H = QTime::fromString(T, QLatin1String(KFormatoHora));
    if (!H.isValid())
        H = QTime::fromString(T, QStringLiteral("HH:mm"));
    return H.isValid() ? H : Padrao;
}

void TConfigLocal::GravaBool(const QString& Secao, const QString& Chave, bool Valor) {
    // Written as "1"/"0", which LeBool reads back through its numeric branch.
    Grava(Secao, Chave, Valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void TConfigLocal::GravaInt(const QString& Secao, const QString& Chave, int Valor) {
    Grava(Secao, Chave, QString::number(Valor));
}

void TConfigLocal::GravaDataHora(const QString& Secao, const QString& Chave,
                                 const QDateTime& Valor) {
    Grava(Secao, Chave, Valor.toString(FormatoDataHora()));
}

void TConfigLocal::GravaData(const QString& Secao, const QString& Chave, const QDate& Valor) {
    Grava(Secao, Chave, Valor.toString(QLatin1String(KFormatoData)));
}

void TConfigLocal::GravaHora(const QString& Secao, const QString& Chave, const QTime& Valor) {
    Grava(Secao, Chave, Valor.toString(QLatin1String(KFormatoHora)));
}

void TConfigLocal::GravaMarcas(const QString& Secao,
                               const std::vector<std::pair<QString, bool>>& Itens) {
    // Sets each item, then syncs once at the end instead of once per item.
    for (const auto& [Chave, Marcado] : Itens)
        FSettings.setValue(Caminho(Secao, Chave),
                           Marcado ? QStringLiteral("1") : QStringLiteral("0"));
    FSettings.sync();
}
