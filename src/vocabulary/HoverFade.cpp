/*
 * Attaches to a widget as its child and event filter, and turns Enter and Leave events into an
 * eased 0-to-1 value that repaints the widget at each step.
 */
#include "vocabulary/HoverFade.h"

#include "SettingsKitUI/Motion.h"

#include <QEvent>
#include <QWidget>

namespace ondral {

HoverFade::HoverFade(QWidget& target, double seconds)
    : QObject(&target), seconds_(seconds), value_(new SettingsKitUI::AnimatedValue(0, this))
{
    target.setAttribute(Qt::WA_Hover);
    target.installEventFilter(this);
    connect(value_, &SettingsKitUI::AnimatedValue::changed, &target, qOverload<>(&QWidget::update));
}

qreal HoverFade::progress() const
{
    return value_->value();
}

bool HoverFade::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool hovered = event->type() == QEvent::Enter;
        // A repeated Enter or Leave that does not change the hover state is ignored, so a fade
        // already running is not restarted.
        if (hovered != hovered_) {
            hovered_ = hovered;
            value_->moveTo(hovered ? 1 : 0, SettingsKitUI::Motion::easeOut(seconds_));
        }
    }
    // The event is passed on, so the widget still handles it.
    return QObject::eventFilter(watched, event);
}

}  // namespace ondral
