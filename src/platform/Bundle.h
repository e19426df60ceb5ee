#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ondral::platform {

// The application bundle's information dictionary: identity, version and the
// backend entries ("SUPABASE_URL", "SUPABASE_ANON_KEY"), written into the
// build at configure time.
class Bundle {
public:
    explicit Bundle(QVariantMap info);

    // The running application's bundle, from the information file of the build.
    static const Bundle& main();

    // The value under an information key; invalid when the key is missing.
    QVariant infoValue(const QString& key) const;
    const QVariantMap& info() const { return info_; }

    // "CFBundleIdentifier" when it is a non-empty text.
    std::optional<QString> identifier() const;

private:
    QVariantMap info_;
};

// Parses the JSON text of an information file; anything but an object yields an empty dictionary.
QVariantMap parseBundleInfo(const QByteArray& json);

}  // namespace ondral::platform
