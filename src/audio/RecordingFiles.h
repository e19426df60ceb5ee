#pragma once

#include <QDateTime>
#include <QString>

namespace ondral {

// The folder of the recordings: "Ondral/Recordings" in the user's data folder
// (~/.local/share unless XDG_DATA_HOME says otherwise); empty when there is none.
QString defaultRecordingsFolder();

// Makes `folder` (and its missing parents) readable by the user alone; an
// existing folder is narrowed to the user too. Throws FileSystemError.
void makePrivateFolder(const QString& folder);

// "recording_<yyyy-MM-dd_HH-mm-ss>_<first 8 characters of the UUID text>.m4a",
// the date and time as given (the caller passes local time).
QString recordingFileName(const QDateTime& localTime, const QString& uuidText);

}  // namespace ondral
