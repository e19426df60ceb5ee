/*
 * Keeps user defaults in a map of keys to variants, guarded by mutex_. Every change is persisted
 * through persistLocked() while the lock is held, and is then announced through changed() after
 * the lock is released. Setting an invalid or null value removes the key instead. Subclasses
 * override persistLocked() to write the map out, and synchronize() has nothing to flush here.
 */
#include "platform/InMemoryUserDefaults.h"

#include <QMutexLocker>

namespace ondral::platform {

InMemoryUserDefaults::InMemoryUserDefaults(QString domainName) : domainName_(std::move(domainName)) {}

QVariant InMemoryUserDefaults::storedObject(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return values_.value(key);
}

bool InMemoryUserDefaults::setObject(const QString& key, const QVariant& value)
{
    // A null or invalid value means removal, and it counts as success even when the key was
    // absent.
    if (!value.isValid() || value.isNull()) {
        removeObject(key);
        return true;
    }
    if (!isStorable(value))
        return false;
    {
        QMutexLocker lock(&mutex_);
        values_.insert(key, normalized(value));
        persistLocked();
    }
    // Emitted outside the lock, so slots that read the store again do not wait on mutex_ held by
    // this call.
    emit changed();
    return true;
}

void InMemoryUserDefaults::removeObject(const QString& key)
{
    {
        QMutexLocker lock(&mutex_);
        // Removing an absent key neither persists nor emits changed().
        if (values_.remove(key) == 0)
            return;
        persistLocked();
    }
    emit changed();
}

QStringList InMemoryUserDefaults::storedKeys() const
{
    QMutexLocker lock(&mutex_);
    return values_.keys();
}

QString InMemoryUserDefaults::domainName() const
{
    return domainName_;
}

void InMemoryUserDefaults::removePersistentDomain(const QString& domainName)
{
    // Only this store's own domain is cleared; any other name is ignored.
    if (domainName != domainName_)
        return;
    {
        QMutexLocker lock(&mutex_);
        values_.clear();
        persistLocked();
    }
    emit changed();
}

bool InMemoryUserDefaults::synchronize()
{
    return true;
}

QVariantMap InMemoryUserDefaults::storedValues() const
{
    QMutexLocker lock(&mutex_);
    return values_;
}

void InMemoryUserDefaults::replaceStoredValues(QVariantMap values)
{
    // Takes no lock, because the caller holds mutex_. Neither persistLocked() nor changed()
    // follows.
    values_ = std::move(values);
}

}  // namespace ondral::platform
