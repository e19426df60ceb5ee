#pragma once

#include <QObject>

class QWidget;

namespace SettingsKitUI {
class AnimatedValue;
}

namespace ondral {

// Follows the pointer into and out of a widget and fades a value from 0
// (outside) to 1 (over it) with an ease-out of `seconds`; the widget
// repaints at every step. Owned by the widget.
class HoverFade : public QObject {
public:
    HoverFade(QWidget& target, double seconds);

    bool isHovered() const { return hovered_; }
    // The fade as drawn now, 0 to 1.
    qreal progress() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double seconds_;
    bool hovered_ = false;
    SettingsKitUI::AnimatedValue* value_;
};

}  // namespace ondral
