#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QVariantAnimation;

namespace SettingsKitUI {

// How a drawn value moves to a new target: at once, along a timed curve, or
// on a damped spring (response: the period of the undamped spring, seconds;
// damping: the damping fraction, 1 = no overshoot).
struct Motion {
    enum class Curve { none, easeOut, easeInOut, spring };
    Curve curve = Curve::none;
    double duration = 0;  // seconds, timed curves
    double response = 0;  // seconds, springs
    double damping = 1;   // springs

    static Motion none() { return {}; }
    static Motion easeOut(double seconds) { return {Curve::easeOut, seconds, 0, 1}; }
    static Motion easeInOut(double seconds) { return {Curve::easeInOut, seconds, 0, 1}; }
    static Motion spring(double response, double damping) { return {Curve::spring, 0, response, damping}; }

    // Seconds until the value has settled (a spring: within 0.1 % of its target).
    double totalDuration() const;
    // How far along the way the value is after `seconds`: 0 at the start, 1
    // once settled; a spring with damping below 1 overshoots on the way.
    double progress(double seconds) const;

    friend bool operator==(const Motion&, const Motion&) = default;
};

// The switch for every animation of the library: when off (tests, or a user
// who asked for less motion), values jump to their targets at once.
void setAnimationsEnabled(bool enabled);
bool animationsEnabled();

// A number that moves to its targets with a motion; `changed` is emitted on
// every step (connect it to update()). A new target starts from the value
// reached so far.
class AnimatedValue : public QObject {
    Q_OBJECT
public:
    explicit AnimatedValue(qreal initial, QObject* parent);

    qreal value() const { return value_; }
    qreal target() const { return target_; }
    bool isMoving() const;
    // The motion of the latest move (for tests of timing contracts).
    Motion lastMotion() const { return lastMotion_; }

    void moveTo(qreal target, const Motion& motion);
    void jumpTo(qreal target);

signals:
    void changed();
    void settled();

private:
    void step(double seconds);

    qreal value_;
    qreal from_;
    qreal target_;
    Motion lastMotion_;
    QPointer<QVariantAnimation> animation_;
};

// Of a row of highlights (one per choice), moves the one at `selected` to 1
// and every other to 0 with `motion`, or at once without one.
void highlightOne(const QList<AnimatedValue*>& highlights, std::optional<qsizetype> selected,
                  const std::optional<Motion>& motion);

}  // namespace SettingsKitUI
