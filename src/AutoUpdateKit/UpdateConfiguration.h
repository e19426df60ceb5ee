#pragma once

#include "AutoUpdateKit/UpdateManifest.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace AutoUpdateKit {

// The configuration's choice of automatic behaviour. Only `manual` changes
// anything: it keeps the facade from running its repeating check timer.
enum class UpdatePolicy { automatic, downloadOnly, checkOnly, scheduled, manual };

QString rawValue(UpdatePolicy policy);
// Exact, case-sensitive match; nothing for any other text.
std::optional<UpdatePolicy> updatePolicyFromRawValue(const QString& rawValue);
size_t qHash(UpdatePolicy policy, size_t seed = 0) noexcept;

// A check time of day and week. Carried only.
struct UpdateSchedule {
    qint64 hour;
    qint64 minute;
    QSet<qint64> weekdays;

    static UpdateSchedule fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

// How the library behaves; fixed for the life of a facade.
struct UpdateConfiguration {
    QUrl feedURL;
    // An Ed25519 public key as PEM text. When it is set, every package must
    // carry a valid signature by it before it is accepted or installed.
    QString publicKey;
    UpdatePolicy updatePolicy;
    UpdateChannel updateChannel;
    double checkInterval;  // seconds
    bool allowPrerelease;
    bool automaticDownload;
    bool automaticInstall;
    bool showReleaseNotes;
    bool allowDowngrade;

    // A feed URL and key with the library's defaults: automatic policy, stable
    // channel, one day between checks, automatic download but no automatic
    // installation, release notes shown, no prereleases or downgrades.
    static UpdateConfiguration withDefaults(QUrl feedURL, QString publicKey);

    static UpdateConfiguration fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    // The check interval as a timer's interval (clamped to what a timer can
    // wait); nothing when it is not a positive, finite number of seconds.
    std::optional<std::chrono::milliseconds> checkTimerInterval() const;
};

}  // namespace AutoUpdateKit
