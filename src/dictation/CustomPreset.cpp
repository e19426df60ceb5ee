/*
 * Compares custom presets and converts them to and from stored JSON. toJson writes members in a
 * fixed order and leaves absent optional fields out. fromJson reads them back through the required
 * and optional member readers and converts dates from reference-date seconds.
 */
#include "dictation/CustomPreset.h"

#include "core/JsonDecoding.h"
#include "core/OrderedJson.h"
#include "core/ReferenceDate.h"
#include "core/Uuid.h"

namespace ondral {

namespace {

bool sameText(const QString& a, const QString& b)
{
    // The plain comparison settles the usual case before either text is normalized.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    // Two absent values match; one absent and one present do not.
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

}  // namespace

bool operator==(const CustomPreset& a, const CustomPreset& b)
{
    return a.id == b.id && sameText(a.name, b.name) && sameText(a.icon, b.icon) && sameText(a.description, b.description)
        && sameText(a.instructions, b.instructions) && a.createdAt == b.createdAt && a.lastUsedAt == b.lastUsedAt
        && a.isCloudProcessingRequired == b.isCloudProcessingRequired;
}

QByteArray CustomPreset::toJson() const
{
    json::OrderedObject object;
    object.add(QStringLiteral("id"), uuidString(id))
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("icon"), icon);
    // Absent optionals are left out rather than written as null.
    if (description)
        object.add(QStringLiteral("description"), *description);
    object.add(QStringLiteral("instructions"), instructions)
        .add(QStringLiteral("createdAt"), secondsSinceReferenceDate(createdAt));
    if (lastUsedAt)
        object.add(QStringLiteral("lastUsedAt"), secondsSinceReferenceDate(*lastUsedAt));
    object.add(QStringLiteral("isCloudProcessingRequired"), isCloudProcessingRequired);
    return object.toJson();
}

CustomPreset CustomPreset::fromJson(const QJsonObject& object)
{
    CustomPreset preset;
    // Members are read in order, and the first failing one throws, so no partly filled preset is
    // returned.
    preset.id = json::requireUuid(object, QStringLiteral("id"));
    preset.name = json::requireString(object, QStringLiteral("name"));
    preset.icon = json::requireString(object, QStringLiteral("icon"));
    preset.description = json::optionalString(object, QStringLiteral("description"));
    preset.instructions = json::requireString(object, QStringLiteral("instructions"));
    preset.createdAt = dateFromReferenceSeconds(json::requireNumber(object, QStringLiteral("createdAt")));
    // A missing or null lastUsedAt leaves the field empty.
    if (const auto lastUsed = json::optionalNumber(object, QStringLiteral("lastUsedAt")))
        preset.lastUsedAt = dateFromReferenceSeconds(*lastUsed);
    preset.isCloudProcessingRequired = json::requireBool(object, QStringLiteral("isCloudProcessingRequired"));
    return preset;
}

}  // namespace ondral
