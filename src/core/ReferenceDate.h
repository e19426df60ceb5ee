#pragma once

#include <QDateTime>

namespace ondral {

// Dates in coded forms count seconds since 2001-01-01T00:00:00Z.
inline constexpr qint64 kReferenceDateUnixSeconds = 978307200;

double secondsSinceReferenceDate(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

}  // namespace ondral
