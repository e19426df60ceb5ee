#pragma once

#include <QString>

namespace ondral::platform {

// Disk room held for a file that another writer (the muxer) fills while it
// grows: room set aside beyond its end where the file system can
// (fallocate), and room claimed by writing zeros ahead of that writer, which
// holds on every file system, also once the set-aside room is gone. Cutting
// the file to its length gives back whatever it does not use.
class FileRoom {
public:
    // Opens the existing file at `path` for writing; what it holds by then
    // counts as claimed, and its writer stays within what is claimed from
    // then on. Throws AudioWriterError.
    explicit FileRoom(const QString& path);
    ~FileRoom();
    FileRoom(const FileRoom&) = delete;
    FileRoom& operator=(const FileRoom&) = delete;

    // Sets `bytes` aside from the start of the file, where the file system
    // can. Throws AudioWriterError (disk full) when the disk has not that much room.
    void setAside(qint64 bytes);
    // Makes sure the file's first `end` bytes are on disk, claiming `ahead`
    // bytes more whenever it writes, so that the disk is not asked at every
    // call. False when the disk has no room for them; throws
    // AudioWriterError for any other failure.
    bool claim(qint64 end, qint64 ahead);
    // Cuts the file to `length`, giving back all room beyond it.
    void cutTo(qint64 length);

private:
    int file_ = -1;
    qint64 claimed_ = 0;
};

}  // namespace ondral::platform
