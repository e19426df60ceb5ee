/*
 * Coordinates the checker, downloader and installer and publishes their state. Each public
 * operation goes through runOperation, which wraps the component's future in an Operation whose
 * promise is what the caller receives. runOperation stores the Operation in that kind's slot so
 * cancel() can reach it, and runs a handler on this object's thread once the task ends. Handlers
 * publish results, report to the delegate and, when the configuration asks, start the next step: a
 * check starts a download, and a download starts an installation. The awaited future is then
 * repointed at that next step, so cancelling the earlier operation also cancels the later one.
 */
#include "AutoUpdateKit/AutoUpdater.h"

#include "AutoUpdateKit/Futures.h"
#include "AutoUpdateKit/Logging.h"

#include <QSettings>
#include <QTimer>

namespace AutoUpdateKit {

namespace {

// Leaves a future that has already ended as it is.
void cancelUnfinished(QFuture<void> future)
{
    if (!future.isFinished())
        future.cancel();
}

// The default writer. With no value the key is removed rather than stored as empty.
void writeToSettings(const QString& key, const std::optional<QString>& value)
{
    QSettings settings;
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
}

}  // namespace

// An operation as its caller sees it: its future finishes when the
// operation has ended; cancelling it cancels what the operation awaits (the
// step, or the operation it went on to).
struct AutoUpdater::Operation {
    // Finished by the handler that runOperation installs; its future is the one handed to the
    // caller.
    QPromise<void> promise;
    // The component's task at first, then replaced by the future of a chained operation.
    QFuture<void> awaited;

    void cancel()
    {
        // Also cancels awaited directly, not only through the watcher that runOperation connects
        // to the promise.
        cancelUnfinished(promise.future());
        cancelUnfinished(awaited);
    }
};

AutoUpdater::Components AutoUpdater::standardComponents(const UpdateConfiguration& configuration,
                                                        std::optional<Release> installed)
{
    UpdateDownloader::Options download;
    download.publicKey = configuration.publicKey;
    UpdateInstaller::Options install;
    install.publicKey = configuration.publicKey;
    // Both the downloader and the installer get the configuration's public key.
    return {std::make_unique<UpdateChecker>(configuration, nullptr, std::move(installed)),
            std::make_unique<UpdateDownloader>(std::move(download)),
            std::make_unique<UpdateInstaller>(std::move(install)), &writeToSettings};
}

AutoUpdater::AutoUpdater(UpdateConfiguration configuration, QObject* parent)
    : AutoUpdater(configuration, standardComponents(configuration), parent)
{
}

AutoUpdater::AutoUpdater(UpdateConfiguration configuration, Components components, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)), components_(std::move(components))
{
    // A Components built without a writer falls back to QSettings.
    if (!components_.writeDefault)
        components_.writeDefault = &writeToSettings;
    startAutomaticChecks();
}

AutoUpdater::~AutoUpdater()
{
    // The watchers created in runOperation are children of this object, so no handler runs once it
    // is destroyed.
    cancel();
}

AutoUpdaterDelegate* AutoUpdater::delegate() const
{
    // A delegate that is a QObject is gone once its object is.
    if (delegateIsObject_ && delegateObject_.isNull())
        return nullptr;
    return delegate_;
}

void AutoUpdater::setDelegate(AutoUpdaterDelegate* delegate)
{
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = !delegateObject_.isNull();
}

template <typename Call>
void AutoUpdater::report(Call call)
{
    if (AutoUpdaterDelegate* target = delegate())
        call(*target);
}

void AutoUpdater::fail(const UpdateError& error)
{
    qCWarning(lcAutoUpdateKit).noquote() << error.what();
    setLastError(error);
    report([&](AutoUpdaterDelegate& d) { d.didFailWithError(*this, error); });
}

template <typename T, typename Handler>
QFuture<void> AutoUpdater::runOperation(QFuture<T> task, std::shared_ptr<Operation>& slot, Handler handler)
{
    auto operation = std::make_shared<Operation>();
    // The promise is started at once, so the caller's future reads as running until the handler
    // finishes it.
    operation->promise.start();
    operation->awaited = QFuture<void>(task);
    // Replaces any earlier operation of this kind, so cancel() reaches only the latest one.
    slot = operation;
    const QFuture<void> seen = operation->promise.future();
    // Cancels whatever awaited holds at that moment, which can be a chained download or
    // installation.
    detail::whenCanceled(seen, this, [operation] { cancelUnfinished(operation->awaited); });
    // Every handler must finish operation->promise on every path, or the caller's future never
    // ends.
    detail::whenEnded(task, this, [operation, handler = std::move(handler)](const QFuture<T>& ended) mutable {
        handler(detail::outcomeOf(ended), operation);
    });
    return seen;
}

QFuture<void> AutoUpdater::checkForUpdates()
{
    // A repeated call gets a ready future that is not tied to the check already running.
    if (checking_)
        return QtFuture::makeReadyFuture();
    setChecking(true);
    // Each new check clears the previous error.
    setLastError(std::nullopt);
    using Result = std::optional<UpdateManifest>;
    return runOperation(components_.checker->checkForUpdates(), check_,
                        [this](const detail::Outcome<Result>& outcome, const std::shared_ptr<Operation>& operation) {
        const auto complete = [this, operation] {
            setLastCheckDate(QDateTime::currentDateTimeUtc());
            setChecking(false);
            operation->promise.finish();
        };
        // A cancelled or failed check leaves lastCheckDate unchanged; only a completed check
        // stamps it.
        if (outcome.canceled() || outcome.error) {
            if (outcome.error)
                fail(asUpdateError(outcome.error, &UpdateError::downloadFailed));
            setChecking(false);
            operation->promise.finish();
            return;
        }
        // value is engaged here, because Outcome counts an empty value with no error as cancelled.
        // The inner optional is empty when no update was found.
        const Result& found = *outcome.value;
        if (found) {
            setAvailableUpdate(found);
            report([&](AutoUpdaterDelegate& d) { d.didFindUpdate(*this, *found); });
            if (configuration_.automaticDownload) {
                // Its outcome is its own: whatever it is, this check has completed.
                operation->awaited = downloadUpdate(*found);
                detail::whenEnded(operation->awaited, this, [complete](const QFuture<void>&) { complete(); });
                return;
            }
        }
        complete();
    });
}

QFuture<void> AutoUpdater::downloadUpdate(const UpdateManifest& manifest)
{
    // willDownloadUpdate is not reported for a repeated call.
    if (downloading_)
        return QtFuture::makeReadyFuture();
    setDownloading(true);
    report([&](AutoUpdaterDelegate& d) { d.willDownloadUpdate(*this, manifest); });
    return runOperation(components_.downloader->download(manifest), download_,
                        [this, manifest](const detail::Outcome<QString>& outcome,
                                         const std::shared_ptr<Operation>& operation) {
        const auto complete = [this, operation] {
            setDownloading(false);
            operation->promise.finish();
        };
        if (outcome.canceled() || outcome.error) {
            if (outcome.error)
                fail(asUpdateError(outcome.error, &UpdateError::downloadFailed));
            complete();
            return;
        }
        const QString& file = *outcome.value;
        // Published once, complete, with the manifest's size.
        setDownloadProgress(DownloadProgress{manifest.fileSize, manifest.fileSize, 1.0, std::nullopt, file});
        report([&](AutoUpdaterDelegate& d) { d.didDownloadUpdate(*this, manifest, file); });
        if (configuration_.automaticInstall) {
            // The download stays flagged as running until the chained installation ends.
            operation->awaited = installUpdate(manifest, file);
            detail::whenEnded(operation->awaited, this, [complete](const QFuture<void>&) { complete(); });
            return;
        }
        complete();
    });
}

QFuture<void> AutoUpdater::installUpdate(const UpdateManifest& manifest, const QString& filePath)
{
    if (installing_)
        return QtFuture::makeReadyFuture();
    setInstalling(true);
    report([&](AutoUpdaterDelegate& d) { d.willInstallUpdate(*this, manifest); });
    return runOperation(components_.installer->install(manifest, filePath), install_,
                        [this, manifest](const detail::Outcome<void>& outcome,
                                         const std::shared_ptr<Operation>& operation) {
        // A failure is reported, a cancellation is silent, and only a success clears
        // availableUpdate after didInstallUpdate.
        if (outcome.error) {
            fail(asUpdateError(outcome.error, &UpdateError::installationFailed));
        } else if (!outcome.canceled()) {
            report([&](AutoUpdaterDelegate& d) { d.didInstallUpdate(*this, manifest); });
            setAvailableUpdate(std::nullopt);
        }
        setInstalling(false);
        operation->promise.finish();
    });
}

void AutoUpdater::cancel()
{
    // A slot is empty until its first operation, and a finished operation can still sit in its
    // slot.
    for (const std::shared_ptr<Operation>& operation : {check_, download_, install_}) {
        if (operation)
            operation->cancel();
    }
}

void AutoUpdater::skipVersion(const QString& version)
{
    // Only written here; the value is stored through components_.writeDefault.
    components_.writeDefault(kSkippedVersionKey, version);
}

void AutoUpdater::clearSkippedVersion()
{
    components_.writeDefault(kSkippedVersionKey, std::nullopt);
}

void AutoUpdater::startAutomaticChecks()
{
    // The manual policy never starts the timer, so checks then happen only when checkForUpdates is
    // called.
    if (configuration_.updatePolicy == UpdatePolicy::manual)
        return;
    const std::optional<std::chrono::milliseconds> interval = configuration_.checkTimerInterval();
    if (!interval) {
        qCWarning(lcAutoUpdateKit) << "No automatic checks: the check interval" << configuration_.checkInterval
                                   << "is not a positive number of seconds";
        return;
    }
    // Removes any earlier timer so that only one ever runs. The first check comes one interval
    // after start.
    stopAutomaticChecks();
    checkTimer_ = new QTimer(this);
    checkTimer_->setInterval(*interval);
    // A timeout that arrives while a check is running is absorbed by the checking_ guard.
    connect(checkTimer_, &QTimer::timeout, this, [this] { checkForUpdates(); });
    checkTimer_->start();
}

void AutoUpdater::stopAutomaticChecks()
{
    // Deleting the timer also disconnects it; deleting a null pointer does nothing.
    delete checkTimer_;
    checkTimer_ = nullptr;
}

void AutoUpdater::setChecking(bool value)
{
    checking_ = value;
    emit isCheckingForUpdatesChanged(value);
}

void AutoUpdater::setDownloading(bool value)
{
    downloading_ = value;
    emit isDownloadingChanged(value);
}

void AutoUpdater::setInstalling(bool value)
{
    installing_ = value;
    emit isInstallingChanged(value);
}

void AutoUpdater::setDownloadProgress(std::optional<DownloadProgress> value)
{
    downloadProgress_ = std::move(value);
    emit downloadProgressChanged();
}

void AutoUpdater::setAvailableUpdate(std::optional<UpdateManifest> value)
{
    availableUpdate_ = std::move(value);
    emit availableUpdateChanged();
}

void AutoUpdater::setLastError(std::optional<UpdateError> value)
{
    lastError_ = std::move(value);
    emit lastErrorChanged();
}

void AutoUpdater::setLastCheckDate(std::optional<QDateTime> value)
{
    lastCheckDate_ = std::move(value);
    emit lastCheckDateChanged();
}

}  // namespace AutoUpdateKit
