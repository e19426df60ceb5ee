/*
 * Carries a failure to read a value from JSON as a std::runtime_error, with its kind and the key
 * it concerns. The three static makers build the message: the first two compose it from the key,
 * and dataCorrupted passes the caller's description through unchanged.
 */
#pragma once

#include <QString>

#include <stdexcept>

namespace ondral {

// A value could not be read from its coded (JSON) form.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { KeyNotFound, TypeMismatch, DataCorrupted };

    // The description becomes what(). The key is kept apart and may be empty when no single key is
    // at fault, as in the JSON parse error the HTTP client raises.
    DecodingError(Kind kind, QString key, const QString& description)
        : std::runtime_error(description.toStdString()), kind_(kind), key_(std::move(key))
    {
    }

    static DecodingError keyNotFound(const QString& key)
    {
        return {Kind::KeyNotFound, key, QStringLiteral("No value associated with key \"%1\".").arg(key)};
    }
    static DecodingError typeMismatch(const QString& key, const QString& expected)
    {
        return {Kind::TypeMismatch, key, QStringLiteral("Expected %1 for key \"%2\".").arg(expected, key)};
    }
    static DecodingError dataCorrupted(const QString& key, const QString& description)
    {
        return {Kind::DataCorrupted, key, description};
    }

    Kind kind() const { return kind_; }
    const QString& key() const { return key_; }

private:
    Kind kind_;
    QString key_;
};

}  // namespace ondral
