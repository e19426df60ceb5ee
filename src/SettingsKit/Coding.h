/*
 * Maps value types to QCborValue trees and back, the trees being what Json.h turns into text.
 * Scalar specialisations check the tree's exact type; the optional, list and map ones recurse into
 * Coding<T> for their elements, and types with toJson/fromJson go through QJsonValue. encodeJson
 * and decodeJson join a Coding with json::encode and json::decode, and decoding reports any
 * mismatch as an absent value rather than an exception.
 */
#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <cmath>
#include <concepts>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "SettingsKit/Json.h"

namespace SettingsKit {

// How a value type is written to and read from JSON: specialise Coding<T>
// with
//   static QCborValue encode(const T&);
//   static std::optional<T> decode(const QCborValue&);   // absent when unreadable
// Ready are: bool, integers up to 64 bits (unsigned ones up to 32), double,
// float, QString, QByteArray, QUrl, QDateTime, std::optional, QList,
// std::vector, QMap and std::map with QString keys, and every type that has
// `toJson()` returning a QJsonObject, QJsonArray or QJsonValue together with a
// static `fromJson` taking that type (which may throw).
//
// Decoding is strict: text never reads as a number, a double never as an
// integer, a byte buffer never as text.
template <typename T, typename Enable = void>
struct Coding;

// A type is usable once its Coding specialisation has both functions; the container
// specialisations require this of their element types.
template <typename T>
concept SettingsCodable = requires(const T& value, const QCborValue& encoded) {
    { Coding<T>::encode(value) } -> std::convertible_to<QCborValue>;
    { Coding<T>::decode(encoded) } -> std::same_as<std::optional<T>>;
};

// Integers the library keeps as 64-bit signed numbers.
template <typename T>
concept SettingsInteger = std::integral<T> && !std::same_as<T, bool>
    && (std::is_signed_v<T> || sizeof(T) < sizeof(qint64));

template <>
struct Coding<bool> {
    static QCborValue encode(bool value) { return QCborValue(value); }
    static std::optional<bool> decode(const QCborValue& v)
    {
        return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
    }
};

// Every type SettingsInteger admits fits in qint64, so encode never loses a value.
template <SettingsInteger T>
struct Coding<T> {
    static QCborValue encode(T value) { return QCborValue(static_cast<qint64>(value)); }
    static std::optional<T> decode(const QCborValue& v)
    {
        // Only an Integer tree is read, so 3.0, which the reader keeps as a Double, is refused
        // even though it is whole.
        if (!v.isInteger())
            return std::nullopt;
        const qint64 n = v.toInteger();
        // Range-checked for the target type: 300 decodes as an int but is absent for qint8.
        if (!std::in_range<T>(n))
            return std::nullopt;
        return static_cast<T>(n);
    }
};

template <std::floating_point T>
struct Coding<T> {
    static QCborValue encode(T value) { return QCborValue(static_cast<double>(value)); }
    static std::optional<T> decode(const QCborValue& v)
    {
        // Integers are accepted here, so the text 3 decodes as 3.0; a float target narrows the
        // double.
        if (v.isDouble() || v.isInteger())
            return static_cast<T>(v.toDouble());
        return std::nullopt;
    }
};

template <>
struct Coding<QString> {
    static QCborValue encode(const QString& value) { return QCborValue(value); }
    static std::optional<QString> decode(const QCborValue& v)
    {
        return v.isString() ? std::optional(v.toString()) : std::nullopt;
    }
};

template <>
struct Coding<QByteArray> {
    static QCborValue encode(const QByteArray& value) { return QCborValue(value); }
    // Accepts either a raw CBOR byte buffer or the {"$base64": ...} object that the JSON writer
    // produces for one.
    static std::optional<QByteArray> decode(const QCborValue& v) { return json::bytesFrom(v); }
};

template <>
struct Coding<QUrl> {
    // Written fully encoded and read back in strict mode; a URL that Qt deems invalid reads as
    // absent.
    static QCborValue encode(const QUrl& value) { return QCborValue(value.toString(QUrl::FullyEncoded)); }
    static std::optional<QUrl> decode(const QCborValue& v)
    {
        if (!v.isString())
            return std::nullopt;
        QUrl url(v.toString(), QUrl::StrictMode);
        return url.isValid() ? std::optional(url) : std::nullopt;
    }
};

// Dates as seconds since 2001-01-01 00:00:00 UTC.
template <>
struct Coding<QDateTime> {
    static QDateTime referenceDate() { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC); }
    static QCborValue encode(const QDateTime& value)
    {
        // Milliseconds from the reference date, expressed in seconds: 2001-01-01 00:01:30 UTC
        // encodes as 90.0.
        return QCborValue(static_cast<double>(referenceDate().msecsTo(value)) / 1000.0);
    }
    static std::optional<QDateTime> decode(const QCborValue& v)
    {
        auto seconds = Coding<double>::decode(v);
        // Bounding to 1e14 seconds keeps the millisecond count, at most 1e17, well inside qint64
        // before llround converts it; infinite or NaN numbers read as absent, and the rest round
        // to the nearest millisecond.
        if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > 1e14)
            return std::nullopt;
        return referenceDate().addMSecs(static_cast<qint64>(std::llround(*seconds * 1000.0)));
    }
};

template <SettingsCodable T>
struct Coding<std::optional<T>> {
    static QCborValue encode(const std::optional<T>& value)
    {
        // An empty optional is written as JSON null.
        return value ? QCborValue(Coding<T>::encode(*value)) : QCborValue(nullptr);
    }
    // The outer optional reports readability and the inner one presence: null gives a readable
    // empty value, while an unreadable non-null gives none at all.
    static std::optional<std::optional<T>> decode(const QCborValue& v)
    {
        if (v.isNull())
            return std::optional<T>();
        if (auto inner = Coding<T>::decode(v))
            return std::optional<T>(std::move(*inner));
        return std::nullopt;
    }
};

namespace detail {

// Shared by QList and std::vector: elements keep their order, and one unreadable element makes the
// whole list absent rather than shortened.
template <typename List, typename Element>
struct ListCoding {
    static QCborValue encode(const List& list)
    {
        QCborArray array;
        for (const Element& element : list)
            array.append(Coding<Element>::encode(element));
        return QCborValue(array);
    }
    static std::optional<List> decode(const QCborValue& v)
    {
        if (!v.isArray())
            return std::nullopt;
        List list;
        for (const QCborValue& element : v.toArray()) {
            auto decoded = Coding<Element>::decode(element);
            if (!decoded)
                return std::nullopt;
            list.push_back(std::move(*decoded));
        }
        return list;
    }
};

// Shared by QMap and std::map, which are told apart by iterator shape on encode and by
// insert_or_assign on decode. Any key that is not a string, or any unreadable value, makes the
// whole map absent.
template <typename Map, typename Element>
struct MapCoding {
    static QCborValue encode(const Map& map)
    {
        QCborMap out;
        for (auto it = map.begin(); it != map.end(); ++it) {
            if constexpr (requires { it.key(); })
                out.insert(it.key(), Coding<Element>::encode(it.value()));
            else
                out.insert(it->first, Coding<Element>::encode(it->second));
        }
        return QCborValue(out);
    }
    static std::optional<Map> decode(const QCborValue& v)
    {
        if (!v.isMap())
            return std::nullopt;
        Map map;
        const QCborMap in = v.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            auto decoded = Coding<Element>::decode(it.value());
            if (!it.key().isString() || !decoded)
                return std::nullopt;
            if constexpr (requires { map.insert_or_assign(it.key().toString(), std::move(*decoded)); })
                map.insert_or_assign(it.key().toString(), std::move(*decoded));
            else
                map.insert(it.key().toString(), std::move(*decoded));
        }
        return map;
    }
};

// A type with the project's usual toJson()/fromJson() pair.
template <typename T>
concept JsonConvertible = requires(const T& value) {
    // The result of toJson picks one of three JSON shapes, and fromJson must accept that same
    // shape.
    requires std::same_as<decltype(value.toJson()), QJsonObject> || std::same_as<decltype(value.toJson()), QJsonArray>
        || std::same_as<decltype(value.toJson()), QJsonValue>;
    { T::fromJson(value.toJson()) } -> std::convertible_to<T>;
};

}  // namespace detail

template <SettingsCodable T>
struct Coding<QList<T>> : detail::ListCoding<QList<T>, T> {};
template <SettingsCodable T>
struct Coding<std::vector<T>> : detail::ListCoding<std::vector<T>, T> {};
template <SettingsCodable T>
struct Coding<QMap<QString, T>> : detail::MapCoding<QMap<QString, T>, T> {};
template <SettingsCodable T>
struct Coding<std::map<QString, T>> : detail::MapCoding<std::map<QString, T>, T> {};

template <detail::JsonConvertible T>
struct Coding<T> {
    using Json = decltype(std::declval<const T&>().toJson());

    // The JSON from toJson is converted into the CBOR tree that the other codings use.
    static QCborValue encode(const T& value) { return QCborValue::fromJsonValue(QJsonValue(value.toJson())); }
    static std::optional<T> decode(const QCborValue& v)
    {
        // The shape is checked before fromJson is called, so an array offered to an object-based
        // type reads as absent without calling it.
        const QJsonValue json = v.toJsonValue();
        try {
            if constexpr (std::same_as<Json, QJsonObject>) {
                if (!json.isObject())
                    return std::nullopt;
                return T::fromJson(json.toObject());
            } else if constexpr (std::same_as<Json, QJsonArray>) {
                if (!json.isArray())
                    return std::nullopt;
                return T::fromJson(json.toArray());
            } else {
                return T::fromJson(json);
            }
        } catch (const std::exception&) {
            // Unreadable reads as absent, as for every other type.
            return std::nullopt;
        }
    }
};

// A value's JSON text; absent, with the reason, when JSON cannot hold it.
template <SettingsCodable T>
json::EncodeResult encodeJson(const T& value)
{
    // This fails only where the tree holds something the writer refuses, such as a non-finite
    // float.
    return json::encode(Coding<T>::encode(value));
}

template <SettingsCodable T>
std::optional<T> decodeJson(const QByteArray& text)
{
    // Unparseable text and a tree of the wrong shape both give absent, with no way to tell them
    // apart.
    auto tree = json::decode(text);
    if (!tree)
        return std::nullopt;
    return Coding<T>::decode(*tree);
}

}  // namespace SettingsKit
