#pragma once

#include "AutoUpdateKit/FileSystem.h"
#include "AutoUpdateKit/UpdateManifest.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace AutoUpdateKit {

// How far a download has come.
struct DownloadProgress {
    qint64 bytesReceived;
    qint64 totalBytes;
    double percentComplete;  // 0.0 to 1.0
    std::optional<double> estimatedTimeRemaining;  // seconds
    std::optional<QString> downloadedFilePath;     // the verified package, once complete

    friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
};

struct UpdateDownloaderOptions {
    // Made private to the user (0700) before each download.
    QString folder = defaultWorkingFolder(QStringLiteral("AutoUpdateKit"));
    // An Ed25519 public key as PEM text; empty: signatures are not checked.
    QString publicKey;
    // Without data for this long, a transfer fails.
    std::chrono::milliseconds requestTimeout{60'000};
    // However steadily data flows, a transfer fails after this long.
    std::chrono::milliseconds resourceTimeout{3'600'000};
    bool allowPlainHttpToLoopback = false;
    FreeSpaceProbe freeSpace = &availableBytes;
};

class UpdateDownloaderProtocol {
public:
    virtual ~UpdateDownloaderProtocol() = default;
    // The path of the verified package; fails with an UpdateError.
    // Cancelling the future stops the transfer and removes what it received.
    virtual QFuture<QString> download(const UpdateManifest& manifest) = 0;
};

// Fetches a manifest's full package into the library's private folder and
// accepts it only when its size, SHA-256 digest and (with a public key) its
// Ed25519 signature match the manifest. The manifest must state a size from
// 1 byte to kMaximumPackageSize, and no more than that size is ever received. The file keeps its real type: a zip
// archive is stored as "<version>-<build>.zip", anything else as
// "<version>-<build>.update". Delta packages are never fetched.
// Confined to the thread that made it (the main thread); the digest and the
// signature are computed on a worker thread.
class UpdateDownloader : public QObject, public UpdateDownloaderProtocol {
    Q_OBJECT
public:
    using Options = UpdateDownloaderOptions;

    explicit UpdateDownloader(Options options = {}, QObject* parent = nullptr);
    ~UpdateDownloader() override;

    QFuture<QString> download(const UpdateManifest& manifest) override;

    const QString& temporaryDirectory() const { return options_.folder; }

private:
    class Transfer;

    Options options_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace AutoUpdateKit
