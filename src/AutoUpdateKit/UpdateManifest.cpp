/*
 * Converts update manifests between JSON and typed values, and maps release channels to and from
 * their raw text. Each fromJson reads fields through a json::ObjectReader that carries a path such
 * as "deltaUpdates[2]" for error messages. Each toJson writes the same keys back, leaving absent
 * optionals out so that absent and present-but-empty stay apart. decodeUpdateManifest parses the
 * bytes and hands the value to UpdateManifest::fromJson. The version text is checked before any
 * other field is read, because other code may place it in a file name.
 */
#include "AutoUpdateKit/UpdateManifest.h"

#include "AutoUpdateKit/Json.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QRegularExpression>

namespace AutoUpdateKit {

QString rawValue(UpdateChannel channel)
{
    switch (channel) {
    case UpdateChannel::stable:
        return QStringLiteral("stable");
    case UpdateChannel::beta:
        return QStringLiteral("beta");
    case UpdateChannel::alpha:
        return QStringLiteral("alpha");
    case UpdateChannel::nightly:
        return QStringLiteral("nightly");
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer;
    // such a value has an empty raw text.
    return {};
}

std::optional<UpdateChannel> updateChannelFromRawValue(const QString& raw)
{
    // A linear search over the four channels, so the raw texts here and in rawValue cannot drift
    // apart; "Beta" or " beta" finds nothing.
    for (UpdateChannel channel : allUpdateChannels()) {
        if (rawValue(channel) == raw)
            return channel;
    }
    return std::nullopt;
}

const std::array<UpdateChannel, 4>& allUpdateChannels()
{
    static constexpr std::array<UpdateChannel, 4> all{UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::alpha,
                                                       UpdateChannel::nightly};
    return all;
}

size_t qHash(UpdateChannel channel, size_t seed) noexcept
{
    // Hashing the raw text keeps the hash in step with equality, since distinct channels have
    // distinct texts.
    return ::qHash(rawValue(channel), seed);
}

DeltaUpdate DeltaUpdate::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader in(value, path);
    // A braced list evaluates its elements left to right, so a missing or mistyped field is
    // reported in this order: fromVersion first, fileSize last.
    return {in.string(QStringLiteral("fromVersion")), in.url(QStringLiteral("downloadURL")),
            in.string(QStringLiteral("signature")), in.string(QStringLiteral("sha256")),
            in.integer(QStringLiteral("fileSize"))};
}

QJsonObject DeltaUpdate::toJson() const
{
    return {{QStringLiteral("fromVersion"), fromVersion},
            {QStringLiteral("downloadURL"), downloadURL.toString(QUrl::FullyEncoded)},
            {QStringLiteral("signature"), signature},
            {QStringLiteral("sha256"), sha256},
            {QStringLiteral("fileSize"), fileSize}};
}

ReleaseNotes ReleaseNotes::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader in(value, path);
    return {in.optionalString(QStringLiteral("html")), in.optionalString(QStringLiteral("markdown")),
            in.string(QStringLiteral("plainText"))};
}

QJsonObject ReleaseNotes::toJson() const
{
    QJsonObject out{{QStringLiteral("plainText"), plainText}};
    if (html)
        out.insert(QStringLiteral("html"), *html);
    if (markdown)
        out.insert(QStringLiteral("markdown"), *markdown);
    return out;
}

UpdateManifest UpdateManifest::fromJson(const QJsonValue& value)
{
    const json::ObjectReader in(value, {});

    const QString version = in.string(QStringLiteral("version"));
    // Checked before every other field, so a manifest with an unsafe version fails on that field
    // even if later fields are also broken.
    if (!isSafeVersionText(version))
        throw CodingError(QStringLiteral("version"),
                          QStringLiteral("The version \"%1\" is not 1 to 64 letters, digits or \"._+-\".").arg(version));

    std::optional<QList<DeltaUpdate>> deltas;
    // An absent key leaves deltas empty, while an empty array yields a present, empty list; toJson
    // keeps that difference.
    if (const auto array = in.optionalArray(QStringLiteral("deltaUpdates"))) {
        deltas.emplace();
        for (qsizetype i = 0; i < array->size(); ++i)
            deltas->append(DeltaUpdate::fromJson(array->at(i), QStringLiteral("deltaUpdates[%1]").arg(i)));
    }

    return {version,
            in.integer(QStringLiteral("buildNumber")),
            in.dateTime(QStringLiteral("releaseDate")),
            in.url(QStringLiteral("downloadURL")),
            in.string(QStringLiteral("signature")),
            in.string(QStringLiteral("sha256")),
            in.integer(QStringLiteral("fileSize")),
            std::move(deltas),
            ReleaseNotes::fromJson(in.object(QStringLiteral("releaseNotes")), QStringLiteral("releaseNotes")),
            in.string(QStringLiteral("minimumSystemVersion")),
            in.boolean(QStringLiteral("critical")),
            in.rawValue(QStringLiteral("channel"), &updateChannelFromRawValue)};
}

QJsonObject UpdateManifest::toJson() const
{
    QJsonObject out{{QStringLiteral("version"), version},
                    {QStringLiteral("buildNumber"), buildNumber},
                    {QStringLiteral("releaseDate"), json::dateTimeText(releaseDate)},
                    {QStringLiteral("downloadURL"), downloadURL.toString(QUrl::FullyEncoded)},
                    {QStringLiteral("signature"), signature},
                    {QStringLiteral("sha256"), sha256},
                    {QStringLiteral("fileSize"), fileSize},
                    {QStringLiteral("releaseNotes"), releaseNotes.toJson()},
                    {QStringLiteral("minimumSystemVersion"), minimumSystemVersion},
                    {QStringLiteral("critical"), critical},
                    {QStringLiteral("channel"), rawValue(channel)}};
    if (deltaUpdates) {
        QJsonArray array;
        for (const DeltaUpdate& delta : *deltaUpdates)
            array.append(delta.toJson());
        // Written only when the list is present, so an empty list round-trips as [] rather than
        // disappearing.
        out.insert(QStringLiteral("deltaUpdates"), array);
    }
    return out;
}

UpdateManifest decodeUpdateManifest(const QByteArray& document)
{
    return UpdateManifest::fromJson(json::parse(document));
}

bool isSafeVersionText(const QString& version)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z._+-]{1,64}")));
    // "." and ".." match the pattern, so they are excluded separately. For example, "1.2.3-beta+5"
    // passes, "1/2" fails on the slash, and a 65-character text fails on length.
    return version != u"." && version != u".." && form.match(version).hasMatch();
}

}  // namespace AutoUpdateKit
