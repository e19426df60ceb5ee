#pragma once

#include "AutoUpdateKit/AutoUpdater.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <optional>

namespace ondral {

namespace platform {
class UserDefaults;
}

// The state of the update window for one offered release, over the facade:
// the release beside the running version, the download it starts and its
// outcome, and the release notes. Main thread only.
//
// The window is in its downloading presentation from "Install Update" (or
// while the facade downloads on its own) until that download ends, however
// it ends; a failure leaves its error on display. "Cancel" stops the
// transfer. The application installs nothing: a downloaded package stays
// where the window says it is.
class UpdateWindowModel : public QObject {
    Q_OBJECT
public:
    UpdateWindowModel(AutoUpdateKit::AutoUpdater& updater, AutoUpdateKit::UpdateManifest manifest,
                      QString currentVersion, platform::UserDefaults& defaults, QObject* parent = nullptr);
    ~UpdateWindowModel() override;

    const AutoUpdateKit::UpdateManifest& manifest() const { return manifest_; }
    // The running version; "Unknown" when it is not known.
    const QString& currentVersion() const { return currentVersion_; }
    // Null once the facade is gone (the update settings were changed).
    AutoUpdateKit::AutoUpdater* updater() const { return updater_; }

    bool isDownloading() const { return isDownloading_; }
    // How far the bar is filled, 0 to 1.
    double downloadProgress() const { return downloadProgress_; }
    // "Install Update" is offered but waits while the facade downloads or installs.
    bool canInstall() const;
    // The facade's progress as "<received> of <total>", and its remaining time
    // as "~<time> remaining"; nothing without them.
    std::optional<QString> sizeText() const;
    std::optional<QString> remainingText() const;
    // Why the download failed, until the next one starts.
    const std::optional<QString>& errorText() const { return errorText_; }
    // Where the downloaded package is, once a download has finished.
    std::optional<QString> downloadedFile() const;

    bool hasReleaseNotes() const { return !manifest_.releaseNotes.plainText.isEmpty(); }
    // The Markdown notes when there are any (shown as they are written), else the plain text.
    QString releaseNotesText() const;
    bool isShowingReleaseNotes() const { return showingReleaseNotes_; }
    void setShowingReleaseNotes(bool showing);

    // The actions of the window's buttons.
    void install();
    void cancel();
    void skipThisVersion();
    void remindMeLater();

signals:
    void changed();
    // The window is done ("Skip This Version", "Remind Me Later").
    void dismissRequested();

private:
    void progressPublished();
    void downloadingChanged(bool downloading);
    void errorPublished();
    void setDownloading(bool downloading);

    QPointer<AutoUpdateKit::AutoUpdater> updater_;
    AutoUpdateKit::UpdateManifest manifest_;
    QString currentVersion_;
    platform::UserDefaults& defaults_;

    bool isDownloading_ = false;
    double downloadProgress_ = 0.0;
    bool showingReleaseNotes_ = false;
    std::optional<QString> errorText_;
    QFuture<void> download_;  // the download this window started
};

}  // namespace ondral
