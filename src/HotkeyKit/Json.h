#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <utility>
#include <vector>

// JSON helpers of the library's coded forms: strict readers that throw
// CodingError, and a compact writer that keeps members in declaration order.
namespace HotkeyKit::json {

// The member, else KeyNotFound.
QJsonValue require(const QJsonObject& object, const QString& key);
QJsonObject requireObject(const QJsonValue& value, const QString& what);
// A JSON number that is a whole number in [0, max], else TypeMismatch.
quint64 requireUnsigned(const QJsonValue& value, quint64 max, const QString& what);
double requireNumber(const QJsonValue& value, const QString& what);
bool requireBool(const QJsonValue& value, const QString& what);
QString requireString(const QJsonValue& value, const QString& what);

// Parses JSON text; malformed text is DataCorrupted.
QJsonValue parse(const QByteArray& text);

// Compact JSON text of one value.
QByteArray text(const QJsonValue& value);

// A JSON object written with its members in insertion order.
class OrderedObject {
public:
    OrderedObject& add(const QString& key, const QJsonValue& value) { return addRaw(key, text(value)); }
    OrderedObject& addRaw(const QString& key, QByteArray json);
    QByteArray toJson() const;

private:
    std::vector<std::pair<QString, QByteArray>> members_;
};

}  // namespace HotkeyKit::json
