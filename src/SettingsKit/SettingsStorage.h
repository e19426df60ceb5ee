#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "SettingsKit/Coding.h"
#include "SettingsKit/Error.h"
#include "SettingsKit/Publisher.h"

namespace SettingsKit {

// Why a storage could not do what was asked.
class SettingsStorageError : public Error {
public:
    enum class Code { EncodingFailed, DecodingFailed, KeyNotFound, InvalidType };

    static SettingsStorageError encodingFailed(std::exception_ptr underlyingError);
    static SettingsStorageError decodingFailed(std::exception_ptr underlyingError);
    static SettingsStorageError keyNotFound(const QString& key);
    static SettingsStorageError invalidType(const QString& expected, const QString& actual);

    Code code() const { return code_; }
    std::exception_ptr underlyingError() const { return underlyingError_; }
    const QString& key() const { return key_; }
    const QString& expected() const { return expected_; }
    const QString& actual() const { return actual_; }

private:
    SettingsStorageError(Code code, QString description) : Error(std::move(description)), code_(code) {}

    Code code_;
    std::exception_ptr underlyingError_;
    QString key_;
    QString expected_;
    QString actual_;
};

// The value types a storage reads and writes with a typed getter and setter
// of its own; every other type goes through its JSON encoding.
enum class ValueKind { String, Integer, Double, Float, Bool, Bytes, Url, Json };

template <typename T>
constexpr ValueKind valueKind()
{
    if constexpr (std::same_as<T, QString>)
        return ValueKind::String;
    else if constexpr (std::same_as<T, bool>)
        return ValueKind::Bool;
    else if constexpr (SettingsInteger<T>)
        return ValueKind::Integer;
    else if constexpr (std::same_as<T, float>)
        return ValueKind::Float;
    else if constexpr (std::same_as<T, double>)
        return ValueKind::Double;
    else if constexpr (std::same_as<T, QByteArray>)
        return ValueKind::Bytes;
    else if constexpr (std::same_as<T, QUrl>)
        return ValueKind::Url;
    else
        return ValueKind::Json;
}

// A string-keyed store of values of any codable type, shared by reference
// between typed settings, migrations and a container.
//
// No operation throws: a stored value that cannot be read as the asked type
// reads as absent, and a value that cannot be encoded is not stored (setValue
// then returns why, and nothing is announced).
//
// changes(key) announces each change; an empty key means any key may have
// changed. It is sent on the thread the storage says; a receiver connected
// without a context object runs on that thread.
class SettingsStorage : public QObject {
    Q_OBJECT
public:
    ~SettingsStorage() override = default;

    template <SettingsCodable T>
    std::optional<T> value(const QString& key) const;

    template <SettingsCodable T>
    std::optional<SettingsStorageError> setValue(const T& value, const QString& key);

    virtual void removeValue(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
    virtual QStringList allKeys() const = 0;
    virtual void removeAll() = 0;

    // The value under `key` now (read at once, when the publisher is made),
    // then a fresh read after each change of that key (or of any key) that
    // differs from the value before, on the thread that announced the change.
    template <SettingsCodable T>
    Publisher<std::optional<T>> publisher(const QString& key) const;

    // What the storage itself keeps, leaving out anything another layer
    // supplies (the registered defaults of user defaults).
    virtual QStringList storedKeys() const = 0;
    virtual bool containsStoredValue(const QString& key) const = 0;
    // The stored value with the type it was stored with, when that is text
    // (QString), an integer (qint64), a double, a Bool or a byte buffer.
    virtual std::optional<QVariant> storedValue(const QString& key) const = 0;
    // Moves the stored value from `from` to `to` unchanged, whatever its type,
    // replacing what `to` held. False, and nothing changed, when nothing is
    // stored under `from` or the value cannot be written under `to`.
    virtual bool moveValue(const QString& from, const QString& to) = 0;

signals:
    void changes(const QString& key);

protected:
    // Storages belong to the main thread, where their queued signals go.
    SettingsStorage();

    // True for a storage with a typed getter and setter of its own for the
    // kinds other than Json (readTyped and writeTyped); every other storage
    // keeps each value as its JSON text only.
    virtual bool keepsTypedValues() const { return false; }
    // Used only when keepsTypedValues(). The storage's typed read of `kind`
    // (never Json); absent sends the read on to readJson.
    virtual std::optional<QVariant> readTyped(const QString& key, ValueKind kind) const;
    // Used only when keepsTypedValues(). `value` holds the C++ type of `kind`
    // (QString, qint64, double, float, bool, QByteArray or QUrl).
    virtual std::optional<SettingsStorageError> writeTyped(const QString& key, const QVariant& value,
                                                           ValueKind kind);
    // The JSON text stored under `key`, if any.
    virtual std::optional<QByteArray> readJson(const QString& key) const = 0;
    virtual std::optional<SettingsStorageError> writeJson(const QString& key, const QByteArray& json) = 0;

    static SettingsStorageError encodingError(const QString& reason);
};

namespace detail {

template <typename T>
bool sameValue(const std::optional<T>& a, const std::optional<T>& b)
{
    if (!a || !b)
        return !a && !b;
    if constexpr (std::floating_point<T>) {
        if (std::isnan(*a) && std::isnan(*b))
            return true;
    }
    if constexpr (std::equality_comparable<T>) {
        return *a == *b;
    } else {
        const auto left = encodeJson(*a);
        return left.text && left.text == encodeJson(*b).text;
    }
}

template <typename T>
std::optional<T> fromTyped(const QVariant& v)
{
    if constexpr (SettingsInteger<T>) {
        const qint64 n = v.toLongLong();
        if (!std::in_range<T>(n))
            return std::nullopt;
        return static_cast<T>(n);
    } else {
        return v.value<T>();
    }
}

}  // namespace detail

template <SettingsCodable T>
std::optional<T> SettingsStorage::value(const QString& key) const
{
    constexpr ValueKind kind = valueKind<T>();
    if constexpr (kind != ValueKind::Json) {
        if (keepsTypedValues()) {
            if (auto typed = readTyped(key, kind)) {
                if (auto result = detail::fromTyped<T>(*typed))
                    return result;
            }
        }
    }
    auto json = readJson(key);
    if (!json)
        return std::nullopt;
    return decodeJson<T>(*json);
}

template <SettingsCodable T>
std::optional<SettingsStorageError> SettingsStorage::setValue(const T& value, const QString& key)
{
    constexpr ValueKind kind = valueKind<T>();
    if constexpr (kind != ValueKind::Json) {
        if (keepsTypedValues()) {
            if constexpr (kind == ValueKind::Integer)
                return writeTyped(key, QVariant::fromValue<qint64>(value), kind);
            else
                return writeTyped(key, QVariant::fromValue(value), kind);
        }
    }
    auto encoded = encodeJson(value);
    if (!encoded.text)
        return encodingError(encoded.error);
    return writeJson(key, *encoded.text);
}

template <SettingsCodable T>
Publisher<std::optional<T>> SettingsStorage::publisher(const QString& key) const
{
    using Receiver = typename Publisher<std::optional<T>>::Receiver;
    const std::optional<T> initial = value<T>(key);
    QPointer<const SettingsStorage> storage(this);
    return Publisher<std::optional<T>>([storage, key, initial](Receiver receiver) {
        struct State {
            std::recursive_mutex mutex;
            std::optional<T> last;
            Receiver receiver;
        };
        auto state = std::make_shared<State>();
        state->last = initial;
        state->receiver = std::move(receiver);
        state->receiver(initial);
        if (!storage)
            return Subscription();
        const SettingsStorage* source = storage.data();
        // Runs only while the storage is sending, so `source` is alive.
        const QMetaObject::Connection connection
            = QObject::connect(source, &SettingsStorage::changes, [source, key, state](const QString& changed) {
                  if (!changed.isEmpty() && changed != key)
                      return;
                  std::optional<T> now = source->value<T>(key);
                  std::lock_guard lock(state->mutex);
                  if (detail::sameValue(state->last, now))
                      return;
                  state->last = now;
                  state->receiver(now);
              });
        return Subscription([connection] { QObject::disconnect(connection); });
    });
}

}  // namespace SettingsKit
