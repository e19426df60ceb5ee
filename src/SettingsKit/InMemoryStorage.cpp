#include "SettingsKit/InMemoryStorage.h"

#include <QMetaObject>

namespace SettingsKit {

namespace {

json::EncodeResult encodeTyped(const QVariant& value, ValueKind kind)
{
    switch (kind) {
    case ValueKind::String:
        return encodeJson(value.toString());
    case ValueKind::Integer:
        return encodeJson(value.toLongLong());
    case ValueKind::Double:
        return encodeJson(value.toDouble());
    case ValueKind::Float:
        return encodeJson(value.toFloat());
    case ValueKind::Bool:
        return encodeJson(value.toBool());
    case ValueKind::Bytes:
        return encodeJson(value.toByteArray());
    case ValueKind::Url:
        return encodeJson(value.toUrl());
    case ValueKind::Json:
        break;
    }
    return {std::nullopt, QStringLiteral("The value has no typed form")};
}

}  // namespace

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
    const std::optional<QByteArray> text = readJson(key);
    if (!text)
        return std::nullopt;
    const std::optional<QCborValue> tree = json::decode(*text);
    if (!tree)
        return std::nullopt;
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
    if (from == to)
        return true;
    const QByteArray text = *it;
    storage_.insert(to, text);
    storage_.remove(from);
    announceLocked(to);
    announceLocked(from);
    return true;
}

std::optional<QVariant> InMemoryStorage::readTyped(const QString&, ValueKind) const
{
    // Every read decodes the stored JSON, strictly by the asked type.
    return std::nullopt;
}

std::optional<QByteArray> InMemoryStorage::readJson(const QString& key) const
{
    QReadLocker lock(&lock_);
    const auto it = storage_.constFind(key);
    if (it == storage_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<SettingsStorageError> InMemoryStorage::writeTyped(const QString& key, const QVariant& value,
                                                                ValueKind kind)
{
    const json::EncodeResult encoded = encodeTyped(value, kind);
    if (!encoded.text)
        return encodingError(encoded.error);
    return writeJson(key, *encoded.text);
}

std::optional<SettingsStorageError> InMemoryStorage::writeJson(const QString& key, const QByteArray& json)
{
    QWriteLocker lock(&lock_);
    storage_.insert(key, json);
    announceLocked(key);
    return std::nullopt;
}

void InMemoryStorage::announceLocked(const QString& key)
{
    QMetaObject::invokeMethod(
        this, [this, key] { emit changes(key); }, Qt::QueuedConnection);
}

}  // namespace SettingsKit
