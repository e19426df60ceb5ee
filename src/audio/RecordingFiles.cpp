#include "audio/RecordingFiles.h"

#include "audio/FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ondral {

QString defaultRecordingsFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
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
    return QStringLiteral("recording_%1_%2.m4a")
        .arg(localTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")), uuidText.left(8));
}

}  // namespace ondral
