#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace AutoUpdateKit {

// The release channel that published a release.
enum class UpdateChannel { stable, beta, alpha, nightly };

QString rawValue(UpdateChannel channel);
// Exact, case-sensitive match of a raw value; nothing for any other text.
std::optional<UpdateChannel> updateChannelFromRawValue(const QString& rawValue);
// [stable, beta, alpha, nightly]
const std::array<UpdateChannel, 4>& allUpdateChannels();
// A channel hashes as its raw value.
size_t qHash(UpdateChannel channel, size_t seed = 0) noexcept;

// A smaller package that turns one older version into the release. Parsed and
// carried; the downloader always fetches the full package.
struct DeltaUpdate {
    QString fromVersion;
    QUrl downloadURL;
    QString signature;
    QString sha256;
    qint64 fileSize;

    static DeltaUpdate fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    friend bool operator==(const DeltaUpdate&, const DeltaUpdate&) = default;
};

struct ReleaseNotes {
    std::optional<QString> html;
    std::optional<QString> markdown;
    QString plainText;

    static ReleaseNotes fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    friend bool operator==(const ReleaseNotes&, const ReleaseNotes&) = default;
};

// The update feed's one release: what it is, where its package lies, and
// for which systems and channel it is meant.
struct UpdateManifest {
    QString version;
    qint64 buildNumber;
    QDateTime releaseDate;
    QUrl downloadURL;
    // Base64 of the Ed25519 signature of the package's bytes.
    QString signature;
    // SHA-256 of the package as 64 lower-case hexadecimal digits.
    QString sha256;
    qint64 fileSize;
    std::optional<QList<DeltaUpdate>> deltaUpdates;
    ReleaseNotes releaseNotes;
    QString minimumSystemVersion;
    bool critical;
    UpdateChannel channel;

    // Throws CodingError when the value breaks any rule of the feed's format.
    static UpdateManifest fromJson(const QJsonValue& value);
    // Absent delta list and notes forms are left out.
    QJsonObject toJson() const;
    friend bool operator==(const UpdateManifest&, const UpdateManifest&) = default;
};

// Decodes one update manifest from a JSON document: the manifest, or a
// CodingError naming the first rule the document breaks.
UpdateManifest decodeUpdateManifest(const QByteArray& document);

// A version text that can stand in a file name: 1 to 64 characters of
// [0-9A-Za-z._+-], and neither "." nor "..".
bool isSafeVersionText(const QString& version);

}  // namespace AutoUpdateKit
