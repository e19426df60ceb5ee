/*
 * Keeps values as JSON text in a hash behind a read-write lock, and announces each change through
 * a queued call to changes(). Reads go through readJson, and storedValue decodes that text back
 * into a plain QVariant.
 */
#include "SettingsKit/InMemoryStorage.h"

#include <QMetaObject>

namespace SettingsKit {

void InMemoryStorage::removeValue(const QString& key)
{
    QWriteLocker lock(&lock_);
    storage_.remove(key);
    announceLocked(key);
}

bool InMemoryStorage::contains(const QString& key) const
{
    QReadLocker lock(&lock_);
    return storage_.contains(key);
}

QStringList InMemoryStorage::allKeys() const
{
    QReadLocker lock(&lock_);
    return storage_.keys();
}

void InMemoryStorage::removeAll()
{
    QWriteLocker lock(&lock_);
    storage_.clear();
    // A single announcement with a null key stands for the whole clear, rather than one
    // announcement per removed key.
    announceLocked(QString());
}

QStringList InMemoryStorage::storedKeys() const
{
    return allKeys();
}

bool InMemoryStorage::containsStoredValue(const QString& key) const
{
    return contains(key);
}

std::optional<QVariant> InMemoryStorage::storedValue(const QString& key) const
{
    // The lock is held only while the text is copied; decoding happens outside it.
    const std::optional<QByteArray> text = readJson(key);
    if (!text)
        return std::nullopt;
    const std::optional<QCborValue> tree = json::decode(*text);
    if (!tree)
        return std::nullopt;
    // Only scalars become QVariants, with integers as qint64; a null, array or object yields a
    // value only when bytesFrom accepts it as a byte-buffer wrapper.
    switch (tree->type()) {
    case QCborValue::String:
        return QVariant(tree->toString());
    case QCborValue::Integer:
        return QVariant::fromValue<qint64>(tree->toInteger());
    case QCborValue::Double:
        return QVariant(tree->toDouble());
    case QCborValue::False:
    case QCborValue::True:
        return QVariant(tree->toBool());
    default:
        if (auto bytes = json::bytesFrom(*tree))
            return QVariant(*bytes);
        return std::nullopt;
    }
}

bool InMemoryStorage::moveValue(const QString& from, const QString& to)
{
    QWriteLocker lock(&lock_);
    const auto it = storage_.constFind(from);
    if (it == storage_.constEnd())
        return false;
    // Moving a key onto itself succeeds without writing or announcing anything.
    if (from == to)
        return true;
    const QByteArray text = *it;
    storage_.insert(to, text);
    storage_.remove(from);
    // Both keys are announced, the new one first.
    announceLocked(to);
    announceLocked(from);
    return true;
}

std::optional<QByteArray> InMemoryStorage::readJson(const QString& key) const
{
    QReadLocker lock(&lock_);
    const auto it = storage_.constFind(key);
    if (it == storage_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<SettingsStorageError> InMemoryStorage::writeJson(const QString& key, const QByteArray& json)
{
    QWriteLocker lock(&lock_);
    storage_.insert(key, json);
    announceLocked(key);
    // An in-memory write cannot fail, so no error is ever returned.
    return std::nullopt;
}

void InMemoryStorage::announceLocked(const QString& key)
{
    // Queued with this object as context, so changes() is emitted later on the object's thread and
    // never inside the lock.
    QMetaObject::invokeMethod(
        this, [this, key] { emit changes(key); }, Qt::QueuedConnection);
}

}  // namespace SettingsKit
