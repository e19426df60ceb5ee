/*
 * Strict JSON readers that throw CodingError with a message naming what was being read, and a
 * writer producing compact text. parse and text wrap a single value in an array, so any value,
 * including a bare number or string, passes through QJsonDocument. OrderedObject keeps member text
 * in insertion order and writes it out as is.
 */
#include "HotkeyKit/Json.h"

#include "HotkeyKit/CodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace HotkeyKit::json {

namespace {

// Produces messages such as "Expected a string for a key code."
CodingError typeMismatch(const QString& what, const char* expected)
{
    return CodingError(CodingError::Kind::TypeMismatch, QStringLiteral("Expected %1 for %2.").arg(QLatin1String(expected), what));
}

}  // namespace

QJsonValue require(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw CodingError(CodingError::Kind::KeyNotFound, QStringLiteral("No value associated with key \"%1\".").arg(key));
    return *it;
}

QJsonObject requireObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw typeMismatch(what, "an object");
    return value.toObject();
}

quint64 requireUnsigned(const QJsonValue& value, quint64 max, const QString& what)
{
    // Anything that is not a number becomes NaN, so it fails the first test. With max 0xFFFF: 15
    // passes, while -1, 15.5 and 70000 throw TypeMismatch.
    const double number = value.isDouble() ? value.toDouble() : std::nan("");
    if (!std::isfinite(number) || number < 0 || number != std::floor(number) || number > static_cast<double>(max))
        throw typeMismatch(what, "an unsigned whole number");
    return static_cast<quint64>(number);
}

double requireNumber(const QJsonValue& value, const QString& what)
{
    if (!value.isDouble())
        throw typeMismatch(what, "a number");
    return value.toDouble();
}

bool requireBool(const QJsonValue& value, const QString& what)
{
    if (!value.isBool())
        throw typeMismatch(what, "a boolean");
    return value.toBool();
}

QString requireString(const QJsonValue& value, const QString& what)
{
    if (!value.isString())
        throw typeMismatch(what, "a string");
    return value.toString();
}

QJsonValue parse(const QByteArray& text)
{
    // Wrapped in an array so that any JSON value, not only an object or array, parses.
    QJsonParseError error;
    // The array must hold exactly one element. Empty text becomes "[]" and "1,2" becomes "[1,2]",
    // so both are DataCorrupted.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw CodingError(CodingError::Kind::DataCorrupted, QStringLiteral("The given data was not valid JSON."));
    return document.array().first();
}

QByteArray text(const QJsonValue& value)
{
    // Writes "[15]" for the value 15, then drops the first and last byte to leave "15".
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The bytes are stored unchecked, so the caller must pass well-formed JSON text.
OrderedObject& OrderedObject::addRaw(const QString& key, QByteArray json)
{
    members_.emplace_back(key, std::move(json));
    return *this;
}

QByteArray OrderedObject::toJson() const
{
    QByteArray out = "{";
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (i > 0)
            out += ',';
        // Keys go through text() so they come out quoted and escaped, and values are already JSON.
        // add("key",15) then add("modifiers",9) gives {"key":15,"modifiers":9}.
        out += text(members_[i].first) + ':' + members_[i].second;
    }
    return out + '}';
}

}  // namespace HotkeyKit::json
