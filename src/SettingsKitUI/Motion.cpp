/*
 * Turns a Motion (none, one of two timed bezier curves, or a damped spring) into a settle time and
 * a 0-to-1 progress function, and moves an AnimatedValue along it. moveTo records the motion, then
 * starts or restarts a QVariantAnimation that counts elapsed seconds from 0 to the total. Each
 * tick calls step, which places the value between from_ and target_ using progress. When the
 * animation finishes, the value snaps to the target and changed and then settled are emitted. A
 * process-wide flag, checked on each moveTo, turns every move into jumpTo while it is off.
 */
#include "SettingsKitUI/Motion.h"

#include <QEasingCurve>
#include <QPointF>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace SettingsKitUI {

namespace {

bool& enabledFlag()
{
    // A function-local static, so one flag is shared by every caller in the process; it starts on.
    static bool enabled = true;
    return enabled;
}

QEasingCurve bezier(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve runs from (0,0) to the fixed end (1,1) through the two given control points.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

// Settled: the envelope of the spring has fallen to 0.1 % of the distance.
constexpr double kSettleFraction = 0.001;

}  // namespace

void setAnimationsEnabled(bool enabled)
{
    enabledFlag() = enabled;
}

bool animationsEnabled()
{
    return enabledFlag();
}

double Motion::totalDuration() const
{
    switch (curve) {
    case Curve::none:
        return 0;
    case Curve::easeOut:
    case Curve::easeInOut:
        // NaN, infinite or negative durations give 0, which makes moveTo jump.
        return std::isfinite(duration) ? std::max(0.0, duration) : 0;
    case Curve::spring: {
        // The negated test also rejects NaN; a zero, negative or non-finite response settles at
        // once.
        if (!(response > 0) || !std::isfinite(response))
            return 0;
        const double omega = 2 * std::numbers::pi / response;
        // Damping above 1 is treated as 1 (no overshoot), and a non-finite damping counts as 1.
        const double zeta = std::clamp(std::isfinite(damping) ? damping : 1.0, 0.05, 1.0);
        // This is the time for the envelope exp(-zeta*omega*t) to fall to 0.001. For response 0.2
        // and damping 0.9: omega ≈ 31.42, zeta*omega ≈ 28.27, so the total is 6.908 / 28.27 ≈
        // 0.244 s.
        return -std::log(kSettleFraction) / (zeta * omega);
    }
    }
    return 0;
}

double Motion::progress(double seconds) const
{
    const double total = totalDuration();
    // A zero or NaN total, or a time at or past the end, reports 1, so the value lands exactly on
    // its target.
    if (!(total > 0) || seconds >= total)
        return 1;
    if (seconds <= 0)
        return 0;
    switch (curve) {
    case Curve::easeOut: {
        static const QEasingCurve easeOutCurve = bezier(0, 0, 0.58, 1);
        return easeOutCurve.valueForProgress(seconds / total);
    }
    case Curve::easeInOut: {
        static const QEasingCurve easeInOutCurve = bezier(0.42, 0, 0.58, 1);
        return easeInOutCurve.valueForProgress(seconds / total);
    }
    case Curve::spring: {
        // The step response of a damped spring that starts at rest.
        const double omega = 2 * std::numbers::pi / response;
        const double zeta = std::clamp(std::isfinite(damping) ? damping : 1.0, 0.05, 1.0);
        const double decay = std::exp(-zeta * omega * seconds);
        // zeta cannot exceed 1 here, so this branch is the critically damped case.
        if (zeta >= 1.0)
            return 1 - decay * (1 + omega * seconds);
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        // The underdamped step response, using the damped frequency omegaD. It can exceed 1
        // mid-way, and at the settle time it is only within 0.1 % of 1.
        return 1 - decay * (std::cos(omegaD * seconds) + zeta * omega / omegaD * std::sin(omegaD * seconds));
    }
    case Curve::none:
        break;
    }
    return 1;
}

AnimatedValue::AnimatedValue(qreal initial, QObject* parent)
    : QObject(parent), value_(initial), from_(initial), target_(initial)
{
}

bool AnimatedValue::isMoving() const
{
    // The QPointer reads as null if the animation has been destroyed.
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

void AnimatedValue::moveTo(qreal target, const Motion& motion)
{
    // Recorded before the jump check, so lastMotion reports the requested motion even when the
    // value jumps; step reads it for the curve.
    lastMotion_ = motion;
    const double total = motion.totalDuration();
    if (!animationsEnabled() || !(total > 0)) {
        jumpTo(target);
        return;
    }
    // Stopping does not emit finished, so an interrupted move emits no settled.
    if (animation_)
        animation_->stop();
    else {
        // Made on the first animated move, as a child of this object, and reused afterwards.
        animation_ = new QVariantAnimation(this);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& seconds) { step(seconds.toDouble()); });
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            value_ = target_;
            emit changed();
            emit settled();
        });
    }
    // Starting from the current value lets a retargeted move continue from wherever it has got to.
    from_ = value_;
    target_ = target;
    animation_->setStartValue(0.0);
    animation_->setEndValue(total);
    // Milliseconds, at least 1; for example, 0.244 s becomes 244 ms.
    animation_->setDuration(std::max(1, static_cast<int>(std::lround(total * 1000))));
    animation_->start();
}

void AnimatedValue::jumpTo(qreal target)
{
    if (animation_)
        animation_->stop();
    // changed fires only when the value or the pending target differs, but settled always fires.
    const bool moved = value_ != target || target_ != target;
    value_ = from_ = target_ = target;
    if (moved)
        emit changed();
    emit settled();
}

void AnimatedValue::step(double seconds)
{
    // For example, a move from 0 to 2 at progress 1.05 gives 2.1, a spring overshoot.
    value_ = from_ + (target_ - from_) * lastMotion_.progress(seconds);
    emit changed();
}

void highlightOne(const QList<AnimatedValue*>& highlights, std::optional<qsizetype> selected,
                  const std::optional<Motion>& motion)
{
    for (qsizetype i = 0; i < highlights.size(); ++i) {
        AnimatedValue* highlight = highlights.at(i);
        // A nullopt selection compares unequal to every index, so every highlight goes to 0.
        const qreal target = selected == i ? 1 : 0;
        // Highlights already heading to their target are skipped, so repeated calls do not restart
        // a running move.
        if (highlight->target() == target)
            continue;
        if (motion)
            highlight->moveTo(target, *motion);
        else
            highlight->jumpTo(target);
    }
}

}  // namespace SettingsKitUI
