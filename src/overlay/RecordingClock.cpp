/*
 * Elapsed time is built from two values fixed by anchor: the wall-clock seconds from the start to
 * that moment, floored at 0, and the monotonic time then. update adds the monotonic time passed
 * since the anchor and emits only when the value changed. start runs update through the scheduler
 * every tick interval until stop cancels the handle.
 */
#include "overlay/RecordingClock.h"

#include "platform/Clock.h"

#include <QPointer>

#include <cmath>

namespace ondral {

RecordingClock::RecordingClock(std::optional<QDateTime> startTime, const platform::Clock& clock,
                               platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent), startTime_(std::move(startTime)), clock_(clock), scheduler_(scheduler)
{
    anchor();
}

RecordingClock::~RecordingClock()
{
    stop();
}

QString RecordingClock::timeText(double seconds)
{
    // NaN, infinite and non-positive seconds show "0:00", and 75.9 truncates to 75 and reads
    // "1:15". The cap at 1e15 keeps the cast within long long.
    const long long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(std::min(seconds, 1e15)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void RecordingClock::setStartTime(std::optional<QDateTime> startTime)
{
    if (startTime_ == startTime)
        return;
    startTime_ = std::move(startTime);
    anchor();
    if (startTime_) {
        elapsed_ = 0;
        emit elapsedChanged();
        start();
    } else {
        stop();
        elapsed_ = 0;
        emit elapsedChanged();
    }
}

void RecordingClock::start()
{
    stop();
    update();
    // Through the QPointer, a tick that fires after the clock is destroyed does nothing.
    tick_ = scheduler_.every(kTickInterval, [self = QPointer<RecordingClock>(this)] {
        if (self)
            self->update();
    });
}

void RecordingClock::stop()
{
    if (tick_) {
        tick_->cancel();
        tick_.reset();
    }
}

void RecordingClock::anchor()
{
    monotonicAtAnchor_ = clock_.monotonic();
    elapsedAtAnchor_ = startTime_ ? std::max<qint64>(0, startTime_->msecsTo(clock_.now())) / 1000.0 : 0.0;
}

void RecordingClock::update()
{
    const double elapsed =
        startTime_ ? elapsedAtAnchor_ + std::chrono::duration<double>(clock_.monotonic() - monotonicAtAnchor_).count()
                   : 0.0;
    if (elapsed != elapsed_) {
        elapsed_ = elapsed;
        emit elapsedChanged();
    }
}

}  // namespace ondral
