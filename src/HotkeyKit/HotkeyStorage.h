#pragma once

#include "HotkeyKit/Hotkey.h"

#include "platform/UserDefaults.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace HotkeyKit {

// A failure of a hot-key storage; the key is the caller's, without prefix.
class HotkeyStorageError : public std::exception {
public:
    enum class Kind { FailedToSave, FailedToLoad, FailedToRemove, KeyNotFound, FailedToClear, InvalidData };

    HotkeyStorageError(Kind kind, QString key = {});

    Kind kind() const { return kind_; }
    const QString& key() const { return key_; }
    // "Failed to save hotkey for key: <key>", ...
    QString errorDescription() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    Kind kind_;
    QString key_;
    QByteArray what_;
};

// Hot keys kept under string keys. Operations may throw HotkeyStorageError;
// nothing stored under a key is no failure.
class HotkeyStorage {
public:
    virtual ~HotkeyStorage() = default;
    virtual void save(const Hotkey& hotkey, const QString& key) = 0;
    virtual std::optional<Hotkey> load(const QString& key) = 0;
    virtual void remove(const QString& key) = 0;
    virtual std::map<QString, Hotkey> loadAll() = 0;
    virtual void clearAll() = 0;
};

class InMemoryHotkeyStorage final : public HotkeyStorage {
public:
    void save(const Hotkey& hotkey, const QString& key) override;
    std::optional<Hotkey> load(const QString& key) override;
    void remove(const QString& key) override;
    std::map<QString, Hotkey> loadAll() override;
    void clearAll() override;

private:
    std::mutex mutex_;
    std::map<QString, Hotkey> shortcuts_;
};

// The entries of the user defaults whose names begin with a prefix; the name
// of a key's entry is the prefix followed directly by the key. A prefix that
// is the beginning of another storage's prefix also sees that storage's
// entries.
class PrefixedUserDefaultsStorage : public HotkeyStorage {
public:
    // An empty prefix is refused (std::invalid_argument): clearAll would
    // remove every setting of the application.
    PrefixedUserDefaultsStorage(ondral::platform::UserDefaults& userDefaults, QString keyPrefix);

    void remove(const QString& key) override;
    // Every entry with the prefix that load() reads as a hot key.
    std::map<QString, Hotkey> loadAll() override;
    // Removes every entry with the prefix, whatever it holds.
    void clearAll() override;

    ondral::platform::UserDefaults& userDefaults() const { return userDefaults_; }
    const QString& keyPrefix() const { return keyPrefix_; }

protected:
    QString entryName(const QString& key) const { return keyPrefix_ + key; }
    // The keys, without prefix, of every entry the user defaults can see
    // (registered defaults included) that begins with the prefix.
    QStringList keys() const;

private:
    ondral::platform::UserDefaults& userDefaults_;
    const QString keyPrefix_;
};

// Each hot key as the data of its JSON form ({"key":15,"modifiers":9,"behavior":{"tap":{}}}).
class UserDefaultsHotkeyStorage final : public PrefixedUserDefaultsStorage {
public:
    using PrefixedUserDefaultsStorage::PrefixedUserDefaultsStorage;

    void save(const Hotkey& hotkey, const QString& key) override;
    // Throws failedToLoad for data that is not a hot key, so one such entry
    // fails loadAll; entries that hold no data are passed over.
    std::optional<Hotkey> load(const QString& key) override;
};

// Each hot key as its symbol text ("⇧⌘ R"); it reads back with the tap
// behaviour, and text that does not read back is passed over. Never throws.
class StringBasedUserDefaultsHotkeyStorage final : public PrefixedUserDefaultsStorage {
public:
    using PrefixedUserDefaultsStorage::PrefixedUserDefaultsStorage;

    void save(const Hotkey& hotkey, const QString& key) override;
    std::optional<Hotkey> load(const QString& key) override;
};

}  // namespace HotkeyKit
