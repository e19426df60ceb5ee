#pragma once

#include "overlay/FloatingPanel.h"

namespace ondral {

// The panel that carries the dictation overlay: 340 x 85, no shadow, placed
// centred 64 above the bottom edge of the screen under the pointer. It takes
// clicks and hovering without taking the focus; dragging anywhere its view
// leaves the mouse alone moves the panel. A new panel is made for every
// showing of the overlay.
class InvisibleWindow : public FloatingPanel {
    Q_OBJECT
public:
    static constexpr QSize kSize{340, 85};
    static constexpr int kBottomOffset = 64;

    explicit InvisibleWindow(const PanelServices& services = PanelServices::system());

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPointF> pressedAt_;  // global position of the press, while a drag may start
    QPoint originAtPress_;
    bool movingByHand_ = false;
};

}  // namespace ondral
