/*
 * Holds disk room for a file that another writer grows. The constructor opens the existing file
 * and counts its current size as claimed. `setAside` reserves room past the end with `fallocate`
 * without changing the size, and `claim` writes zeros ahead so later writes land on blocks already
 * on disk. `cutTo` truncates the file when it is finished. Failures throw `AudioWriterError`,
 * marked DiskFull for no space or an exceeded quota.
 */
#include "platform/linux/FileRoom.h"

#include "platform/AudioFileWriter.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondral::platform {

namespace {

// Both a full disk and an exceeded disk quota count as no room.
bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

[[noreturn]] void fail(const char* what, int error)
{
    throw AudioWriterError(QStringLiteral("%1 failed: %2")
                               .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)))
                               .toStdString(),
                           isNoRoom(error) ? AudioWriterError::Cause::DiskFull : AudioWriterError::Cause::Other);
}

}  // namespace

FileRoom::FileRoom(const QString& path)
{
    file_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    struct stat status {};
    if (file_ < 0 || ::fstat(file_, &status) != 0) {
        // errno is saved first, because `close` can overwrite it before `fail` reads it.
        const int error = errno;
        if (file_ >= 0)
            ::close(file_);
        fail("Opening the audio file", error);
    }
    claimed_ = status.st_size;
}

FileRoom::~FileRoom()
{
    ::close(file_);
}

void FileRoom::setAside(qint64 bytes)
{
    // Beyond the file's end, which stays where its writer writes.
    if (::fallocate(file_, FALLOC_FL_KEEP_SIZE, 0, bytes) == 0)
        return;
    // A file system that cannot set room aside is written without; claimed room still holds.
    if (isNoRoom(errno))
        fail("Setting aside room for the audio file", errno);
}

bool FileRoom::claim(qint64 end, qint64 ahead)
{
    // Nothing is written until the writer passes the claimed end, so zeros go out only once every
    // `ahead` bytes.
    if (claimed_ >= end)
        return true;
    static const QByteArray zeros(64 * 1024, '\0');
    // E.g. claimed 0, end 100, ahead 1 MiB: zeros are written in 64 KiB pieces up to 1 MiB + 100.
    const qint64 target = end + ahead;
    while (claimed_ < target) {
        const qint64 size = std::min<qint64>(target - claimed_, zeros.size());
        const ssize_t written = ::pwrite(file_, zeros.constData(), size_t(size), claimed_);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && !isNoRoom(errno))
            fail("Claiming room for the audio file", errno);
        // On no room (or a zero write) the loop stops; what was written stays claimed, and the
        // result says whether `end` was reached.
        if (written <= 0)
            break;
        claimed_ += written;
    }
    return claimed_ >= end;
}

void FileRoom::cutTo(qint64 length)
{
    if (::ftruncate(file_, length) != 0)
        fail("Giving back the audio file's unused room", errno);
    // Lowered to the new length, so a later claim writes zeros again past it.
    claimed_ = std::min(claimed_, length);
}

}  // namespace ondral::platform
