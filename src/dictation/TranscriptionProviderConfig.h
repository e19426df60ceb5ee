#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace ondral {

// The kind of backend that serves transcriptions.
enum class TranscriptionProviderKind { Supabase };

QString rawValue(TranscriptionProviderKind kind);  // "supabase"
// Exact match of a raw value.
std::optional<TranscriptionProviderKind> transcriptionProviderKindFromRawValue(const QString& raw);
const std::array<TranscriptionProviderKind, 1>& allTranscriptionProviderKinds();
QString description(TranscriptionProviderKind kind);  // "Supabase Edge Function"

// How each transcription request is shaped.
struct RequestOptions {
    std::optional<float> temperature;     // not read by the engine
    std::optional<QString> languageHint;  // sent as the form field "language" when set, also when empty
    bool enableTimestamps = false;        // not read by the engine
    bool enableDiarization = false;       // not read by the engine
    double timeoutSeconds = 60.0;         // of each attempt
    QMap<QString, QString> requestHeaders;  // set after every other header field, so they win

    // The options of a default-constructed value.
    static const RequestOptions& defaults();

    friend bool operator==(const RequestOptions&, const RequestOptions&) = default;

    // {"temperature"?, "languageHint"?, "enableTimestamps", "enableDiarization",
    // "timeoutSeconds", "requestHeaders"}; absent optionals are left out.
    QJsonObject toJson() const;
    // Throws DecodingError for a missing required member or one of another
    // type; a missing or null optional reads as absent. Validates nothing else.
    static RequestOptions fromJson(const QJsonObject& object);
};

// Which backend the engine talks to, with which model and options.
struct TranscriptionProviderConfig {
    static inline const QString kDefaultModelId = QStringLiteral("openai:whisper-1");
    static inline const QString kTranscribePath = QStringLiteral("/functions/v1/transcribe");
    static inline const QString kSupabaseKeyRef = QStringLiteral("supabase");

    TranscriptionProviderKind kind = TranscriptionProviderKind::Supabase;
    QString modelId;               // provider and model joined by ":"
    std::optional<QUrl> baseURL;   // where the request goes; absent: every transcription fails
    QString apiKeyRef;             // the reference the keychain store resolves to the API key
    RequestOptions request;

    // The application's configuration: the backend's "transcribe" function
    // under `supabaseURL`, the default model, the backend's key, default options.
    static TranscriptionProviderConfig standard(const QString& supabaseURL);

    friend bool operator==(const TranscriptionProviderConfig&, const TranscriptionProviderConfig&) = default;

    // {"kind", "modelId", "baseURL"?, "apiKeyRef", "request"}; the URL as its
    // absolute string, left out when absent.
    QJsonObject toJson() const;
    // Throws DecodingError as RequestOptions::fromJson; also for a kind other
    // than "supabase" and a "baseURL" text that is no URL.
    static TranscriptionProviderConfig fromJson(const QJsonObject& object);
};

}  // namespace ondral
