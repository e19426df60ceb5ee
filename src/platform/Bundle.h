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

    // `source` names where the information came from, for messages.
    explicit Bundle(QVariantMap info, QString source = QStringLiteral("the bundle information"),
                    std::optional<QString> problem = std::nullopt);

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
    // cannot be read or holds no JSON object gives an empty dictionary and
    // says why in problem().
    static Bundle fromFolder(const QString& folder);

    // The value under an information key; invalid when the key is missing.
    QVariant infoValue(const QString& key) const;
    // The text under an information key as it is shown to people
    // ("CFBundleShortVersionString", "CFBundleVersion"): "Unknown" when the
    // entry is missing or not a text.
    QString infoText(const QString& key) const;
    const QVariantMap& info() const { return info_; }
    // Where the information came from: the information file's path, or the
    // information built into the executable.
    const QString& source() const { return source_; }
    // Why the information file gave no information (missing, unreadable,
    // empty, not a JSON object); nothing when it was read.
    const std::optional<QString>& problem() const { return problem_; }

    // "CFBundleIdentifier" when it is a reverse-DNS identifier (see
    // isReverseDNSIdentifier): it names files and folders, so anything else,
    // "../x" say, is refused.
    std::optional<QString> identifier() const;

    // A setting the build writes into the information ("SUPABASE_URL",
    // "UPDATE_FEED_URL", ...) when it is a filled-in text: nothing when the
    // entry is missing, not a text, empty, or the unexpanded reference
    // "$(KEY)" that a build without the setting leaves there.
    std::optional<QString> buildSetting(const QString& key) const;
    // Why buildSetting(key) gives nothing, in words that follow the entry's
    // name ("is missing", "is not a text", ...); nothing when it is filled in.
    std::optional<QString> buildSettingProblem(const QString& key) const;

private:
    QVariantMap info_;
    QString source_;
    std::optional<QString> problem_;
};

// The JSON text of an information file read: its dictionary, or an empty one
// and why (in words that follow the file's name: "is empty", ...).
struct ParsedBundleInfo {
    QVariantMap info;
    std::optional<QString> problem;
};
ParsedBundleInfo parseBundleInfo(const QByteArray& json);

// Letters, digits and '-' in labels joined by single dots ("com.tessaro.Ondral"):
// no empty label, so no leading, trailing or double dot.
bool isReverseDNSIdentifier(const QString& text);

}  // namespace ondral::platform
