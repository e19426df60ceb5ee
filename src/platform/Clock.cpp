/*
 * Supplies the process's real clock, UTC wall time and steady_clock readings, behind the Clock
 * interface.
 */
#include "platform/Clock.h"

namespace ondral::platform {

Clock& Clock::system()
{
    // One static instance, built on the first call, serves every caller.
    static SystemClock clock;
    return clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::chrono::nanoseconds SystemClock::monotonic() const
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

}  // namespace ondral::platform
