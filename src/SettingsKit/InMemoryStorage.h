#pragma once

#include <QHash>
#include <QReadWriteLock>

#include "SettingsKit/SettingsStorage.h"

namespace SettingsKit {

// A private in-process store: each value kept as its JSON text. Any thread
// may use it; a read made after a write returns sees that write. Changes are
// announced on the main thread, after the change, in the order of the writes;
// announcements still queued when the storage goes away are dropped.
class InMemoryStorage final : public SettingsStorage {
    Q_OBJECT
public:
    InMemoryStorage() = default;

    void removeValue(const QString& key) override;
    bool contains(const QString& key) const override;
    QStringList allKeys() const override;
    void removeAll() override;

    QStringList storedKeys() const override;
    bool containsStoredValue(const QString& key) const override;
    std::optional<QVariant> storedValue(const QString& key) const override;
    bool moveValue(const QString& from, const QString& to) override;

protected:
    std::optional<QByteArray> readJson(const QString& key) const override;
    std::optional<SettingsStorageError> writeJson(const QString& key, const QByteArray& json) override;

private:
    // With the write lock held, so announcements keep the order of the writes.
    void announceLocked(const QString& key);

    mutable QReadWriteLock lock_;
    QHash<QString, QByteArray> storage_;
};

}  // namespace SettingsKit
