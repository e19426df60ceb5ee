/*
 * Parses and ranks release versions, and converts the installed release to and from bundle
 * information and JSON. compareVersionTexts walks both texts together and uses digitRun to compare
 * numeric runs by value. operator< relies on it whenever two version texts differ, and
 * UpdateChecker uses the same function. parseDecimalInteger gives build numbers a strict decimal
 * form before they enter a Release.
 */
#include "AutoUpdateKit/Release.h"

#include "AutoUpdateKit/ApplicationFolder.h"
#include "AutoUpdateKit/Json.h"

namespace AutoUpdateKit {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digit run of `text` from `i`, without its leading zeros; `i` moves past it.
QStringView digitRun(QStringView text, qsizetype& i)
{
    const qsizetype start = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    QStringView run = text.sliced(start, i - start);
    // Stripping zeros while keeping one character turns "007" into "7" and "000" into "0", so
    // equal numbers yield equal runs.
    while (run.size() > 1 && run.front() == u'0')
        run = run.sliced(1);
    return run;
}

}  // namespace

int compareVersionTexts(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    // Example: "1.10" against "1.9" matches "1" and ".", then the runs "10" and "9" differ in
    // length, so the result is 1.
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const QStringView x = digitRun(a, i);
            const QStringView y = digitRun(b, j);
            // Without leading zeros, the longer run is the greater number.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            // Runs of equal length compare character by character, which for ASCII digits is
            // numeric order.
            if (const int c = x.compare(y); c != 0)
                return c < 0 ? -1 : 1;
            continue;
        }
        // Any other pair, including a digit against a non-digit, compares by UTF-16 code unit, so
        // "1a" ranks below "1b" and "A" below "a".
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    const bool aLeft = i < a.size();
    const bool bLeft = j < b.size();
    // When one text runs out first, the longer text ranks higher: "1.0" is below "1.0.1".
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

std::optional<qint64> parseDecimalInteger(QStringView text)
{
    QStringView digits = text;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return std::nullopt;
    // The scan admits only ASCII digits after the sign, so "+" alone, " 12" or "1e3" are refused
    // before toLongLong sees them.
    for (QChar c : digits) {
        if (!isDigit(c))
            return std::nullopt;
    }
    bool ok = false;
    // toLongLong accepts the sign and refuses values out of range.
    const qint64 value = text.toLongLong(&ok, 10);
    // "9223372036854775808" passes the scan but overflows, so toLongLong sets ok to false and
    // nothing is returned.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<Release> Release::current()
{
    const auto folder = ApplicationFolder::running();
    if (!folder)
        return std::nullopt;
    return fromBundleInfo(folder->info, QUrl::fromLocalFile(folder->path));
}

std::optional<Release> Release::fromBundleInfo(const QVariantMap& info, const QUrl& applicationPath,
                                               const QDateTime& now)
{
    // Every key must hold a string; a number stored under CFBundleVersion, for instance, makes the
    // whole release absent.
    const QVariant version = info.value(QStringLiteral("CFBundleShortVersionString"));
    if (version.typeId() != QMetaType::QString)
        return std::nullopt;
    const QVariant build = info.value(QStringLiteral("CFBundleVersion"));
    if (build.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto buildNumber = parseDecimalInteger(build.toString());
    if (!buildNumber)
        return std::nullopt;
    const QVariant identifier = info.value(QStringLiteral("CFBundleIdentifier"));
    if (identifier.typeId() != QMetaType::QString || identifier.toString().isEmpty())
        return std::nullopt;
    return Release{version.toString(), *buildNumber, now, identifier.toString(), applicationPath};
}

Release Release::fromJson(const QJsonValue& value)
{
    // An empty path makes CodingError paths name the members directly, such as "buildNumber".
    const json::ObjectReader in(value, {});
    return {in.string(QStringLiteral("version")), in.integer(QStringLiteral("buildNumber")),
            in.dateTime(QStringLiteral("installedDate")), in.string(QStringLiteral("bundleIdentifier")),
            in.url(QStringLiteral("applicationPath"))};
}

QJsonObject Release::toJson() const
{
    // installedDate is written by dateTimeText so that fromJson's dateTime reads it back, and the
    // URL is fully encoded so that url() can parse it as absolute again.
    return {{QStringLiteral("version"), version},
            {QStringLiteral("buildNumber"), buildNumber},
            {QStringLiteral("installedDate"), json::dateTimeText(installedDate)},
            {QStringLiteral("bundleIdentifier"), bundleIdentifier},
            {QStringLiteral("applicationPath"), applicationPath.toString(QUrl::FullyEncoded)}};
}

bool operator<(const Release& a, const Release& b)
{
    // Identical texts fall back to the build number: 2.0 build 7 ranks below 2.0 build 9.
    if (a.version == b.version)
        return a.buildNumber < b.buildNumber;
    return compareVersionTexts(a.version, b.version) < 0;
}

}  // namespace AutoUpdateKit
