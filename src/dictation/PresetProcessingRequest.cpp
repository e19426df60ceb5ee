/*
 * Converts the preset request, its options and the reply to JSON text and back. Writing goes
 * through json::OrderedObject so that keys come out in a fixed order, and optional members are
 * added only when set. The options are serialized on their own and spliced in as a nested raw
 * object. Reading looks members up by key with the json helpers, as required or optional.
 */
#include "dictation/PresetProcessingRequest.h"

#include "core/JsonDecoding.h"
#include "core/OrderedJson.h"

namespace ondral {

namespace {

// An unset optional leaves the key out entirely rather than writing null; T must be a type
// QJsonValue can be built from (qint64, double, QString here).
template <typename T>
void addIfPresent(json::OrderedObject& object, const QString& key, const std::optional<T>& value)
{
    if (value)
        object.add(key, QJsonValue(*value));
}

}  // namespace

QByteArray PresetProcessingOptions::toJson() const
{
    json::OrderedObject object;
    addIfPresent(object, QStringLiteral("maxLength"), maxLength);
    addIfPresent(object, QStringLiteral("temperature"), temperature);
    return object.toJson();
}

PresetProcessingOptions PresetProcessingOptions::fromJson(const QJsonObject& object)
{
    PresetProcessingOptions options;
    options.maxLength = json::optionalInteger(object, QStringLiteral("maxLength"));
    options.temperature = json::optionalNumber(object, QStringLiteral("temperature"));
    return options;
}

QByteArray PresetProcessingRequest::toJson() const
{
    json::OrderedObject object;
    // The order of the adds fixes the order of the output keys: text, preset, customInstructions,
    // grammarCorrection, options.
    object.add(QStringLiteral("text"), text).add(QStringLiteral("preset"), preset);
    addIfPresent(object, QStringLiteral("customInstructions"), customInstructions);
    object.add(QStringLiteral("grammarCorrection"), grammarCorrection);
    // options->toJson() is already JSON text, so it goes in raw instead of being parsed again;
    // with both options unset the nested object has no members.
    if (options)
        object.addRaw(QStringLiteral("options"), options->toJson());
    return object.toJson();
}

PresetProcessingRequest PresetProcessingRequest::fromJson(const QJsonObject& object)
{
    PresetProcessingRequest request;
    request.text = json::requireString(object, QStringLiteral("text"));
    request.preset = json::requireString(object, QStringLiteral("preset"));
    request.customInstructions = json::optionalString(object, QStringLiteral("customInstructions"));
    request.grammarCorrection = json::requireBool(object, QStringLiteral("grammarCorrection"));
    // The options are decoded only when an object is present, so a missing or null "options"
    // leaves request.options empty.
    if (const auto options = json::optionalObject(object, QStringLiteral("options")))
        request.options = PresetProcessingOptions::fromJson(*options);
    return request;
}

QByteArray PresetProcessingResponse::toJson() const
{
    json::OrderedObject object;
    object.add(QStringLiteral("processedText"), processedText).add(QStringLiteral("preset"), preset);
    addIfPresent(object, QStringLiteral("processingTime"), processingTime);
    return object.toJson();
}

PresetProcessingResponse PresetProcessingResponse::fromJson(const QJsonObject& object)
{
    // Aggregate initialization in declaration order: processedText, preset, processingTime.
    return {json::requireString(object, QStringLiteral("processedText")), json::requireString(object, QStringLiteral("preset")),
            json::optionalNumber(object, QStringLiteral("processingTime"))};
}

}  // namespace ondral
