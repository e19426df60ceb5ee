/*
 * Owns one AutoUpdater facade, built from the app settings and the bundle's update feed, acts as
 * its delegate, and mirrors its state into properties that each announce their changes by a
 * signal. setupUpdater builds the facade and starts a repeating poll that copies its state;
 * scheduleUpdateChecks adds a timer for automatic checks; restartUpdates tears both down and
 * builds them again, waiting while a download or installation runs. The facade's installer always
 * fails, so installing is left to the user. A version at or below the skipped version in user
 * defaults is kept out of availableUpdate and out of notifications.
 */
#include "update/UpdateManager.h"

#include "core/AppSettings.h"
#include "core/FutureWatch.h"
#include "core/HTTPEndpoint.h"
#include "core/Logging.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"

#include <QPointer>

namespace ondral {

using AutoUpdateKit::AutoUpdater;
using AutoUpdateKit::DownloadProgress;
using AutoUpdateKit::UpdateConfiguration;
using AutoUpdateKit::UpdateError;
using AutoUpdateKit::UpdateManifest;

namespace {

void logUpdates(LogLevel level, const QString& message)
{
    AppLogger::log(level, LogCategory::Updates, message);
}

// An installer for a facade that must never install: the application
// downloads updates and leaves installing them to the user.
class RefusingInstaller final : public AutoUpdateKit::UpdateInstallerProtocol {
public:
    QFuture<void> install(const UpdateManifest&, const QString&) override
    {
        // Every install request fails at once with installationFailed, so nothing reaching the
        // facade's installer can ever install.
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(UpdateError::installationFailed(
            AutoUpdateKit::StepError::library(-1, QStringLiteral("Ondral does not install updates itself")))));
    }
};

// The running release as the checker compares it: the installed folder's,
// or, run from a build tree, the one the build embedded.
std::optional<AutoUpdateKit::Release> runningRelease()
{
    // Release::current is tried first; only when it gives nothing is the release read from the
    // main bundle's information, with an empty URL.
    if (std::optional<AutoUpdateKit::Release> installed = AutoUpdateKit::Release::current())
        return installed;
    return AutoUpdateKit::Release::fromBundleInfo(platform::Bundle::main().info(), QUrl());
}

}  // namespace

UpdateManager& UpdateManager::shared()
{
    // Built on the first call, under the C++ rule for function statics, and never deleted, so it
    // lives until the process exits and its destructor never runs.
    static UpdateManager* manager = [] {
        AppSettings& settings = AppSettings::shared();
        const platform::Bundle& bundle = platform::Bundle::main();
        return new UpdateManager({settings, platform::UserNotificationCenter::current(), platform::Scheduler::main(),
                                  platform::Clock::system()},
                                 UpdateFeed::fromBundle(bundle), ApplicationVersion::fromBundle(bundle),
                                 standardUpdaterFactory(settings.userDefaults()));
    }();
    return *manager;
}

UpdateManager::UpdaterFactory UpdateManager::standardUpdaterFactory(platform::UserDefaults& defaults)
{
    // defaults is captured by reference: the UserDefaults must outlive every facade this factory
    // makes.
    return [&defaults](const UpdateConfiguration& configuration) {
        AutoUpdater::Components components = AutoUpdater::standardComponents(configuration, runningRelease());
        // Of the standard components, two are replaced: the installer by the refusing one and the
        // defaults writer by one bound to these defaults.
        components.installer = std::make_unique<RefusingInstaller>();
        components.writeDefault = defaultsWriter(defaults);
        return std::make_unique<AutoUpdater>(configuration, std::move(components));
    };
}

AutoUpdater::DefaultsWriter UpdateManager::defaultsWriter(platform::UserDefaults& defaults)
{
    return [&defaults](const QString& key, const std::optional<QString>& value) {
        // A value stores the key and nullopt removes it, so clearing a default deletes the entry
        // rather than storing an empty text.
        if (value)
            defaults.setObject(key, *value);
        else
            defaults.removeObject(key);
    };
}

UpdateManager::UpdateManager(Services services, UpdateFeed feed, ApplicationVersion version,
                             UpdaterFactory makeUpdater, QObject* parent)
    : QObject(parent), services_(services), feed_(std::move(feed)), version_(std::move(version)),
      makeUpdater_(std::move(makeUpdater))
{
    if (!feed_.isConfigured())
        logUpdates(LogLevel::Info, QStringLiteral("Updates are not configured for this build: it has no update feed"));
    else if (feed_.publicKey.isEmpty())
        logUpdates(LogLevel::Error,
                   QStringLiteral("This build has no update signing key (UPDATE_PUBLIC_KEY): downloaded update "
                                  "packages are NOT signature-checked, only compared with the feed's digest"));
    // setupUpdater runs first because scheduled checks act on the updater_ it sets; with no feed,
    // both return at once.
    setupUpdater();
    scheduleUpdateChecks();
}

UpdateManager::~UpdateManager()
{
    // The callbacks hold only a QPointer to this manager, but cancelling also stops them from
    // being called at all.
    if (updateCheckTimer_)
        updateCheckTimer_->cancel();
    if (statePolling_)
        statePolling_->cancel();
}

UpdateConfiguration UpdateManager::makeUpdateConfiguration(const AppSettings& settings, const UpdateFeed& feed)
{
    // Only the exact text "beta" chooses the beta channel and allows prereleases; any other value,
    // the empty one included, gives stable.
    const bool beta = settings.updateChannel() == QStringLiteral("beta");
    // automaticInstall is always false, which matches the refusing installer, and downgrades are
    // never allowed.
    return {.feedURL = feed.feedURL,
            .publicKey = feed.publicKey,
            .updatePolicy = settings.automaticUpdateCheck() ? AutoUpdateKit::UpdatePolicy::automatic
                                                            : AutoUpdateKit::UpdatePolicy::manual,
            .updateChannel = beta ? AutoUpdateKit::UpdateChannel::beta : AutoUpdateKit::UpdateChannel::stable,
            .checkInterval = settings.updateCheckIntervalSeconds(),
            .allowPrerelease = beta,
            .automaticDownload = settings.automaticUpdateDownload(),
            .automaticInstall = false,
            .showReleaseNotes = true,
            .allowDowngrade = false};
}

std::optional<QString> UpdateManager::skippedVersion() const
{
    return services_.settings.userDefaults().stringValue(AutoUpdater::kSkippedVersionKey);
}

bool UpdateManager::isSkipped(const UpdateManifest& manifest) const
{
    const std::optional<QString> skipped = skippedVersion();
    // A manifest counts as skipped when compareVersionTexts orders it at or below the skipped
    // version, so versions below the skipped one are hidden too.
    return skipped && AutoUpdateKit::compareVersionTexts(manifest.version, *skipped) <= 0;
}

void UpdateManager::setupUpdater()
{
    if (!feed_.isConfigured())
        return;
    // The old facade is destroyed before the new one is built, so two facades never exist at once.
    updater_.reset();  // the facade before stops its work first
    updater_ = makeUpdater_(makeUpdateConfiguration(services_.settings, feed_));
    // The delegate is set before any check can start on the new facade, so none of its callbacks
    // is lost.
    updater_->setDelegate(this);
    emit updaterChanged();

    // One polling for the process, whatever facade it reads.
    if (statePolling_)
        statePolling_->cancel();
    QPointer<UpdateManager> self(this);
    // The poll holds a QPointer, so a tick after this manager is destroyed does nothing.
    statePolling_ = services_.scheduler.every(kStatePollingInterval, [self] {
        if (self)
            self->pollUpdaterState();
    });
}

void UpdateManager::scheduleUpdateChecks()
{
    // Nothing is scheduled with automatic checks off or without a feed, and any timer already
    // running is not cancelled.
    if (!services_.settings.automaticUpdateCheck() || !feed_.isConfigured())
        return;
    const UpdateConfiguration configuration = makeUpdateConfiguration(services_.settings, feed_);
    // The log below shows that a non-positive interval gives nullopt here, and then no timer is
    // made.
    const std::optional<std::chrono::milliseconds> interval = configuration.checkTimerInterval();
    if (!interval) {
        logUpdates(LogLevel::Error, QStringLiteral("No scheduled update checks: the interval %1 is not a positive "
                                                   "number of seconds").arg(configuration.checkInterval));
        return;
    }
    if (updateCheckTimer_)
        updateCheckTimer_->cancel();
    QPointer<UpdateManager> self(this);
    updateCheckTimer_ = services_.scheduler.every(*interval, [self] {
        if (self)
            self->checkOnSchedule();
    });
}

void UpdateManager::checkOnSchedule()
{
    // Before setup, or after stopUpdateChecks, a tick does nothing.
    if (!updater_)
        return;
    // Also a date ahead of the clock (the clock was set back) counts as recent.
    if (lastCheckDate_ && lastCheckDate_->secsTo(services_.clock.now()) < kMinimumCheckSpacing.count())
        return;
    updater_->checkForUpdates();
}

// The returned future only ever finishes, never with an error, once the check ends and any "up to
// date" notice has been posted.
QFuture<void> UpdateManager::checkForUpdates(bool silent)
{
    AutoUpdater* updater = updater_.get();
    if (!updater) {
        // Nothing was checked, so nothing can be said to be up to date.
        logUpdates(LogLevel::Info, QStringLiteral("No update check: updates are not set up"));
        return QtFuture::makeReadyFuture();
    }
    // Shared, because the promise must outlive this call inside the lambdas that finish it.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();

    // Watches this check (or the one already running, which this call then
    // joins) until it ends; the facade going away ends the wait.
    struct Watch {
        // Set when the facade changes its last check date, which is how a completed check is told
        // from one that stopped early.
        bool completed = false;
        bool ended = false;
    };
    auto watch = std::make_shared<Watch>();
    // context is a child of the facade, so destroying the facade destroys it, and the destroyed
    // handler finishes a promise that ended never reached; it also scopes the connections below.
    auto* context = new QObject(updater);
    connect(context, &QObject::destroyed, context, [watch, promise] {
        if (!watch->ended)
            promise->finish();
    });
    connect(updater, &AutoUpdater::lastCheckDateChanged, context, [watch] { watch->completed = true; });
    QPointer<UpdateManager> self(this);
    const auto ended = [self, updater, context, watch, promise, silent] {
        // ended can be reached from the signal and from the direct call below, and this makes only
        // the first call act.
        if (std::exchange(watch->ended, true))
            return;
        // deleteLater rather than delete, since ended can run inside a signal delivered through
        // context itself.
        context->deleteLater();
        // A check that stopped before it completed, or failed, says nothing
        // here: its error is reported instead.
        const bool succeeded = watch->completed && !updater->lastError();
        // An update this manager already knows, or one the facade holds that is not skipped, is
        // news enough, so no "up to date" notice is posted.
        const bool known = self && (self->availableUpdate_ ||
                                    (updater->availableUpdate() && !self->isSkipped(*updater->availableUpdate())));
        if (silent || !self || !succeeded || known) {
            promise->finish();
            return;
        }
        // Only a non-silent, successful check that found nothing gets the notice; the promise
        // finishes once posting it ends, whatever the outcome.
        whenEnded(self->showNoUpdateNotification(), self.data(), [promise](const QFuture<void>&) { promise->finish(); });
    };
    connect(updater, &AutoUpdater::isCheckingForUpdatesChanged, context, [ended](bool checking) {
        if (!checking)
            ended();
    });
    updater->checkForUpdates();
    // If the facade ended the check during the call, or never started one, no change signal will
    // come, so ended is called here instead.
    if (!updater->isCheckingForUpdates())
        ended();
    return promise->future();
}

void UpdateManager::stopUpdateChecks()
{
    // The timer is cancelled and dropped, but the state poll keeps running; it reads nothing until
    // a new facade is set up.
    if (updateCheckTimer_) {
        updateCheckTimer_->cancel();
        updateCheckTimer_.reset();
    }
    if (updater_) {
        updater_->stopAutomaticChecks();
        updater_.reset();
        emit updaterChanged();
    }
}

void UpdateManager::restartUpdates()
{
    if (updater_ && (updater_->isDownloading() || updater_->isInstalling())) {
        // Dropping the facade now would cut its download short; the polling applies this once it is done.
        restartPending_ = true;
        return;
    }
    // The order matters: the old timer and facade go before setup builds new ones and scheduling
    // starts a new timer.
    restartPending_ = false;
    stopUpdateChecks();
    setupUpdater();
    scheduleUpdateChecks();
}

void UpdateManager::pollUpdaterState()
{
    if (restartPending_) {
        // restartUpdates clears the flag only when the facade is idle; while it is still busy, the
        // flag stays and this tick reads the old facade as usual.
        restartUpdates();
        if (!restartPending_)
            return;  // the new facade is read from the next tick on
    }
    AutoUpdater* updater = updater_.get();
    if (!updater)
        return;
    // The setters ignore equal values, except those for progress and error, so those two signals
    // fire on every tick.
    setCheckingForUpdates(updater->isCheckingForUpdates());
    setDownloading(updater->isDownloading());
    setInstalling(updater->isInstalling());
    setDownloadProgress(updater->downloadProgress());
    const std::optional<UpdateManifest>& available = updater->availableUpdate();
    // A skipped version is hidden here just as it is in didFindUpdate.
    setAvailableUpdate(available && !isSkipped(*available) ? available : std::nullopt);
    setLastError(updater->lastError());
    setLastCheckDate(updater->lastCheckDate());
}

// Notifications.

void UpdateManager::post(const platform::UserNotification& notification, const QString& failureLog)
{
    const QFuture<void> added = services_.notifications.add(notification);
    // A failed or cancelled request is logged with failureLog as a prefix; valueOf is given the
    // error to raise for a cancellation.
    whenEnded(added, this, [failureLog](const QFuture<void>& ended) {
        try {
            valueOf(ended, std::make_exception_ptr(std::runtime_error("the request was cancelled")));
        } catch (const std::exception& error) {
            logUpdates(LogLevel::Error, failureLog + QString::fromUtf8(error.what()));
        }
    });
}

void UpdateManager::showUpdateAvailableNotification(const UpdateManifest& manifest)
{
    // Opened, it shows the update in the settings window.
    post({QStringLiteral("update-available-") + manifest.version, QStringLiteral("Ondral Update Available"),
          QStringLiteral("Version %1 is now available").arg(manifest.version), {}, {}, true},
         QStringLiteral("Failed to show update notification: "));
}

QFuture<void> UpdateManager::showNoUpdateNotification()
{
    // A refusal is of no consequence here: the user learns nothing either way.
    return relayed<void>(services_.notifications.add(
                             {QStringLiteral("no-update-available"), QStringLiteral("Ondral is Up to Date"),
                              QStringLiteral("You're running the latest version (%1 (%2))")
                                  .arg(currentVersion(), currentBuild())}),
                         [](const QFuture<void>&) {});
}

void UpdateManager::showRestartNotification()
{
    post({QStringLiteral("update-completed"), QStringLiteral("Ondral Updated"),
          QStringLiteral("Restart the app to complete the update")},
         QStringLiteral("Failed to show restart notification: "));
}

void UpdateManager::showErrorNotification()
{
    platform::UserNotification notification{QStringLiteral("update-error"), QStringLiteral("Update Check Failed"),
                                            QStringLiteral("Tap to view latest updates on the web")};
    if (!feed_.changelogURL.isEmpty()) {
        // The URL travels in userInfo; without a changelog, the notification carries no link.
        notification.userInfo.insert(QStringLiteral("url"), feed_.changelogURL);
        // Opened, it shows the release notes, which only a web page can be.
        notification.opens = isHttpURL(QUrl(feed_.changelogURL, QUrl::StrictMode));
    }
    post(notification, QStringLiteral("Failed to show error notification: "));
}

// Delegate callbacks (on the main thread, from the facade this manager owns).

void UpdateManager::didFindUpdate(AutoUpdater& updater, const UpdateManifest& manifest)
{
    // Calls from any facade other than the current one, such as one being replaced, are ignored.
    if (&updater != updater_.get())
        return;
    // A skipped version is logged but is neither stored nor announced.
    if (isSkipped(manifest)) {
        logUpdates(LogLevel::Info, QStringLiteral("Version %1 is available but was skipped").arg(manifest.version));
        return;
    }
    setAvailableUpdate(manifest);
    if (services_.settings.showUpdateNotifications())
        showUpdateAvailableNotification(manifest);
}

void UpdateManager::willDownloadUpdate(AutoUpdater&, const UpdateManifest&) {}

void UpdateManager::didUpdateDownloadProgress(AutoUpdater& updater, const DownloadProgress& progress)
{
    if (&updater == updater_.get())
        setDownloadProgress(progress);
}

void UpdateManager::didDownloadUpdate(AutoUpdater&, const UpdateManifest& manifest, const QString& filePath)
{
    // Unlike the other callbacks, this one does not check which facade calls it; it only logs.
    logUpdates(LogLevel::Notice, QStringLiteral("Version %1 was downloaded to %2").arg(manifest.version, filePath));
}

void UpdateManager::willInstallUpdate(AutoUpdater&, const UpdateManifest&) {}

void UpdateManager::didInstallUpdate(AutoUpdater& updater, const UpdateManifest&)
{
    if (&updater != updater_.get())
        return;
    // Once installed, the update is no longer offered, and only a restart notice remains.
    setAvailableUpdate(std::nullopt);
    showRestartNotification();
}

void UpdateManager::didFailWithError(AutoUpdater& updater, const UpdateError& error)
{
    if (&updater != updater_.get())
        return;
    // The error is stored even when notifications are turned off.
    setLastError(error);
    if (services_.settings.showUpdateNotifications())
        showErrorNotification();
}

// State. Equal values are kept silently, except progress and error, which
// are announced on every assignment.

void UpdateManager::setCheckingForUpdates(bool value)
{
    // std::exchange returns the old value, so the signal fires only when the value really changes.
    if (std::exchange(isCheckingForUpdates_, value) != value)
        emit isCheckingForUpdatesChanged();
}

void UpdateManager::setDownloading(bool value)
{
    if (std::exchange(isDownloading_, value) != value)
        emit isDownloadingChanged();
}

void UpdateManager::setInstalling(bool value)
{
    if (std::exchange(isInstalling_, value) != value)
        emit isInstallingChanged();
}

void UpdateManager::setDownloadProgress(std::optional<DownloadProgress> value)
{
    downloadProgress_ = std::move(value);
    emit downloadProgressChanged();
}

void UpdateManager::setAvailableUpdate(std::optional<UpdateManifest> value)
{
    if (availableUpdate_ == value)
        return;
    availableUpdate_ = std::move(value);
    emit availableUpdateChanged();
}

void UpdateManager::setLastError(std::optional<UpdateError> value)
{
    lastError_ = std::move(value);
    emit lastErrorChanged();
}

void UpdateManager::setLastCheckDate(std::optional<QDateTime> value)
{
    if (lastCheckDate_ == value)
        return;
    lastCheckDate_ = std::move(value);
    emit lastCheckDateChanged();
}

}  // namespace ondral
