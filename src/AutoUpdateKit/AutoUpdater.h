#pragma once

#include "AutoUpdateKit/Release.h"
#include "AutoUpdateKit/UpdateChecker.h"
#include "AutoUpdateKit/UpdateConfiguration.h"
#include "AutoUpdateKit/UpdateDownloader.h"
#include "AutoUpdateKit/UpdateError.h"
#include "AutoUpdateKit/UpdateInstaller.h"
#include "AutoUpdateKit/UpdateManifest.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace AutoUpdateKit {

class AutoUpdater;

// Receives the facade's step reports, on the main thread. The facade does
// not own its delegate: a delegate that is a QObject is forgotten when it is
// destroyed (set it once it is fully built, so that it is seen as one); any
// other must unset itself before it goes.
class AutoUpdaterDelegate {
public:
    virtual ~AutoUpdaterDelegate() = default;
    virtual void didFindUpdate(AutoUpdater& updater, const UpdateManifest& manifest) = 0;
    virtual void willDownloadUpdate(AutoUpdater& updater, const UpdateManifest& manifest) = 0;
    // Not called by the facade: progress is published once, complete.
    virtual void didUpdateDownloadProgress(AutoUpdater& updater, const DownloadProgress& progress) = 0;
    virtual void didDownloadUpdate(AutoUpdater& updater, const UpdateManifest& manifest, const QString& filePath) = 0;
    virtual void willInstallUpdate(AutoUpdater& updater, const UpdateManifest& manifest) = 0;
    virtual void didInstallUpdate(AutoUpdater& updater, const UpdateManifest& manifest) = 0;
    virtual void didFailWithError(AutoUpdater& updater, const UpdateError& error) = 0;
};

// The one object through which an application uses the library: runs the
// checker, downloader and installer in the order the configuration asks
// for, publishes its state (each change announced by its signal, on every
// assignment) and reports each step to its delegate. Lives on the main thread.
//
// Every operation returns a future that finishes when the operation has
// ended; outcomes reach callers only through the state and the delegate.
// Cancelling that future, or cancel(), stops the operation (a check also
// stops the download it started, a download the installation); a stopped
// operation clears its flag and reports nothing. An installation can only
// be stopped before the installed folder is touched.
class AutoUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY isCheckingForUpdatesChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY isInstallingChanged)
public:
    // Stores or (with nothing) removes a user-defaults value.
    using DefaultsWriter = std::function<void(const QString& key, const std::optional<QString>& value)>;

    struct Components {
        std::unique_ptr<UpdateCheckerProtocol> checker;
        std::unique_ptr<UpdateDownloaderProtocol> downloader;
        std::unique_ptr<UpdateInstallerProtocol> installer;
        DefaultsWriter writeDefault;  // without one, the application's QSettings
    };

    static inline const QString kSkippedVersionKey = QStringLiteral("AutoUpdateKit.SkippedVersion");

    // The library's own checker (against `installed`, or the running
    // application's release), downloader and installer (of the running
    // application's folder), and the application's QSettings for the skipped version.
    static Components standardComponents(const UpdateConfiguration& configuration,
                                         std::optional<Release> installed = std::nullopt);

    explicit AutoUpdater(UpdateConfiguration configuration, QObject* parent = nullptr);
    // Starts the automatic checks, as the configuration asks.
    AutoUpdater(UpdateConfiguration configuration, Components components, QObject* parent = nullptr);
    ~AutoUpdater() override;

    AutoUpdaterDelegate* delegate() const;
    void setDelegate(AutoUpdaterDelegate* delegate);

    bool isCheckingForUpdates() const { return checking_; }
    bool isDownloading() const { return downloading_; }
    bool isInstalling() const { return installing_; }
    const std::optional<DownloadProgress>& downloadProgress() const { return downloadProgress_; }
    const std::optional<UpdateManifest>& availableUpdate() const { return availableUpdate_; }
    const std::optional<UpdateError>& lastError() const { return lastError_; }
    const std::optional<QDateTime>& lastCheckDate() const { return lastCheckDate_; }
    const UpdateConfiguration& configuration() const { return configuration_; }
    // The repeating check timer, while automatic checks run.
    const QTimer* checkTimer() const { return checkTimer_; }

    QFuture<void> checkForUpdates();
    QFuture<void> downloadUpdate(const UpdateManifest& manifest);
    QFuture<void> installUpdate(const UpdateManifest& manifest, const QString& filePath);
    // Stops every running operation.
    void cancel();

    void skipVersion(const QString& version);
    void clearSkippedVersion();

    void startAutomaticChecks();
    void stopAutomaticChecks();

signals:
    void isCheckingForUpdatesChanged(bool checking);
    void isDownloadingChanged(bool downloading);
    void isInstallingChanged(bool installing);
    void downloadProgressChanged();
    void availableUpdateChanged();
    void lastErrorChanged();
    void lastCheckDateChanged();

private:
    struct Operation;
    template <typename T, typename Handler>
    QFuture<void> runOperation(QFuture<T> task, std::shared_ptr<Operation>& slot, Handler handler);
    // Publishes the error and reports it.
    void fail(const UpdateError& error);
    template <typename Call>
    void report(Call call);

    void setChecking(bool value);
    void setDownloading(bool value);
    void setInstalling(bool value);
    void setDownloadProgress(std::optional<DownloadProgress> value);
    void setAvailableUpdate(std::optional<UpdateManifest> value);
    void setLastError(std::optional<UpdateError> value);
    void setLastCheckDate(std::optional<QDateTime> value);

    UpdateConfiguration configuration_;
    Components components_;
    AutoUpdaterDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;  // when the delegate is a QObject
    bool delegateIsObject_ = false;

    bool checking_ = false;
    bool downloading_ = false;
    bool installing_ = false;
    std::optional<DownloadProgress> downloadProgress_;
    std::optional<UpdateManifest> availableUpdate_;
    std::optional<UpdateError> lastError_;
    std::optional<QDateTime> lastCheckDate_;
    QTimer* checkTimer_ = nullptr;

    // The latest operation of each kind.
    std::shared_ptr<Operation> check_;
    std::shared_ptr<Operation> download_;
    std::shared_ptr<Operation> install_;
};

}  // namespace AutoUpdateKit
