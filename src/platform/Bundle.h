#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ondral::platform {

// The application bundle's information dictionary: identity, version and the
// backend entries ("SUPABASE_URL", "SUPABASE_ANON_KEY"), written into the
// build at configure time.
//
// An installed application lives in a folder of its own:
//   <folder>/Info.json     the information file
//   <folder>/bin/ondral    the executable
//   <folder>/share/...     resources read at run time
// Self-update replaces that folder as a whole.
class Bundle {
public:
    static inline const QString kInfoFileName = QStringLiteral("Info.json");

    explicit Bundle(QVariantMap info);

    // The running application's bundle: the information file of its folder
    // when it runs from one, else the information embedded at build time.
    static const Bundle& main();

    // The application folder of the executable at `executablePath` (symbolic
    // links resolved): the parent of its directory when that holds an
    // information file; nothing for a build tree.
    static std::optional<QString> applicationFolder(const QString& executablePath);
    // The running executable's application folder.
    static std::optional<QString> mainFolder();
    // The bundle of an application folder's information file; a file that
    // cannot be read or holds no JSON object gives an empty dictionary.
    static Bundle fromFolder(const QString& folder);

    // The value under an information key; invalid when the key is missing.
    QVariant infoValue(const QString& key) const;
    // The text under an information key as it is shown to people
    // ("CFBundleShortVersionString", "CFBundleVersion"): "Unknown" when the
    // entry is missing or not a text.
    QString infoText(const QString& key) const;
    const QVariantMap& info() const { return info_; }

    // "CFBundleIdentifier" when it is a non-empty text.
    std::optional<QString> identifier() const;

    // A setting the build writes into the information ("SUPABASE_URL",
    // "UPDATE_FEED_URL", ...) when it is a filled-in text: nothing when the
    // entry is missing, not a text, empty, or the unexpanded reference
    // "$(KEY)" that a build without the setting leaves there.
    std::optional<QString> buildSetting(const QString& key) const;

private:
    QVariantMap info_;
};

// Parses the JSON text of an information file; anything but an object yields an empty dictionary.
QVariantMap parseBundleInfo(const QByteArray& json);

}  // namespace ondral::platform
