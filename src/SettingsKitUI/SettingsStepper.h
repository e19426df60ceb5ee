#pragma once

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/ClosedRange.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/ValueTrack.h"
#include "platform/Scheduler.h"

#include <functional>
#include <optional>

namespace SettingsKitUI {

// The stepper's 120-wide track: a click or a drag sets the whole steps from
// the lower bound below the pointer; a tick per value when there are at
// most 20 values.
class StepperTrack : public FlatTrack {
    Q_OBJECT
public:
    StepperTrack(Binding<int> value, ClosedRange<int> range, int step, std::optional<QString> unit,
                 QWidget* parent = nullptr);

    double boundValue() const override { return value_.value(); }

protected:
    int tickCount() const override;
    double fractionOf(double value) const override;
    double valueOnTrack(qreal x, qreal trackWidth) const override;
    void commit(double value) override;
    std::optional<double> valueForKey(int key) const override;
    QString valueText() const override;

private:
    Binding<int> value_;
    ClosedRange<int> range_;
    int step_;
    std::optional<QString> unit_;
};

// A round minus or plus button of the stepper, 28 across. While it is held
// it runs its repeat action every 0.1 s (the first 0.1 s after the press)
// until the action says to stop or the button is released, disabled or
// hidden; a click steps once more through clicked().
class StepperButton : public PaintedButton {
    Q_OBJECT
public:
    enum class Direction { decrement, increment };

    StepperButton(Direction direction, QWidget* parent = nullptr);
    ~StepperButton() override;

    Direction direction() const { return direction_; }
    // Runs `tick` on `scheduler` while the button is held; `tick` returns
    // whether to go on.
    void setRepeatAction(std::function<bool()> tick);
    void setScheduler(ondral::platform::Scheduler& scheduler);

    // Held down by the pointer (also when the pointer has left the button).
    bool isPressed() const { return pressed_; }
    bool isRepeating() const;
    // The scale drawn now: 0.85 once pressed, else 1.
    qreal scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startRepeating();
    void stopRepeating();
    // Qt sends no release to a disabled or hidden button: the hold ends here.
    void endPress();

    Direction direction_;
    std::function<bool()> tick_;
    ondral::platform::Scheduler* scheduler_;
    ondral::platform::ScheduledTaskHandle repeat_;
    bool pressed_ = false;
    AnimatedValue* press_;
};

// The integer stepper row: the title (and an optional description), then
// the value label, a small track that shows and sets where the value lies
// in its range, and minus and plus buttons that step, repeat while held and
// are disabled at their bound. Every change of the value is one write.
class ModernSettingsStepper : public SettingsRow {
    Q_OBJECT
public:
    // A step below 1 steps by 1.
    ModernSettingsStepper(const QString& title, const std::optional<QString>& description, Binding<int> value,
                          ClosedRange<int> range, int step = 1, std::optional<QString> unit = std::nullopt,
                          std::optional<bool> showValue = std::nullopt, QWidget* parent = nullptr);

    // Where the buttons' repeat runs (the main event loop unless set).
    void setScheduler(ondral::platform::Scheduler& scheduler);

    StepperTrack* track() const { return track_; }
    ValuePill* valueLabel() const { return label_; }
    StepperButton* decrementButton() const { return minus_; }
    StepperButton* incrementButton() const { return plus_; }
    bool showsValue() const;

    // One step, stopping at the bound; nothing at or beyond it.
    void decrement();
    void increment();

protected:
    void environmentChanged() override;

private:
    // One step towards `upper` or the lower bound; false when already there.
    bool stepOnce(bool up);
    void refresh();

    Binding<int> value_;
    ClosedRange<int> range_;
    int step_;
    std::optional<QString> unit_;
    std::optional<bool> showValue_;
    ValuePill* label_;
    StepperTrack* track_;
    StepperButton* minus_;
    StepperButton* plus_;
};

// The stepper row of a settings page (it draws the modern stepper; the
// stepper configuration's style and button size change nothing).
class SettingsStepper : public ModernSettingsStepper {
    Q_OBJECT
public:
    SettingsStepper(const QString& title, const std::optional<QString>& description, Binding<int> value,
                    ClosedRange<int> range, int step = 1, std::optional<QString> unit = std::nullopt,
                    std::optional<bool> showValue = std::nullopt, QWidget* parent = nullptr);
};

}  // namespace SettingsKitUI
