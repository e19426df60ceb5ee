#pragma once

#include "core/JsonArrays.h"
#include "platform/UserDefaults.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ondral {

// Keeps a stored value that could not be read under "<key>.unreadable" (or
// "<key>.unreadable.2", ... when that already holds something else) before the
// key is overwritten, so a bad record never costs the user the whole list.
// Returns the key the value was kept under.
QString keepUnreadableValue(platform::UserDefaults& defaults, const QString& key, const QVariant& value);

// The stored values that loading could not read in full, remembered until
// their key is first overwritten and then kept aside by keepUnreadableValue.
class UnreadStoredValues {
public:
    explicit UnreadStoredValues(platform::UserDefaults& defaults) : defaults_(defaults) {}

    // Decodes the data stored under `key`: nothing when the key holds nothing
    // or empty data; a stored value that is not data reads as nothing
    // readable. When anything was skipped, the stored value is remembered and
    // `warning` logged.
    template <typename T>
    std::optional<PartialDecode<T>> read(const QString& key, PartialDecode<T> (*decode)(const QByteArray&),
                                         const QString& warning)
    {
        if (!defaults_.storedObject(key).isValid())
            return std::nullopt;
        const std::optional<QByteArray> data = defaults_.dataValue(key);
        if (data && data->isEmpty())
            return std::nullopt;
        const PartialDecode<T> decoded = data ? decode(*data) : PartialDecode<T>{{}, false};
        if (!decoded.complete)
            remember(key, warning);
        return decoded;
    }

    // Keeps what was remembered for `key` aside; call before writing the key.
    void keepBeforeOverwrite(const QString& key);
    // Writes `value` under `key`, keeping first what loading could not read there.
    void overwrite(const QString& key, const QVariant& value);
    // Forgets everything remembered (when nothing stored is left to overwrite).
    void clear() { unread_.clear(); }

private:
    void remember(const QString& key, const QString& warning);

    platform::UserDefaults& defaults_;
    QVariantMap unread_;
};

}  // namespace ondral
