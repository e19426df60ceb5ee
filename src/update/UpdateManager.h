#pragma once

#include "update/UpdateFeed.h"

#include "AutoUpdateKit/AutoUpdater.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ondral {

class AppSettings;

namespace platform {
class Clock;
class UserDefaults;
class UserNotificationCenter;
struct UserNotification;
}  // namespace platform

// The application's owner of self-update: turns the update settings into the
// library's configuration, owns the facade and is its delegate, mirrors the
// facade's state every half second into properties the views read, checks on
// a timer of its own and on request, and posts the desktop notifications
// about updates. Main thread only.
//
// The application only downloads updates: the facade it makes never installs
// one (its installer refuses), so the user is told where the package is.
class UpdateManager : public QObject, public AutoUpdateKit::AutoUpdaterDelegate {
    Q_OBJECT
public:
    using UpdaterFactory =
        std::function<std::unique_ptr<AutoUpdateKit::AutoUpdater>(const AutoUpdateKit::UpdateConfiguration&)>;

    struct Services {
        AppSettings& settings;
        platform::UserNotificationCenter& notifications;
        platform::Scheduler& scheduler;
        platform::Clock& clock;
    };

    static constexpr std::chrono::milliseconds kStatePollingInterval{500};
    // A scheduled check is skipped when the last completed one is more recent.
    static constexpr std::chrono::seconds kMinimumCheckSpacing{3600};

    // The process's manager over the bundle's update settings, the user's
    // settings and the desktop's notifications; made on first use.
    static UpdateManager& shared();

    // The facade the application uses: the library's checker and downloader
    // for the running release, an installer that refuses, and the skipped
    // version kept in `defaults`.
    static UpdaterFactory standardUpdaterFactory(platform::UserDefaults& defaults);
    // How a facade of the application keeps its skipped version: in `defaults`.
    static AutoUpdateKit::AutoUpdater::DefaultsWriter defaultsWriter(platform::UserDefaults& defaults);

    // Sets up the facade (when the build has an update feed) and the check timer.
    UpdateManager(Services services, UpdateFeed feed, ApplicationVersion version, UpdaterFactory makeUpdater,
                  QObject* parent = nullptr);
    ~UpdateManager() override;

    // The settings' mapping onto the library's configuration.
    static AutoUpdateKit::UpdateConfiguration makeUpdateConfiguration(const AppSettings& settings,
                                                                      const UpdateFeed& feed);

    bool isConfigured() const { return feed_.isConfigured(); }
    const UpdateFeed& feed() const { return feed_; }

    bool isCheckingForUpdates() const { return isCheckingForUpdates_; }
    bool isDownloading() const { return isDownloading_; }
    bool isInstalling() const { return isInstalling_; }
    const std::optional<AutoUpdateKit::DownloadProgress>& downloadProgress() const { return downloadProgress_; }
    // The newer release the last check found, unless the user skipped it.
    const std::optional<AutoUpdateKit::UpdateManifest>& availableUpdate() const { return availableUpdate_; }
    const std::optional<AutoUpdateKit::UpdateError>& lastError() const { return lastError_; }
    const std::optional<QDateTime>& lastCheckDate() const { return lastCheckDate_; }
    // Null without an update feed, and after stopUpdateChecks().
    AutoUpdateKit::AutoUpdater* updater() const { return updater_.get(); }
    AppSettings& settings() const { return services_.settings; }
    bool hasUpdateCheckTimer() const { return updateCheckTimer_ != nullptr; }

    QString currentVersion() const { return version_.version; }
    QString currentBuild() const { return version_.build; }

    // The version the user chose to skip ("Skip This Version"): neither it nor
    // an older one is announced.
    std::optional<QString> skippedVersion() const;

    // A new facade from the settings, with this manager as its delegate, and
    // the state polling (re)started. Nothing without an update feed.
    void setupUpdater();
    // (Re)starts the check timer while automatic checks are on.
    void scheduleUpdateChecks();
    // One check through the facade. Unless `silent`, a check that completed
    // without an error and found nothing new posts "Ondral is Up to Date".
    // The future finishes once that is done; it never fails.
    QFuture<void> checkForUpdates(bool silent);
    // Stops the check timer and the facade's own checks, and drops the facade.
    void stopUpdateChecks();
    // Applies changed update settings: stop, set up, schedule. While the
    // facade downloads or installs, that waits until it has finished.
    void restartUpdates();
    bool isRestartPending() const { return restartPending_; }

    void showUpdateAvailableNotification(const AutoUpdateKit::UpdateManifest& manifest);
    // Finishes once the notification centre has answered.
    QFuture<void> showNoUpdateNotification();
    void showRestartNotification();
    void showErrorNotification();

    // AutoUpdaterDelegate
    void didFindUpdate(AutoUpdateKit::AutoUpdater& updater, const AutoUpdateKit::UpdateManifest& manifest) override;
    void willDownloadUpdate(AutoUpdateKit::AutoUpdater& updater, const AutoUpdateKit::UpdateManifest& manifest) override;
    void didUpdateDownloadProgress(AutoUpdateKit::AutoUpdater& updater,
                                   const AutoUpdateKit::DownloadProgress& progress) override;
    void didDownloadUpdate(AutoUpdateKit::AutoUpdater& updater, const AutoUpdateKit::UpdateManifest& manifest,
                           const QString& filePath) override;
    void willInstallUpdate(AutoUpdateKit::AutoUpdater& updater, const AutoUpdateKit::UpdateManifest& manifest) override;
    void didInstallUpdate(AutoUpdateKit::AutoUpdater& updater, const AutoUpdateKit::UpdateManifest& manifest) override;
    void didFailWithError(AutoUpdateKit::AutoUpdater& updater, const AutoUpdateKit::UpdateError& error) override;

signals:
    void isCheckingForUpdatesChanged();
    void isDownloadingChanged();
    void isInstallingChanged();
    void downloadProgressChanged();
    void availableUpdateChanged();
    void lastErrorChanged();
    void lastCheckDateChanged();
    void updaterChanged();

private:
    // Copies the facade's state; applies a pending restart once the facade is idle.
    void pollUpdaterState();
    void checkOnSchedule();
    bool isSkipped(const AutoUpdateKit::UpdateManifest& manifest) const;
    void post(const platform::UserNotification& notification, const QString& failureLog);

    void setCheckingForUpdates(bool value);
    void setDownloading(bool value);
    void setInstalling(bool value);
    void setDownloadProgress(std::optional<AutoUpdateKit::DownloadProgress> value);
    void setAvailableUpdate(std::optional<AutoUpdateKit::UpdateManifest> value);
    void setLastError(std::optional<AutoUpdateKit::UpdateError> value);
    void setLastCheckDate(std::optional<QDateTime> value);

    Services services_;
    UpdateFeed feed_;
    ApplicationVersion version_;
    UpdaterFactory makeUpdater_;

    bool isCheckingForUpdates_ = false;
    bool isDownloading_ = false;
    bool isInstalling_ = false;
    std::optional<AutoUpdateKit::DownloadProgress> downloadProgress_;
    std::optional<AutoUpdateKit::UpdateManifest> availableUpdate_;
    std::optional<AutoUpdateKit::UpdateError> lastError_;
    std::optional<QDateTime> lastCheckDate_;
    std::unique_ptr<AutoUpdateKit::AutoUpdater> updater_;
    platform::ScheduledTaskHandle updateCheckTimer_;
    platform::ScheduledTaskHandle statePolling_;
    bool restartPending_ = false;
};

}  // namespace ondral
