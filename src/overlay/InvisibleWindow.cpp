/*
 * Makes the overlay panel draggable. A left press records where the pointer and the panel were. A
 * move past the platform's drag distance hands the drag to the window manager or, failing that,
 * moves the panel by hand. Release ends it.
 */
#include "overlay/InvisibleWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace ondral {

InvisibleWindow::InvisibleWindow(const PanelServices& services)
    : FloatingPanel({.size = kSize, .bottomOffset = kBottomOffset, .transparentForInput = false, .castsShadow = false},
                    services)
{
    setObjectName(QStringLiteral("overlayPanel"));
    setWindowTitle(QStringLiteral("Ondral"));
}

void InvisibleWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressedAt_ = event->globalPosition();
    originAtPress_ = pos();
    movingByHand_ = false;
    event->accept();
}

void InvisibleWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_)
        return QWidget::mouseMoveEvent(event);
    const QPointF moved = event->globalPosition() - *pressedAt_;
    if (!movingByHand_) {
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        // The window manager moves the panel when it can; otherwise follow the pointer.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            // The window manager now owns the drag, so the press is forgotten and the rest of this
            // drag's moves fall through to QWidget.
            pressedAt_.reset();
            return;
        }
        movingByHand_ = true;
    }
    // The position is always the press origin plus the total offset since the press, so rounding
    // never builds up over many moves.
    move(originAtPress_ + moved.toPoint());
}

void InvisibleWindow::mouseReleaseEvent(QMouseEvent* event)
{
    pressedAt_.reset();
    movingByHand_ = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace ondral
