/*
 * Handles the recordings' folder and files. It locates the folder and creates it private to the
 * user, names files by local time and UUID prefix, lists them by that pattern, and removes those
 * whose writing never finished. isCompleteM4a walks the top-level MP4 boxes to decide whether a
 * file is complete. removeUnfinishedRecordings applies that check to each named file and logs each
 * removal or failed removal.
 */
#include "audio/RecordingFiles.h"

#include "audio/FileSystemError.h"
#include "core/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

namespace ondral {

QString defaultRecordingsFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty location gives an empty result instead of a path under the file system root.
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/Ondral/Recordings");
}

void makePrivateFolder(const QString& folder)
{
    constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                           | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo info(folder);
    if (info.isDir()) {
        // Folders made before recordings were kept private.
        const QFile::Permissions permissions = info.permissions() & (kOwnerOnly | kOthers);
        if (permissions != kOwnerOnly && !QFile::setPermissions(folder, kOwnerOnly))
            throw FileSystemError(QStringLiteral("Could not make the folder %1 private").arg(folder), folder);
        return;
    }
    // The folder itself is made private from the start; its parents as usual.
    if (!QDir().mkpath(info.absolutePath()) || !QDir().mkdir(folder, kOwnerOnly))
        throw FileSystemError(QStringLiteral("Could not create the folder %1").arg(folder), folder);
}

QString recordingFileName(const QDateTime& localTime, const QString& uuidText)
{
    // Only the first eight characters of the UUID text are kept, so two recordings in the same
    // second differ unless those characters match.
    return QStringLiteral("recording_%1_%2.m4a")
        .arg(localTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")), uuidText.left(8));
}

QStringList recordingFileNames(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("recording_*.m4a")}, QDir::Files);
}

bool isCompleteM4a(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    bool indexed = false;
    // Each pass reads the header at `at` and jumps by the box length. The loop ends exactly at the
    // file size, or stops with false on a box that overruns the file.
    for (qint64 at = 0; at < size;) {
        // A box: its length (32 bits; 1: 64 bits follow; 0: to the end of the file) and its type.
        if (!file.seek(at))
            return false;
        const QByteArray header = file.read(16);
        // Fewer than 8 bytes cannot hold a length and a type, as in a file cut off inside a
        // header.
        if (header.size() < 8)
            return false;
        quint64 length = qFromBigEndian<quint32>(header.constData());
        // A 64-bit length needs all 16 header bytes; with only 8 to 15 bytes, the length stays 1
        // and is rejected below as under 8.
        if (length == 1 && header.size() == 16)
            length = qFromBigEndian<quint64>(header.constData() + 8);
        else if (length == 0)
            length = quint64(size - at);
        // In a 1000-byte file, a box at 900 that claims 200 bytes overruns the 100 remaining, so
        // the file counts as incomplete.
        if (length < 8 || length > quint64(size - at))
            return false;
        // The index may be any top-level box, but the boxes must still fill the file for the
        // result to be true.
        indexed = indexed || header.mid(4, 4) == "moov";
        at += qint64(length);
    }
    return indexed;
}

void removeUnfinishedRecordings(const QString& folder, const QStringList& names)
{
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        // Unreadable files are skipped, since they cannot be checked.
        if (!QFileInfo(path).isReadable() || isCompleteM4a(path))
            continue;
        const bool removed = QFile::remove(path);
        // A failed removal is logged as a warning, and the loop goes on with the next name.
        AppLogger::log(removed ? LogLevel::Info : LogLevel::Warning, LogCategory::Recording, [&] {
            return (removed ? QStringLiteral("Removed the unfinished recording ")
                            : QStringLiteral("Could not remove the unfinished recording ")) + name;
        });
    }
}

}  // namespace ondral
