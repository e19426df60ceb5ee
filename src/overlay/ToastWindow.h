#pragma once

#include "overlay/FloatingPanel.h"
#include "platform/Scheduler.h"

#include <chrono>

class QPropertyAnimation;

namespace ondral {

// The click-through panel of the preset-change toast: at least 200 x 60 (wider
// when its content needs it), placed centred 100 above the bottom edge of the
// screen under the pointer, above the overlay panel. It fades in when shown and
// fades out when asked, where a compositor can blend it; otherwise it appears
// and goes at once. Clicks and hovering pass through to what lies beneath.
class ToastWindow : public FloatingPanel {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{200, 60};
    static constexpr int kBottomOffset = 100;
    static constexpr std::chrono::milliseconds kFadeDuration{200};

    explicit ToastWindow(const PanelServices& services = PanelServices::system());
    ~ToastWindow() override;

    // Also widens the panel to the view's size hint.
    void setContentView(QWidget* view) override;

    // Positions the panel, shows it without activating anything and fades it in.
    void showAnimated();
    // After `delay`, fades the panel out and hides it. A pending hide dies with
    // the panel; a later call replaces an earlier one.
    void hideAfter(std::chrono::milliseconds delay);

private:
    void fadeTo(qreal opacity, bool hideWhenDone);

    platform::ScheduledTaskHandle pendingHide_;
    QPropertyAnimation* fade_ = nullptr;
};

}  // namespace ondral
