/*
 * Tests AutoUpdater against fake checker, downloader and installer parts, each driven by a
 * ScriptedStep whose answer, failure or held result a test sets before calling the facade.
 * Recorder sets itself as the delegate and subscribes to the facade's change signals, writing both
 * into one ordered log, so a test can assert the exact sequence of reports. The fixture's make
 * builds an updater with the given automatic flags, policy and interval, and primes the fakes to
 * find kManifest and download it to a fixed path. It also captures the facade's writes to stored
 * defaults in defaults_.
 */
#include "AutoUpdateKit/AutoUpdater.h"

#include "Fixtures.h"
#include "ScriptedStep.h"
#include "support/EventLoop.h"
#include "support/FutureResults.h"
#include "support/QtPrinters.h"

#include <QFutureWatcher>
#include <QTimer>

#include <gtest/gtest.h>

using namespace AutoUpdateKit;
using namespace std::chrono_literals;
using ondral::test::waitFor;
using ondral::test::waitUntil;

namespace {

using ondral::test::update::ScriptedStep;

struct FakeChecker : UpdateCheckerProtocol {
    QFuture<std::optional<UpdateManifest>> checkForUpdates() override { return step.call(); }
    ScriptedStep<std::optional<UpdateManifest>> step;
};

struct FakeDownloader : UpdateDownloaderProtocol {
    QFuture<QString> download(const UpdateManifest&) override { return step.call(); }
    ScriptedStep<QString> step;
};

struct FakeInstaller : UpdateInstallerProtocol {
    // Besides answering from its step, the installer fake records the path it was handed, so a
    // test can check that the download's result reaches the install.
    QFuture<void> install(const UpdateManifest&, const QString& path) override
    {
        installedPath = path;
        return step.call();
    }
    ScriptedStep<void> step;
    QString installedPath;
};

// Records the facade's reports, property changes and delegate calls in one list.
class Recorder : public AutoUpdaterDelegate {
public:
    explicit Recorder(AutoUpdater& updater)
    {
        updater.setDelegate(this);
        // Each flag change logs the flag's name and new value, and each optional property logs
        // only whether it is now set.
        QObject::connect(&updater, &AutoUpdater::isCheckingForUpdatesChanged, &context_, [this](bool on) { flag("isCheckingForUpdates", on); });
        QObject::connect(&updater, &AutoUpdater::isDownloadingChanged, &context_, [this](bool on) { flag("isDownloading", on); });
        QObject::connect(&updater, &AutoUpdater::isInstallingChanged, &context_, [this](bool on) { flag("isInstalling", on); });
        QObject::connect(&updater, &AutoUpdater::downloadProgressChanged, &context_, [this, &updater] {
            log << (updater.downloadProgress() ? "downloadProgress set" : "downloadProgress none");
        });
        QObject::connect(&updater, &AutoUpdater::availableUpdateChanged, &context_, [this, &updater] {
            log << (updater.availableUpdate() ? "availableUpdate set" : "availableUpdate none");
        });
        QObject::connect(&updater, &AutoUpdater::lastErrorChanged, &context_,
                         [this, &updater] { log << (updater.lastError() ? "lastError set" : "lastError none"); });
        QObject::connect(&updater, &AutoUpdater::lastCheckDateChanged, &context_, [this] { log << "lastCheckDate set"; });
    }

    void didFindUpdate(AutoUpdater&, const UpdateManifest&) override { log << "didFindUpdate"; }
    void willDownloadUpdate(AutoUpdater&, const UpdateManifest&) override { log << "willDownloadUpdate"; }
    void didUpdateDownloadProgress(AutoUpdater&, const DownloadProgress&) override { log << "didUpdateDownloadProgress"; }
    void didDownloadUpdate(AutoUpdater&, const UpdateManifest&, const QString&) override { log << "didDownloadUpdate"; }
    void willInstallUpdate(AutoUpdater&, const UpdateManifest&) override { log << "willInstallUpdate"; }
    void didInstallUpdate(AutoUpdater&, const UpdateManifest&) override { log << "didInstallUpdate"; }
    void didFailWithError(AutoUpdater&, const UpdateError& error) override
    {
        log << "didFailWithError";
        errors << error.errorDescription();
    }

    QStringList log;
    QStringList errors;

private:
    QObject context_;  // ends the connections with the recorder

    void flag(const char* name, bool on) { log << QStringLiteral("%1 %2").arg(name, on ? "true" : "false"); }
};

// The manifest's 5000-byte content is the size the progress test expects.
const UpdateManifest kManifest = ondral::test::update::manifestFor(
    "2.1.0", 42, QUrl("https://updates.example.invalid/Ondral.zip"), QByteArray(5000, 'x'));

class AutoUpdaterTest : public ::testing::Test {
protected:
    // The interval is in seconds: 3600 gives a timer of 3,600,000 ms. The defaults are the manual
    // policy and one day.
    std::unique_ptr<AutoUpdater> make(bool automaticDownload, bool automaticInstall,
                                      UpdatePolicy policy = UpdatePolicy::manual, double interval = 86400.0)
    {
        UpdateConfiguration configuration =
            UpdateConfiguration::withDefaults(QUrl("https://updates.example.invalid/updates.json"), {});
        configuration.automaticDownload = automaticDownload;
        configuration.automaticInstall = automaticInstall;
        configuration.updatePolicy = policy;
        configuration.checkInterval = interval;
        auto checker = std::make_unique<FakeChecker>();
        auto downloader = std::make_unique<FakeDownloader>();
        auto installer = std::make_unique<FakeInstaller>();
        // Raw pointers stay with the test for scripting after ownership moves into the updater.
        // Each call to make overwrites them, and they are valid only while that updater lives.
        checker_ = checker.get();
        downloader_ = downloader.get();
        installer_ = installer.get();
        checker_->step.answer(std::optional(kManifest));
        downloader_->step.answer(QStringLiteral("/cache/2.1.0-42.zip"));
        return std::make_unique<AutoUpdater>(
            configuration,
            AutoUpdater::Components{std::move(checker), std::move(downloader), std::move(installer),
                                    [this](const QString& key, const std::optional<QString>& value) {
                                        defaults_[key] = value;
                                    }});
    }

    FakeChecker* checker_ = nullptr;
    FakeDownloader* downloader_ = nullptr;
    FakeInstaller* installer_ = nullptr;
    std::map<QString, std::optional<QString>> defaults_;
};

TEST_F(AutoUpdaterTest, ACheckThatFindsAnUpdateDownloadsAndInstallsItInOrder)
{
    const auto updater = make(true, true);
    Recorder recorder(*updater);
    ASSERT_TRUE(waitFor(updater->checkForUpdates()));

    // The download and the install run nested inside the check, and the flags drop in reverse
    // order of being set; availableUpdate is cleared once the install has finished.
    EXPECT_EQ(recorder.log, (QStringList{"isCheckingForUpdates true", "lastError none", "availableUpdate set",
                                         "didFindUpdate", "isDownloading true", "willDownloadUpdate",
                                         "downloadProgress set", "didDownloadUpdate", "isInstalling true",
                                         "willInstallUpdate", "didInstallUpdate", "availableUpdate none",
                                         "isInstalling false", "isDownloading false", "lastCheckDate set",
                                         "isCheckingForUpdates false"}));
    EXPECT_EQ(installer_->installedPath, "/cache/2.1.0-42.zip");
    EXPECT_TRUE(updater->lastCheckDate());
    EXPECT_FALSE(updater->availableUpdate());
}

TEST_F(AutoUpdaterTest, TheAutomaticFlagsDecideHowFarACheckGoes)
{
    // Without automatic download, a check only publishes the update, and neither later step is
    // called.
    const auto publishOnly = make(false, true);
    ASSERT_TRUE(waitFor(publishOnly->checkForUpdates()));
    EXPECT_EQ(publishOnly->availableUpdate(), kManifest);
    EXPECT_EQ(downloader_->step.calls, 0);
    EXPECT_EQ(installer_->step.calls, 0);

    // This make creates new fakes, so the counts of 1 and 0 belong to this updater alone.
    const auto downloadOnly = make(true, false);
    ASSERT_TRUE(waitFor(downloadOnly->checkForUpdates()));
    EXPECT_EQ(downloader_->step.calls, 1);
    EXPECT_EQ(installer_->step.calls, 0);
    EXPECT_EQ(downloadOnly->availableUpdate(), kManifest);
}

TEST_F(AutoUpdaterTest, ProgressIsPublishedOnceWithTheManifestsSize)
{
    const auto updater = make(false, false);
    ASSERT_TRUE(waitFor(updater->downloadUpdate(kManifest)));
    ASSERT_TRUE(updater->downloadProgress());
    // 5000 of 5000 bytes, a fraction of 1.0, an empty fourth field, and the downloaded file's
    // path.
    EXPECT_EQ(*updater->downloadProgress(),
              (DownloadProgress{5000, 5000, 1.0, std::nullopt, QStringLiteral("/cache/2.1.0-42.zip")}));
}

TEST_F(AutoUpdaterTest, ACallWhileItsOperationRunsReturnsAtOnceWithoutReports)
{
    const auto updater = make(false, false);
    // The held check keeps the first call running. The recorder attaches only after it, so the log
    // holds nothing but what the second call reports.
    checker_->step.hold();
    auto first = updater->checkForUpdates();
    Recorder recorder(*updater);
    auto second = updater->checkForUpdates();
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(checker_->step.calls, 1);
    EXPECT_TRUE(recorder.log.isEmpty());

    downloader_->step.hold();
    // A download is its own operation and starts even while the check is held.
    updater->downloadUpdate(kManifest);
    // Clears the reports of the first download, so the next assertion sees only the second call.
    recorder.log.clear();
    EXPECT_TRUE(updater->downloadUpdate(kManifest).isFinished());
    EXPECT_EQ(downloader_->step.calls, 1);
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_TRUE(updater->isCheckingForUpdates() && updater->isDownloading()) << "the flags guard their own operation";
}

TEST_F(AutoUpdaterTest, ACheckWithoutANewerReleaseKeepsTheKnownUpdateAndReportsNothing)
{
    const auto updater = make(false, false);
    ASSERT_TRUE(waitFor(updater->checkForUpdates()));
    // The second check finds nothing newer: the known update stays, and availableUpdate logs no
    // change.
    checker_->step.answer(std::optional<UpdateManifest>());
    Recorder recorder(*updater);
    ASSERT_TRUE(waitFor(updater->checkForUpdates()));
    EXPECT_EQ(updater->availableUpdate(), kManifest);
    EXPECT_EQ(recorder.log, (QStringList{"isCheckingForUpdates true", "lastError none", "lastCheckDate set",
                                         "isCheckingForUpdates false"}));
}

TEST_F(AutoUpdaterTest, FailuresEndAsLastErrorAndOneReport)
{
    const auto updater = make(true, true);
    Recorder recorder(*updater);

    checker_->step.fail(UpdateError::networkUnavailable());
    ASSERT_TRUE(waitFor(updater->checkForUpdates()));
    EXPECT_FALSE(updater->lastCheckDate()) << "a failed check is no completed check";
    EXPECT_FALSE(updater->isCheckingForUpdates());
    ASSERT_TRUE(updater->lastError());
    EXPECT_EQ(updater->lastError()->code(), UpdateError::Code::networkUnavailable);

    // A plain std::runtime_error from the checker is expected to be described as a download
    // failure that quotes its message.
    checker_->step.fail(std::runtime_error("socket"));
    ASSERT_TRUE(waitFor(updater->checkForUpdates()));
    EXPECT_EQ(updater->lastError()->errorDescription(), "Download failed: socket");

    // The automatic download fails: the check has still completed.
    checker_->step.answer(std::optional(kManifest));
    downloader_->step.fail(UpdateError::checksumMismatch("a", "b"));
    ASSERT_TRUE(waitFor(updater->checkForUpdates()));
    EXPECT_TRUE(updater->lastCheckDate());
    EXPECT_EQ(updater->lastError()->code(), UpdateError::Code::checksumMismatch);
    EXPECT_FALSE(updater->downloadProgress()) << "no progress of a failed download";

    downloader_->step.answer(QStringLiteral("/cache/p.zip"));
    installer_->step.fail(std::runtime_error("disk gone"));
    ASSERT_TRUE(waitFor(updater->checkForUpdates()));
    EXPECT_EQ(updater->lastError()->errorDescription(), "Installation failed: disk gone");
    EXPECT_EQ(updater->availableUpdate(), kManifest) << "still on offer";

    // Each of the four failures yields exactly one delegate report, in order.
    EXPECT_EQ(recorder.errors, (QStringList{"Network connection is not available.", "Download failed: socket",
                                            "Checksum verification failed. Expected: a, Got: b",
                                            "Installation failed: disk gone"}));
    EXPECT_EQ(recorder.log.count("didFailWithError"), 4);
}

TEST_F(AutoUpdaterTest, CancellingEndsTheRunningOperationsWithoutAReport)
{
    const auto updater = make(true, true);
    downloader_->step.hold();
    auto check = updater->checkForUpdates();
    // Waiting until the downloader holds shows that the check has reached its download step.
    ASSERT_TRUE(waitUntil([&] { return downloader_->step.held != nullptr; }));
    Recorder recorder(*updater);

    // Cancelling the check's future is expected to cancel the nested download as well, with no
    // error and no install.
    check.cancel();
    ASSERT_TRUE(waitUntil([&] { return !updater->isCheckingForUpdates(); }));
    EXPECT_TRUE(downloader_->step.held->future().isCanceled()) << "the check's download is stopped too";
    EXPECT_FALSE(updater->isDownloading());
    EXPECT_FALSE(updater->lastError());
    EXPECT_FALSE(recorder.log.contains("didFailWithError"));
    EXPECT_EQ(installer_->step.calls, 0);

    installer_->step.hold();
    downloader_->step.answer(QStringLiteral("/cache/p.zip"));
    updater->downloadUpdate(kManifest);
    ASSERT_TRUE(waitUntil([&] { return installer_->step.held != nullptr; }));
    // updater->cancel() stops a standalone download's install step too, without setting an error.
    updater->cancel();
    ASSERT_TRUE(waitUntil([&] { return !updater->isDownloading() && !updater->isInstalling(); }));
    EXPECT_TRUE(installer_->step.held->future().isCanceled());
    EXPECT_FALSE(updater->lastError());
}

TEST_F(AutoUpdaterTest, DestroyingTheFacadeStopsWhatRuns)
{
    auto updater = make(false, false);
    downloader_->step.hold();
    updater->downloadUpdate(kManifest);
    // The held step is copied first, because downloader_ is destroyed together with the updater.
    const auto held = downloader_->step.held;
    updater.reset();
    EXPECT_TRUE(held->future().isCanceled());
}

TEST_F(AutoUpdaterTest, ADelegateThatIsGoneIsNotCalled)
{
    struct ObjectDelegate : QObject, Recorder {
        using Recorder::Recorder;
    };
    const auto updater = make(false, false);
    auto delegate = std::make_unique<ObjectDelegate>(*updater);
    updater->setDelegate(delegate.get());  // now whole, it is known as a QObject
    // Once the delegate is destroyed, the facade reports no delegate, and a check still runs to
    // completion without calling it.
    delegate.reset();
    EXPECT_EQ(updater->delegate(), nullptr);
    ASSERT_TRUE(waitFor(updater->checkForUpdates()));
    EXPECT_TRUE(updater->availableUpdate());
}

TEST_F(AutoUpdaterTest, EveryPolicyButManualRunsTheCheckTimer)
{
    for (const UpdatePolicy policy :
         {UpdatePolicy::automatic, UpdatePolicy::downloadOnly, UpdatePolicy::checkOnly, UpdatePolicy::scheduled}) {
        const auto updater = make(false, false, policy, 3600.0);
        ASSERT_TRUE(updater->checkTimer()) << rawValue(policy).toStdString();
        // The 3600 s interval becomes a 3,600,000 ms timer.
        EXPECT_EQ(updater->checkTimer()->interval(), 3'600'000);
        EXPECT_TRUE(updater->checkTimer()->isActive());
        // Stopping automatic checks removes the timer altogether rather than pausing it.
        updater->stopAutomaticChecks();
        EXPECT_FALSE(updater->checkTimer());
    }
    const auto manual = make(false, false, UpdatePolicy::manual);
    EXPECT_FALSE(manual->checkTimer());
    manual->stopAutomaticChecks();
    // An interval of 0 creates no timer for any policy tested.
    EXPECT_FALSE(make(false, false, UpdatePolicy::automatic, 0.0)->checkTimer()) << "no timer that fires without pause";

    const auto ticking = make(false, false, UpdatePolicy::automatic, 0.02);
    // A 0.02 s interval should fire at least twice within 2 s, which shows that the timer repeats.
    EXPECT_TRUE(waitUntil([&] { return checker_->step.calls >= 2; }, 2s));
}

TEST_F(AutoUpdaterTest, ASkippedVersionIsStoredButStillOffered)
{
    const auto updater = make(false, false);
    updater->skipVersion("2.1.0");
    // Skipping writes the version under this key, yet the next check still reports the update to
    // the delegate; clearing it writes nullopt.
    EXPECT_EQ(defaults_["AutoUpdateKit.SkippedVersion"], "2.1.0");
    Recorder recorder(*updater);
    ASSERT_TRUE(waitFor(updater->checkForUpdates()));
    EXPECT_TRUE(recorder.log.contains("didFindUpdate"));
    updater->clearSkippedVersion();
    EXPECT_EQ(defaults_["AutoUpdateKit.SkippedVersion"], std::nullopt);
}

}  // namespace
