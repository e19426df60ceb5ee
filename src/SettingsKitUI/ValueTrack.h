#pragma once

#include "SettingsKitUI/SettingsControl.h"

#include <optional>

namespace SettingsKitUI {

class AnimatedValue;
struct Motion;

// A track the user sets a number on. A press starts a drag from the bound
// value; the value under the pointer lives in the track's own state while
// the pointer moves, and the release writes it once, so a drag and a click
// each make exactly one write. Arrow keys, Home and End write at once.
class ValueTrack : public SettingsControl {
    Q_OBJECT
public:
    bool isDragging() const { return dragging_; }
    bool isHovered() const { return hovered_; }
    double dragValue() const { return dragValue_; }
    // The drag value while a drag lasts, else the bound value.
    double shownValue() const { return dragging_ ? dragValue_ : boundValue(); }
    virtual double boundValue() const = 0;

    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }

signals:
    void shownValueChanged();
    void draggingChanged(bool dragging);
    void hoveredChanged(bool hovered);

protected:
    explicit ValueTrack(QWidget* parent);

    // The value a pointer at `x` (widget coordinates) gives.
    virtual double valueAt(qreal x) const = 0;
    virtual void commit(double value) = 0;
    // The value a key moves to, or none when the key does not move the value.
    virtual std::optional<double> valueForKey(int key) const = 0;

    // Subclasses call this when the bound value changed.
    void boundValueChanged();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    bool dragging_ = false;
    bool hovered_ = false;
    double dragValue_ = 0;
};

// The flat look shared by the minimal slider and the stepper: a 32-tall
// rounded track, a soft accent fill up to a 3-wide accent thumb, optional
// tick marks, and an accent outline while dragged.
class FlatTrack : public ValueTrack {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 32;

    // The thumb's leading edge as drawn now: (width - 3) x fraction.
    qreal thumbPosition() const;
    // The tick marks' centres: tickCount() of them spread along the track.
    QList<qreal> tickCentres() const;
    // The motion of the latest thumb move.
    Motion thumbMotion() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString accessibleValue() const override { return valueText(); }

protected:
    FlatTrack(qreal width, QWidget* parent);

    // How many tick marks the track draws.
    virtual int tickCount() const = 0;
    // Where the thumb stands for `value`, as a fraction of the travel.
    virtual double fractionOf(double value) const = 0;
    // The value a pointer at `x` from the track's leading edge gives.
    virtual double valueOnTrack(qreal x, qreal trackWidth) const = 0;
    virtual QString valueText() const = 0;
    // Subclasses call this once constructed.
    void showInitialValue();

    double valueAt(qreal x) const final;
    void paintEvent(QPaintEvent* event) override;

private:
    qreal width_;
    AnimatedValue* fraction_;
    AnimatedValue* stretch_;
};

// The value label beside a slider or a stepper: monospaced text on a rounded
// pill at least 80 wide, with the border turning accent while the control
// is dragged (when asked to).
class ValuePill : public SettingsControl {
    Q_OBJECT
public:
    ValuePill(qreal horizontalPadding, qreal verticalPadding, bool accentWhileDragging, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setDragging(bool dragging);
    // How far the border has turned accent (0 at rest, 1 while dragged).
    qreal dragAccent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal horizontalPadding_;
    qreal verticalPadding_;
    bool accentWhileDragging_;
    QString text_;
    AnimatedValue* drag_;
};

}  // namespace SettingsKitUI
