#include "core/JsonDecoding.h"

#include <cmath>

namespace ondral::json {

namespace {

QJsonValue member(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        throw DecodingError::keyNotFound(key);
    return value;
}

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

}  // namespace

QString requireString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = member(object, key);
    if (!value.isString())
        throw DecodingError::typeMismatch(key, QStringLiteral("a string"));
    return value.toString();
}

double requireNumber(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = member(object, key);
    if (!value.isDouble())
        throw DecodingError::typeMismatch(key, QStringLiteral("a number"));
    return value.toDouble();
}

qint64 requireInteger(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = member(object, key);
    const double d = value.toDouble();
    if (!value.isDouble() || std::trunc(d) != d)
        throw DecodingError::typeMismatch(key, QStringLiteral("an integer"));
    return value.toInteger();
}

bool requireBool(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = member(object, key);
    if (!value.isBool())
        throw DecodingError::typeMismatch(key, QStringLiteral("a boolean"));
    return value.toBool();
}

QJsonArray requireArray(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = member(object, key);
    if (!value.isArray())
        throw DecodingError::typeMismatch(key, QStringLiteral("an array"));
    return value.toArray();
}

QJsonObject requireObject(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = member(object, key);
    if (!value.isObject())
        throw DecodingError::typeMismatch(key, QStringLiteral("an object"));
    return value.toObject();
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw DecodingError::typeMismatch(key, QStringLiteral("a string"));
    return value.toString();
}

std::optional<double> optionalNumber(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isDouble())
        throw DecodingError::typeMismatch(key, QStringLiteral("a number"));
    return value.toDouble();
}

std::optional<bool> optionalBool(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isBool())
        throw DecodingError::typeMismatch(key, QStringLiteral("a boolean"));
    return value.toBool();
}

QJsonObject asObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw DecodingError::typeMismatch(what, QStringLiteral("an object"));
    return value.toObject();
}

}  // namespace ondral::json
