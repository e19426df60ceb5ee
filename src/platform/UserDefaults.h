#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ondral::platform {

// The per-application preference store: one persistent domain of typed values
// (bool, integer, double, string, data, date, list, map) plus a volatile
// registration domain that is consulted when a key has nothing stored.
//
// Typed reads follow the store's own rules: numbers and booleans convert into
// each other, a number reads as its text where a string is asked for, and a
// value of any other type reads as the fallback of the asked type.
// Implementations are thread-safe.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    ~UserDefaults() override = default;

    // The persistent domain.
    virtual QVariant storedObject(const QString& key) const = 0;  // invalid when nothing is stored
    // Stores a copy of `value`; an invalid or null value removes the key.
    // Returns false (and stores nothing) when the value's type cannot be kept.
    virtual bool setObject(const QString& key, const QVariant& value) = 0;
    virtual void removeObject(const QString& key) = 0;
    virtual QStringList storedKeys() const = 0;
    virtual QString domainName() const = 0;
    // Removes every key of the named persistent domain.
    virtual void removePersistentDomain(const QString& domainName) = 0;
    // Makes sure every change has reached its backing store; false on failure.
    virtual bool synchronize() = 0;

    // The registration domain: merged in, never persisted.
    void registerDefaults(const QVariantMap& defaults);
    QVariantMap registeredDefaults() const;

    // The stored value, else the registered one, else an invalid variant.
    QVariant object(const QString& key) const;

    bool boolValue(const QString& key) const;
    qint64 integerValue(const QString& key) const;
    double doubleValue(const QString& key) const;
    float floatValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;

    // The same typed reads of a value object() returned.
    static bool boolFrom(const QVariant& value);
    static qint64 integerFrom(const QVariant& value);
    static double doubleFrom(const QVariant& value);
    static std::optional<QString> stringFrom(const QVariant& value);
    static std::optional<QByteArray> dataFrom(const QVariant& value);

    // True when the value is of a type the store can keep (recursively for lists and maps).
    static bool isStorable(const QVariant& value);
    // Brings an accepted value to its canonical form (64-bit integers, doubles, lists, maps).
    static QVariant normalized(const QVariant& value);

signals:
    // After each change of the persistent domain, on the changing thread,
    // with no lock of the store held.
    void changed();

private:
    mutable QMutex registrationMutex_;
    QVariantMap registered_;
};

}  // namespace ondral::platform
