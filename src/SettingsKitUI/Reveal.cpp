/*
 * Opens and closes a widget from one AnimatedValue between 0 (closed) and 1 (open). Each step sets
 * the opacity to the value and caps the height at that fraction of the size hint. On settling, the
 * widget is hidden at 0, or its height cap is lifted when it is open.
 */
#include "SettingsKitUI/Reveal.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace SettingsKitUI {

Reveal::Reveal(QWidget& widget)
    : QObject(&widget), widget_(widget), fade_(new QGraphicsOpacityEffect(&widget)), progress_(new AnimatedValue(0, this))
{
    widget_.setGraphicsEffect(fade_);
    widget_.setVisible(false);
    connect(progress_, &AnimatedValue::changed, this, [this] {
        const qreal shown = progress_->value();
        fade_->setOpacity(shown);
        widget_.setMaximumHeight(qRound(widget_.sizeHint().height() * shown));
    });
    connect(progress_, &AnimatedValue::settled, this, [this] {
        widget_.setVisible(progress_->value() > 0);
        if (progress_->value() > 0)
            widget_.setMaximumHeight(QWIDGETSIZE_MAX);
    });
}

void Reveal::setShown(bool shown, const std::optional<Motion>& motion)
{
    const qreal target = shown ? 1.0 : 0.0;
    // The widget is made visible before opening so the growth can be seen; hiding waits for
    // settled.
    if (shown)
        widget_.setVisible(true);
    if (motion)
        progress_->moveTo(target, *motion);
    else
        progress_->jumpTo(target);
}

}  // namespace SettingsKitUI
