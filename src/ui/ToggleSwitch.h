#pragma once

#include <QAbstractButton>
#include <QString>

// An on/off switch: a rounded track with a thumb (green when on, red when off) followed by
// "[ON] " or "[OFF] " and its caption. Clicking anywhere on it toggles it.
class TToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit TToggleSwitch(const QString& Legenda, QWidget* Pai = nullptr);

    QString Legenda() const { return FLegenda; }
    // The caption as shown, with its state prefix.
    QString TextoEstado() const;
    QColor CorPolegar() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int LarguraChave = 35;

protected:
    void paintEvent(QPaintEvent* Evento) override;

private:
    QString FLegenda;
};
