/*
 * Supplies the colours and press scale of the two button styles, and the StyledButton that draws
 * them. Pressing and releasing animate progress_ between 0 and 1. paintEvent reads it to mix the
 * resting and pressed fills and to shrink the drawing about its centre, so the style structs hold
 * no state. A destructive button ignores its CustomButtonStyle for fill, border and label colour.
 * sizeHint and paintEvent measure text, icon and the 6-pixel gap the same way, so the content is
 * painted centred in whatever size the layout gives.
 */
#include "overlay/CustomButtonStyle.h"

#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"

#include "SettingsKitUI/SettingsControl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ondral {

QColor CustomButtonStyle::fill(bool pressed) const
{
    using namespace DesignSystem::Colors;
    // Primary brightens from white10 to white15a when pressed. Secondary rests at half of
    // white10's alpha and reaches full white10 when pressed.
    if (style == Style::Primary)
        return pressed ? white15a() : white10();
    if (pressed)
        return white10();
    QColor resting = white10();
    resting.setAlphaF(resting.alphaF() * 0.5f);
    return resting;
}

QColor CustomButtonStyle::fillAt(qreal pressedProgress) const
{
    return SettingsKitUI::mix(fill(false), fill(true), pressedProgress);
}

qreal CustomButtonStyle::scaleAt(qreal pressedProgress)
{
    // Progress is clamped to 0..1 before interpolating: 0.5 gives 1 + (0.95 - 1) × 0.5 = 0.975,
    // and 2 gives 0.95.
    return 1.0 + (kPressedScale - 1.0) * std::clamp(pressedProgress, 0.0, 1.0);
}

QColor DestructiveButtonStyle::fill(bool pressed)
{
    QColor red = DesignSystem::SystemColors::red();
    // On the system red, alpha rises from 0.1 at rest to 0.15 when pressed.
    red.setAlphaF(pressed ? 0.15f : 0.1f);
    return red;
}

QColor DestructiveButtonStyle::fillAt(qreal pressedProgress)
{
    return SettingsKitUI::mix(fill(false), fill(true), pressedProgress);
}

QColor DestructiveButtonStyle::border()
{
    QColor red = DesignSystem::SystemColors::red();
    red.setAlphaF(0.2f);
    return red;
}

QColor DestructiveButtonStyle::label()
{
    return DesignSystem::SystemColors::red();
}

StyledButton::StyledButton(const QString& text, DestructiveButtonStyle, QWidget* parent)
    : StyledButton(text, CustomButtonStyle{}, parent)
{
    // The delegated constructor does the shared setup with a default style. destructive_ then
    // switches paintEvent to the red fill, border and label.
    destructive_ = true;
}

StyledButton::StyledButton(const QString& text, CustomButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style)
{
    setObjectName(QStringLiteral("styledButton"));
    setText(text);
    setFont(DesignSystem::Fonts::systemFont(12, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

void StyledButton::setButtonStyle(CustomButtonStyle style)
{
    // Comparing first skips a repaint when the same style is set again; setLabelColor and
    // setDisplayScale repaint on every call.
    if (style_ != style) {
        style_ = style;
        update();
    }
}

void StyledButton::setLabelColor(std::optional<QColor> color)
{
    labelColor_ = std::move(color);
    update();
}

void StyledButton::setDisplayScale(qreal scale)
{
    displayScale_ = scale;
    update();
}

void StyledButton::setIconTrailing(bool trailing)
{
    if (iconTrailing_ != trailing) {
        iconTrailing_ = trailing;
        update();
    }
}

void StyledButton::animatePress(bool down)
{
    // The animation is created on the first press or release and reused after that.
    if (!press_) {
        press_ = new QVariantAnimation(this);
        press_->setDuration(CustomButtonStyle::kPressDurationMs);
        press_->setEasingCurve(overlay::easeOut());
        connect(press_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            progress_ = value.toReal();
            update();
        });
    }
    // Stopping and restarting from the current progress_ lets a quick release run back from where
    // the press got to, for example from 0.4 down to 0 rather than from 1.
    press_->stop();
    press_->setStartValue(progress_);
    press_->setEndValue(down ? 1.0 : 0.0);
    press_->start();
}

QSize StyledButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal width = std::ceil(metrics.horizontalAdvance(text()));
    qreal height = std::ceil(metrics.height());
    if (!icon().isNull()) {
        // The icon adds its width, plus a 6-pixel gap only when there is text. For example, 40 px
        // of text with a 16 px icon gives 40 + 16 + 6 + 2 × 12 = 86 px wide.
        width += iconSize().width() + (text().isEmpty() ? 0 : 6);
        height = std::max<qreal>(height, iconSize().height());
    }
    return QSizeF(width + 2 * CustomButtonStyle::kPaddingH, height + 2 * CustomButtonStyle::kPaddingV).toSize();
}

void StyledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    // Display and press scales multiply, so a fully pressed button at display scale 1 is drawn at
    // 0.95. The translate–scale–translate steps keep the centre fixed.
    const qreal scale = displayScale_ * CustomButtonStyle::scaleAt(progress_);
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    painter.setPen(Qt::NoPen);
    painter.setBrush(destructive_ ? DestructiveButtonStyle::fillAt(progress_) : style_.fillAt(progress_));
    painter.drawPath(overlay::roundedRect(bounds, CustomButtonStyle::kRadius));
    overlay::strokeInside(painter, bounds, CustomButtonStyle::kRadius,
                          destructive_ ? DestructiveButtonStyle::border() : DesignSystem::Colors::white15b(),
                          CustomButtonStyle::kBorderWidth);

    const QColor label =
        labelColor_.value_or(destructive_ ? DestructiveButtonStyle::label() : DesignSystem::Colors::white90());
    const QRectF content = bounds.adjusted(CustomButtonStyle::kPaddingH, CustomButtonStyle::kPaddingV,
                                           -CustomButtonStyle::kPaddingH, -CustomButtonStyle::kPaddingV);
    // The content block is as wide as sizeHint's width less the padding. When the layout makes the
    // button wider, the extra is split evenly on both sides of the text and icon.
    qreal x = content.left() + (content.width() - (sizeHint().width() - 2 * CustomButtonStyle::kPaddingH)) / 2;
    const auto paintIcon = [&] {
        const QSize size = iconSize();
        icon().paint(&painter, QRectF(x, content.center().y() - size.height() / 2.0, size.width(), size.height()).toRect(),
                     Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += size.width();
    };
    if (!icon().isNull() && !iconTrailing_) {
        paintIcon();
        x += 6;
    }
    painter.setFont(font());
    // A disabled button halves the label's alpha instead of changing its colour.
    painter.setPen(isEnabled() ? label : QColor(label.red(), label.green(), label.blue(), label.alpha() / 2));
    const qreal textWidth = std::ceil(QFontMetricsF(font()).horizontalAdvance(text()));
    painter.drawText(QRectF(x, content.top(), textWidth, content.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // A trailing icon starts after the text's width and the 6-pixel gap, with no gap when the text
    // is empty.
    if (!icon().isNull() && iconTrailing_) {
        x += textWidth + (text().isEmpty() ? 0 : 6);
        paintIcon();
    }

    // The focus ring is drawn 1 px inside the border with a radius one smaller (7), keeping it
    // within the rounded corners.
    if (hasFocus()) {
        painter.setPen(QPen(DesignSystem::Colors::white70(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(overlay::roundedRect(bounds.adjusted(1, 1, -1, -1), CustomButtonStyle::kRadius - 1));
    }
}

void StyledButton::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter run animateClick, which shows the press and emits clicked. Other keys,
    // Space among them, go to QAbstractButton.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        animateClick();
    else
        QAbstractButton::keyPressEvent(event);
}

}  // namespace ondral
