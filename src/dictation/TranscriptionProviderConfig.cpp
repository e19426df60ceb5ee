/*
 * Describes the transcription backend and the shape of its requests, and converts both to and from
 * JSON objects. TranscriptionProviderConfig::fromJson checks the kind and the URL itself and hands
 * the "request" member to RequestOptions::fromJson, while toJson writes the same members so that
 * its output passes those checks. standard() builds the application's configuration from a backend
 * URL and the constants in the header.
 */
#include "dictation/TranscriptionProviderConfig.h"

#include "core/JsonDecoding.h"

namespace ondral {

// With a single kind the argument is unused, and every value gives "supabase".
QString rawValue(TranscriptionProviderKind)
{
    return QStringLiteral("supabase");
}

std::optional<TranscriptionProviderKind> transcriptionProviderKindFromRawValue(const QString& raw)
{
    for (TranscriptionProviderKind kind : allTranscriptionProviderKinds()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

const std::array<TranscriptionProviderKind, 1>& allTranscriptionProviderKinds()
{
    static const std::array<TranscriptionProviderKind, 1> all{TranscriptionProviderKind::Supabase};
    return all;
}

QString description(TranscriptionProviderKind)
{
    return QStringLiteral("Supabase Edge Function");
}

const RequestOptions& RequestOptions::defaults()
{
    // A function-local static is built once, on first call, and the returned reference stays valid
    // until the program ends. It holds the member initialisers: a 60 second timeout, both flags
    // false, no optionals and no headers.
    static const RequestOptions options;
    return options;
}

QJsonObject RequestOptions::toJson() const
{
    QJsonObject object;
    if (temperature)
        object.insert("temperature", static_cast<double>(*temperature));
    if (languageHint)
        object.insert("languageHint", *languageHint);
    object.insert("enableTimestamps", enableTimestamps);
    object.insert("enableDiarization", enableDiarization);
    object.insert("timeoutSeconds", timeoutSeconds);
    QJsonObject headers;
    for (auto it = requestHeaders.cbegin(); it != requestHeaders.cend(); ++it)
        headers.insert(it.key(), it.value());
    // An empty map is still written, as {}, because fromJson requires this member.
    object.insert("requestHeaders", headers);
    return object;
}

RequestOptions RequestOptions::fromJson(const QJsonObject& object)
{
    RequestOptions options;
    if (const auto temperature = json::optionalNumber(object, "temperature"))
        options.temperature = static_cast<float>(*temperature);
    options.languageHint = json::optionalString(object, "languageHint");
    options.enableTimestamps = json::requireBool(object, "enableTimestamps");
    options.enableDiarization = json::requireBool(object, "enableDiarization");
    options.timeoutSeconds = json::requireNumber(object, "timeoutSeconds");
    const QJsonObject headers = json::requireObject(object, "requestHeaders");
    // Each value is read again with requireString, so a single header whose value is a number
    // makes the whole decode throw instead of being skipped.
    for (auto it = headers.begin(); it != headers.end(); ++it)
        options.requestHeaders.insert(it.key(), json::requireString(headers, it.key()));
    return options;
}

TranscriptionProviderConfig TranscriptionProviderConfig::standard(const QString& supabaseURL)
{
    TranscriptionProviderConfig config;
    config.modelId = kDefaultModelId;
    config.baseURL = QUrl(supabaseURL + kTranscribePath);
    config.apiKeyRef = kSupabaseKeyRef;
    return config;
}

QJsonObject TranscriptionProviderConfig::toJson() const
{
    QJsonObject object;
    object.insert("kind", rawValue(kind));
    object.insert("modelId", modelId);
    // An absent URL is left out rather than written as null, and fromJson reads the missing member
    // back as absent.
    if (baseURL)
        object.insert("baseURL", baseURL->toString(QUrl::FullyEncoded));
    object.insert("apiKeyRef", apiKeyRef);
    object.insert("request", request.toJson());
    return object;
}

TranscriptionProviderConfig TranscriptionProviderConfig::fromJson(const QJsonObject& object)
{
    TranscriptionProviderConfig config;
    const QString kind = json::requireString(object, "kind");
    const auto parsedKind = transcriptionProviderKindFromRawValue(kind);
    if (!parsedKind)
        throw DecodingError::dataCorrupted("kind", QStringLiteral("Cannot initialize TranscriptionProviderKind from invalid String value %1").arg(kind));
    config.kind = *parsedKind;
    config.modelId = json::requireString(object, "modelId");
    if (const auto url = json::optionalString(object, "baseURL")) {
        const QUrl parsed(*url, QUrl::StrictMode);
        // An empty string is rejected outright, so "baseURL": "" throws rather than decoding to a
        // present but empty URL.
        if (url->isEmpty() || !parsed.isValid())
            throw DecodingError::dataCorrupted("baseURL", QStringLiteral("Invalid URL string."));
        config.baseURL = parsed;
    }
    config.apiKeyRef = json::requireString(object, "apiKeyRef");
    // The options are decoded last, and any DecodingError they raise propagates unchanged.
    config.request = RequestOptions::fromJson(json::requireObject(object, "request"));
    return config;
}

}  // namespace ondral
