#pragma once

#include "overlay/Toast.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace ondral {

// The sideways drag that throws a toast away: recognised after 10 of
// movement, it moves the card by the whole translation; let go more than 100
// to either side it dismisses, otherwise the card springs back. The vertical
// translation never decides.
class ToastDrag {
public:
    static constexpr qreal kRecognitionDistance = 10;
    static constexpr qreal kDismissDistance = 100;
    enum class Outcome { None, Dismiss, SpringBack };

    void press(QPointF position);
    // The card's offset, once the drag is recognised.
    std::optional<QPointF> move(QPointF position);
    Outcome release(QPointF position);
    bool isDragging() const { return dragging_; }

private:
    std::optional<QPointF> start_;
    bool dragging_ = false;
};

// One toast card. Its close button and a long enough drag call `onDismiss`;
// its action button runs the action and leaves the toast in place.
class ToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 400;
    // Room around the card for its shadow.
    static constexpr int kShadowMargin = 12;

    ToastView(Toast toast, std::function<void()> onDismiss, QWidget* parent = nullptr);

    const Toast& toast() const { return toast_; }
    // The card's displacement from its place in the stack: the drag, and the
    // slide of its entry or exit.
    QPointF displacement() const;
    // Slides in from the top while fading in.
    void animateEntry();
    // Slides out to the trailing edge while fading out, then deletes itself.
    void animateExitAndDelete();

    QRect cardRect() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void displacementChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutContent();
    QRectF messageRect(int width) const;
    QString shownMessage(qreal width) const;
    void setDragOffset(QPointF offset);
    void animateHover(bool hovered);
    // Fades between the opacities while `offsetAt(opacity)` moves the card.
    void runTransition(qreal fromOpacity, qreal toOpacity, std::function<QPointF(qreal)> offsetAt);

    Toast toast_;
    std::function<void()> onDismiss_;
    QAbstractButton* actionButton_ = nullptr;
    QAbstractButton* closeButton_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    ToastDrag drag_;
    QPointF dragOffset_;
    QPointF transitionOffset_;
    QVariantAnimation* springBack_ = nullptr;
    QVariantAnimation* hover_ = nullptr;
    QVariantAnimation* transition_ = nullptr;
    qreal closeOpacity_ = 0.5;
};

}  // namespace ondral
