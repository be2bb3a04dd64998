#pragma once

#include <QDate>
#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QTime>

#include <utility>
#include <vector>

// The local settings file kelquorvanta.ini in the program's base folder. Every write
// reaches the file at once; booleans are "1"/"0", dates and times text in the regional
// short-date and long-time formats. A missing file, key or a malformed value gives the
// default and reports nothing.
class TConfigLocal {
public:
    static QString CaminhoPadrao(); // <base>/kelquorvanta.ini
    explicit TConfigLocal(const QString& Arquivo = CaminhoPadrao());

    bool Existe(const QString& Secao, const QString& Chave) const;

    // The value as written, trimmed; empty when missing.
    QString LeTexto(const QString& Secao, const QString& Chave) const { return Le(Secao, Chave); }
    bool LeBool(const QString& Secao, const QString& Chave, bool Padrao) const;
    int LeInt(const QString& Secao, const QString& Chave, int Padrao) const;
    QDateTime LeDataHora(const QString& Secao, const QString& Chave, const QDateTime& Padrao) const;
    QDate LeData(const QString& Secao, const QString& Chave, const QDate& Padrao) const;
    QTime LeHora(const QString& Secao, const QString& Chave, const QTime& Padrao) const;

    void GravaBool(const QString& Secao, const QString& Chave, bool Valor);
    void GravaInt(const QString& Secao, const QString& Chave, int Valor);
    void GravaDataHora(const QString& Secao, const QString& Chave, const QDateTime& Valor);
    void GravaData(const QString& Secao, const QString& Chave, const QDate& Valor);
    void GravaHora(const QString& Secao, const QString& Chave, const QTime& Valor);
    // Every item of a check list as a boolean key of the section, in one write.
    void GravaMarcas(const QString& Secao, const std::vector<std::pair<QString, bool>>& Itens);

    QString Arquivo() const { return FSettings.fileName(); }

    static constexpr const char* KFormatoData = "dd/MM/yyyy";
    static constexpr const char* KFormatoHora = "HH:mm:ss";

private:
    QString Le(const QString& Secao, const QString& Chave) const;
    void Grava(const QString& Secao, const QString& Chave, const QString& Valor);

    mutable QSettings FSettings;
};
