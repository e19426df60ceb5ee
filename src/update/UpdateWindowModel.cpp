/*
 * Keeps the update window's state for one release in step with the updater facade. The facade's
 * progress, downloading, installing and error signals feed private handlers, which update the
 * cached downloading flag, bar fraction or error text and emit changed for the view to redraw. The
 * button actions start or stop a download, or record a skipped version and ask to be dismissed.
 * updater_ is a guarded pointer, so each read first checks that the facade still exists.
 */
#include "update/UpdateWindowModel.h"

#include "update/UpdateTexts.h"

#include "core/FutureWatch.h"
#include "platform/UserDefaults.h"

namespace ondral {

using AutoUpdateKit::AutoUpdater;

UpdateWindowModel::UpdateWindowModel(AutoUpdater& updater, AutoUpdateKit::UpdateManifest manifest,
                                     QString currentVersion, platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), updater_(&updater), manifest_(std::move(manifest)), currentVersion_(std::move(currentVersion)),
      defaults_(defaults)
{
    connect(&updater, &AutoUpdater::downloadProgressChanged, this, &UpdateWindowModel::progressPublished);
    connect(&updater, &AutoUpdater::isDownloadingChanged, this, &UpdateWindowModel::downloadingChanged);
    connect(&updater, &AutoUpdater::isInstallingChanged, this, &UpdateWindowModel::changed);
    connect(&updater, &AutoUpdater::lastErrorChanged, this, &UpdateWindowModel::errorPublished);
    // Once the facade is destroyed, no isDownloadingChanged will ever arrive, so the downloading
    // presentation is ended here.
    connect(&updater, &QObject::destroyed, this, [this] { setDownloading(false); });
    // What the facade holds already applies at once.
    progressPublished();
    // A download the facade began before this model existed starts the downloading presentation
    // without waiting for its next signal.
    if (updater.isDownloading())
        setDownloading(true);
}

UpdateWindowModel::~UpdateWindowModel() = default;

bool UpdateWindowModel::canInstall() const
{
    return updater_ && !updater_->isDownloading() && !updater_->isInstalling();
}

std::optional<QString> UpdateWindowModel::sizeText() const
{
    if (!updater_ || !updater_->downloadProgress())
        return std::nullopt;
    const AutoUpdateKit::DownloadProgress& progress = *updater_->downloadProgress();
    return byteCountText(progress.bytesReceived) + QStringLiteral(" of ") + byteCountText(progress.totalBytes);
}

std::optional<QString> UpdateWindowModel::remainingText() const
{
    if (!updater_ || !updater_->downloadProgress() || !updater_->downloadProgress()->estimatedTimeRemaining)
        return std::nullopt;
    return QStringLiteral("~%1 remaining").arg(remainingTimeText(*updater_->downloadProgress()->estimatedTimeRemaining));
}

std::optional<QString> UpdateWindowModel::downloadedFile() const
{
    // The package path is offered only after a download has ended without an error; while it runs,
    // or after a failure, there is nothing to show.
    if (isDownloading_ || errorText_ || !updater_ || !updater_->downloadProgress())
        return std::nullopt;
    return updater_->downloadProgress()->downloadedFilePath;
}

QString UpdateWindowModel::releaseNotesText() const
{
    const AutoUpdateKit::ReleaseNotes& notes = manifest_.releaseNotes;
    return notes.markdown ? *notes.markdown : notes.plainText;
}

void UpdateWindowModel::setShowingReleaseNotes(bool showing)
{
    // std::exchange stores the new value and returns the old one, so changed is emitted only on a
    // real change.
    if (std::exchange(showingReleaseNotes_, showing) != showing)
        emit changed();
}

void UpdateWindowModel::install()
{
    if (!canInstall())
        return;
    // The previous failure is cleared before the new attempt, so errorText describes only the
    // latest download.
    errorText_.reset();
    setDownloading(true);
    download_ = updater_->downloadUpdate(manifest_);
}

void UpdateWindowModel::cancel()
{
    // If this window's own download future is still running, cancelling it stops the transfer;
    // otherwise a download still running in the facade was not started here, so the facade is
    // asked to cancel it.
    if (!download_.isFinished())
        download_.cancel();
    else if (updater_ && updater_->isDownloading())
        updater_->cancel();  // a download the facade started on its own
    setDownloading(false);
}

void UpdateWindowModel::skipThisVersion()
{
    defaults_.setObject(AutoUpdater::kSkippedVersionKey, manifest_.version);
    emit dismissRequested();
}

void UpdateWindowModel::remindMeLater()
{
    emit dismissRequested();
}

void UpdateWindowModel::progressPublished()
{
    if (!updater_ || !updater_->downloadProgress()) {
        emit changed();
        return;
    }
    downloadProgress_ = updater_->downloadProgress()->percentComplete;
    setDownloading(updater_->isDownloading());
    emit changed();
}

void UpdateWindowModel::downloadingChanged(bool downloading)
{
    // A download that ends ends the downloading presentation, whatever its outcome.
    setDownloading(downloading);
    emit changed();
}

void UpdateWindowModel::errorPublished()
{
    // An error is shown only while a download is presented here or running in the facade; errors
    // that arrive at any other time leave the window unchanged.
    if (updater_ && updater_->lastError() && (isDownloading_ || updater_->isDownloading())) {
        errorText_ = updateErrorText(*updater_->lastError());
        emit changed();
    }
}

void UpdateWindowModel::setDownloading(bool downloading)
{
    if (std::exchange(isDownloading_, downloading) != downloading)
        emit changed();
}

}  // namespace ondral
