/*
 * Converts between instants and fractional seconds since the reference date, the form dates take
 * in coded JSON.
 */
#include "core/ReferenceDate.h"

#include <cmath>

namespace ondral {

double secondsSinceReferenceDate(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0 - static_cast<double>(kReferenceDateUnixSeconds);
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    // Rounds to the nearest millisecond, so 1.0004 seconds becomes 1000 ms after the reference
    // date; the result is in UTC.
    const double ms = std::llround((seconds + static_cast<double>(kReferenceDateUnixSeconds)) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
}

}  // namespace ondral
