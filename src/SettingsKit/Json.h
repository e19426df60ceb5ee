#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <optional>

namespace SettingsKit::json {

// Strict JSON text for a tree of values. Unlike QJsonDocument it keeps an
// integer and a whole-number double apart ("3" and "3.0"), accepts any value
// at the top level, and refuses what JSON cannot hold (a number that is not
// finite) instead of writing null. Byte buffers are written as
// {"$base64": "<base64>"}, so they never read back as text.

struct EncodeResult {
    std::optional<QByteArray> text;  // absent when the value cannot be written
    QString error;                   // why not
};

EncodeResult encode(const QCborValue& value);

// Absent when `text` is not one complete JSON value.
std::optional<QCborValue> decode(const QByteArray& text);

// The byte buffer of a decoded value: a byte string, or the {"$base64": ...} form.
std::optional<QByteArray> bytesFrom(const QCborValue& value);

}  // namespace SettingsKit::json
