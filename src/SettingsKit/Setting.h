#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

#include "SettingsKit/Publisher.h"
#include "SettingsKit/SettingsStorage.h"
#include "SettingsKit/SettingsValidation.h"
#include "SettingsKit/StandardOutput.h"

namespace SettingsKit {

namespace detail {

inline void warnInvalidInitialValue(const QString& key, const SettingsValidationError& error)
{
    printLine(QStringLiteral("Warning: Initial value for key '") + key + QStringLiteral("' failed validation: ")
              + error.localizedDescription());
}

inline void warnInvalidValue(const QString& key, const SettingsValidationError& error)
{
    printLine(QStringLiteral("Warning: Value for key '") + key + QStringLiteral("' failed validation: ")
              + error.localizedDescription());
}

inline void warnNotStored(const QString& key, const SettingsStorageError& error)
{
    printLine(QStringLiteral("Warning: Value for key '") + key + QStringLiteral("' could not be stored: ")
              + error.localizedDescription());
}

}  // namespace detail

// One storage key bound to a value type, a default and a validator. The
// current value lives in the handle: reads never go back to the storage, and
// the handle does not follow writes made past it. Copies share the current
// value and its subscribers; any thread may use them.
//
// A value that fails validation is still stored and published; a warning
// line on standard output is its only trace. A value the storage cannot keep
// (a double that is not finite, in JSON) is not taken: the setting keeps its
// value, prints a warning and returns the storage's error.
template <SettingsCodable T, SettingsValidator Validator = NoValidation<T>>
    requires std::same_as<typename Validator::Value, T>
class Setting {
public:
    using Value = T;

    Setting(QString key, T defaultValue, std::shared_ptr<SettingsStorage> storage, Validator validator)
        : key_(std::move(key)),
          defaultValue_(std::move(defaultValue)),
          storage_(std::move(storage)),
          validator_(std::move(validator)),
          subject_(storage_->template value<T>(key_).value_or(defaultValue_))
    {
        // Nothing is written: the default lives here until the first write.
        if (auto error = validator_.validate(subject_.value()))
            detail::warnInvalidInitialValue(key_, *error);
    }

    Setting(QString key, T defaultValue, std::shared_ptr<SettingsStorage> storage)
        requires std::same_as<Validator, NoValidation<T>>
        : Setting(std::move(key), std::move(defaultValue), std::move(storage), NoValidation<T>())
    {
    }

    const QString& key() const { return key_; }
    const T& defaultValue() const { return defaultValue_; }
    const std::shared_ptr<SettingsStorage>& storage() const { return storage_; }
    const Validator& validator() const { return validator_; }

    T value() const { return subject_.value(); }

    // Validates, stores and publishes `value`; the error is the storage's,
    // when it could not keep the value.
    std::optional<SettingsStorageError> setValue(const T& value)
    {
        std::lock_guard lock(subject_.sendingLock());
        if (auto error = validator_.validate(value))
            detail::warnInvalidValue(key_, *error);
        if (auto error = storage_->setValue(value, key_)) {
            detail::warnNotStored(key_, *error);
            return error;
        }
        subject_.send(value);
        return std::nullopt;
    }

    // Writes the default value, which stores it.
    std::optional<SettingsStorageError> reset() { return setValue(defaultValue_); }

    // The current value at once, then every written value, repeats included,
    // on the writer's thread.
    Publisher<T> publisher() const { return subject_.publisher(); }

    std::optional<SettingsValidationError> validationError() const { return validator_.validate(value()); }

private:
    QString key_;
    T defaultValue_;
    std::shared_ptr<SettingsStorage> storage_;
    Validator validator_;
    CurrentValueSubject<T> subject_;
};

// A setting that may have no value; having none means the key is absent
// from the storage. Its validator sees absence too. Otherwise as Setting.
template <SettingsCodable T, SettingsValidator Validator = NoValidation<std::optional<T>>>
    requires std::same_as<typename Validator::Value, std::optional<T>>
class OptionalSetting {
public:
    using Value = T;

    OptionalSetting(QString key, std::shared_ptr<SettingsStorage> storage, Validator validator)
        : key_(std::move(key)),
          storage_(std::move(storage)),
          validator_(std::move(validator)),
          subject_(storage_->template value<T>(key_))
    {
        if (auto error = validator_.validate(subject_.value()))
            detail::warnInvalidInitialValue(key_, *error);
    }

    OptionalSetting(QString key, std::shared_ptr<SettingsStorage> storage)
        requires std::same_as<Validator, NoValidation<std::optional<T>>>
        : OptionalSetting(std::move(key), std::move(storage), NoValidation<std::optional<T>>())
    {
    }

    const QString& key() const { return key_; }
    const std::shared_ptr<SettingsStorage>& storage() const { return storage_; }
    const Validator& validator() const { return validator_; }

    std::optional<T> value() const { return subject_.value(); }

    // Validates, then stores `value` or, when it is absent, removes the key,
    // and publishes it.
    std::optional<SettingsStorageError> setValue(const std::optional<T>& value)
    {
        std::lock_guard lock(subject_.sendingLock());
        if (auto error = validator_.validate(value))
            detail::warnInvalidValue(key_, *error);
        if (!value) {
            storage_->removeValue(key_);
        } else if (auto error = storage_->setValue(*value, key_)) {
            detail::warnNotStored(key_, *error);
            return error;
        }
        subject_.send(value);
        return std::nullopt;
    }

    // Removes the key and publishes no value.
    void reset() { setValue(std::nullopt); }

    Publisher<std::optional<T>> publisher() const { return subject_.publisher(); }

    std::optional<SettingsValidationError> validationError() const { return validator_.validate(value()); }

private:
    QString key_;
    std::shared_ptr<SettingsStorage> storage_;
    Validator validator_;
    CurrentValueSubject<std::optional<T>> subject_;
};

}  // namespace SettingsKit
