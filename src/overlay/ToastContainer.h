#pragma once

#include "overlay/Toast.h"

#include <QPointer>
#include <QWidget>

namespace ondral {

class ToastView;

// The toasts of a manager stacked at the top centre of the widget it lies
// over: 8 apart, 20 from the top and the sides, each card at most 400 wide.
// Only the cards take the mouse; everywhere else clicks reach the window
// beneath, and without toasts the layer is hidden.
class ToastContainer : public QWidget {
    Q_OBJECT
public:
    explicit ToastContainer(ToastManager& manager = ToastManager::shared(), QWidget* parent = nullptr);

    // The cards of the current toasts, in list order (cards on their way out are not among them).
    QList<ToastView*> toastViews() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void relayout();

    ToastManager& manager_;
    QList<QPointer<ToastView>> views_;
    QList<QPointer<ToastView>> leaving_;
};

// Lays a toast container over `content`, kept at its size and above its children.
struct ToastModifier {
    static ToastContainer* apply(QWidget& content, ToastManager& manager = ToastManager::shared());
};

}  // namespace ondral
