#pragma once

#include "SettingsKit/SettingsStorage.h"
#include "platform/UserDefaults.h"

namespace SettingsKit {

// The application's persistent preferences: values live in a user-defaults
// store under the callers' keys, unchanged. Strings, integers, doubles,
// floats, Bools, byte buffers and URLs use the store's typed getters and
// setters with the store's conversions (a number reads as its text, a
// numeric text as its number, anything else as 0 or false); other types are
// kept as JSON text in a byte buffer.
//
// Reads and writes run on the caller's thread. A write announces its key at
// once on that thread; every change of the store, also one made elsewhere,
// is announced again with an empty key on the main thread.
//
// contains() and allKeys() also see the store's registered defaults; the
// stored*() operations and moveValue() see only what is stored.
class UserDefaultsStorage final : public SettingsStorage {
    Q_OBJECT
public:
    // `userDefaults` must outlive the storage.
    explicit UserDefaultsStorage(ondral::platform::UserDefaults& userDefaults);

    ondral::platform::UserDefaults& userDefaults() const { return userDefaults_; }

    void removeValue(const QString& key) override;
    bool contains(const QString& key) const override;
    QStringList allKeys() const override;
    void removeAll() override;

    QStringList storedKeys() const override;
    bool containsStoredValue(const QString& key) const override;
    std::optional<QVariant> storedValue(const QString& key) const override;
    bool moveValue(const QString& from, const QString& to) override;

protected:
    bool keepsTypedValues() const override { return true; }
    std::optional<QVariant> readTyped(const QString& key, ValueKind kind) const override;
    std::optional<QByteArray> readJson(const QString& key) const override;
    std::optional<SettingsStorageError> writeTyped(const QString& key, const QVariant& value, ValueKind kind) override;
    std::optional<SettingsStorageError> writeJson(const QString& key, const QByteArray& json) override;

private:
    std::optional<SettingsStorageError> store(const QString& key, const QVariant& object);

    ondral::platform::UserDefaults& userDefaults_;
};

}  // namespace SettingsKit
