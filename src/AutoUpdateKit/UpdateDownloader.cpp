/*
 * Downloads a manifest's package over HTTP into a temporary file, then checks it and renames it on
 * a worker thread. download() first checks the manifest's version text, URL and stated size. It
 * then prepares the private folder, requires free space and opens a temporary ".part" file, and
 * hands the network reply and that file to a Transfer parented to the downloader. The Transfer
 * writes body data as it arrives and holds it to the stated size and an overall time limit; on
 * finish it moves its promise to a worker running verifyAndKeep, which checks the digest,
 * optionally the signature, and renames the file. Every failure ends the future with an
 * UpdateError, and cancelling the future aborts the reply.
 */
#include "AutoUpdateKit/UpdateDownloader.h"

#include "AutoUpdateKit/ChecksumVerifier.h"
#include "AutoUpdateKit/Futures.h"
#include "AutoUpdateKit/Limits.h"
#include "AutoUpdateKit/Logging.h"
#include "AutoUpdateKit/Network.h"
#include "AutoUpdateKit/PackageSignature.h"
#include "AutoUpdateKit/UpdateError.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace AutoUpdateKit {

namespace {

bool isZipArchive(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most four bytes are read; a file that cannot be opened or is shorter than four bytes
    // never matches, so it is stored with the "update" extension.
    const QByteArray magic = file.read(4);
    return magic == QByteArrayLiteral("PK\x03\x04") || magic == QByteArrayLiteral("PK\x05\x06");
}

// Checks the received file against the manifest, then gives it its final
// name. Runs on a worker thread; the received file is gone when it throws.
QString verifyAndKeep(const QString& received, const UpdateManifest& manifest, const QString& publicKey,
                      const QString& folder)
{
    // The digest is compared first, and the signature is checked only when a key is given;
    // anything thrown by these steps or by the rename lands in the catch below.
    try {
        const QString digest = ChecksumVerifier().sha256OfFile(received);
        if (digest != manifest.sha256)
            throw UpdateError::checksumMismatch(manifest.sha256, digest);
        if (!publicKey.trimmed().isEmpty())
            verifyPackageSignature(received, manifest.signature, publicKey);
        // The extension comes from the file's first bytes, not from the URL: version "2.1", build
        // 45 of a zip archive becomes "2.1-45.zip" in the folder.
        const QString extension = isZipArchive(received) ? QStringLiteral("zip") : QStringLiteral("update");
        const QString destination =
            QDir(folder).filePath(QStringLiteral("%1-%2.%3").arg(manifest.version).arg(manifest.buildNumber).arg(extension));
        // rename() replaces an earlier file of the same name in one step.
        if (std::rename(QFile::encodeName(received).constData(), QFile::encodeName(destination).constData()) != 0)
            throw StepError::file(QStringLiteral("Cannot move the package to %1: %2")
                                      .arg(destination, QString::fromLocal8Bit(std::strerror(errno))));
        return destination;
    } catch (...) {
        // Removal runs for every exception, a failed rename included, so a rejected package never
        // stays in the folder; the exception then continues unchanged.
        QFile::remove(received);
        throw;
    }
}

}  // namespace

// One package transfer: streams the body into a private temporary file and
// ends the promise once the file is verified and in place.
class UpdateDownloader::Transfer : public QObject {
public:
    // Takes ownership of the reply by parenting it, starts the promise and arms the whole-download
    // timer; from then on the reply's readyRead and finished signals drive the transfer.
    Transfer(QNetworkReply* reply, std::unique_ptr<QTemporaryFile> file, UpdateManifest manifest, Options options)
        : reply_(reply), file_(std::move(file)), manifest_(std::move(manifest)), options_(std::move(options))
    {
        reply_->setParent(this);
        promise_.start();
        // Cancelling the future aborts the reply, which then emits finished; finish() sees the
        // cancelled promise and only ends it, and the temporary file, still set to auto-remove,
        // goes with the Transfer.
        detail::whenCanceled(promise_.future(), this, [this] { reply_->abort(); });
        connect(reply_, &QNetworkReply::readyRead, this, &Transfer::receive);
        connect(reply_, &QNetworkReply::finished, this, &Transfer::finish);
        // The request's transfer timeout fires only when no data flows; this single-shot timer
        // bounds the whole download (3,600,000 ms gives "3600 seconds" in the message) and reports
        // a timeout through stop().
        limit_ = new QTimer(this);
        limit_->setSingleShot(true);
        connect(limit_, &QTimer::timeout, this, [this] {
            stop(StepError(QStringLiteral("Network"), QNetworkReply::TimeoutError,
                           QStringLiteral("The download took longer than %1 seconds")
                               .arg(static_cast<double>(options_.resourceTimeout.count()) / 1000.0)));
        });
        limit_->start(options_.resourceTimeout);
    }

    QFuture<QString> future() { return promise_.future(); }

private:
    // Writes what has arrived; nothing is kept of an answer other than 200.
    void receive()
    {
        // Reading drains the reply even when the data is then dropped.
        if (!reply_->isReadable())
            return;
        const QByteArray data = reply_->readAll();
        // After a failure, or for any status other than 200, data is dropped; finish() reports the
        // status through requireStatusOK.
        if (failure_ || reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        received_ += data.size();
        // With a stated size of 1000, the chunk that brings the count to 1001 stops the transfer
        // before it is written, so the file never exceeds the stated size.
        if (received_ > manifest_.fileSize) {
            stop(StepError::library(-1, QStringLiteral("The package is larger than the %1 bytes the manifest states")
                                            .arg(manifest_.fileSize)));
            return;
        }
        if (file_->write(data) != data.size())
            stop(StepError::file(QStringLiteral("Cannot write %1: %2").arg(file_->fileName(), file_->errorString())));
    }

    void stop(const StepError& reason)
    {
        // Only the first failure is kept, so a later one cannot replace the real cause; abort()
        // then makes the reply emit finished, where the stored failure is raised.
        if (!failure_)
            failure_ = std::make_exception_ptr(UpdateError::downloadFailed(reason));
        reply_->abort();
    }

    void finish()
    {
        // Takes any data still buffered when finished arrives.
        receive();
        limit_->stop();
        // Deletion waits for the event loop, so the members stay usable for the rest of this call;
        // verify() moves the promise out before then.
        deleteLater();
        if (promise_.isCanceled()) {
            promise_.finish();
            return;
        }
        try {
            // The checks run in order: a recorded failure, then the HTTP status, then an exact
            // size match (a body shorter than stated fails too), then flushing the file.
            if (failure_)
                std::rethrow_exception(failure_);
            detail::requireStatusOK(*reply_, options_.requestTimeout);
            if (received_ != manifest_.fileSize)
                throw UpdateError::downloadFailed(StepError::library(
                    -1, QStringLiteral("The package holds %1 bytes, the manifest states %2").arg(received_).arg(manifest_.fileSize)));
            if (!file_->flush())
                throw UpdateError::downloadFailed(
                    StepError::file(QStringLiteral("Cannot write %1: %2").arg(file_->fileName(), file_->errorString())));
        } catch (...) {
            promise_.setException(std::current_exception());
            promise_.finish();
            return;
        }
        // From here the worker owns the file: it keeps or removes it.
        file_->setAutoRemove(false);
        // The worker reopens the file by name; the QTemporaryFile object itself is destroyed later
        // with the Transfer.
        file_->close();
        verify(file_->fileName());
    }

    void verify(const QString& received)
    {
        // The promise moves into a shared pointer because the Transfer is deleted while the worker
        // still runs; both continuation branches hold a copy of it.
        auto promise = std::make_shared<QPromise<QString>>(std::move(promise_));
        auto work = detail::runOnWorker<QString>(
            [received, manifest = manifest_, key = options_.publicKey, folder = options_.folder](const auto&) {
                try {
                    return verifyAndKeep(received, manifest, key, folder);
                } catch (const UpdateError&) {
                    // UpdateErrors such as checksumMismatch pass through unchanged; any other
                    // exception is wrapped as downloadFailed.
                    throw;
                } catch (...) {
                    throw UpdateError::downloadFailed(std::current_exception());
                }
            });
        // Sync launch runs the continuation in the thread that completes the work; it touches only
        // the shared promise.
        work.then(QtFuture::Launch::Sync, [promise](const QString& path) {
                promise->addResult(path);
                promise->finish();
            })
            .onFailed([promise] {
                promise->setException(std::current_exception());
                promise->finish();
            });
    }

    QNetworkReply* reply_;
    QTimer* limit_ = nullptr;
    std::unique_ptr<QTemporaryFile> file_;
    UpdateManifest manifest_;
    Options options_;
    QPromise<QString> promise_;
    qint64 received_ = 0;
    std::exception_ptr failure_;
};

// The network manager is held by unique_ptr rather than by the QObject tree, so it is still alive
// when the destructor deletes the transfers.
UpdateDownloader::UpdateDownloader(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), network_(std::make_unique<QNetworkAccessManager>())
{
}

UpdateDownloader::~UpdateDownloader()
{
    // The transfers (and their replies) go before the network manager they came from.
    const QObjectList transfers = children();
    // The child list is copied first because deleting a child removes it from children().
    qDeleteAll(transfers);
}

QFuture<QString> UpdateDownloader::download(const UpdateManifest& manifest)
{
    // Each refusal returns an already failed future instead of throwing, so callers meet every
    // error through the future.
    if (!isSafeVersionText(manifest.version)) {
        qCWarning(lcAutoUpdateKit) << "Refusing a manifest whose version is no safe file name:" << manifest.version;
        return detail::failedFuture<QString>(UpdateError::invalidManifest());
    }
    if (!detail::isPermittedURL(manifest.downloadURL, options_.allowPlainHttpToLoopback)) {
        qCWarning(lcAutoUpdateKit) << "Refusing the package URL" << manifest.downloadURL << "(https is required)";
        return detail::failedFuture<QString>(UpdateError::invalidManifest());
    }
    // The stated size bounds what is received, so it must be one.
    if (manifest.fileSize <= 0 || manifest.fileSize > kMaximumPackageSize) {
        qCWarning(lcAutoUpdateKit) << "Refusing a manifest whose package size" << manifest.fileSize
                                   << "is not from 1 to" << kMaximumPackageSize << "bytes";
        return detail::failedFuture<QString>(UpdateError::invalidManifest());
    }
    std::unique_ptr<QTemporaryFile> file;
    try {
        // An UpdateError from these steps is passed on as it is; a StepError is wrapped as
        // downloadFailed.
        ensurePrivateFolder(options_.folder);
        requireFreeSpace(manifest.fileSize, options_.folder, options_.freeSpace);
        // QTemporaryFile replaces the XXXXXX with a unique suffix and removes the file on
        // destruction unless auto-remove is turned off.
        file = std::make_unique<QTemporaryFile>(QDir(options_.folder).filePath(QStringLiteral("download-XXXXXX.part")));
        if (!file->open())
            throw StepError::file(
                QStringLiteral("Cannot create a file in %1: %2").arg(options_.folder, file->errorString()));
    } catch (const UpdateError& e) {
        return detail::failedFuture<QString>(e);
    } catch (const StepError& e) {
        return detail::failedFuture<QString>(UpdateError::downloadFailed(e));
    }

    QNetworkRequest request(manifest.downloadURL);
    // This limit applies to a gap in the data; the Transfer's timer bounds the whole download
    // separately.
    request.setTransferTimeout(static_cast<int>(options_.requestTimeout.count()));
    auto* transfer = new Transfer(network_->get(request), std::move(file), manifest, options_);
    // Parenting ties the transfer to the downloader, whose destructor deletes any that are left.
    transfer->setParent(this);
    return transfer->future();
}

}  // namespace AutoUpdateKit
