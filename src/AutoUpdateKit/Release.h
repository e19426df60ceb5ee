#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace AutoUpdateKit {

// The installed application, and the order in which releases rank: by
// version text compared numerically, then by build number when the texts
// are equal.
struct Release {
    QString version;
    qint64 buildNumber;
    QDateTime installedDate;
    QString bundleIdentifier;
    QUrl applicationPath;  // file URL of the application folder

    // The running application, from the Info.json of its installed folder;
    // nothing when it runs from elsewhere or that file lacks what is needed.
    static std::optional<Release> current();
    // A release from bundle information ("CFBundleShortVersionString" text,
    // "CFBundleVersion" decimal text, "CFBundleIdentifier" text), installed at `now`.
    static std::optional<Release> fromBundleInfo(const QVariantMap& info, const QUrl& applicationPath,
                                                 const QDateTime& now = QDateTime::currentDateTimeUtc());

    static Release fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    friend bool operator==(const Release&, const Release&) = default;
    // Not the order of equality: only version and build number take part.
    friend bool operator<(const Release& a, const Release& b);
    friend bool operator>(const Release& a, const Release& b) { return b < a; }
    friend bool operator<=(const Release& a, const Release& b) { return !(b < a); }
    friend bool operator>=(const Release& a, const Release& b) { return !(a < b); }
};

// Compares two version texts from the start: runs of ASCII digits by their
// value, every other character by itself (letter case counts). Negative,
// zero or positive, like a three-way comparison.
int compareVersionTexts(QStringView a, QStringView b);

// An optional "+" or "-", then one or more ASCII digits and nothing else,
// within the signed 64-bit range.
std::optional<qint64> parseDecimalInteger(QStringView text);

}  // namespace AutoUpdateKit
