#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace AutoUpdateKit {

// A JSON document that does not hold what the decoded type needs; `path`
// names the member ("releaseNotes.plainText", "deltaUpdates[0].sha256").
class CodingError : public std::runtime_error {
public:
    CodingError(QString path, const QString& description)
        : std::runtime_error(description.toStdString()), path_(std::move(path))
    {
    }

    const QString& path() const { return path_; }

private:
    QString path_;
};

namespace json {

// Parses a whole JSON document; malformed text is a CodingError.
QJsonValue parse(const QByteArray& text);

// A number written as an integer that fits in 64 bits, else CodingError naming `path`.
qint64 integerValue(const QJsonValue& value, const QString& path);

// Strict reads of one JSON object's members. A required member that is
// missing, null or of another JSON form throws CodingError; members that are
// not read are ignored.
class ObjectReader {
public:
    // `value` must be an object.
    ObjectReader(const QJsonValue& value, QString path);

    QString string(const QString& key) const;
    // A number written as an integer that fits in 64 bits.
    qint64 integer(const QString& key) const;
    double number(const QString& key) const;
    bool boolean(const QString& key) const;
    QJsonValue object(const QString& key) const;
    // Absent or null: nothing.
    std::optional<QString> optionalString(const QString& key) const;
    std::optional<QJsonArray> optionalArray(const QString& key) const;
    QJsonArray array(const QString& key) const;
    // An absolute URL.
    QUrl url(const QString& key) const;
    // An internet date and time: "YYYY-MM-DDThh:mm:ss" and "Z" or "+hh:mm".
    QDateTime dateTime(const QString& key) const;
    // A string that `fromRawValue` turns into a value.
    template <typename T>
    T rawValue(const QString& key, std::optional<T> (*fromRawValue)(const QString&)) const
    {
        const QString text = string(key);
        if (const std::optional<T> value = fromRawValue(text))
            return *value;
        throw CodingError(pathOf(key), QStringLiteral("Invalid value \"%1\" for key \"%2\".").arg(text, pathOf(key)));
    }

    // The path of a member or element below this object.
    QString pathOf(const QString& key) const;

private:
    QJsonValue required(const QString& key, bool (QJsonValue::*isForm)() const, const char* form) const;

    QJsonObject object_;
    QString path_;
};

// The text form of a date that dateTime() reads back.
QString dateTimeText(const QDateTime& dateTime);

}  // namespace json
}  // namespace AutoUpdateKit
