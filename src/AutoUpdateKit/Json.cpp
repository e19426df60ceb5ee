/*
 * Parses JSON text and reads typed members from objects. Each failure raises a CodingError that
 * carries the dotted path of the offending key. ObjectReader holds one object and its path, and
 * each accessor goes through required(), which rejects missing or null values and wrong types.
 * url, dateTime and integer apply further checks on top of that. dateTimeText writes dates in the
 * form that dateTime reads.
 */
#include "AutoUpdateKit/Json.h"

#include <QCborValue>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace AutoUpdateKit::json {

QJsonValue parse(const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // The message gives the parser's reason and the byte offset where parsing stopped.
    if (error.error != QJsonParseError::NoError)
        throw CodingError({}, QStringLiteral("The data is not valid JSON: %1 at offset %2.")
                                  .arg(error.errorString())
                                  .arg(error.offset));
    if (document.isObject())
        return document.object();
    // Any document that is not an object is returned through array().
    return document.array();
}

ObjectReader::ObjectReader(const QJsonValue& value, QString path) : path_(std::move(path))
{
    if (!value.isObject())
        throw CodingError(path_, QStringLiteral("Expected an object at %1.")
                                     .arg(path_.isEmpty() ? QStringLiteral("the top level") : path_));
    object_ = value.toObject();
}

QString ObjectReader::pathOf(const QString& key) const
{
    // Builds nested paths; for example, path "release" and key "version" give "release.version".
    return path_.isEmpty() ? key : path_ + u'.' + key;
}

QJsonValue ObjectReader::required(const QString& key, bool (QJsonValue::*isForm)() const, const char* form) const
{
    const QJsonValue value = object_.value(key);
    // An explicit null counts as missing.
    if (value.isUndefined() || value.isNull())
        throw CodingError(pathOf(key), QStringLiteral("No value for key \"%1\".").arg(pathOf(key)));
    // The member-function pointer selects which QJsonValue type test to apply.
    if (!(value.*isForm)())
        throw CodingError(pathOf(key),
                          QStringLiteral("Expected %1 for key \"%2\".").arg(QLatin1String(form), pathOf(key)));
    return value;
}

QString ObjectReader::string(const QString& key) const
{
    return required(key, &QJsonValue::isString, "a string").toString();
}

qint64 integerValue(const QJsonValue& value, const QString& path)
{
    // The parser keeps a number that fits in 64 bits as an integer and makes
    // anything larger a double.
    const QCborValue number = QCborValue::fromJsonValue(value);
    // A number with a fraction, such as 1.5, is refused.
    if (!number.isInteger())
        throw CodingError(path, QStringLiteral("Expected a 64-bit integer for key \"%1\".").arg(path));
    return number.toInteger();
}

qint64 ObjectReader::integer(const QString& key) const
{
    // The isDouble test runs first, so a string "5" fails with "Expected an integer" before
    // integerValue sees it.
    return integerValue(required(key, &QJsonValue::isDouble, "an integer"), pathOf(key));
}

double ObjectReader::number(const QString& key) const
{
    return required(key, &QJsonValue::isDouble, "a number").toDouble();
}

bool ObjectReader::boolean(const QString& key) const
{
    return required(key, &QJsonValue::isBool, "a boolean").toBool();
}

QJsonValue ObjectReader::object(const QString& key) const
{
    return required(key, &QJsonValue::isObject, "an object");
}

QJsonArray ObjectReader::array(const QString& key) const
{
    return required(key, &QJsonValue::isArray, "an array").toArray();
}

std::optional<QString> ObjectReader::optionalString(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A value that is present but of the wrong type still throws through required().
    return required(key, &QJsonValue::isString, "a string").toString();
}

std::optional<QJsonArray> ObjectReader::optionalArray(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return array(key);
}

QUrl ObjectReader::url(const QString& key) const
{
    const QString text = string(key);
    const QUrl url(text, QUrl::StrictMode);
    // A text with no scheme parses as relative and is refused, as is any text that strict mode
    // finds invalid.
    if (!url.isValid() || url.isRelative())
        throw CodingError(pathOf(key), QStringLiteral("Invalid URL string for key \"%1\".").arg(pathOf(key)));
    return url;
}

QDateTime ObjectReader::dateTime(const QString& key) const
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2}))")));
    const QString text = string(key);
    QDateTime date;
    // The pattern requires whole seconds and a zone, so fractional seconds or a missing zone are
    // refused. fromString then rejects out-of-range fields such as month 13, which leaves the date
    // invalid.
    if (form.match(text).hasMatch())
        date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        throw CodingError(pathOf(key),
                          QStringLiteral("Expected date string to be ISO8601-formatted for key \"%1\".").arg(pathOf(key)));
    return date;
}

QString dateTimeText(const QDateTime& dateTime)
{
    // A local time would be written without a zone, which the reader refuses.
    const QDateTime zoned = dateTime.timeSpec() == Qt::LocalTime ? dateTime.toUTC() : dateTime;
    // ISODate writes whole seconds with a Z or ±hh:mm suffix, which matches the reader's pattern.
    return zoned.toString(Qt::ISODate);
}

}  // namespace AutoUpdateKit::json
