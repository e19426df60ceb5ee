/*
 * Tests UpdateConfiguration's JSON decoding and encoding, its defaults and its checkTimerInterval
 * conversion. It also covers the raw values of UpdatePolicy, UpdateSchedule's weekday set, and
 * UpdateError's messages and wrapping. configurationJson supplies one complete object that the
 * round-trip test uses whole and the failure test changes one key at a time.
 */
#include "AutoUpdateKit/Json.h"
#include "AutoUpdateKit/UpdateConfiguration.h"
#include "AutoUpdateKit/UpdateError.h"

#include "support/QtPrinters.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using namespace AutoUpdateKit;

namespace {

QJsonObject configurationJson()
{
    // Every value differs from withDefaults, so a key that fell back to its default would show.
    // The fractional interval must survive as a double.
    return {{"feedURL", "https://updates.example.invalid/updates.json"},
            {"publicKey", "-----BEGIN PUBLIC KEY-----"},
            {"updatePolicy", "manual"},
            {"updateChannel", "beta"},
            {"checkInterval", 3600.5},
            {"allowPrerelease", true},
            {"automaticDownload", false},
            {"automaticInstall", true},
            {"showReleaseNotes", false},
            {"allowDowngrade", true}};
}

TEST(UpdateConfiguration, DecodesAllTenKeysAndEncodesThemBack)
{
    const UpdateConfiguration c = UpdateConfiguration::fromJson(configurationJson());
    EXPECT_EQ(c.feedURL, QUrl("https://updates.example.invalid/updates.json"));
    EXPECT_EQ(c.updatePolicy, UpdatePolicy::manual);
    EXPECT_EQ(c.updateChannel, UpdateChannel::beta);
    EXPECT_EQ(c.checkInterval, 3600.5);
    EXPECT_TRUE(c.allowPrerelease);
    EXPECT_FALSE(c.automaticDownload);
    EXPECT_TRUE(c.automaticInstall);
    EXPECT_FALSE(c.showReleaseNotes);
    EXPECT_TRUE(c.allowDowngrade);
    // Encoding the decoded configuration reproduces the object exactly, so no key is added,
    // dropped or retyped, including publicKey.
    EXPECT_EQ(c.toJson(), configurationJson());
}

TEST(UpdateConfiguration, FailsAsAWholeOnAnyMissingOrMistypedKey)
{
    // Removing a key or setting it to null always throws CodingError; no key falls back to a
    // default.
    for (const QString& key : configurationJson().keys()) {
        QJsonObject missing = configurationJson();
        missing.remove(key);
        EXPECT_THROW(UpdateConfiguration::fromJson(missing), CodingError) << key.toStdString();
        QJsonObject null = configurationJson();
        null.insert(key, QJsonValue::Null);
        EXPECT_THROW(UpdateConfiguration::fromJson(null), CodingError) << key.toStdString();
    }
    // Values of the wrong case ("Manual", "Stable") or of the wrong JSON type (the string "60" or
    // the number 1 for a bool) are rejected too.
    for (const auto& [key, value] : std::vector<std::pair<QString, QJsonValue>>{
             {"updatePolicy", "Manual"}, {"updateChannel", "Stable"}, {"checkInterval", "60"}, {"allowDowngrade", 1}}) {
        QJsonObject wrong = configurationJson();
        wrong.insert(key, value);
        EXPECT_THROW(UpdateConfiguration::fromJson(wrong), CodingError) << key.toStdString();
    }
}

TEST(UpdateConfiguration, DefaultsForAFeedAndAKey)
{
    // The defaults check daily (86400 s) and download automatically, but never install
    // automatically.
    const auto c = UpdateConfiguration::withDefaults(QUrl("https://u.example.invalid/updates.json"), "key");
    EXPECT_EQ(c.updatePolicy, UpdatePolicy::automatic);
    EXPECT_EQ(c.updateChannel, UpdateChannel::stable);
    EXPECT_EQ(c.checkInterval, 86400.0);
    EXPECT_FALSE(c.allowPrerelease);
    EXPECT_TRUE(c.automaticDownload);
    EXPECT_FALSE(c.automaticInstall);
    EXPECT_TRUE(c.showReleaseNotes);
    EXPECT_FALSE(c.allowDowngrade);
}

TEST(UpdateConfiguration, CheckIntervalAsATimerIntervalOnlyForAPositiveFiniteNumberOfSeconds)
{
    using std::chrono::milliseconds;
    const double infinity = std::numeric_limits<double>::infinity();
    // 86400 s gives 86,400,000 ms and 0.25 s gives 250 ms. 1e12 s is capped at the largest int.
    // 0.0005 s is under a millisecond and gives no interval, as do zero, negative values, NaN and
    // both infinities.
    const std::vector<std::pair<double, std::optional<milliseconds>>> cases{
        {86400.0, milliseconds(86'400'000)},
        {0.25, milliseconds(250)},
        {1e12, milliseconds(std::numeric_limits<int>::max())},  // as long as a timer can wait
        {0.0005, std::nullopt},                                   // under a millisecond: a timer without pause
        {0.0, std::nullopt},
        {-60.0, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {infinity, std::nullopt},
        {-infinity, std::nullopt},
    };
    for (const auto& [seconds, expected] : cases) {
        // Each case starts from defaults and changes only checkInterval.
        UpdateConfiguration c = UpdateConfiguration::withDefaults(QUrl("https://u.example.invalid/updates.json"), {});
        c.checkInterval = seconds;
        EXPECT_EQ(c.checkTimerInterval(), expected) << seconds;
    }
}

TEST(UpdatePolicy, RawValuesMatchExactly)
{
    // Every raw value maps to a policy and back to the same text.
    for (const char* raw : {"automatic", "downloadOnly", "checkOnly", "scheduled", "manual"}) {
        const auto policy = updatePolicyFromRawValue(raw);
        ASSERT_TRUE(policy) << raw;
        EXPECT_EQ(rawValue(*policy), raw);
    }
    EXPECT_EQ(updatePolicyFromRawValue("manual"), UpdatePolicy::manual);
    // Matching is exact: other case, another spelling or empty text gives no policy.
    for (const char* other : {"Manual", "download_only", ""})
        EXPECT_FALSE(updatePolicyFromRawValue(other)) << other;
}

TEST(UpdateSchedule, ReadsWeekdaysAsASet)
{
    const UpdateSchedule s =
        UpdateSchedule::fromJson(QJsonObject{{"hour", 9}, {"minute", 30}, {"weekdays", QJsonArray{1, 3, 3, 5}}});
    EXPECT_EQ(s.hour, 9);
    EXPECT_EQ(s.minute, 30);
    EXPECT_EQ(s.weekdays, (QSet<qint64>{1, 3, 5}));
    EXPECT_EQ(UpdateSchedule::fromJson(s.toJson()).weekdays, s.weekdays);
    EXPECT_THROW(UpdateSchedule::fromJson(QJsonObject{{"hour", 9}, {"minute", 30}, {"weekdays", QJsonArray{"Mon"}}}),
                 CodingError);
}

TEST(UpdateError, MessagesOfEveryCase)
{
    const auto inner = UpdateError::networkUnavailable();
    // downloadFailed and installationFailed put their prefix before the inner error's message, so
    // nesting repeats the prefix. Byte counts are printed as given, even a negative one. what()
    // returns the UTF-8 bytes of the same text.
    const std::vector<std::pair<UpdateError, QString>> cases{
        {UpdateError::checksumMismatch("abc", "def"), "Checksum verification failed. Expected: abc, Got: def"},
        {UpdateError::downloadFailed(inner), "Download failed: Network connection is not available."},
        {UpdateError::downloadFailed(StepError::library(3, "Timed out")), "Download failed: Timed out"},
        {UpdateError::installationFailed(UpdateError::installationFailed(StepError::file("gone"))),
         "Installation failed: Installation failed: gone"},
        {UpdateError::unsupportedSystemVersion("13", "Debian GNU/Linux 12 (bookworm)"),
         "This update requires macOS 13 or later. Current version: Debian GNU/Linux 12 (bookworm)"},
        {UpdateError::diskSpaceInsufficient(3000, 1024),
         "Insufficient disk space. Required: 3000 bytes, Available: 1024 bytes"},
        {UpdateError::diskSpaceInsufficient(-5, 1234567), "Insufficient disk space. Required: -5 bytes, Available: 1234567 bytes"},
        {UpdateError::invalidManifest(), "The update manifest is invalid or corrupted."},
        {UpdateError::invalidSignature(), "The update signature verification failed."},
        {UpdateError::insufficientPermissions(), "Insufficient permissions to install the update."},
        {UpdateError::noUpdateAvailable(), "No update is available."},
        {UpdateError::updateInProgress(), "An update is already in progress."},
        {UpdateError::applicationNotFound(), "The application to update could not be found."},
        {UpdateError::invalidConfiguration(), "The update configuration is invalid."},
        {UpdateError::networkUnavailable(), "Network connection is not available."},
    };
    for (const auto& [error, message] : cases) {
        EXPECT_EQ(error.errorDescription(), message);
        EXPECT_STREQ(error.what(), message.toUtf8().constData());
    }
}

TEST(UpdateError, PayloadTextsAreInsertedUnchanged)
{
    // Texts that look like placeholders, such as %1 and %L1, appear unchanged, so they are not
    // substituted into.
    const auto e = UpdateError::checksumMismatch("%1 %2", "%L1");
    EXPECT_EQ(e.errorDescription(), "Checksum verification failed. Expected: %1 %2, Got: %L1");
    EXPECT_EQ(e.firstText(), "%1 %2");
}

TEST(UpdateError, WrapsOnlyWhatIsNotAnUpdateError)
{
    // An UpdateError passes through unchanged and the given factory is ignored. Any other
    // exception is wrapped by the factory using its what() text.
    const auto own = asUpdateError(std::make_exception_ptr(UpdateError::noUpdateAvailable()), &UpdateError::downloadFailed);
    EXPECT_EQ(own.code(), UpdateError::Code::noUpdateAvailable);
    const auto wrapped = asUpdateError(std::make_exception_ptr(std::runtime_error("boom")), &UpdateError::installationFailed);
    EXPECT_EQ(wrapped.code(), UpdateError::Code::installationFailed);
    EXPECT_EQ(wrapped.errorDescription(), "Installation failed: boom");
}

}  // namespace
