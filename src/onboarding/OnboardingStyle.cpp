/*
 * Implements the onboarding's shared helpers: fixed colours and the dark palette built from them,
 * label construction and sizing, symbol painting that masks a gradient with the symbol's shape,
 * and the widgets and Fade that paint or animate with these. Fade pairs one AnimatedValue with an
 * opacity effect on its widget, and animateAfter delays a value's move with a timer tied to that
 * value.
 */
#include "onboarding/OnboardingStyle.h"

#include "overlay/Painting.h"
#include "platform/SymbolIcons.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ondral::onboarding {

QColor surfaceColor(qreal alpha)
{
    return QColor::fromRgbF(0.06f, 0.07f, 0.09f, static_cast<float>(alpha));
}

QColor brandBlue()
{
    return QColor::fromRgbF(0.0f, 0.478f, 1.0f);
}

QColor whiteAt(qreal alpha)
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha));
}

QColor footnoteColor()
{
    return whiteAt(0.47);
}

QLinearGradient benefitGradient(const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor::fromRgbF(0.4f, 0.6f, 1.0f));
    gradient.setColorAt(1, QColor::fromRgbF(0.2f, 0.4f, 0.9f));
    return gradient;
}

QPalette darkPalette()
{
    QPalette palette;
    const QColor white = whiteAt(1);
    // Opaque: a dialog of the flow (a window of its own) draws its buttons
    // on nothing, and a translucent white would come out white.
    const QColor surface = surfaceColor();
    // White at 0.1 composited over the surface by hand, so the button stays opaque: red 0.06
    // becomes 0.06 × 0.9 + 0.1 = 0.154.
    const QColor button = QColor::fromRgbF(surface.redF() * 0.9f + 0.1f, surface.greenF() * 0.9f + 0.1f,
                                           surface.blueF() * 0.9f + 0.1f);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, surfaceColor());
        palette.setColor(group, QPalette::WindowText, group == QPalette::Disabled ? whiteAt(0.5) : white);
        palette.setColor(group, QPalette::Text, group == QPalette::Disabled ? whiteAt(0.5) : white);
        palette.setColor(group, QPalette::ButtonText, white);
        palette.setColor(group, QPalette::Base, whiteAt(0.06));
        palette.setColor(group, QPalette::Button, button);  // white at 0.1 over the surface
        palette.setColor(group, QPalette::Highlight, brandBlue());
        palette.setColor(group, QPalette::HighlightedText, white);
    }
    return palette;
}

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent, const char* objectName,
                  Qt::Alignment alignment, bool wordWrap)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    // Plain text, so markup-like characters are shown as typed; the colour goes into the label's
    // palette as WindowText.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setWordWrap(wordWrap);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

void wrapWithin(QLabel& label, int width)
{
    // Word wrap comes first so that heightForWidth measures wrapped lines.
    label.setWordWrap(true);
    label.setFixedWidth(width);
    label.setFixedHeight(label.heightForWidth(width));
}

void wrapWithinTallest(QLabel& label, const QStringList& texts, int width)
{
    label.setWordWrap(true);
    label.setFixedWidth(width);
    const QString shown = label.text();
    int height = 0;
    // Each text is set in turn to measure it, then the shown text is restored; with an empty list
    // the height is 0.
    for (const QString& text : texts) {
        label.setText(text);
        height = std::max(height, label.heightForWidth(width));
    }
    label.setText(shown);
    label.setFixedHeight(height);
}

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QBrush& brush)
{
    if (brush.style() == Qt::SolidPattern) {
        platform::SymbolIcons::paint(painter, rect, name, brush.color());
        return;
    }
    // The symbol's shape in white, then the gradient kept only where it is.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Pixels per logical point: the device pixel ratio times the painter's horizontal scale, kept
    // above zero. A 60-point rect at ratio 2 and scale 1 gives a 120 by 120 image.
    const qreal scale = dpr * std::max(std::abs(painter.worldTransform().m11()), 1e-3);
    const QSize pixels(qCeil(rect.width() * scale), qCeil(rect.height() * scale));
    QImage image = platform::SymbolIcons::image(name, pixels, Qt::white);
    if (image.isNull())
        return;
    // Marks the image with that scale so drawImage lays it back at the rect's logical size.
    image.setDevicePixelRatio(scale);
    {
        QPainter fill(&image);
        // SourceIn keeps the brush only where the white symbol has coverage, at the symbol's
        // alpha; translating by the rect's corner lines the brush, given in the painter's
        // coordinates, up with the image's origin.
        fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
        fill.translate(-rect.topLeft());
        fill.fillRect(rect, brush);
    }
    painter.drawImage(rect.topLeft(), image);
}

Panel::Panel(qreal radius, QColor fill, QColor border, qreal borderWidth, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)), border_(std::move(border)), borderWidth_(borderWidth)
{
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawPath(overlay::roundedRect(rect(), radius_));
    if (borderWidth_ > 0)
        overlay::strokeInside(painter, rect(), radius_, border_, borderWidth_);
}

SymbolView::SymbolView(const QString& name, int size, QWidget* parent) : QWidget(parent), name_(name)
{
    setObjectName(QStringLiteral("symbol"));
    setFixedSize(size, size);
    // Clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(const QString& name)
{
    // Repaints only when the name really changes; setColor repaints on every call.
    if (name_ != name) {
        name_ = name;
        update();
    }
}

void SymbolView::setColor(std::optional<QColor> color)
{
    color_ = std::move(color);
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    paintSymbol(painter, area, name_, color_ ? QBrush(*color_) : QBrush(benefitGradient(area)));
}

Fade::Fade(QWidget* widget, qreal initial)
    : QObject(widget), widget_(widget), effect_(new QGraphicsOpacityEffect(widget)),
      value_(new SettingsKitUI::AnimatedValue(initial, this))
{
    // The effect belongs to the widget, and apply runs once here so `initial` takes effect before
    // any motion.
    widget_->setGraphicsEffect(effect_);
    connect(value_, &SettingsKitUI::AnimatedValue::changed, this, &Fade::apply);
    apply();
}

qreal Fade::value() const
{
    return value_->value();
}

void Fade::moveTo(qreal target, const SettingsKitUI::Motion& motion) const
{
    value_->moveTo(target, motion);
}

void Fade::apply()
{
    // Values a spring carries past 0 or 1 are clamped; at exactly 1 the effect is switched off.
    const qreal opacity = std::clamp(value_->value(), 0.0, 1.0);
    effect_->setOpacity(opacity);
    effect_->setEnabled(opacity < 1.0);
}

void animateAfter(SettingsKitUI::AnimatedValue& value, qreal target, const SettingsKitUI::Motion& motion,
                  double delaySeconds)
{
    // A delay of zero or less also moves at once.
    if (!SettingsKitUI::animationsEnabled() || delaySeconds <= 0) {
        value.moveTo(target, motion);
        return;
    }
    // Seconds become whole milliseconds, 0.05 giving 50; with `value` as the timer's context, the
    // move is dropped if the value is destroyed first.
    QTimer::singleShot(qRound(delaySeconds * 1000), &value, [&value, target, motion] { value.moveTo(target, motion); });
}

}  // namespace ondral::onboarding
