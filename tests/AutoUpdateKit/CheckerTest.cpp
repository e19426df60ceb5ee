/*
 * Runs UpdateChecker against a loopback HTTP stub that serves queued or fallback responses for
 * "/updates.json" and records every request it receives. Each test builds a fresh checker from the
 * fixture helpers. That checker gets an installed release, a configuration whose feed points at
 * the stub, and options with a fixed system version of 15.2.1 and plain HTTP allowed to loopback.
 * The test then serves a response, calls checkForUpdates, and reads either the offered release
 * through resultOf or the UpdateError through failureAs. Request counts show whether a refusal
 * happened before any network traffic.
 */
#include "AutoUpdateKit/UpdateChecker.h"
#include "AutoUpdateKit/Limits.h"
#include "AutoUpdateKit/UpdateError.h"

#include "Fixtures.h"
#include "support/FutureResults.h"
#include "support/LoopbackHttpStub.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>

#include <array>

#include <gtest/gtest.h>

using namespace AutoUpdateKit;
using namespace std::chrono_literals;
using ondral::test::LoopbackHttpStub;
using ondral::test::StubResponse;
using ondral::test::failureAs;
using ondral::test::resultOf;
using ondral::test::update::manifestJson;
using ondral::test::update::text;

namespace {

const QUrl kFolder = QUrl::fromLocalFile("/opt/ondral/lib/Ondral");

// Builds the installed Release with the given version and build, stamped with the current UTC
// time; only the version and build take part in the checks here.
Release installed(const QString& version, qint64 build)
{
    return {version, build, QDateTime::currentDateTimeUtc(), "com.tessaro.Ondral", kFolder};
}

// Starts from the fixture's valid manifest and overrides only the fields the checker decides on.
// The defaults, channel "stable" and minimum "12", pass against the fixed system version 15.2.1,
// so a test changes just the field it is about.
QJsonObject manifest(const QString& version, qint64 build, const QString& channel = "stable",
                     const QString& minimum = "12")
{
    QJsonObject m = manifestJson();
    m.insert("version", version);
    m.insert("buildNumber", build);
    m.insert("channel", channel);
    m.insert("minimumSystemVersion", minimum);
    return m;
}

class CheckerTest : public ::testing::Test {
protected:
    // Points the feed at the stub with defaults and an empty key, changing only the two flags the
    // ordering and channel tests need.
    UpdateConfiguration configuration(bool allowPrerelease = false, bool allowDowngrade = false) const
    {
        UpdateConfiguration c = UpdateConfiguration::withDefaults(stub_.url("/updates.json"), {});
        c.allowPrerelease = allowPrerelease;
        c.allowDowngrade = allowDowngrade;
        return c;
    }

    // Plain HTTP must be allowed because the stub serves plain HTTP on loopback. The system
    // version is fixed so that results do not depend on the machine running the tests. The long
    // default timeout means only tests that pass a short one ever wait out a stall.
    static UpdateChecker::Options options(std::chrono::milliseconds timeout = 30s)
    {
        UpdateChecker::Options o;
        o.requestTimeout = timeout;
        o.allowPlainHttpToLoopback = true;
        o.systemVersion = [] { return SystemVersion{15, 2, 1, "Test OS 15.2.1"}; };
        return o;
    }

    // A default-constructed configuration has an empty feedURL, which stands for "use
    // configuration()". A caller who passes its own configuration must therefore give it a feed
    // URL, or it is replaced.
    std::unique_ptr<UpdateChecker> checker(std::optional<Release> release = installed("2.0.0", 1),
                                           UpdateConfiguration c = {}, UpdateChecker::Options o = options())
    {
        if (c.feedURL.isEmpty())
            c = configuration();
        return std::make_unique<UpdateChecker>(c, nullptr, release, o);
    }

    // Queues one response, which is used up by one request; loops therefore serve again on every
    // iteration.
    void serve(StubResponse response) { stub_.enqueue("/updates.json", std::move(response)); }

    // Yields the UpdateError if the check failed with one, and an empty optional if it succeeded,
    // so callers assert on it first.
    std::optional<UpdateError> failureOfCheck(UpdateChecker& c)
    {
        return failureAs<UpdateError>(c.checkForUpdates());
    }

    LoopbackHttpStub stub_;
};

TEST_F(CheckerTest, OffersANewerReleaseWithOneGetRequest)
{
    serve(StubResponse::json(200, text(manifest("2.1.0", 42))));
    // found wraps the result of the future, which is itself an optional release. The first assert
    // checks that the check succeeded, the second that a release was offered.
    const auto found = resultOf(checker()->checkForUpdates());
    ASSERT_TRUE(found);
    ASSERT_TRUE(*found);
    EXPECT_EQ((*found)->version, "2.1.0");

    // The check sends exactly one GET with no body and the library's fixed User-Agent.
    ASSERT_EQ(stub_.requestCount(), 1);
    const auto request = stub_.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/updates.json");
    EXPECT_EQ(request.header("User-Agent"), "AutoUpdateKit/1.0");
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(CheckerTest, OnlyStatus200Counts)
{
    // Any status but 200 is reported as networkUnavailable, even with a valid manifest in the
    // body. That includes 204 and 304, which are not errors at the HTTP level.
    for (const int status : {204, 304, 404, 500}) {
        serve(StubResponse::json(status, text(manifest("2.1.0", 42))));
        const auto error = failureOfCheck(*checker());
        ASSERT_TRUE(error) << status;
        EXPECT_EQ(error->code(), UpdateError::Code::networkUnavailable) << status;
    }
}

TEST_F(CheckerTest, TransportAndDecodingFailuresAreDownloadFailed)
{
    struct Case {
        const char* name;
        StubResponse response;
    };
    // A manifest that is valid except for the missing sha256 key, so only decoding can reject it.
    QJsonObject withoutKey = manifest("2.1.0", 42);
    withoutKey.remove("sha256");
    // A version that climbs out of a folder is rejected while decoding, with the same code as
    // malformed JSON.
    const std::vector<Case> cases{
        {"not JSON", StubResponse::json(200, "<html>")},
        {"missing key", StubResponse::json(200, text(withoutKey))},
        {"path-traversing version", StubResponse::json(200, text(manifest("../../../.profile", 42)))},
        {"stalled", StubResponse::noAnswer()},
        {"closed without a reply", StubResponse::closeWithoutReply()},
        {"truncated body", StubResponse::closeMidReply(200, text(manifest("2.1.0", 42)))},
    };
    for (const Case& c : cases) {
        // The network layer sends a request again once when the connection closes without an answer.
        stub_.reset();
        // reset clears earlier requests and queued responses. The fallback answers every request,
        // including the network layer's one retry, with the same response, rather than relying on
        // a single queued one.
        stub_.setFallback(c.response);
        // The 300 ms timeout keeps the stalled case short. Every failure here is wrapped by
        // downloadFailed, hence the shared message prefix.
        const auto error = failureOfCheck(*checker(installed("2.0.0", 1), configuration(), options(300ms)));
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code(), UpdateError::Code::downloadFailed) << c.name;
        EXPECT_TRUE(error->errorDescription().startsWith("Download failed: ")) << c.name;
    }

    UpdateConfiguration refused = configuration();
    // A loopback URL on which nothing listens, so the connection is refused; this too comes back
    // as downloadFailed.
    refused.feedURL = LoopbackHttpStub::unusedPortURL();
    const auto error = failureOfCheck(*checker(installed("2.0.0", 1), refused));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::downloadFailed) << "connection refused";
}

TEST_F(CheckerTest, TheManifestIsReadUpToItsCeilingAndNoFurther)
{
    // A valid manifest padded by an ignored member to exactly `size` bytes.
    const auto padded = [](qint64 size) {
        // Inserting an empty padding value first means text(m) already counts the key, the quotes
        // and the separators. The value is then replaced by exactly the missing number of x
        // characters. For example, if the manifest with empty padding is 400 bytes, size - 400 x
        // characters bring it to size. The assert below checks this.
        QJsonObject m = manifest("2.1.0", 42);
        m.insert("padding", "");
        m.insert("padding", QString(size - text(m).size(), u'x'));
        return text(m);
    };
    ASSERT_EQ(padded(kMaximumManifestSize).size(), kMaximumManifestSize);
    // A body of exactly the ceiling is accepted; one byte more fails as downloadFailed with a
    // "larger than" message.
    serve(StubResponse::json(200, padded(kMaximumManifestSize)));
    const auto found = resultOf(checker()->checkForUpdates());
    ASSERT_TRUE(found);
    EXPECT_TRUE(*found);

    serve(StubResponse::json(200, padded(kMaximumManifestSize + 1)));
    const auto error = failureOfCheck(*checker());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::downloadFailed);
    EXPECT_TRUE(error->errorDescription().contains("larger than")) << error->what();
}

TEST_F(CheckerTest, TheFeedMustBeHttpsExceptOnALoopbackHostInTests)
{
    UpdateConfiguration remote = configuration();
    // A plain HTTP feed on a remote host is a configuration error.
    remote.feedURL = QUrl("http://updates.example.invalid/updates.json");
    const auto error = failureOfCheck(*checker(installed("2.0.0", 1), remote));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::invalidConfiguration);

    UpdateChecker::Options strict = options();
    // With the test-only exception switched off, even loopback is refused. The zero request count
    // shows the scheme is checked before anything is sent.
    strict.allowPlainHttpToLoopback = false;
    const auto loopback = failureOfCheck(*checker(installed("2.0.0", 1), configuration(), strict));
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->code(), UpdateError::Code::invalidConfiguration);
    EXPECT_EQ(stub_.requestCount(), 0);
}

TEST_F(CheckerTest, WithoutAnInstalledReleaseNothingIsRequested)
{
    // The test program runs from a build tree, so the installed release cannot be read.
    const auto error = failureOfCheck(*checker(std::nullopt));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::applicationNotFound);
    EXPECT_EQ(stub_.requestCount(), 0);
}

TEST_F(CheckerTest, MinimumSystemVersionAgainstTheRunningSystem)
{
    const auto c = checker();  // runs "15.2.1"
    const std::vector<std::pair<QString, bool>> cases{
        {"", true},        {"abc", true},      {"15", true},       {"15.2.1", true}, {"15.2.1.7", true},
        {"15.2.2", false}, {"15.3", false},    {"16", false},      {"15.x.1", true}, {"15.x.3", false},
        {"..15..", true},  {"+15.-1", true},   {"14.99.99", true},
    };
    for (const auto& [minimum, supported] : cases)
        EXPECT_EQ(c->isSystemVersionSupported(minimum), supported) << minimum.toStdString();

    // In the check itself, a minimum above the system fails with unsupportedSystemVersion. The
    // message carries the minimum as written and the system's display text.
    serve(StubResponse::json(200, text(manifest("2.1.0", 42, "stable", "16.0"))));
    const auto error = failureOfCheck(*c);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::unsupportedSystemVersion);
    EXPECT_EQ(error->errorDescription(), "This update requires macOS 16.0 or later. Current version: Test OS 15.2.1");
}

TEST_F(CheckerTest, AnUnknownSystemVersionDoesNotBlockAnUpdate)
{
    struct Case {
        QString text;
        bool known;
        std::array<qint64, 3> numbers;
    };
    // fromText reads up to three numbers and fills the missing ones with 0, so 22.04 gives 22, 4,
    // 0 and a fourth part is dropped. Text that starts without a number is unknown.
    const std::vector<Case> cases{
        {"12", true, {12, 0, 0}},  {"22.04", true, {22, 4, 0}}, {"15.2.1.7", true, {15, 2, 1}},
        {"unknown", false, {}},    {"rolling", false, {}},      {"", false, {}},
    };
    for (const Case& c : cases) {
        const SystemVersion version = SystemVersion::fromText(c.text, "Some Linux");
        EXPECT_EQ(version.known, c.known) << c.text.toStdString();
        if (c.known) {
            EXPECT_EQ((std::array{version.major, version.minor, version.patch}), c.numbers) << c.text.toStdString();
        }
    }

    UpdateChecker::Options rolling = options();
    // When the system version is unknown, every minimum counts as met, so a manifest that asks for
    // 16.0 is still offered.
    rolling.systemVersion = [] { return SystemVersion::fromText("unknown", "Rolling Linux"); };
    const auto c = checker(installed("2.0.0", 1), configuration(), rolling);
    EXPECT_TRUE(c->isSystemVersionSupported("99.1"));
    serve(StubResponse::json(200, text(manifest("2.1.0", 42, "stable", "16.0"))));
    const auto found = resultOf(c->checkForUpdates());
    ASSERT_TRUE(found);
    EXPECT_TRUE(*found) << "offered although the system's version is unknown";
}

TEST_F(CheckerTest, AnotherChannelIsRefusedUnlessPrereleasesAreAllowed)
{
    // A beta manifest under the default stable configuration fails as noUpdateAvailable.
    // configuration(true) allows prereleases, and then the same manifest is offered.
    serve(StubResponse::json(200, text(manifest("2.1.0", 42, "beta"))));
    const auto error = failureOfCheck(*checker());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::noUpdateAvailable);

    serve(StubResponse::json(200, text(manifest("2.1.0", 42, "beta"))));
    const auto found = resultOf(checker(installed("2.0.0", 1), configuration(true))->checkForUpdates());
    ASSERT_TRUE(found);
    EXPECT_TRUE(*found);
}

TEST_F(CheckerTest, OffersOnlyWhatOrdersAfterTheInstalledRelease)
{
    struct Case {
        QString installedVersion;
        qint64 installedBuild;
        QString offeredVersion;
        qint64 offeredBuild;
        bool allowDowngrade;
        bool offered;
    };
    // Versions compare by number part, so 1.10 follows 1.9. An equal version needs a higher build
    // to be offered. A lower version is offered only with allowDowngrade, and that flag does not
    // make a lower build of the same version acceptable. 1.00 with build 9 is not offered over 1.0
    // with build 1. Refusals here are successful checks with no release, unlike the channel case,
    // which fails.
    const std::vector<Case> cases{
        {"1.9", 5, "1.10", 1, false, true},  {"1.2.0", 7, "1.2.0", 7, false, false},
        {"1.2.0", 7, "1.2.0", 8, false, true}, {"2.0", 1, "1.9", 99, false, false},
        {"2.0", 1, "1.9", 99, true, true},   {"1.2.0", 8, "1.2.0", 7, true, false},
        {"1.0", 1, "1.00", 9, false, false},
    };
    for (const Case& c : cases) {
        serve(StubResponse::json(200, text(manifest(c.offeredVersion, c.offeredBuild))));
        const auto found = resultOf(checker(installed(c.installedVersion, c.installedBuild),
                                            configuration(false, c.allowDowngrade))
                                        ->checkForUpdates());
        ASSERT_TRUE(found);
        EXPECT_EQ(found->has_value(), c.offered)
            << c.installedVersion.toStdString() << " (" << c.installedBuild << ") -> " << c.offeredVersion.toStdString()
            << " (" << c.offeredBuild << ")";
    }
}

TEST_F(CheckerTest, CancellingTheCheckEndsTheRequestAtOnce)
{
    // noAnswer keeps the request open. Waiting for it at the stub ensures the cancel hits a
    // request in flight. The check must end within a second, far below the 30 s request timeout.
    serve(StubResponse::noAnswer());
    const auto c = checker();
    auto check = c->checkForUpdates();
    ASSERT_TRUE(stub_.waitForRequests(1));
    QElapsedTimer clock;
    clock.start();
    check.cancel();
    ASSERT_TRUE(ondral::test::waitFor(check, 2s));
    EXPECT_TRUE(check.isCanceled());
    EXPECT_LT(clock.elapsed(), 1000);
}

}  // namespace
