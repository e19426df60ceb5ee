/*
 * Installs a downloaded zip package over the configured or running application folder on a worker
 * thread. install() copies the options and hands installPackage to runOnWorker. installPackage
 * copies the package into a fresh private folder beside the installed one and checks its digest
 * and optional signature there. It checks the archive's listing and its unpacked size with unzip
 * -p, unpacks it with unzip and compares the result to the listing. It then swaps the folders by
 * two renames, putting the old folder back if the second fails, starts the new executable through
 * a delayed bash command and asks the application to quit.
 */
#include "AutoUpdateKit/UpdateInstaller.h"

#include "AutoUpdateKit/ApplicationFolder.h"
#include "AutoUpdateKit/ChecksumVerifier.h"
#include "AutoUpdateKit/Futures.h"
#include "AutoUpdateKit/Limits.h"
#include "AutoUpdateKit/Logging.h"
#include "AutoUpdateKit/PackageSignature.h"
#include "AutoUpdateKit/UpdateError.h"
#include "AutoUpdateKit/ZipListing.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace AutoUpdateKit {

namespace {

QString systemReason()
{
    // Reads errno, so it must run right after the failing call.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The raw text of a symbolic link.
QString linkText(const QString& path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    // Link text longer than the 4096-byte buffer is cut short; readlink adds no terminator, so
    // only `length` bytes are used, and a failure gives an empty string.
    return length < 0 ? QString() : QFile::decodeName(buffer.left(length));
}

bool isInside(const QString& path, const QString& folder)
{
    // The added slash keeps a sibling such as "/apps/Foo2" from counting as inside "/apps/Foo".
    return path == folder || path.startsWith(folder + u'/');
}

// Every link in `folder` must be relative and lead to something that exists
// inside it; the folder moves as a whole, so such links keep their meaning.
void refuseEscapingLinks(const QString& folder)
{
    // Both sides are canonical, so a chain of links is judged by where it finally ends; a dangling
    // link has an empty canonical path and is refused.
    const QString root = QFileInfo(folder).canonicalFilePath();
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (!entry.isSymLink())
            continue;
        const QString target = entry.canonicalFilePath();
        // Absolute link text is refused even when it resolves inside, because its meaning is fixed
        // to the current location of the folder, which is about to move.
        if (linkText(entry.filePath()).startsWith(u'/') || target.isEmpty() || !isInside(target, root))
            throw UpdateError::installationFailed(StepError::library(
                -1, QStringLiteral("The archive holds a link that points outside it: %1")
                        .arg(QDir(folder).relativeFilePath(entry.filePath()))));
    }
}

const QString kExtractionFailed = QStringLiteral("Failed to extract zip archive");

[[noreturn]] void refuseArchive(const QString& reason)
{
    // Every archive refusal carries the same prefix, e.g. "Failed to extract zip archive: it
    // unpacks to more than the 1000 bytes it states".
    throw UpdateError::installationFailed(StepError::library(-1, kExtractionFailed + QStringLiteral(": ") + reason));
}

// Copies the package into the private folder: from then on the bytes that
// are checked and the bytes that are unpacked are the same, out of anyone
// else's reach.
void copyPackage(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw StepError::file(QStringLiteral("Cannot open %1: %2").arg(from, source.errorString()));
    QFile copy(to);
    // NewOnly makes the open fail when `to` already exists, so nothing placed there beforehand is
    // reused.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StepError::file(QStringLiteral("Cannot create %1: %2").arg(to, copy.errorString()));
    const QString tooLarge = QStringLiteral("the package is larger than %1 bytes").arg(kMaximumPackageSize);
    // The size is checked before copying and the byte count again during it, since the source may
    // grow after its size was read.
    if (source.size() > kMaximumPackageSize)
        refuseArchive(tooLarge);
    QByteArray chunk(ChecksumVerifier::kChunkSize, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 read = source.read(chunk.data(), chunk.size());
        if (read < 0)
            throw StepError::file(QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
        if (read == 0)
            break;
        copied += read;
        if (copied > kMaximumPackageSize)
            refuseArchive(tooLarge);
        if (copy.write(chunk.constData(), read) != read)
            throw StepError::file(QStringLiteral("Cannot write %1: %2").arg(to, copy.errorString()));
    }
    // A failed flush counts as a failed copy, so the checks that follow never read a partly
    // written file.
    if (!copy.flush())
        throw StepError::file(QStringLiteral("Cannot write %1: %2").arg(to, copy.errorString()));
}

// Runs unzip, handing `takeOutput` its standard output as it comes; what
// `takeOutput` throws stops unzip.
void runUnzip(const QString& unzip, const QStringList& arguments, const std::function<void(const QByteArray&)>& takeOutput)
{
    QProcess process;
    // Options from the environment would change what is unpacked, and where.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("UNZIP"));
    environment.remove(QStringLiteral("UNZIPOPT"));
    process.setProcessEnvironment(environment);
    process.start(unzip, arguments);
    // waitForStarted(-1) waits without a limit; a failure to start becomes a "Process" StepError
    // carrying QProcess's error code.
    if (!process.waitForStarted(-1))
        throw StepError(QStringLiteral("Process"), process.error(),
                        QStringLiteral("Cannot start %1: %2").arg(unzip, process.errorString()));
    // Nothing may wait for an answer on standard input.
    process.closeWriteChannel();
    try {
        // Each pass waits at most one second and hands over whatever output came, even none, so a
        // throwing takeOutput can stop unzip mid-stream; the read after the loop takes what
        // remained at exit.
        while (process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(1000);
            takeOutput(process.readAllStandardOutput());
        }
        takeOutput(process.readAllStandardOutput());
    } catch (...) {
        // Killing and waiting ensures no unzip process outlives the refusal before the exception
        // continues.
        process.kill();
        process.waitForFinished(-1);
        throw;
    }
    // A crash counts as status -1, so only a normal exit with code 0 is accepted; at most 4096
    // bytes of standard error are logged.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (status != 0) {
        qCWarning(lcAutoUpdateKit).noquote() << unzip << "failed with" << status << ":"
                                             << process.readAllStandardError().left(4096);
        throw UpdateError::installationFailed(StepError::library(status, kExtractionFailed));
    }
}

// Refuses an archive whose listing is unsafe (ZipListing), larger than
// `maximumSize` unpacked, or larger than it states. Unzip writes whatever an
// entry's data inflates to, whatever size the entry states, so the bytes it
// would write are counted (unzip -p) before anything is unpacked.
QList<ZipListingEntry> checkArchive(const QString& unzip, const QString& archive, qint64 maximumSize,
                                    const std::function<void(qint64)>& requireSpace)
{
    QList<ZipListingEntry> listing;
    try {
        listing = readZipListing(archive);
    } catch (const StepError& e) {
        // A listing error becomes an extraction refusal, so a malformed archive is reported like
        // any other refused one.
        refuseArchive(e.description());
    }
    qint64 stated = 0;
    // Entries of 400 and 600 bytes state 1000 in all; that total is refused when maximumSize is
    // 999, and otherwise must fit in the free space.
    for (const ZipListingEntry& entry : listing)
        stated += entry.size;
    if (stated > maximumSize)
        refuseArchive(QStringLiteral("it unpacks to %1 bytes, more than the %2 allowed").arg(stated).arg(maximumSize));
    requireSpace(stated);

    qint64 written = 0;
    // unzip -p writes all entry data to standard output without creating files; with 1000 stated,
    // the chunk that takes the count to 1001 throws, and runUnzip kills unzip.
    runUnzip(unzip, {QStringLiteral("-p"), archive}, [&](const QByteArray& output) {
        written += output.size();
        if (written > stated)
            refuseArchive(QStringLiteral("it unpacks to more than the %1 bytes it states").arg(stated));
    });
    return listing;
}

// The unpacked tree must hold exactly the entries of the listing, of the
// listed kinds; where its links lead is checked once its top folder is known.
void verifyUnpacked(const QString& folder, const QList<ZipListingEntry>& listing)
{
    QHash<QString, ZipListingEntry::Kind> expected;
    for (const ZipListingEntry& entry : listing) {
        expected.insert(entry.path, entry.kind);
        // Each ancestor of a listed path is expected as a folder: "App/bin/tool" adds "App" and
        // "App/bin".
        for (qsizetype slash = entry.path.indexOf(u'/'); slash >= 0; slash = entry.path.indexOf(u'/', slash + 1))
            expected.insert(entry.path.left(slash), ZipListingEntry::Kind::folder);
    }
    const QDir root(folder);
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        const QString path = root.relativeFilePath(entry.filePath());
        // Links are tested first because isDir and isFile follow links; anything that is neither
        // link, folder nor file has no kind and is refused.
        const auto kind = entry.isSymLink() ? std::optional(ZipListingEntry::Kind::link)
                          : entry.isDir()   ? std::optional(ZipListingEntry::Kind::folder)
                          : entry.isFile()  ? std::optional(ZipListingEntry::Kind::file)
                                            : std::nullopt;
        const auto listed = expected.constFind(path);
        // The check runs one way: each entry on disk must appear in the listing with the same
        // kind.
        if (!kind || listed == expected.cend() || *listed != *kind)
            refuseArchive(QStringLiteral("unpacking it made \"%1\", which its listing does not state").arg(path));
    }
}

// Unpacks the checked `archive` into the empty folder `destination`; the
// path of the one folder at the archive's top.
QString extractZip(const QString& unzip, const QString& archive, const QList<ZipListingEntry>& listing,
                   const QString& destination)
{
    // unzip's output is read and discarded.
    runUnzip(unzip, {QStringLiteral("-q"), archive, QStringLiteral("-d"), destination}, [](const QByteArray&) {});
    verifyUnpacked(destination, listing);
    const QFileInfoList top =
        QDir(destination).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The top must hold exactly one real folder, such as "App", with nothing beside it; a
    // top-level link or file, or a second entry, is refused as an invalid manifest.
    if (top.size() != 1 || top.front().isSymLink() || !top.front().isDir()) {
        qCWarning(lcAutoUpdateKit) << "The package must hold exactly one application folder at its top; it holds"
                                   << top.size() << "entries";
        throw UpdateError::invalidManifest();
    }
    // Links are judged against that top folder because it is what gets renamed into place.
    refuseEscapingLinks(top.front().filePath());
    return top.front().filePath();
}

void removeEntry(const QString& path)
{
    const QFileInfo entry(path);
    // A dangling link does not exist for QFileInfo yet is still removed; a missing path is no
    // error.
    if (!entry.exists() && !entry.isSymLink())
        return;
    // A link to a folder is removed as a link, never followed.
    const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        throw StepError::file(QStringLiteral("Cannot remove %1").arg(path));
}

void installPackage(const UpdateInstallerOptions& options, const UpdateManifest& manifest, const QString& packagePath,
                    const std::function<bool()>& isCanceled)
{
    // The installed folder; a program run from elsewhere (a build tree) has none.
    std::optional<ApplicationFolder> installed =
        options.applicationFolder ? ApplicationFolder::at(*options.applicationFolder) : ApplicationFolder::running();
    if (!installed)
        throw UpdateError::applicationNotFound();
    const QString folder = installed->path;
    const QFileInfo folderInfo(folder);
    const QString parent = folderInfo.absolutePath();
    // For "/Apps/Foo" the backup is "/Apps/.Foo.backup", beside it on the same volume.
    const QString backup = QDir(parent).filePath(u'.' + folderInfo.fileName() + QStringLiteral(".backup"));

    if (!QFileInfo(packagePath).isFile())
        throw UpdateError::applicationNotFound();
    // A 100 MB package needs 300 MB free in the parent; the unpacked total is checked again once
    // it is known.
    requireFreeSpace(3 * QFileInfo(packagePath).size(), parent, options.freeSpace);

    // A fresh private folder beside the installed one: nothing left from
    // earlier installations can be taken, and the new folder moves into
    // place by a rename on the same volume.
    QTemporaryDir work(QDir(parent).filePath(u'.' + folderInfo.fileName() + QStringLiteral(".install-XXXXXX")));
    // The QTemporaryDir is removed on destruction, on every throw too; after the swap the new
    // folder lies outside it, so only the copy and leftovers go.
    if (!work.isValid())
        throw StepError::file(QStringLiteral("Cannot create a folder in %1: %2").arg(parent, work.errorString()));
    const QString package = work.filePath(QStringLiteral("package"));
    copyPackage(packagePath, package);

    // The digest and signature are checked on the private copy, the very bytes unzip reads later.
    const QString digest = ChecksumVerifier().sha256OfFile(package);
    if (digest != manifest.sha256)
        throw UpdateError::checksumMismatch(manifest.sha256, digest);
    if (!options.publicKey.trimmed().isEmpty())
        verifyPackageSignature(package, manifest.signature, options.publicKey);

    // The type comes from the given path's suffix, not from the copy's name: "dmg" gets its own
    // message, and anything other than "zip" is an invalid manifest.
    const QString type = QFileInfo(packagePath).suffix();
    if (type == u"dmg")
        throw UpdateError::installationFailed(
            StepError::library(-1, QStringLiteral("Disk images cannot be installed on this system")));
    if (type != u"zip")
        throw UpdateError::invalidManifest();

    // Space for the stated unpacked total is required in the parent, where the work folder lives.
    const auto listing = checkArchive(options.unzipProgram, package, options.maximumUnpackedSize,
                                      [&](qint64 size) { requireFreeSpace(size, parent, options.freeSpace); });
    const QString unpacked =
        extractZip(options.unzipProgram, package, listing, work.filePath(QStringLiteral("content")));
    // The unpacked folder must pass this check before anything installed is touched.
    if (!isValidApplicationFolder(unpacked))
        throw UpdateError::installationFailed(StepError::library(-1, QStringLiteral("Failed to verify installed app")));
    // Cancellation is honoured only up to here; returning leaves the installed folder as it was,
    // and the work folder is deleted.
    if (isCanceled())
        return;

    // The swap: the installed folder aside, the new one in its place.
    try {
        removeEntry(backup);  // left by an earlier installation whose relaunch failed
    } catch (const StepError& e) {
        throw UpdateError::installationFailed(e);
    }
    // Each rename call returns an empty string on success and the reason otherwise.
    if (const QString failure = options.rename(folder, backup); !failure.isEmpty())
        throw UpdateError::installationFailed(
            StepError::file(QStringLiteral("Cannot move %1 aside: %2").arg(folder, failure)));
    if (const QString failure = options.rename(unpacked, folder); !failure.isEmpty()) {
        // When the new folder cannot take the old one's place, the old one is renamed back; if
        // even that fails, the error states where it is kept.
        if (const QString restoreFailure = options.rename(backup, folder); !restoreFailure.isEmpty()) {
            qCCritical(lcAutoUpdateKit).noquote()
                << "The previous application could not be put back; it is kept at" << backup << ":" << restoreFailure;
            throw UpdateError::installationFailed(StepError::file(
                QStringLiteral("Cannot move the new application into place (%1) nor the previous one back (%2); "
                               "the previous application is kept at %3")
                    .arg(failure, restoreFailure, backup)));
        }
        throw UpdateError::installationFailed(
            StepError::file(QStringLiteral("Cannot move the new application into place: %1").arg(failure)));
    }

    // The new folder stays whatever happens now: it passed every check.
    const auto executable = ApplicationFolder::at(folder).value_or(ApplicationFolder{}).executablePath();
    // The command is built even without an executable, with an empty path, but it is started only
    // when there is one.
    const auto [program, arguments] = UpdateInstaller::relaunchCommand(executable.value_or(QString()), options.relaunchDelay);
    // On a failed start the backup stays, so the previous application can still be recovered from
    // it.
    if (!executable || !options.startDetached(program, arguments)) {
        qCWarning(lcAutoUpdateKit).noquote() << "The new application is installed but could not be started; "
                                                "the previous one is kept at"
                                             << backup;
        throw UpdateError::installationFailed(StepError::library(-1, QStringLiteral("Failed to relaunch the application")));
    }
    try {
        // A backup that cannot be removed after a successful start is only logged; the next
        // installation removes it first.
        removeEntry(backup);
    } catch (const StepError& e) {
        qCWarning(lcAutoUpdateKit).noquote() << e.what();
    }
    // Quitting is requested only after the new process has started; the relaunch delay gives the
    // application time to exit.
    options.requestQuit();
}

}  // namespace

UpdateInstaller::UpdateInstaller(Options options) : options_(std::move(options)) {}

QFuture<void> UpdateInstaller::install(const UpdateManifest& manifest, const QString& packagePath)
{
    // The lambda holds copies of the options, manifest and path; isCanceled is supplied by
    // runOnWorker.
    return detail::runOnWorker<void>([options = options_, manifest, packagePath](const auto& isCanceled) {
        try {
            installPackage(options, manifest, packagePath, isCanceled);
        } catch (const UpdateError& e) {
            qCWarning(lcAutoUpdateKit).noquote() << "Installation stopped:" << e.what();
            throw;
        } catch (...) {
            // Every failure leaves the worker as an UpdateError: other exceptions are wrapped as
            // installationFailed, and each is logged once.
            const UpdateError e = UpdateError::installationFailed(std::current_exception());
            qCWarning(lcAutoUpdateKit).noquote() << "Installation stopped:" << e.what();
            throw e;
        }
    });
}

std::pair<QString, QStringList> UpdateInstaller::relaunchCommand(const QString& executable, int delaySeconds)
{
    // bash sets $0 to "AutoUpdateKit-relaunch", $1 to the delay and $2 to the executable; as
    // arguments they stay out of the script text, so spaces or quotes in the path need no
    // escaping. With delay 2 it sleeps two seconds, then exec replaces bash with the program.
    return {QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"), QStringLiteral("sleep \"$1\" && exec \"$2\""), QStringLiteral("AutoUpdateKit-relaunch"),
             QString::number(delaySeconds), executable}};
}

QString renamePath(const QString& from, const QString& to)
{
    // std::rename does not fall back to copying, so a move across volumes fails, with the reason
    // read from errno.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return systemReason();
}

bool startDetachedProcess(const QString& program, const QStringList& arguments)
{
    // True once the process has started; it is not waited for.
    return QProcess::startDetached(program, arguments);
}

void quitApplicationSoon()
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is nothing to quit.
    if (!application)
        return;
    // The call is queued into the application's thread, because it is reached from the worker
    // running the installation; there the timer calls quit 500 ms later.
    QMetaObject::invokeMethod(
        application, [application] { QTimer::singleShot(500, application, &QCoreApplication::quit); },
        Qt::QueuedConnection);
}

}  // namespace AutoUpdateKit
