#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace AutoUpdateKit {

// One entry of a zip archive, as its central directory states it.
struct ZipListingEntry {
    enum class Kind { file, folder, link };

    QString path;  // relative, "/"-separated, without a trailing "/"
    Kind kind;
    qint64 size;  // the bytes it unpacks to (a link: its target text)

    friend bool operator==(const ZipListingEntry&, const ZipListingEntry&) = default;
};

// The entries of the zip archive at `path`, read from its central directory
// without unpacking anything. Throws StepError, naming the reason, for an
// archive that is not one plain zip archive (split, zip64, encrypted, another
// compression than stored or deflated) and for any entry that would not land
// inside the folder it is unpacked into as the listing says: an absolute
// path, a "..", "." or empty component, a backslash or control character, a
// name twice, an entry below a file or link, a device or other special file.
QList<ZipListingEntry> readZipListing(const QString& path);
// The same for an archive in memory.
QList<ZipListingEntry> listZipArchive(QByteArrayView archive);

}  // namespace AutoUpdateKit
