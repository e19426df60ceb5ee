/*
 * Provides file-system helpers for the update steps: checking free space on a volume, creating or
 * tightening a private working folder, and naming the default working folder. requireFreeSpace
 * takes its probe as a parameter, so availableBytes or any other function can supply the figure.
 */
#include "AutoUpdateKit/FileSystem.h"

#include "AutoUpdateKit/UpdateError.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AutoUpdateKit {

std::optional<qint64> availableBytes(const QString& path)
{
    const QStorageInfo volume(path);
    // An invalid or not-ready volume gives no figure rather than zero.
    if (!volume.isValid() || !volume.isReady())
        return std::nullopt;
    return volume.bytesAvailable();
}

void requireFreeSpace(qint64 required, const QString& path, const FreeSpaceProbe& freeSpace)
{
    const auto available = freeSpace(path);
    // An unknown figure lets the step go ahead. For example, required 500 with 400 available
    // throws with both numbers.
    if (available && *available < required)
        throw UpdateError::diskSpaceInsufficient(required, *available);
}

namespace {

QString systemReason()
{
    // Reads errno, so it must run right after the call that failed.
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

void ensurePrivateFolder(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw StepError::file(QStringLiteral("Cannot create the folder %1").arg(parent));
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted; the folder that already exists is checked below. A fresh folder's mode
    // can be narrowed by the umask, and the fchmod below corrects it.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw StepError::file(QStringLiteral("Cannot create the folder %1: %2").arg(path, systemReason()));
    // Opened without following a link, so the checks and the mode change act on one folder.
    const int folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        throw StepError::file(QStringLiteral("The folder %1 cannot be opened as a folder: %2").arg(path, systemReason()));
    struct stat status {};
    // A failed fstat counts as not owned.
    const bool owned = ::fstat(folder, &status) == 0 && status.st_uid == ::geteuid();
    QString modeFailure;
    // The 07777 mask includes the setuid, setgid and sticky bits, so a mode such as 01700 is also
    // reset to 0700.
    if (owned && (status.st_mode & 07777) != 0700 && ::fchmod(folder, 0700) != 0)
        modeFailure = systemReason();
    ::close(folder);
    if (!owned)
        throw StepError::file(QStringLiteral("The folder %1 does not belong to this user").arg(path));
    if (!modeFailure.isEmpty())
        throw StepError::file(QStringLiteral("Cannot make the folder %1 private: %2").arg(path, modeFailure));
}

QString defaultWorkingFolder(const QString& name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(name);
}

}  // namespace AutoUpdateKit
