/*
 * Tests Release, the record of an installed build. fromBundleInfo reads the version, build number
 * and identifier from a bundle info map and gives an empty optional when any of them is missing or
 * has the wrong type. The comparison operators order releases by version and then by build.
 * Equality also covers installedDate and the other fields, and toJson/fromJson must round-trip.
 * The helpers build inputs with a fixed identifier and folder.
 */
#include "AutoUpdateKit/Release.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace AutoUpdateKit;

namespace {

const QUrl kFolder = QUrl::fromLocalFile("/opt/ondral/lib/Ondral");

// An invalid QVariant leaves that key out, so passing {} tests a missing version or build.
QVariantMap bundleInfo(const QVariant& version, const QVariant& build)
{
    QVariantMap info{{"CFBundleIdentifier", "com.tessaro.Ondral"}};
    if (version.isValid())
        info.insert("CFBundleShortVersionString", version);
    if (build.isValid())
        info.insert("CFBundleVersion", build);
    return info;
}

Release release(const QString& version, qint64 build)
{
    // installedDate is fixed, so two calls with the same arguments build equal releases.
    return {version, build, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC), "com.tessaro.Ondral", kFolder};
}

TEST(Release, ReadsTheBuildNumberAsAStrictDecimalInteger)
{
    // The build text must be an optional sign followed only by ASCII digits that fit in qint64.
    // Spaces, dots, letters, a lone sign, empty text and a value one past the qint64 maximum all
    // give no Release.
    const std::vector<std::pair<QString, std::optional<qint64>>> cases{
        {"42", 42},
        {"+42", 42},
        {"-3", -3},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"1.2.3", std::nullopt},
        {"42a", std::nullopt},
        {" 42", std::nullopt},
        {"42 ", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"٤٢", std::nullopt},  // digits, but not ASCII
    };
    for (const auto& [text, expected] : cases) {
        const auto r = Release::fromBundleInfo(bundleInfo("1.0", text), kFolder);
        // A failed parse shows up as nullopt, so the comparison catches both refused texts and
        // wrong values.
        EXPECT_EQ(r ? std::optional(r->buildNumber) : std::nullopt, expected) << text.toStdString();
    }
}

TEST(Release, NeedsTextsForVersionAndBuildAndAnIdentifier)
{
    EXPECT_FALSE(Release::fromBundleInfo(bundleInfo({}, "1"), kFolder)) << "no version";
    // Values must already be strings; a double or an int is not converted.
    EXPECT_FALSE(Release::fromBundleInfo(bundleInfo(1.5, "1"), kFolder)) << "a number for the version";
    EXPECT_FALSE(Release::fromBundleInfo(bundleInfo("1.0", 42), kFolder)) << "a number for the build";
    QVariantMap noIdentifier = bundleInfo("1.0", "1");
    noIdentifier.remove("CFBundleIdentifier");
    EXPECT_FALSE(Release::fromBundleInfo(noIdentifier, kFolder));

    const QDateTime now(QDate(2025, 5, 1), QTime(8, 0), Qt::UTC);
    // An empty version string is accepted. The third argument becomes installedDate, as the
    // equality check below shows.
    const auto empty = Release::fromBundleInfo(bundleInfo("", "7"), kFolder, now);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, (Release{"", 7, now, "com.tessaro.Ondral", kFolder}));
}

TEST(Release, RunningFromABuildTreeIsNoInstalledRelease)
{
    // The test executable has no application folder with an Info.json above it.
    EXPECT_FALSE(Release::current());
}

TEST(Release, OrdersByNumericVersionThenByBuild)
{
    struct Case {
        Release a, b;
        bool less, greater;
    };
    // Versions compare component by component as numbers. So 1.9 is below 1.10, 2.0 is below 10.0,
    // and a missing component ranks lower. Builds decide only when the numbers are equal. Letter
    // suffixes compare with upper case ranked before lower case. Components beyond 64 bits still
    // compare by numeric size.
    const std::vector<Case> cases{
        {release("1.9", 9), release("1.10", 1), true, false},
        {release("1.2", 1), release("1.2.1", 1), true, false},
        {release("2.0", 1), release("10.0", 1), true, false},
        {release("1.10", 1), release("1.9", 99), false, true},
        {release("1.0", 5), release("1.0", 6), true, false},
        {release("1.0", 6), release("1.0", 6), false, false},
        {release("2.0", 1), release("1.0", 100), false, true},
        {release("1.0", 1), release("1.00", 2), false, false},  // the same numbers: builds not consulted
        {release("1.0a", 1), release("1.0b", 1), true, false},
        {release("1.0B", 1), release("1.0a", 1), true, false},  // letter case counts
        {release("1.99999999999999999999", 1), release("1.100000000000000000000", 1), true, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.a.version.toStdString() + " vs " + c.b.version.toStdString();
        EXPECT_EQ(c.a < c.b, c.less) << name;
        EXPECT_EQ(c.a > c.b, c.greater) << name;
        // <= and >= are checked as the negations of > and <, which fits because every pair here is
        // either ordered or equivalent.
        EXPECT_EQ(c.a <= c.b, !c.greater) << name;
        EXPECT_EQ(c.a >= c.b, !c.less) << name;
    }
}

TEST(Release, EqualityIncludesWhatTheOrderIgnores)
{
    Release later = release("1.0", 1);
    // The releases differ only in installedDate by one second. They are unequal, yet neither sorts
    // before the other, so the order does not agree with equality.
    later.installedDate = later.installedDate.addSecs(1);
    EXPECT_NE(release("1.0", 1), later);
    EXPECT_FALSE(release("1.0", 1) < later);
    EXPECT_FALSE(later < release("1.0", 1));
}

TEST(Release, JsonRoundTrip)
{
    const Release r = release("3.1", 12);
    EXPECT_EQ(Release::fromJson(r.toJson()), r);
    QJsonObject missing = r.toJson();
    missing.remove("bundleIdentifier");
    // fromJson signals a missing key by throwing, whereas fromBundleInfo returns an empty
    // optional.
    EXPECT_ANY_THROW(Release::fromJson(missing));
}

}  // namespace
