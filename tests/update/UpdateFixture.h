#pragma once

// The update manager over the real facade with scripted steps (check,
// download, install), settings in memory, recorded notifications and a
// scheduler that the test drives.

#include "update/UpdateManager.h"

#include "AutoUpdateKit/Fixtures.h"
#include "AutoUpdateKit/ScriptedStep.h"
#include "core/AppSettings.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace ondral::test::update {

// The steps every facade the manager makes runs, scripted by the test.
struct UpdateSteps {
    ScriptedStep<std::optional<AutoUpdateKit::UpdateManifest>> check;
    ScriptedStep<QString> download;
    ScriptedStep<void> install;
};

struct ScriptedChecker final : AutoUpdateKit::UpdateCheckerProtocol {
    explicit ScriptedChecker(UpdateSteps& steps) : steps(steps) {}
    QFuture<std::optional<AutoUpdateKit::UpdateManifest>> checkForUpdates() override { return steps.check.call(); }
    UpdateSteps& steps;
};

struct ScriptedDownloader final : AutoUpdateKit::UpdateDownloaderProtocol {
    explicit ScriptedDownloader(UpdateSteps& steps) : steps(steps) {}
    QFuture<QString> download(const AutoUpdateKit::UpdateManifest&) override { return steps.download.call(); }
    UpdateSteps& steps;
};

struct ScriptedInstaller final : AutoUpdateKit::UpdateInstallerProtocol {
    explicit ScriptedInstaller(UpdateSteps& steps) : steps(steps) {}
    QFuture<void> install(const AutoUpdateKit::UpdateManifest&, const QString&) override { return steps.install.call(); }
    UpdateSteps& steps;
};

inline AutoUpdateKit::UpdateManifest release(const QString& version, qint64 build = 42, bool critical = false)
{
    AutoUpdateKit::UpdateManifest manifest =
        manifestFor(version, build, QUrl(QStringLiteral("https://updates.example.invalid/Ondral-%1.zip").arg(version)),
                    QByteArray(5 * 1024 * 1024, 'x'));
    manifest.critical = critical;
    return manifest;
}

// Facades over the scripted steps, one per configuration the manager asks for.
struct ScriptedUpdaters {
    UpdateManager::UpdaterFactory factory(platform::UserDefaults& defaults)
    {
        return [this, &defaults](const AutoUpdateKit::UpdateConfiguration& configuration) {
            configurations.push_back(configuration);
            AutoUpdateKit::AutoUpdater::Components components{
                std::make_unique<ScriptedChecker>(steps), std::make_unique<ScriptedDownloader>(steps),
                std::make_unique<ScriptedInstaller>(steps), UpdateManager::defaultsWriter(defaults)};
            return std::make_unique<AutoUpdateKit::AutoUpdater>(configuration, std::move(components));
        };
    }

    UpdateSteps steps;
    std::vector<AutoUpdateKit::UpdateConfiguration> configurations;
};

inline UpdateFeed testFeed()
{
    return {QUrl(QStringLiteral("https://updates.example.invalid/updates.json")), QString(),
            QStringLiteral("https://updates.example.invalid/changelog")};
}

class UpdateFixture : public ::testing::Test {
protected:
    // `clockStart`: where the test's clock starts; the facade stamps its checks with the wall clock.
    explicit UpdateFixture(QDateTime clockStart = QDateTime::currentDateTimeUtc()) : clock(std::move(clockStart)) {}

    // The manager; made on first use, so a test can change the settings first.
    UpdateManager& manager()
    {
        if (!manager_)
            manager_ = std::make_unique<UpdateManager>(
                UpdateManager::Services{settings, notifications, scheduler, clock}, feed, version, updaterFactory());
        return *manager_;
    }

    // The facades the manager makes: over the scripted steps, unless a test says otherwise.
    virtual UpdateManager::UpdaterFactory updaterFactory() { return updaters.factory(defaults); }

    // Lets the facade's queued work run (and closed windows go), then one state polling.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scheduler.advance(UpdateManager::kStatePollingInterval);
    }

    // The identifiers of the notifications posted so far.
    QStringList posted() const
    {
        QStringList identifiers;
        for (const platform::UserNotification& notification : notifications.added)
            identifiers << notification.identifier;
        return identifiers;
    }

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral.tests")};
    platform::fake::RecordingUserNotificationCenter notifications;
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    UpdateFeed feed = testFeed();
    ApplicationVersion version{QStringLiteral("1.4.0"), QStringLiteral("57")};
    ScriptedUpdaters updaters;
    UpdateSteps& steps = updaters.steps;
    std::vector<AutoUpdateKit::UpdateConfiguration>& configurations = updaters.configurations;

private:
    std::unique_ptr<UpdateManager> manager_;
};

}  // namespace ondral::test::update
