#include "audio/RecordingFiles.h"

#include <QStandardPaths>

namespace ondral {

QString defaultRecordingsFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/Ondral/Recordings");
}

QString recordingFileName(const QDateTime& localTime, const QString& uuidText)
{
    return QStringLiteral("recording_%1_%2.m4a")
        .arg(localTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")), uuidText.left(8));
}

}  // namespace ondral
