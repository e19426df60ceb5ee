#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/mount.h>

namespace ondral::test {

// A file system of its own, `bytes` large (whole pages), mounted over
// `folder` while it lives: a disk that can be filled up without touching the
// machine's. Mounting needs root (CAP_SYS_ADMIN); without it the test says
// why it cannot run (unavailable()).
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, qint64 bytes) : folder_(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("ondral-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            return;
        problem_ = QStringLiteral("a small file system cannot be mounted over %1 (%2); the test needs root")
                       .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallFileSystem()
    {
        if (!problem_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Why there is no such file system, or nothing when it is mounted.
    const std::optional<QString>& unavailable() const { return problem_; }

    qint64 availableBytes() const { return QStorageInfo(folder_).bytesAvailable(); }

    // Fills it with a file of zeros until no more than `bytesLeft` are free
    // (or the disk is full); whether anything was written.
    bool fill(qint64 bytesLeft = 0)
    {
        QFile filler(folder_ + QStringLiteral("/filler-") + QString::number(++fillers_));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray page(4096, '\0');
        qint64 written = 0;
        while (availableBytes() > bytesLeft && filler.write(page) == page.size() && filler.flush())
            written += page.size();
        return written > 0;
    }

private:
    QString folder_;
    std::optional<QString> problem_;
    int fillers_ = 0;
};

}  // namespace ondral::test
