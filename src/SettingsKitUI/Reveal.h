#pragma once

#include "SettingsKitUI/Motion.h"

#include <QObject>

#include <optional>

class QGraphicsOpacityEffect;
class QWidget;

namespace SettingsKitUI {

// Shows and hides a part of a page: it fades in while it opens downwards
// from its top edge, and fades out while it closes back; once closed it is
// hidden, so the page's layout closes up behind it.
class Reveal : public QObject {
    Q_OBJECT
public:
    // Starts closed and hidden. `widget` owns the reveal.
    explicit Reveal(QWidget& widget);

    // Opens or closes the widget, along `motion` (at once without one).
    void setShown(bool shown, const std::optional<Motion>& motion);
    // Where the widget is going: open or closed (it may still be moving).
    bool isShown() const { return progress_->target() > 0; }

private:
    QWidget& widget_;
    QGraphicsOpacityEffect* fade_;
    AnimatedValue* progress_;
};

}  // namespace SettingsKitUI
