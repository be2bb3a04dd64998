/*
 * Paints a checkable button as a rounded track with a coloured thumb, followed by its caption with
 * an "[ON] " or "[OFF] " prefix. The toggled connection keeps text(), the size hint and the
 * painting in step with the state. sizeHint reserves width for the longer prefix. paintEvent draws
 * the track in the first LarguraChave pixels and the text Espaco pixels after it.
 */
#include "ToggleSwitch.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Gap in pixels between the track and the caption.
constexpr int Espaco = 6;
}

TToggleSwitch::TToggleSwitch(const QString& Legenda, QWidget* Pai)
    : QAbstractButton(Pai), FLegenda(Legenda) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // After each toggle, text() matches what is drawn, layouts re-read sizeHint, and the widget
    // repaints.
    connect(this, &QAbstractButton::toggled, this, [this] {
        setText(TextoEstado());
        updateGeometry();
        update();
    });
    // Sets the first text for the unchecked state, since toggled has not fired yet.
    setText(TextoEstado());
}

QString TToggleSwitch::TextoEstado() const {
    return (isChecked() ? QStringLiteral("[ON] ") : QStringLiteral("[OFF] ")) + FLegenda;
}

QColor TToggleSwitch::CorPolegar() const {
    return isChecked() ? QColor(0, 160, 0) : QColor(200, 0, 0);
}

QSize TToggleSwitch::sizeHint() const {
    const QFontMetrics M(font());
    // Room for the longer of the two captions, so that toggling never moves the layout.
    const int Texto = std::max(M.horizontalAdvance(QStringLiteral("[OFF] ") + FLegenda),
                               M.horizontalAdvance(QStringLiteral("[ON] ") + FLegenda));
    // Height is at least 18 plus a 4-pixel margin; 2 extra pixels of width give the text slack.
    return {LarguraChave + Espaco + Texto + 2, std::max(M.height(), 18) + 4};
}

void TToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing);
    // The track is capped at 18 pixels and leaves 2 pixels above and below, so a height of 26
    // gives 18 and 14 gives 10.
    const int Altura = std::min(height() - 4, 18);
    const QRectF Trilho(1, (height() - Altura) / 2.0, LarguraChave - 2, Altura);
    P.setPen(QPen(palette().color(QPalette::Mid), 1));
    P.setBrush(isEnabled() ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    P.drawRoundedRect(Trilho, Altura / 2.0, Altura / 2.0);
    // The thumb sits 3 pixels inside the track, so an 18-pixel track gives a 12-pixel thumb.
    const double Lado = Altura - 6;
    // When checked, the thumb hugs the right end. The track's right edge is 1 + 33 = 34, so X = 34
    // - 3 - 12 = 19.
    const double X = isChecked() ? Trilho.right() - 3 - Lado : Trilho.left() + 3;
    P.setPen(Qt::NoPen);
    P.setBrush(isEnabled() ? CorPolegar() : CorPolegar().lighter(150));
    P.drawEllipse(QRectF(X, Trilho.top() + 3, Lado, Lado));
    P.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    P.drawText(QRect(LarguraChave + Espaco, 0, width() - LarguraChave - Espaco, height()),
               Qt::AlignVCenter | Qt::AlignLeft, TextoEstado());
}
