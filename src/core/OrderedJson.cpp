/*
 * Builds JSON text by hand where member order matters. toJsonText renders one value at a time.
 * OrderedObject keeps key and rendered-text pairs in the order add and addRaw were called, and
 * toJson joins them. arrayOfJson joins elements that are already rendered. addRaw and arrayOfJson
 * paste their text exactly as given.
 */
#include "core/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ondral::json {

QByteArray toJsonText(const QJsonValue& value)
{
    // QJsonDocument writes only arrays and objects; unwrap a one-element array.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strips the enclosing brackets: the string "a" is written as ["a"], five characters, and
    // mid(1, 3) leaves "a" with its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

OrderedObject& OrderedObject::add(const QString& key, const QJsonValue& value)
{
    members_.emplace_back(key, toJsonText(value));
    return *this;
}

OrderedObject& OrderedObject::addRaw(const QString& key, QByteArray json)
{
    members_.emplace_back(key, std::move(json));
    return *this;
}

QByteArray OrderedObject::toJson() const
{
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, value] : members_) {
        if (!first)
            out += ',';
        first = false;
        // The key goes through the same string escaping as a value; a key added twice is written
        // twice.
        out += toJsonText(key);
        out += ':';
        out += value;
    }
    // With no members this gives "{}".
    out += '}';
    return out;
}

QByteArray arrayOfJson(const QList<QByteArray>& elements)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += ',';
        out += elements[i];
    }
    out += ']';
    return out;
}

}  // namespace ondral::json
