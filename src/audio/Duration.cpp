/*
 * Implements the one-hour duration value and its error type. The public constructor throws a
 * DurationError made by one of the named factories. unchecked() and fromJson() skip those checks
 * through a tag-typed private constructor. Hashing folds -0.0 into 0.0 so that it agrees with
 * equality.
 */
#include "audio/Duration.h"

#include "core/JsonDecoding.h"

#include <QHashFunctions>

namespace ondral {

DurationError::DurationError(Code code, const QString& description, double maximumSeconds)
    : std::runtime_error(description.toStdString()), code_(code), maximumSeconds_(maximumSeconds)
{
}

DurationError DurationError::exceedsMaximum(double maximumSeconds)
{
    // Truncates to whole minutes: 3600 seconds gives 60, and 90 seconds gives 1.
    const auto minutes = static_cast<long long>(maximumSeconds / 60.0);
    return {Code::ExceedsMaximum,
            QStringLiteral("Duration exceeds maximum allowed time of %1 minutes").arg(minutes), maximumSeconds};
}

DurationError DurationError::negativeValue()
{
    return {Code::NegativeValue, QStringLiteral("Duration cannot be negative")};
}

DurationError DurationError::negativeResult()
{
    return {Code::NegativeResult, QStringLiteral("Duration calculation resulted in negative value")};
}

Duration::Duration(double seconds) : seconds_(seconds)
{
    if (!(seconds >= 0.0))  // not-a-number fails too
        throw DurationError::negativeValue();
    // A value equal to the maximum passes: 3600.0 is accepted, and 3600.5 throws ExceedsMaximum.
    if (!(seconds <= kMaximumSeconds))
        throw DurationError::exceedsMaximum(kMaximumSeconds);
}

Duration Duration::unchecked(double seconds)
{
    return {seconds, Unchecked{}};
}

QJsonObject Duration::toJson() const
{
    return {{QStringLiteral("seconds"), seconds_}};
}

Duration Duration::fromJson(const QJsonObject& object)
{
    // A stored negative or over-long value loads as it is.
    return unchecked(json::requireNumber(object, QStringLiteral("seconds")));
}

size_t qHash(const Duration& duration, size_t seed)
{
    // 0.0 and -0.0 are equal, so they must hash alike.
    const double seconds = duration.seconds() == 0.0 ? 0.0 : duration.seconds();
    return ::qHash(seconds, seed);
}

}  // namespace ondral
