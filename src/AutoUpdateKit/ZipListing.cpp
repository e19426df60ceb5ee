/*
 * Lists a zip archive from its central directory and refuses any archive or entry that unpacking
 * could place outside the target folder, or that the listing does not describe faithfully. findEnd
 * finds the end record and rules out split, zip64 and prefixed archives. listZipArchive then walks
 * each central record, cross-checks it against its local header, validates the name with
 * checkedPath, and classifies the entry with kindOf. checkTree makes a final pass over the whole
 * list for duplicates and entries nested under files or links. Every refusal is a StepError.
 */
#include "AutoUpdateKit/ZipListing.h"

#include "AutoUpdateKit/UpdateError.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <sys/stat.h>

namespace AutoUpdateKit {

namespace {

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr qint64 kEndSize = 22;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kLongestComment = 0xffff;

constexpr quint16 kEncrypted = 0x0001;
constexpr quint16 kStrongEncryption = 0x0040;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint32 kMsDosFolder = 0x10;

// Every rejection in this file goes through here, so all of them share the same StepError form.
[[noreturn]] void refuse(const QString& reason)
{
    throw StepError::library(-1, reason);
}

// Little-endian reads inside the mapped archive; every range is checked first.
class Bytes {
public:
    // No bounds are kept or checked here; every caller checks the range before reading.
    Bytes(const uchar* data, qint64 size) : data_(data), size_(size) {}

    qint64 size() const { return size_; }
    quint16 u16(qint64 offset) const { return quint16(data_[offset] | data_[offset + 1] << 8); }
    // Little-endian: bytes 01 02 03 04 read as 0x04030201.
    quint32 u32(qint64 offset) const { return quint32(u16(offset)) | quint32(u16(offset + 2)) << 16; }
    QByteArray slice(qint64 offset, qint64 length) const
    {
        return QByteArray(reinterpret_cast<const char*>(data_ + offset), length);
    }

private:
    const uchar* data_;
    qint64 size_;
};

struct EndRecord {
    qint64 offset;
    qint64 entryCount;
    qint64 directoryOffset;
    qint64 directorySize;
};

// The end-of-central-directory record: the one whose comment reaches exactly to the end.
EndRecord findEnd(const Bytes& bytes)
{
    const qint64 earliest = std::max<qint64>(0, bytes.size() - kEndSize - kLongestComment);
    // Scans backward at most 0xffff bytes beyond the minimum record, the longest comment possible.
    // Example: a 1000-byte archive with no comment matches at offset 978, since 978 + 22 + 0 ==
    // 1000. A signature whose comment length does not reach the exact end is skipped, which rules
    // out look-alike bytes inside a comment.
    for (qint64 offset = bytes.size() - kEndSize; offset >= earliest; --offset) {
        if (bytes.u32(offset) != kEndSignature || offset + kEndSize + bytes.u16(offset + 20) != bytes.size())
            continue;
        // Disk numbers at +4 and +6 must be zero, and the entries on this disk (+8) must equal the
        // total (+10); otherwise the archive spans several parts.
        if (bytes.u16(offset + 4) != 0 || bytes.u16(offset + 6) != 0 || bytes.u16(offset + 8) != bytes.u16(offset + 10))
            refuse(QStringLiteral("the archive is split into parts"));
        const EndRecord end{offset, bytes.u16(offset + 10), bytes.u32(offset + 16), bytes.u32(offset + 12)};
        // Any field at its all-ones sentinel, or a zip64 locator directly before the record, means
        // the real values live elsewhere, so the values read here cannot be trusted.
        const bool zip64 = end.entryCount == 0xffff || end.directoryOffset == 0xffffffff ||
                           end.directorySize == 0xffffffff ||
                           (offset >= kZip64LocatorSize && bytes.u32(offset - kZip64LocatorSize) == kZip64LocatorSignature);
        if (zip64)
            refuse(QStringLiteral("the archive is in the zip64 form"));
        // Nothing may stand before the archive or between its parts: every offset means what it says.
        if (end.directoryOffset + end.directorySize != offset)
            refuse(QStringLiteral("the archive's central directory is not where its end record places it"));
        return end;
    }
    refuse(QStringLiteral("the package is not a zip archive"));
}

// The entry's path without its trailing "/", or a refusal naming what is wrong with `name`.
QString checkedPath(const QByteArray& name)
{
    // Converting back and comparing catches invalid UTF-8, which fromUtf8 replaces with substitute
    // characters.
    const QString text = QString::fromUtf8(name);
    const QString shown = QStringLiteral("\"%1\"").arg(text.left(200));
    if (text.toUtf8() != name)
        refuse(QStringLiteral("the entry %1 is not named in UTF-8").arg(shown));
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'\\')
            refuse(QStringLiteral("the entry %1 holds a control character or backslash").arg(shown));
    }
    if (text.startsWith(u'/'))
        refuse(QStringLiteral("the entry %1 has an absolute path").arg(shown));
    // Only one trailing "/" is removed. "a//" leaves "a/", whose empty last part is refused. An
    // empty name splits into one empty part and is refused too.
    const QString path = text.endsWith(u'/') ? text.chopped(1) : text;
    for (const QStringView part : QStringView(path).split(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..")
            refuse(QStringLiteral("the entry %1 leads outside the folder it unpacks into").arg(shown));
    }
    return path;
}

ZipListingEntry::Kind kindOf(const QString& name, quint32 externalAttributes)
{
    // Unix modes stand in the high half (Info-ZIP and most writers put them there for any host).
    const quint32 mode = externalAttributes >> 16;
    // S_IFLNK, S_IFDIR and S_IFREG are told apart by the whole type field, because their bits
    // overlap.
    switch (mode & S_IFMT) {
    case S_IFLNK:
        return ZipListingEntry::Kind::link;
    case S_IFDIR:
        return ZipListingEntry::Kind::folder;
    case S_IFREG:
        return name.endsWith(u'/') ? ZipListingEntry::Kind::folder : ZipListingEntry::Kind::file;
    case 0:
        // A mode of zero means the writer recorded no Unix type. The trailing "/" or the MS-DOS
        // folder bit (0x10) then decides.
        return name.endsWith(u'/') || (externalAttributes & kMsDosFolder) ? ZipListingEntry::Kind::folder
                                                                          : ZipListingEntry::Kind::file;
    default:
        // FIFOs, sockets and devices land here; refuse never returns, so no value follows.
        refuse(QStringLiteral("the entry \"%1\" is a device or other special file").arg(name.left(200)));
    }
}

// Refuses names that repeat and entries below a file or a link.
void checkTree(const QList<ZipListingEntry>& entries)
{
    QHash<QString, ZipListingEntry::Kind> kinds;
    for (const ZipListingEntry& entry : entries) {
        // Paths have already lost their trailing "/", so "a" and "a/" collide here and are
        // refused.
        if (kinds.contains(entry.path))
            refuse(QStringLiteral("the entry \"%1\" appears twice").arg(entry.path.left(200)));
        kinds.insert(entry.path, entry.kind);
    }
    for (const ZipListingEntry& entry : entries) {
        // Checks every proper prefix, e.g. "a" and "a/b" for "a/b/c". Ancestors that are not
        // listed count as implied folders and pass.
        for (qsizetype slash = entry.path.indexOf(u'/'); slash >= 0; slash = entry.path.indexOf(u'/', slash + 1)) {
            const auto above = kinds.constFind(entry.path.left(slash));
            if (above != kinds.cend() && *above != ZipListingEntry::Kind::folder)
                refuse(QStringLiteral("the entry \"%1\" lies below a file or link").arg(entry.path.left(200)));
        }
    }
}

}  // namespace

QList<ZipListingEntry> readZipListing(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StepError::file(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    // An empty file is passed on as an empty view, so it gets the same "not a zip archive" refusal
    // as other short input, without mapping zero bytes.
    if (size == 0)
        return listZipArchive({});
    const uchar* data = file.map(0, size);
    if (!data)
        throw StepError::file(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // The map stays valid only while file is open, so listing finishes before this function
    // returns.
    return listZipArchive(QByteArrayView(data, size));
}

QList<ZipListingEntry> listZipArchive(QByteArrayView archive)
{
    if (archive.size() < kEndSize)
        refuse(QStringLiteral("the package is not a zip archive"));
    const Bytes bytes(reinterpret_cast<const uchar*>(archive.data()), archive.size());

    const EndRecord end = findEnd(bytes);
    QList<ZipListingEntry> entries;
    qint64 offset = end.directoryOffset;
    for (qint64 i = 0; i < end.entryCount; ++i) {
        // findEnd put the directory at 0 or later, before the end record: this bound keeps every read in range.
        if (offset + kCentralSize > end.offset || bytes.u32(offset) != kCentralSignature)
            refuse(QStringLiteral("the archive's central directory is damaged"));
        const quint16 flags = bytes.u16(offset + 8);
        const quint16 method = bytes.u16(offset + 10);
        const quint32 compressedSize = bytes.u32(offset + 20);
        const quint32 unpackedSize = bytes.u32(offset + 24);
        const qint64 nameLength = bytes.u16(offset + 28);
        const qint64 recordLength = kCentralSize + nameLength + bytes.u16(offset + 30) + bytes.u16(offset + 32);
        const quint32 externalAttributes = bytes.u32(offset + 38);
        const qint64 localOffset = bytes.u32(offset + 42);
        if (offset + recordLength > end.offset)
            refuse(QStringLiteral("the archive's central directory is damaged"));
        const QByteArray name = bytes.slice(offset + kCentralSize, nameLength);

        if (flags & (kEncrypted | kStrongEncryption))
            refuse(QStringLiteral("the archive is encrypted"));
        if (method != kStored && method != kDeflated)
            refuse(QStringLiteral("the archive uses compression method %1").arg(method));
        // A start disk of 0xffff is also a zip64 sentinel, so it is checked before the general
        // non-zero disk test below.
        if (compressedSize == 0xffffffff || unpackedSize == 0xffffffff || localOffset == 0xffffffff ||
            bytes.u16(offset + 34) == 0xffff)
            refuse(QStringLiteral("the archive is in the zip64 form"));
        if (bytes.u16(offset + 34) != 0)
            refuse(QStringLiteral("the archive is split into parts"));
        // The entry's own header must agree on the name and lie before the central directory.
        if (localOffset + kLocalSize + nameLength > end.directoryOffset || bytes.u32(localOffset) != kLocalSignature ||
            bytes.u16(localOffset + 26) != nameLength || bytes.slice(localOffset + kLocalSize, nameLength) != name)
            refuse(QStringLiteral("the archive's entry headers disagree with its central directory"));

        const QString entryPath = checkedPath(name);
        // kindOf receives the raw name, because the trailing "/" that checkedPath removed is part
        // of how it decides a folder. The size is the 32-bit unpacked size.
        entries.append({entryPath, kindOf(QString::fromUtf8(name), externalAttributes), unpackedSize});
        offset += recordLength;
    }
    // The records must fill the directory exactly; leftover bytes mean the entry count and the
    // directory size disagree.
    if (offset != end.offset)
        refuse(QStringLiteral("the archive's central directory is damaged"));
    checkTree(entries);
    return entries;
}

}  // namespace AutoUpdateKit
