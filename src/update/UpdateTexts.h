#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace AutoUpdateKit {
class UpdateError;
}

namespace ondral {

// What the user reads of an update error: the library's message, in words
// of this system where the library names another.
QString updateErrorText(const AutoUpdateKit::UpdateError& error);

// A byte count in the user's locale, 1024 bytes to the kilobyte ("4.9 kB").
QString byteCountText(qint64 bytes);

// A remaining time in hours, minutes and seconds, abbreviated ("1h 2m 5s");
// empty when it is not a number of seconds that can be shown.
QString remainingTimeText(double seconds);

// A release date as a date in the user's locale and time zone.
QString releaseDateText(const QDateTime& date);

}  // namespace ondral
