/*
 * Provides the shared behaviour of the library's widgets and helpers for painting them. An
 * accessibility factory, installed on the first SettingsControl construction, wraps each
 * SettingsControl in an interface that takes its value and extra state from the control's virtual
 * methods. SettingsControl and PaintedButton let Qt handle each event first, then react when
 * affectsEnvironment reports that the environment may have changed. Both feed focus events to a
 * FocusRing, so a ring shows only after keyboard focus. The free functions stroke rounded
 * outlines, scale about a point and blend colours with premultiplied alpha.
 */
#include "SettingsKitUI/SettingsControl.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace SettingsKitUI {

namespace {

class ControlAccessible final : public QAccessibleWidget {
public:
    // The role is read once, when the interface is made.
    explicit ControlAccessible(SettingsControl* control) : QAccessibleWidget(control, control->accessibleRole()) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return control()->accessibleValue();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QAccessible::State own = control()->accessibleState();
        // The flags are ORed in, so a control can add states but never clear those the base
        // reports.
        state.checkable |= own.checkable;
        state.checked |= own.checked;
        state.expandable |= own.expandable;
        state.expanded |= own.expanded;
        state.collapsed |= own.collapsed;
        return state;
    }

private:
    SettingsControl* control() const { return static_cast<SettingsControl*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    // Any object that is not a SettingsControl gets nullptr, leaving it to other factories or Qt's
    // default.
    if (auto* control = qobject_cast<SettingsControl*>(object))
        return new ControlAccessible(control);
    return nullptr;
}

}  // namespace

SettingsControl::SettingsControl(QWidget* parent) : QWidget(parent)
{
    // The initializer of a static local runs once, so the factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

SettingsTheme SettingsControl::theme() const
{
    return settingsTheme(*this);
}

void SettingsControl::environmentChanged()
{
    updateGeometry();
    update();
}

void SettingsControl::announceValueChange()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, accessibleValue());
    QAccessible::updateAccessibility(&event);
}

bool SettingsControl::event(QEvent* event)
{
    // Qt's handling runs first and its result is returned unchanged; the environment reaction
    // comes after.
    const bool handled = QWidget::event(event);
    if (affectsEnvironment(*event))
        environmentChanged();
    return handled;
}

void FocusRing::focusIn(const QFocusEvent& event)
{
    // Only Tab, Backtab and shortcut focus count as keyboard focus; a click or any other reason
    // clears it.
    keyboard_ = event.reason() == Qt::TabFocusReason || event.reason() == Qt::BacktabFocusReason ||
                event.reason() == Qt::ShortcutFocusReason;
}

void SettingsControl::focusInEvent(QFocusEvent* event)
{
    focusRing_.focusIn(*event);
    QWidget::focusInEvent(event);
    // Repaints so the focus ring appears or disappears.
    update();
}

void SettingsControl::focusOutEvent(QFocusEvent* event)
{
    focusRing_.focusOut();
    QWidget::focusOutEvent(event);
    update();
}

bool PaintedButton::event(QEvent* event)
{
    const bool handled = QAbstractButton::event(event);
    if (affectsEnvironment(*event))
        update();
    return handled;
}

void PaintedButton::focusInEvent(QFocusEvent* event)
{
    focusRing_.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void PaintedButton::focusOutEvent(QFocusEvent* event)
{
    focusRing_.focusOut();
    QAbstractButton::focusOutEvent(event);
}

qreal PaintedButton::hoverProgress() const
{
    // Returns 0 until the first hover creates the animated value.
    return hover_ ? hover_->value() : 0;
}

void PaintedButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void PaintedButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void PaintedButton::hideEvent(QHideEvent* event)
{
    // A button that is hidden drops its hover, so it does not reappear looking hovered.
    setHovered(false);
    QAbstractButton::hideEvent(event);
}

void PaintedButton::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    if (!hover_) {
        hover_ = new AnimatedValue(0, this);
        connect(hover_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    }
    hover_->moveTo(hovered ? 1 : 0, Motion::easeInOut(0.15));
}

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QPen& pen)
{
    // Insetting by half the pen keeps the stroke inside the rectangle. For example, a pen of 2 on
    // a 0..40 rect strokes at 1..39 with the radius reduced by 1.
    const qreal half = pen.widthF() / 2;
    const QRectF inset = rect.adjusted(half, half, -half, -half);
    strokeCentred(painter, inset, std::max<qreal>(0, radius - half), pen);
}

void strokeCentred(QPainter& painter, const QRectF& rect, qreal radius, const QPen& pen)
{
    // Skips zero-width pens, which Qt would otherwise draw as one-pixel cosmetic lines.
    if (pen.widthF() <= 0)
        return;
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void scaleAbout(QPainter& painter, const QPointF& centre, qreal scale)
{
    // Translating to the centre, scaling, then translating back keeps the centre fixed. The
    // transform is not restored; callers save and restore the painter.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& accent)
{
    QPen pen(withOpacity(accent, 0.8), 2);
    // The ring grows 1 on each side, so a 2-wide pen lies just outside the rectangle.
    strokeCentred(painter, rect.adjusted(-1, -1, 1, 1), radius + 1, pen);
}

QColor mix(const QColor& from, const QColor& to, qreal t)
{
    t = std::clamp<qreal>(t, 0, 1);
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    // Blend in premultiplied space, so a transparent end does not tint the other.
    const float alpha = static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    // A zero resulting alpha returns transparent black, which also avoids dividing by zero below.
    if (alpha <= 0)
        return QColor::fromRgbF(0, 0, 0, 0);
    auto channel = [&](float ca, float cb) {
        return static_cast<float>((ca * a.alphaF() + (cb * b.alphaF() - ca * a.alphaF()) * t) / alpha);
    };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()),
                            alpha);
}

}  // namespace SettingsKitUI
