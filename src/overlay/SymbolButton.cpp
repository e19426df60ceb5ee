/*
 * Draws a focusless round button: a disc, an optional inset outline and a centred symbol, hit only
 * inside the circle. Its drawn opacity is the layer opacity set from outside, times the look's
 * disabled opacity while disabled. CompactControlButton only supplies a fixed look and the initial
 * enabled state.
 */
#include "overlay/SymbolButton.h"

#include "platform/SymbolIcons.h"

#include <QPainter>

#include <algorithm>

namespace ondral {

SymbolButton::SymbolButton(const QString& symbol, const Look& look, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), look_(look)
{
    setObjectName(QStringLiteral("symbolButton"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // Tool tips also in panels that never become the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setLayerOpacity(qreal opacity)
{
    // Clamped to 0..1, so 1.4 is stored as 1; an unchanged value skips the repaint.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (layerOpacity_ != opacity) {
        layerOpacity_ = opacity;
        update();
    }
}

qreal SymbolButton::drawnOpacity() const
{
    // For example, a layer at 0.5 under a disabled compact button (0.4) draws at 0.2.
    return layerOpacity_ * (isEnabled() ? 1.0 : look_.disabledOpacity);
}

QSize SymbolButton::sizeHint() const
{
    // Rounded up to whole pixels: a diameter of 20.5 asks for 21 by 21.
    const int side = qCeil(look_.diameter);
    return {side, side};
}

bool SymbolButton::hitButton(const QPoint& position) const
{
    // The circle is centred, with the smaller side as its diameter. In a 20 by 20 button, the
    // corner (0,0) lies 10 and 10 from the centre (10,10): 200 exceeds 100, so it misses.
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    const qreal radius = std::min(width(), height()) / 2.0;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    const qreal side = std::min(width(), height());
    const QRectF disc(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.setPen(Qt::NoPen);
    // While pressed, the fill is lightened to 150%.
    painter.setBrush(isDown() ? look_.fill.lighter(150) : look_.fill);
    painter.drawEllipse(disc);
    if (look_.outlineWidth > 0 && look_.outline.alpha() > 0) {
        painter.setPen(QPen(look_.outline, look_.outlineWidth));
        painter.setBrush(Qt::NoBrush);
        // Insetting by half the pen width keeps the whole stroke inside the disc.
        const qreal half = look_.outlineWidth / 2;
        painter.drawEllipse(disc.adjusted(half, half, -half, -half));
    }
    const qreal symbol = look_.symbolSize;
    platform::SymbolIcons::paint(painter, QRectF(disc.center() - QPointF(symbol / 2, symbol / 2), QSizeF(symbol, symbol)),
                                 symbol_, look_.symbolColor);
}

CompactControlButton::CompactControlButton(const QString& systemImage, bool isDisabled, QWidget* parent)
    : SymbolButton(systemImage,
                   {.diameter = 20,
                    .symbolSize = 10,
                    .symbolColor = QColor::fromRgbF(1, 1, 1, 0.8f),
                    .fill = QColor::fromRgbF(1, 1, 1, 0.1f),
                    .disabledOpacity = 0.4},
                   parent)
{
    setObjectName(QStringLiteral("compactControlButton"));
    // Only the enabled state is set beyond the look.
    setEnabled(!isDisabled);
}

}  // namespace ondral
