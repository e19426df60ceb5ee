/*
 * Shows a click-through toast panel and fades it in and out through one opacity animation, or
 * changes opacity at once where the panel is not translucent. showAnimated positions and shows the
 * panel at zero opacity, then fades it to 1. hideAfter uses the panel services' scheduler to run a
 * fade to 0 that hides the panel when it ends. The pending hide handle and the running animation
 * are shared state, and each new request cancels or stops the previous one first.
 */
#include "overlay/ToastWindow.h"

#include <QPropertyAnimation>

#include <algorithm>

namespace ondral {

ToastWindow::ToastWindow(const PanelServices& services)
    : FloatingPanel({.size = kMinimumSize, .bottomOffset = kBottomOffset, .transparentForInput = true, .castsShadow = true},
                    services)
{
    setObjectName(QStringLiteral("toastPanel"));
    setWindowTitle(QStringLiteral("Ondral"));
}

ToastWindow::~ToastWindow()
{
    if (pendingHide_)
        pendingHide_->cancel();
}

void ToastWindow::setContentView(QWidget* view)
{
    FloatingPanel::setContentView(view);
    if (view) {
        const QSize hint = view->sizeHint();
        // Each dimension is taken on its own, so a 150 x 80 hint gives 200 x 80.
        resize(std::max(kMinimumSize.width(), hint.width()), std::max(kMinimumSize.height(), hint.height()));
    }
}

void ToastWindow::showAnimated()
{
    positionOnActiveScreen();
    if (!isTranslucent()) {
        setWindowOpacity(1.0);
        show();
        raise();
        return;
    }
    setWindowOpacity(0.0);
    show();
    raise();
    fadeTo(1.0, false);
}

void ToastWindow::hideAfter(std::chrono::milliseconds delay)
{
    if (pendingHide_)
        pendingHide_->cancel();
    // The guarded pointer makes a task that fires after the panel is gone do nothing.
    pendingHide_ = services().scheduler.after(delay, [panel = QPointer<ToastWindow>(this)] {
        if (!panel)
            return;
        panel->pendingHide_.reset();
        panel->fadeTo(0.0, true);
    });
}

void ToastWindow::fadeTo(qreal opacity, bool hideWhenDone)
{
    // Dropping the running animation first lets a fade-out take over a fade-in from the opacity it
    // had reached.
    if (fade_) {
        fade_->stop();
        fade_->deleteLater();
        fade_ = nullptr;
    }
    if (!isTranslucent()) {
        setWindowOpacity(opacity);
        if (hideWhenDone)
            hide();
        return;
    }
    // Owned by the panel: a panel released mid-fade takes its fade along.
    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    fade_->setDuration(static_cast<int>(kFadeDuration.count()));
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(opacity);
    connect(fade_, &QPropertyAnimation::finished, this, [this, hideWhenDone] {
        fade_->deleteLater();
        fade_ = nullptr;
        if (hideWhenDone)
            hide();
    });
    fade_->start();
}

}  // namespace ondral
