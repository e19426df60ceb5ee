#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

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

// The names of the recordings in `folder`, as recordingFileName() names them.
QStringList recordingFileNames(const QString& folder);

// Whether the M4A file at `path` was completed: its top-level boxes fill it
// exactly, the index ("moov") among them. A file whose writing ended before
// its index (a crash, a quit while a recording started) holds no playable audio.
bool isCompleteM4a(const QString& path);

// Removes those of the recordings `names` in `folder` that were never
// completed, and the room they hold with them; the others stay.
void removeUnfinishedRecordings(const QString& folder, const QStringList& names);

}  // namespace ondral
