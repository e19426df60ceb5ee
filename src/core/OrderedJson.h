#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace ondral::json {

// Compact JSON text of one value.
QByteArray toJsonText(const QJsonValue& value);

// A JSON object written with its members in insertion order (QJsonObject
// sorts them), for wire bodies and stored forms whose member order is fixed.
class OrderedObject {
public:
    OrderedObject& add(const QString& key, const QJsonValue& value);
    // A member whose value is JSON text already (a nested ordered object or array).
    OrderedObject& addRaw(const QString& key, QByteArray json);
    QByteArray toJson() const;

private:
    std::vector<std::pair<QString, QByteArray>> members_;
};

// A JSON array of elements given as JSON text.
QByteArray arrayOfJson(const QList<QByteArray>& elements);

}  // namespace ondral::json
