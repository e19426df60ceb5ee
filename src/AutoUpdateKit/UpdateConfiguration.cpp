/*
 * Converts the update settings to and from JSON and text. Each UpdatePolicy has one text form,
 * used both for its JSON and its hash; parsing searches kPolicies for the matching text.
 * UpdateSchedule and UpdateConfiguration read every member strictly through json::ObjectReader and
 * write the same keys back. checkTimerInterval turns the interval in seconds into a timer period.
 */
#include "AutoUpdateKit/UpdateConfiguration.h"

#include "AutoUpdateKit/Json.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace AutoUpdateKit {

namespace {

// Lists the policy values in the order updatePolicyFromRawValue tries them; a value left out here
// would never parse.
constexpr std::array kPolicies{UpdatePolicy::automatic, UpdatePolicy::downloadOnly, UpdatePolicy::checkOnly,
                               UpdatePolicy::scheduled, UpdatePolicy::manual};

}  // namespace

QString rawValue(UpdatePolicy policy)
{
    switch (policy) {
    case UpdatePolicy::automatic:
        return QStringLiteral("automatic");
    case UpdatePolicy::downloadOnly:
        return QStringLiteral("downloadOnly");
    case UpdatePolicy::checkOnly:
        return QStringLiteral("checkOnly");
    case UpdatePolicy::scheduled:
        return QStringLiteral("scheduled");
    case UpdatePolicy::manual:
        return QStringLiteral("manual");
    }
    // Only a value outside the listed enumerators reaches here.
    return {};
}

std::optional<UpdatePolicy> updatePolicyFromRawValue(const QString& raw)
{
    for (UpdatePolicy policy : kPolicies) {
        // Exact, case-sensitive match: "Automatic" yields nothing, and fromJson then reports it as
        // an invalid value.
        if (rawValue(policy) == raw)
            return policy;
    }
    return std::nullopt;
}

size_t qHash(UpdatePolicy policy, size_t seed) noexcept
{
    // Hashing the text keeps equal policies at equal hashes, since each policy has its own text.
    return ::qHash(rawValue(policy), seed);
}

UpdateSchedule UpdateSchedule::fromJson(const QJsonValue& value)
{
    const json::ObjectReader in(value, {});
    UpdateSchedule schedule{in.integer(QStringLiteral("hour")), in.integer(QStringLiteral("minute")), {}};
    const QJsonArray days = in.array(QStringLiteral("weekdays"));
    for (qsizetype i = 0; i < days.size(); ++i)
        schedule.weekdays.insert(json::integerValue(days.at(i), QStringLiteral("weekdays[%1]").arg(i)));
    return schedule;
}

QJsonObject UpdateSchedule::toJson() const
{
    QJsonArray days;
    for (qint64 day : weekdays)
        days.append(day);
    return {{QStringLiteral("hour"), hour}, {QStringLiteral("minute"), minute}, {QStringLiteral("weekdays"), days}};
}

UpdateConfiguration UpdateConfiguration::withDefaults(QUrl feedURL, QString publicKey)
{
    // Members in fromJson's order: automatic policy, stable channel, a check every 86400 seconds
    // (one day), no prereleases, automatic download, no automatic install, release notes shown, no
    // downgrades.
    return {std::move(feedURL), std::move(publicKey), UpdatePolicy::automatic, UpdateChannel::stable, 86400.0,
            false, true, false, true, false};
}

UpdateConfiguration UpdateConfiguration::fromJson(const QJsonValue& value)
{
    const json::ObjectReader in(value, {});
    // All ten members are required; an unknown policy or channel text throws CodingError through
    // rawValue.
    return {in.url(QStringLiteral("feedURL")),
            in.string(QStringLiteral("publicKey")),
            in.rawValue(QStringLiteral("updatePolicy"), &updatePolicyFromRawValue),
            in.rawValue(QStringLiteral("updateChannel"), &updateChannelFromRawValue),
            in.number(QStringLiteral("checkInterval")),
            in.boolean(QStringLiteral("allowPrerelease")),
            in.boolean(QStringLiteral("automaticDownload")),
            in.boolean(QStringLiteral("automaticInstall")),
            in.boolean(QStringLiteral("showReleaseNotes")),
            in.boolean(QStringLiteral("allowDowngrade"))};
}

QJsonObject UpdateConfiguration::toJson() const
{
    // Writes the same keys that fromJson reads, with the enums as their text and the URL fully
    // encoded.
    return {{QStringLiteral("feedURL"), feedURL.toString(QUrl::FullyEncoded)},
            {QStringLiteral("publicKey"), publicKey},
            {QStringLiteral("updatePolicy"), rawValue(updatePolicy)},
            {QStringLiteral("updateChannel"), rawValue(updateChannel)},
            {QStringLiteral("checkInterval"), checkInterval},
            {QStringLiteral("allowPrerelease"), allowPrerelease},
            {QStringLiteral("automaticDownload"), automaticDownload},
            {QStringLiteral("automaticInstall"), automaticInstall},
            {QStringLiteral("showReleaseNotes"), showReleaseNotes},
            {QStringLiteral("allowDowngrade"), allowDowngrade}};
}

std::optional<std::chrono::milliseconds> UpdateConfiguration::checkTimerInterval() const
{
    // checkInterval is in seconds: 86400 gives 86,400,000 ms.
    const double milliseconds = checkInterval * 1000.0;
    // A NaN, infinite or negative interval, or one under one millisecond (such as 0.0005 s), gives
    // no timer.
    if (!std::isfinite(milliseconds) || milliseconds < 1.0)
        return std::nullopt;
    // Fractions are cut off (1.9 ms becomes 1), and the result is capped at the largest int,
    // 2147483647 ms, so 3,000,000 s yields that cap.
    return std::chrono::milliseconds(
        static_cast<qint64>(std::min(milliseconds, static_cast<double>(std::numeric_limits<int>::max()))));
}

}  // namespace AutoUpdateKit
