// The update feed's manifest, as the update checker downloads it.
//
// What must hold: decoding fails only with CodingError; a manifest that
// decodes has a version that can stand in a file name, and writes back to
// JSON that decodes to the same manifest and writes again to the same bytes.

#include "FuzzSupport.h"

#include "AutoUpdateKit/Json.h"
#include "AutoUpdateKit/UpdateManifest.h"

#include <QJsonDocument>

using AutoUpdateKit::CodingError;
using AutoUpdateKit::UpdateManifest;
using ondral::fuzz::check;
using ondral::fuzz::fail;

namespace {

QByteArray written(const UpdateManifest& manifest)
{
    return QJsonDocument(manifest.toJson()).toJson(QJsonDocument::Compact);
}

// URLs compare by the text a request sends: a URL keeps whether a character
// came escaped ("#" in a fragment), and writing it escapes that character.
bool sameURL(QUrl& a, const QUrl& b)
{
    if (a.toEncoded() != b.toEncoded())
        return false;
    a = b;
    return true;
}

bool sameManifest(UpdateManifest a, const UpdateManifest& b)
{
    if (!sameURL(a.downloadURL, b.downloadURL) || a.deltaUpdates.has_value() != b.deltaUpdates.has_value())
        return false;
    if (a.deltaUpdates) {
        if (a.deltaUpdates->size() != b.deltaUpdates->size())
            return false;
        for (qsizetype i = 0; i < a.deltaUpdates->size(); ++i) {
            if (!sameURL((*a.deltaUpdates)[i].downloadURL, (*b.deltaUpdates)[i].downloadURL))
                return false;
        }
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    UpdateManifest manifest;
    try {
        manifest = AutoUpdateKit::decodeUpdateManifest(ondral::fuzz::bytes(data, size));
    } catch (const CodingError&) {
        return 0;
    }
    check(AutoUpdateKit::isSafeVersionText(manifest.version), "a manifest decoded with a version unfit for a file name");
    const QByteArray text = written(manifest);
    try {
        const UpdateManifest back = AutoUpdateKit::decodeUpdateManifest(text);
        if (!sameManifest(back, manifest))
            fail(QStringLiteral("the manifest written as %1 decodes to another").arg(QString::fromUtf8(text)));
        if (written(back) != text)
            fail(QStringLiteral("the manifest written as %1 writes again as %2").arg(QString::fromUtf8(text), QString::fromUtf8(written(back))));
    } catch (const CodingError& e) {
        fail(QStringLiteral("the manifest written as %1 does not decode: %2").arg(QString::fromUtf8(text), QString::fromUtf8(e.what())));
    }
    return 0;
}
