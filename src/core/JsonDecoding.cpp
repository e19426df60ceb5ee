/*
 * Implements the strict JSON member readers. Every public reader hands a key and a QJsonValue type
 * predicate to one of two shared checks, then converts the checked value. requireMember turns a
 * missing key into KeyNotFound, while optionalMember reads both a missing key and null as absent.
 * Both raise TypeMismatch for any other JSON type. The integer and UUID readers add a second check
 * on top of the number or string read, so their errors still name the member's key.
 */
#include "core/JsonDecoding.h"

#include "core/Uuid.h"

#include <cmath>

namespace ondral::json {

namespace {

using TypeCheck = bool (QJsonValue::*)() const;

// isExpected is a QJsonValue member predicate such as isString, called on the value; expected is
// only the text placed in the TypeMismatch error.
QJsonValue requireMember(const QJsonObject& object, const QString& key, TypeCheck isExpected, const char* expected)
{
    const QJsonValue value = object.value(key);
    // object.value() yields an undefined value for an absent key, which tells a missing member
    // apart from an explicit null. A null required member fails the type check instead.
    if (value.isUndefined())
        throw DecodingError::keyNotFound(key);
    if (!(value.*isExpected)())
        throw DecodingError::typeMismatch(key, QString::fromLatin1(expected));
    return value;
}

std::optional<QJsonValue> optionalMember(const QJsonObject& object, const QString& key, TypeCheck isExpected,
                                         const char* expected)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!(value.*isExpected)())
        throw DecodingError::typeMismatch(key, QString::fromLatin1(expected));
    return value;
}

QUuid uuidValue(const QString& text, const QString& key)
{
    const auto uuid = uuidFromString(text);
    // uuidFromString returns nothing for text it rejects. That becomes DataCorrupted rather than
    // TypeMismatch, because the member was a string.
    if (!uuid)
        throw DecodingError::dataCorrupted(key, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    return *uuid;
}

// A number member's value as an integer, else TypeMismatch.
qint64 integerValue(const QJsonValue& value, const QString& key)
{
    const double d = value.toDouble();
    // JSON numbers arrive as doubles, so a fractional part is what rules out an integer: 3.0
    // passes and returns 3, while 3.5 throws.
    if (std::trunc(d) != d)
        throw DecodingError::typeMismatch(key, QStringLiteral("an integer"));
    return value.toInteger();
}

}  // namespace

QString requireString(const QJsonObject& object, const QString& key)
{
    return requireMember(object, key, &QJsonValue::isString, "a string").toString();
}

double requireNumber(const QJsonObject& object, const QString& key)
{
    return requireMember(object, key, &QJsonValue::isDouble, "a number").toDouble();
}

qint64 requireInteger(const QJsonObject& object, const QString& key)
{
    // A member that is not a number at all fails inside requireMember with "an integer" as the
    // expected type, so both kinds of failure read the same way.
    return integerValue(requireMember(object, key, &QJsonValue::isDouble, "an integer"), key);
}

bool requireBool(const QJsonObject& object, const QString& key)
{
    return requireMember(object, key, &QJsonValue::isBool, "a boolean").toBool();
}

QJsonArray requireArray(const QJsonObject& object, const QString& key)
{
    return requireMember(object, key, &QJsonValue::isArray, "an array").toArray();
}

QJsonObject requireObject(const QJsonObject& object, const QString& key)
{
    return requireMember(object, key, &QJsonValue::isObject, "an object").toObject();
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key)
{
    const auto value = optionalMember(object, key, &QJsonValue::isString, "a string");
    return value ? std::optional(value->toString()) : std::nullopt;
}

std::optional<double> optionalNumber(const QJsonObject& object, const QString& key)
{
    const auto value = optionalMember(object, key, &QJsonValue::isDouble, "a number");
    return value ? std::optional(value->toDouble()) : std::nullopt;
}

std::optional<bool> optionalBool(const QJsonObject& object, const QString& key)
{
    const auto value = optionalMember(object, key, &QJsonValue::isBool, "a boolean");
    return value ? std::optional(value->toBool()) : std::nullopt;
}

std::optional<qint64> optionalInteger(const QJsonObject& object, const QString& key)
{
    const auto value = optionalMember(object, key, &QJsonValue::isDouble, "an integer");
    return value ? std::optional(integerValue(*value, key)) : std::nullopt;
}

std::optional<QJsonArray> optionalArray(const QJsonObject& object, const QString& key)
{
    const auto value = optionalMember(object, key, &QJsonValue::isArray, "an array");
    return value ? std::optional(value->toArray()) : std::nullopt;
}

std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key)
{
    const auto value = optionalMember(object, key, &QJsonValue::isObject, "an object");
    return value ? std::optional(value->toObject()) : std::nullopt;
}

QUuid requireUuid(const QJsonObject& object, const QString& key)
{
    return uuidValue(requireString(object, key), key);
}

std::optional<QUuid> optionalUuid(const QJsonObject& object, const QString& key)
{
    const auto text = optionalString(object, key);
    // A present string that is not a UUID throws DataCorrupted; only a missing or null member
    // gives nothing.
    return text ? std::optional(uuidValue(*text, key)) : std::nullopt;
}

QJsonObject asObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw DecodingError::typeMismatch(what, QStringLiteral("an object"));
    return value.toObject();
}

}  // namespace ondral::json
