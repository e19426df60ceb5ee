#pragma once

#include "core/DecodingError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

#include <optional>

namespace ondral::json {

// Strict readers of JSON members: a missing required member is KeyNotFound,
// a member of another JSON type is TypeMismatch. For optional members, a
// missing member and null both read as absent.
QString requireString(const QJsonObject& object, const QString& key);
double requireNumber(const QJsonObject& object, const QString& key);
bool requireBool(const QJsonObject& object, const QString& key);
QJsonArray requireArray(const QJsonObject& object, const QString& key);
QJsonObject requireObject(const QJsonObject& object, const QString& key);
qint64 requireInteger(const QJsonObject& object, const QString& key);

std::optional<QString> optionalString(const QJsonObject& object, const QString& key);
std::optional<double> optionalNumber(const QJsonObject& object, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& object, const QString& key);
std::optional<qint64> optionalInteger(const QJsonObject& object, const QString& key);
std::optional<QJsonArray> optionalArray(const QJsonObject& object, const QString& key);
std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key);

// A UUID in canonical text (either case); other text is DataCorrupted.
QUuid requireUuid(const QJsonObject& object, const QString& key);
std::optional<QUuid> optionalUuid(const QJsonObject& object, const QString& key);

// The value as an object, else TypeMismatch naming `what`.
QJsonObject asObject(const QJsonValue& value, const QString& what);

}  // namespace ondral::json
