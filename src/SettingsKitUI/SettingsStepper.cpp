/*
 * Builds the integer stepper row: a value pill, a draggable track and a pair of round minus and
 * plus buttons that all write one Binding<int>. The track and the row each observe that binding,
 * so a write from any part (a click, a held button's repeat tick, a drag or a key on the track)
 * reaches the label, the track and the buttons' enabled state. A held button asks its scheduler to
 * run the row's stepOnce at a fixed interval until stepOnce reports the bound or the hold ends.
 * The buttons draw themselves from the settings theme and shrink with a spring-driven press value.
 */
#include "SettingsKitUI/SettingsStepper.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/TrackMath.h"
#include "platform/SymbolIcons.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

using ondral::platform::Scheduler;
using ondral::platform::SymbolIcons;

namespace SettingsKitUI {

namespace {

// Both the size hint and the drawn circle use this side, so the circle fills the widget when the
// layout gives it its hint.
constexpr qreal kButtonSide = 28;
constexpr qreal kSymbolSide = 10;
// Period between repeat ticks while a button is held.
constexpr std::chrono::milliseconds kRepeatInterval{100};
// Used for both pressing and releasing, so the shrink and the recovery move alike.
const Motion kPressSpring = Motion::spring(0.15, 0.8);

}  // namespace

// The row passes its own binding and its step already passed through usableStep, so the track and
// the buttons step on the same grid.
StepperTrack::StepperTrack(Binding<int> value, ClosedRange<int> range, int step, std::optional<QString> unit,
                           QWidget* parent)
    : FlatTrack(stepper::kTrackWidth, parent),
      value_(std::move(value)),
      range_(range),
      step_(stepper::usableStep(step)),
      unit_(std::move(unit))
{
    setObjectName(QStringLiteral("track"));
    // Writes from the row's buttons reach the track only through this observer, since the row
    // never calls the track after construction.
    value_.observe(this, [this] { boundValueChanged(); });
    showInitialValue();
}

int StepperTrack::tickCount() const
{
    return stepper::tickCount(range_);
}

double StepperTrack::fractionOf(double value) const
{
    // FlatTrack works in doubles; the value is truncated toward zero before the fraction is taken,
    // e.g. 3.9 is placed as 3.
    return stepper::fraction(static_cast<int>(value), range_);
}

double StepperTrack::valueOnTrack(qreal x, qreal trackWidth) const
{
    return stepper::valueAt(x, trackWidth, range_, step_);
}

void StepperTrack::commit(double value)
{
    value_.setValue(static_cast<int>(value));  // whole numbers within the range only reach here
}

// Arrow keys use the same stepper helpers as the buttons, so a key and a click give the same next
// value; Left and Down both go down, and any other key gives nullopt.
std::optional<double> StepperTrack::valueForKey(int key) const
{
    const int value = value_.value();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        return stepper::decremented(value, range_, step_);
    case Qt::Key_Right:
    case Qt::Key_Up:
        return stepper::incremented(value, range_, step_);
    case Qt::Key_Home:
        return range_.lower;
    case Qt::Key_End:
        return range_.upper;
    default:
        return std::nullopt;
    }
}

QString StepperTrack::valueText() const
{
    return stepper::valueText(value_.value(), unit_);
}

// scheduler_ starts at the main scheduler so a button repeats without setScheduler; press_
// animates from 0 at rest to 1 when pressed.
StepperButton::StepperButton(Direction direction, QWidget* parent)
    : PaintedButton(parent),
      direction_(direction),
      scheduler_(&Scheduler::main()),
      press_(new AnimatedValue(0, this))
{
    setObjectName(direction == Direction::decrement ? QStringLiteral("decrement") : QStringLiteral("increment"));
    setAccessibleName(direction == Direction::decrement ? tr("Decrease") : tr("Increase"));
    // The track beside it takes the keyboard; the buttons are for the pointer.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each animation step of the press value repaints, so the scale and colours follow the spring.
    connect(press_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
}

// Cancels a pending repeat so the scheduler never runs a tick whose lambda captured this button
// after it is gone.
StepperButton::~StepperButton()
{
    stopRepeating();
}

void StepperButton::setRepeatAction(std::function<bool()> tick)
{
    tick_ = std::move(tick);
}

// A running repeat is moved: cancelled on the old scheduler and started afresh on the new one, so
// its interval restarts from zero.
void StepperButton::setScheduler(Scheduler& scheduler)
{
    const bool repeating = isRepeating();
    stopRepeating();
    scheduler_ = &scheduler;
    if (repeating)
        startRepeating();
}

bool StepperButton::isRepeating() const
{
    // A handle that is still held but was cancelled counts as not repeating.
    return repeat_ && !repeat_->isCancelled();
}

qreal StepperButton::scale() const
{
    // Press 0 gives 1 and press 1 gives 0.85, linearly between, e.g. 0.5 gives 0.925.
    return 1 - 0.15 * press_->value();
}

QSize StepperButton::sizeHint() const
{
    return QSizeF(kButtonSide, kButtonSide).toSize();
}

// Stopping first keeps at most one task per button; a missing action or a false return, such as
// the row reaching its bound, cancels the repeat from inside its own tick.
void StepperButton::startRepeating()
{
    stopRepeating();
    repeat_ = scheduler_->every(kRepeatInterval, [this] {
        if (!tick_ || !tick_())
            stopRepeating();
    });
}

void StepperButton::stopRepeating()
{
    if (repeat_)
        repeat_->cancel();
    repeat_.reset();
}

// The base press runs first so the usual down state is set; a press by another button, or a second
// left press while already held, starts nothing.
void StepperButton::mousePressEvent(QMouseEvent* event)
{
    PaintedButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || pressed_)
        return;
    pressed_ = true;
    press_->moveTo(1, kPressSpring);
    startRepeating();
}

// Only the left button ends the hold; the base release then emits clicked() only when released
// over the button.
void StepperButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        press_->moveTo(0, kPressSpring);
        stopRepeating();
    }
    PaintedButton::mouseReleaseEvent(event);  // a release on the button clicks: one more step
}

// Stops repeating even when not pressed; jumpTo skips the spring and setDown(false) clears the
// down state, since no release will arrive to do either.
void StepperButton::endPress()
{
    stopRepeating();
    if (!pressed_)
        return;
    pressed_ = false;
    setDown(false);
    press_->jumpTo(0);
}

void StepperButton::changeEvent(QEvent* event)
{
    // Only a change to disabled ends the hold; refresh() disables a button at its bound, so
    // reaching the bound mid-hold also ends the press.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        endPress();
    PaintedButton::changeEvent(event);
}

void StepperButton::hideEvent(QHideEvent* event)
{
    endPress();
    PaintedButton::hideEvent(event);
}

void StepperButton::paintEvent(QPaintEvent*)
{
    const SettingsTheme t = settingsTheme(*this);
    const QPalette& pal = palette();
    const QColor accent = t.accentColor.resolve(pal);
    const QColor border = t.borderColor.resolve(pal);
    // Disabled is drawn as being at the bound, because refresh() is what disables the buttons.
    const bool atBound = !isEnabled();
    const qreal press = press_->value();
    const qreal hover = hoverProgress();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    scaleAbout(p, bounds.center(), scale());

    const QRectF circle = QRectF(bounds.center() - QPointF(kButtonSide / 2, kButtonSide / 2),
                                 QSizeF(kButtonSide, kButtonSide))
                              .adjusted(0.5, 0.5, -0.5, -0.5);
    // The rest fill goes from 10% to 20% border opacity with hover, then mixes toward 15% accent
    // as the press rises.
    const QColor rest = mix(withOpacity(border, 0.1), withOpacity(border, 0.2), hover);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(rest, withOpacity(accent, 0.15), press));
    p.drawEllipse(circle);
    // At the bound the ring stays in plain border colour; otherwise the stronger of press and
    // hover pulls it toward the accent.
    const qreal ringAccent = atBound ? 0 : std::max(press, hover);
    p.setPen(QPen(mix(withOpacity(border, 0.2), withOpacity(accent, 0.3), ringAccent), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);

    const QColor ink = atBound ? withOpacity(t.secondaryText.resolve(pal), 0.3) : t.primaryText.resolve(pal);
    const QRectF symbol(bounds.center() - QPointF(kSymbolSide / 2, kSymbolSide / 2), QSizeF(kSymbolSide, kSymbolSide));
    SymbolIcons::paint(p, symbol, direction_ == Direction::decrement ? QStringLiteral("minus") : QStringLiteral("plus"),
                       ink);
}

// Members initialise in header order, so value_, range_, step_ and unit_ are set before track_ is
// built from them.
ModernSettingsStepper::ModernSettingsStepper(const QString& title, const std::optional<QString>& description,
                                             Binding<int> value, ClosedRange<int> range, int step,
                                             std::optional<QString> unit, std::optional<bool> showValue,
                                             QWidget* parent)
    : SettingsRow(title, description, new QWidget, parent),
      value_(std::move(value)),
      range_(range),
      step_(stepper::usableStep(step)),
      unit_(std::move(unit)),
      showValue_(showValue),
      label_(new ValuePill(12, 6, true)),
      track_(new StepperTrack(value_, range_, step_, unit_)),
      minus_(new StepperButton(StepperButton::Direction::decrement)),
      plus_(new StepperButton(StepperButton::Direction::increment))
{
    setObjectName(QStringLiteral("ModernSettingsStepper"));
    track_->setAccessibleName(title);
    auto* trailing = new QHBoxLayout(content());
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(12);
    trailing->addWidget(label_, 0, Qt::AlignVCenter);
    trailing->addWidget(track_, 0, Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(minus_, 0, Qt::AlignVCenter);
    buttons->addWidget(plus_, 0, Qt::AlignVCenter);
    trailing->addLayout(buttons);

    // A click steps once; the repeat actions pass stepOnce's result back so a held button stops at
    // the bound.
    connect(minus_, &QAbstractButton::clicked, this, &ModernSettingsStepper::decrement);
    connect(plus_, &QAbstractButton::clicked, this, &ModernSettingsStepper::increment);
    minus_->setRepeatAction([this] { return stepOnce(false); });
    plus_->setRepeatAction([this] { return stepOnce(true); });
    connect(track_, &ValueTrack::draggingChanged, label_, &ValuePill::setDragging);
    // refresh() runs on every later write, including the track's, and once now for the initial
    // label and enabled state.
    value_.observe(this, [this] { refresh(); });
    refresh();
    // Applies showsValue() to the label before the row is first shown.
    environmentChanged();
}

void ModernSettingsStepper::setScheduler(Scheduler& scheduler)
{
    minus_->setScheduler(scheduler);
    plus_->setScheduler(scheduler);
}

bool ModernSettingsStepper::showsValue() const
{
    // An explicit showValue wins; without one, the stepper configuration for this widget decides.
    return showValue_.value_or(settingsStepperConfiguration(*this).showValue);
}

void ModernSettingsStepper::decrement()
{
    stepOnce(false);
}

void ModernSettingsStepper::increment()
{
    stepOnce(true);
}

// Returns false without writing when the helper gives the same value, e.g. already at the upper
// bound, which is what ends a held button's repeat.
bool ModernSettingsStepper::stepOnce(bool up)
{
    const int value = value_.value();
    const int next = up ? stepper::incremented(value, range_, step_) : stepper::decremented(value, range_, step_);
    if (next == value)
        return false;
    value_.setValue(next);
    refresh();
    return true;
}

void ModernSettingsStepper::refresh()
{
    const int value = value_.value();
    label_->setText(stepper::valueText(value, unit_));  // the bound value, also during a drag
    // With range 0..10 and value 10, minus stays enabled and plus is disabled; disabling a held
    // button ends its hold through changeEvent.
    minus_->setEnabled(value > range_.lower);
    plus_->setEnabled(value < range_.upper);
}

void ModernSettingsStepper::environmentChanged()
{
    label_->setVisible(showsValue());
    SettingsRow::environmentChanged();
}

SettingsStepper::SettingsStepper(const QString& title, const std::optional<QString>& description,
                                 Binding<int> value, ClosedRange<int> range, int step, std::optional<QString> unit,
                                 std::optional<bool> showValue, QWidget* parent)
    : ModernSettingsStepper(title, description, std::move(value), range, step, std::move(unit), showValue, parent)
{
    // Overrides the object name the base constructor set.
    setObjectName(QStringLiteral("SettingsStepper"));
}

}  // namespace SettingsKitUI
