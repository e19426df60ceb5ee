/*
 * Preserves stored values that failed to decode, so overwriting them loses nothing.
 * UnreadStoredValues::read records the raw stored value under its key. overwrite or
 * keepBeforeOverwrite then hands it to keepUnreadableValue before the key is written.
 */
#include "core/UnreadableData.h"

#include "core/Logging.h"
#include "platform/UserDefaults.h"

namespace ondral {

QString keepUnreadableValue(platform::UserDefaults& defaults, const QString& key, const QVariant& value)
{
    const QVariant normalized = platform::UserDefaults::normalized(value);
    for (int n = 1;; ++n) {
        const QString backupKey = key + QStringLiteral(".unreadable") + (n > 1 ? QStringLiteral(".%1").arg(n) : QString());
        const QVariant existing = defaults.storedObject(backupKey);
        // A slot already holding the same normalized value is reused, so keeping a value twice
        // adds no copy.
        if (existing == normalized)
            return backupKey;
        // An empty slot takes the value; otherwise the loop tries the next numbered key until one
        // of the two cases holds.
        if (!existing.isValid()) {
            defaults.setObject(backupKey, normalized);
            AppLogger::log(LogLevel::Warning, LogCategory::Settings,
                           QStringLiteral("Unreadable value of \"%1\" kept under \"%2\"").arg(key, backupKey));
            return backupKey;
        }
    }
}

void UnreadStoredValues::remember(const QString& key, const QString& warning)
{
    // Records the raw stored value, not the partly decoded one; a second call for the key replaces
    // the first.
    unread_.insert(key, defaults_.storedObject(key));
    AppLogger::log(LogLevel::Warning, LogCategory::Settings, warning);
}

void UnreadStoredValues::keepBeforeOverwrite(const QString& key)
{
    const auto it = unread_.constFind(key);
    if (it == unread_.cend())
        return;
    keepUnreadableValue(defaults_, key, it.value());
    // Erased once kept, so later writes of the key back nothing up.
    unread_.erase(it);
}

void UnreadStoredValues::overwrite(const QString& key, const QVariant& value)
{
    keepBeforeOverwrite(key);
    defaults_.setObject(key, value);
}

}  // namespace ondral
