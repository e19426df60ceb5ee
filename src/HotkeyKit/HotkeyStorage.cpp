/*
 * Stores hot keys under string keys in three ways: a mutex-guarded in-memory map, and two
 * user-defaults stores built on PrefixedUserDefaultsStorage. That base class places each key under
 * a non-empty prefix and lists, removes and loads entries by that prefix. The two user-defaults
 * subclasses differ only in format: one stores the whole hot key as JSON text, the other stores
 * its symbol string and reads it back as a tap. HotkeyStorageError builds its message once, when
 * it is constructed.
 */
#include "HotkeyKit/HotkeyStorage.h"

#include "HotkeyKit/CodingError.h"
#include "HotkeyKit/HotkeyParser.h"

#include <set>

namespace HotkeyKit {

// ---- HotkeyStorageError ----

HotkeyStorageError::HotkeyStorageError(Kind kind, QString key) : kind_(kind), key_(std::move(key))
{
    // The UTF-8 bytes are kept in a member, so they live as long as the error does.
    what_ = errorDescription().toUtf8();
}

QString HotkeyStorageError::errorDescription() const
{
    switch (kind_) {
    case Kind::FailedToSave: return QStringLiteral("Failed to save hotkey for key: ") + key_;
    case Kind::FailedToLoad: return QStringLiteral("Failed to load hotkey for key: ") + key_;
    case Kind::FailedToRemove: return QStringLiteral("Failed to remove hotkey for key: ") + key_;
    case Kind::KeyNotFound: return QStringLiteral("Hotkey not found for key: ") + key_;
    case Kind::FailedToClear: return QStringLiteral("Failed to clear all shortcuts");
    case Kind::InvalidData: return QStringLiteral("Invalid hotkey data");
    }
    // This is reached only with a value outside the enumeration, and the description is then
    // empty.
    return {};
}

// ---- InMemoryHotkeyStorage ----

void InMemoryHotkeyStorage::save(const Hotkey& hotkey, const QString& key)
{
    std::lock_guard lock(mutex_);
    // Saving under an existing key replaces its hot key.
    shortcuts_.insert_or_assign(key, hotkey);
}

std::optional<Hotkey> InMemoryHotkeyStorage::load(const QString& key)
{
    std::lock_guard lock(mutex_);
    const auto it = shortcuts_.find(key);
    return it == shortcuts_.end() ? std::nullopt : std::optional(it->second);
}

void InMemoryHotkeyStorage::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    shortcuts_.erase(key);
}

std::map<QString, Hotkey> InMemoryHotkeyStorage::loadAll()
{
    std::lock_guard lock(mutex_);
    // A copy made under the lock is returned, so the caller keeps a consistent snapshot while
    // other threads change the store.
    return shortcuts_;
}

void InMemoryHotkeyStorage::clearAll()
{
    std::lock_guard lock(mutex_);
    shortcuts_.clear();
}

// ---- the user-defaults storages ----

PrefixedUserDefaultsStorage::PrefixedUserDefaultsStorage(ondral::platform::UserDefaults& userDefaults, QString keyPrefix)
    : userDefaults_(userDefaults), keyPrefix_(std::move(keyPrefix))
{
    // With an empty prefix every user-defaults name would match in keys(), and clearAll would
    // remove all of them.
    if (keyPrefix_.isEmpty())
        throw std::invalid_argument("a hot-key storage in the user defaults needs a key prefix");
}

QStringList PrefixedUserDefaultsStorage::keys() const
{
    // A std::set merges names that are both stored and registered as defaults, and it sorts them.
    // For example, prefix "hk." with entries "hk.open" and "other" gives just "open".
    std::set<QString> names;
    for (const QString& name : userDefaults_.storedKeys())
        names.insert(name);
    for (const QString& name : userDefaults_.registeredDefaults().keys())
        names.insert(name);
    QStringList keys;
    for (const QString& name : names) {
        if (name.startsWith(keyPrefix_))
            keys << name.mid(keyPrefix_.size());
    }
    return keys;
}

void PrefixedUserDefaultsStorage::remove(const QString& key)
{
    userDefaults_.removeObject(entryName(key));
}

std::map<QString, Hotkey> PrefixedUserDefaultsStorage::loadAll()
{
    std::map<QString, Hotkey> all;
    for (const QString& key : keys()) {
        // A key whose entry is missing yields none and is skipped. A FailedToLoad thrown by the
        // JSON store propagates and ends loadAll.
        if (std::optional<Hotkey> hotkey = load(key))
            all.insert_or_assign(key, *hotkey);
    }
    return all;
}

void PrefixedUserDefaultsStorage::clearAll()
{
    for (const QString& key : keys())
        userDefaults_.removeObject(entryName(key));
}

void UserDefaultsHotkeyStorage::save(const Hotkey& hotkey, const QString& key)
{
    // A false result from setObject becomes FailedToSave for this key.
    if (!userDefaults().setObject(entryName(key), hotkey.toJsonText()))
        throw HotkeyStorageError(HotkeyStorageError::Kind::FailedToSave, key);
}

std::optional<Hotkey> UserDefaultsHotkeyStorage::load(const QString& key)
{
    const std::optional<QByteArray> data = userDefaults().dataValue(entryName(key));
    if (!data)
        return std::nullopt;
    try {
        return Hotkey::fromJsonText(*data);
    } catch (const CodingError&) {
        // Undecodable JSON surfaces as FailedToLoad with the key, while a missing entry is not an
        // error.
        throw HotkeyStorageError(HotkeyStorageError::Kind::FailedToLoad, key);
    }
}

void StringBasedUserDefaultsHotkeyStorage::save(const Hotkey& hotkey, const QString& key)
{
    userDefaults().setObject(entryName(key), hotkey.symbolString());
}

std::optional<Hotkey> StringBasedUserDefaultsHotkeyStorage::load(const QString& key)
{
    const std::optional<QString> text = userDefaults().stringValue(entryName(key));
    if (!text)
        return std::nullopt;
    return HotkeyParser::parse(*text);  // a tap, whatever was saved
}

}  // namespace HotkeyKit
