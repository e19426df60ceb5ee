/*
 * Turns update data into the short texts the update window shows: error messages, byte counts,
 * remaining times and release dates. Sizes and dates follow the system locale; the time format is
 * fixed.
 */
#include "update/UpdateTexts.h"

#include "AutoUpdateKit/UpdateError.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace ondral {

QString updateErrorText(const AutoUpdateKit::UpdateError& error)
{
    // Only this code gets a message of its own, built from the error's two texts; any other error
    // keeps the library's own description.
    if (error.code() == AutoUpdateKit::UpdateError::Code::unsupportedSystemVersion)
        return QStringLiteral("This update requires version %1 or later of your Linux distribution. Current version: %2")
            .arg(error.firstText(), error.secondText());
    return error.errorDescription();
}

QString byteCountText(qint64 bytes)
{
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString remainingTimeText(double seconds)
{
    // Beyond a few years the figure says nothing more (and would not fit a number).
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e8)
        return {};
    // Rounded to whole seconds and split: 3725.4 rounds to 3725, which is 1 hour, 125 s % 3600 /
    // 60 = 2 minutes and 5 seconds, so "1h 2m 5s".
    const auto whole = static_cast<qint64>(std::llround(seconds));
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole % 3600 / 60;
    const qint64 rest = whole % 60;
    QStringList parts;
    if (hours > 0)
        parts << QStringLiteral("%1h").arg(hours);
    if (minutes > 0)
        parts << QStringLiteral("%1m").arg(minutes);
    // A zero part is left out, as in 3600 giving "1h", but a time under half a second still reads
    // "0s" rather than nothing.
    if (rest > 0 || parts.isEmpty())
        parts << QStringLiteral("%1s").arg(rest);
    return parts.join(QLatin1Char(' '));
}

QString releaseDateText(const QDateTime& date)
{
    return QLocale::system().toString(date.toLocalTime().date(), QLocale::LongFormat);
}

}  // namespace ondral
