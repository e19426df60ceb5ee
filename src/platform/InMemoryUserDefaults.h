#pragma once

#include "platform/UserDefaults.h"

namespace ondral::platform {

// A user-defaults store that lives in memory only; also the base of the
// file-backed store, which persists the map after each change.
class InMemoryUserDefaults : public UserDefaults {
public:
    explicit InMemoryUserDefaults(QString domainName = QStringLiteral("test"));

    QVariant storedObject(const QString& key) const override;
    bool setObject(const QString& key, const QVariant& value) override;
    void removeObject(const QString& key) override;
    QStringList storedKeys() const override;
    QString domainName() const override;
    void removePersistentDomain(const QString& domainName) override;
    bool synchronize() override;

    // A copy of everything stored, for tests and for persistence.
    QVariantMap storedValues() const;

protected:
    // Called with the lock held after every change of the stored map.
    virtual void persistLocked() {}
    // Both expect the lock to be held.
    void replaceStoredValues(QVariantMap values);
    const QVariantMap& storedValuesLocked() const { return values_; }

    mutable QMutex mutex_;

private:
    const QString domainName_;
    QVariantMap values_;
};

}  // namespace ondral::platform
