#pragma once

#include "core/DecodingError.h"
#include "core/JsonDecoding.h"
#include "core/OrderedJson.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

namespace ondral {

// Decoding that keeps everything it can read; `complete` tells whether
// anything was skipped.
template <typename T>
struct PartialDecode {
    T value{};
    bool complete = true;
};

// Every element of `array` that T::fromJson reads; the others are skipped.
// `elementName` names an element in the error of one that is no object.
template <typename T>
PartialDecode<QList<T>> decodeReadableElements(const QJsonArray& array, const QString& elementName)
{
    PartialDecode<QList<T>> result;
    for (const QJsonValue& element : array) {
        try {
            result.value.append(T::fromJson(json::asObject(element, elementName)));
        } catch (const DecodingError&) {
            result.complete = false;
        }
    }
    return result;
}

// The same from JSON text; text that is no array reads as nothing readable.
template <typename T>
PartialDecode<QList<T>> decodeReadableElements(const QByteArray& json, const QString& elementName)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return {{}, false};
    return decodeReadableElements<T>(document.array(), elementName);
}

// A JSON array of each element's toJson().
template <typename T>
QByteArray encodeElements(const QList<T>& elements)
{
    QList<QByteArray> texts;
    texts.reserve(elements.size());
    for (const T& element : elements)
        texts.append(element.toJson());
    return json::arrayOfJson(texts);
}

}  // namespace ondral
