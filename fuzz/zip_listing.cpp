// The listing of an update package (a zip archive), as the installer reads it
// before anything is unpacked.
//
// What must hold: reading fails only with StepError; every listed entry has a
// relative path without empty, "." or ".." components, backslashes or control
// characters, appears once, lies below folders only, and states a size of at
// least 0 bytes.

#include "FuzzSupport.h"

#include "AutoUpdateKit/UpdateError.h"
#include "AutoUpdateKit/ZipListing.h"

#include <QHash>

using AutoUpdateKit::StepError;
using AutoUpdateKit::ZipListingEntry;
using ondral::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QList<ZipListingEntry> entries;
    try {
        entries = AutoUpdateKit::listZipArchive(QByteArrayView(data, static_cast<qsizetype>(size)));
    } catch (const StepError&) {
        return 0;
    }
    QHash<QString, ZipListingEntry::Kind> kinds;
    for (const ZipListingEntry& entry : entries) {
        check(!entry.path.startsWith(u'/'), "an absolute path was listed");
        for (const QStringView part : QStringView(entry.path).split(u'/'))
            check(!part.isEmpty() && part != u"." && part != u"..", "a path leading elsewhere was listed");
        for (const QChar c : entry.path)
            check(c.unicode() >= 0x20 && c.unicode() != 0x7f && c != u'\\', "a control character or backslash was listed");
        check(entry.size >= 0, "a negative size was listed");
        check(!kinds.contains(entry.path), "a path was listed twice");
        kinds.insert(entry.path, entry.kind);
    }
    for (const ZipListingEntry& entry : entries) {
        for (qsizetype slash = entry.path.indexOf(u'/'); slash >= 0; slash = entry.path.indexOf(u'/', slash + 1)) {
            const auto above = kinds.constFind(entry.path.left(slash));
            check(above == kinds.cend() || *above == ZipListingEntry::Kind::folder,
                  "an entry below a file or link was listed");
        }
    }
    return 0;
}
