/*
 * Paints a borderless button that is nothing but a symbol centred in a fixed frame. The
 * constructor fixes the widget's size to that frame. The two setters change the colour or the
 * opacity and repaint. paintEvent dims the symbol while it is pressed or disabled and adds a focus
 * ring when one is due.
 */
#include "presets/PlainSymbolButton.h"

#include "platform/SymbolIcons.h"

#include <QPainter>

namespace ondral {

PlainSymbolButton::PlainSymbolButton(const QString& symbol, int symbolSize, const QSize& frame, const QString& accessibleName,
                           QWidget* parent)
    : PaintedButton(parent), symbol_(symbol), symbolSize_(symbolSize), frame_(frame),
      color_(SettingsKitUI::secondaryColor())
{
    setObjectName(QStringLiteral("plainSymbolButton"));
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(frame_);
}

void PlainSymbolButton::setSymbolColor(const SettingsKitUI::ThemeColor& color)
{
    color_ = color;
    update();
}

void PlainSymbolButton::setOpacity(qreal opacity)
{
    // An unchanged value returns early, so setting the same opacity again causes no repaint.
    if (opacity_ == opacity)
        return;
    opacity_ = opacity;
    setAttribute(Qt::WA_TransparentForMouseEvents, opacity_ <= 0);
    update();
}

void PlainSymbolButton::paintEvent(QPaintEvent*)
{
    if (opacity_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A press scales the set opacity by 0.6, so a button at opacity 0.5 paints at 0.3 while held
    // down.
    painter.setOpacity(opacity_ * (isDown() ? 0.6 : 1.0));
    const QColor color = color_.resolve(palette());
    const QRectF symbol(QPointF(0, 0), QSizeF(symbolSize_, symbolSize_));
    // The symbol square is shifted so its centre meets the frame's centre: a 14 square in a 24×24
    // frame lands at (5, 5).
    platform::SymbolIcons::paint(painter, symbol.translated(QRectF(rect()).center() - symbol.center()), symbol_,
                                 isEnabled() ? color : SettingsKitUI::withOpacity(color, 0.4));
    if (showsFocusRing())
        SettingsKitUI::paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 4,
                                      SettingsKitUI::platformAccentColor().resolve(palette()));
}

}  // namespace ondral
