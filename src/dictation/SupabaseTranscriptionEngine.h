#pragma once

#include "dictation/TranscriptionEngine.h"
#include "dictation/TranscriptionProviderConfig.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ondral::platform {
class Clock;
}

namespace ondral {

class AudioTranscoder;
class EngineDeviceIdentifier;
class KeychainStore;
class NetworkClient;

// The reply of the backend's "transcribe" function. Unknown members are
// ignored; a null optional member counts as absent.
struct SupabaseResponse {
    struct Segment {
        QString text;
        std::optional<double> start;  // seconds
        std::optional<double> end;
        friend bool operator==(const Segment&, const Segment&) = default;
    };
    struct Metadata {
        QString provider;
        QString model;
        QString timestamp;
        friend bool operator==(const Metadata&, const Metadata&) = default;
    };

    QString text;
    QList<Segment> segments;  // empty when the reply has none
    std::optional<QString> language;
    std::optional<double> durationInSeconds;
    std::optional<Metadata> metadata;

    friend bool operator==(const SupabaseResponse&, const SupabaseResponse&) = default;

    // Throws DecodingError for a missing required member or any member of
    // another JSON type.
    static SupabaseResponse fromJson(const QJsonObject& object);
};

// Transcription by the backend's "transcribe" function: an M4A recording of
// at most 25 MiB is sent as it is, anything else is converted first; the
// file goes out as multipart form data ("audio", "provider", "model" and,
// with a language, "language": the call's, else the configuration's hint)
// with the API key and the engine's device identifier, and the JSON reply
// becomes the result. Temporary audio made for the upload is removed however
// the transcription ends; transcriptions still under way when the engine is
// destroyed are cancelled. Main thread only.
class SupabaseTranscriptionEngine final : public TranscriptionEngine {
public:
    static constexpr qint64 kPassthroughLimitBytes = 26'214'400;
    static constexpr int kUploadRetries = 2;

    // With the application's keychain store, device identifier and clock.
    SupabaseTranscriptionEngine(TranscriptionProviderConfig config, std::shared_ptr<NetworkClient> network,
                                std::shared_ptr<AudioTranscoder> transcoder);
    SupabaseTranscriptionEngine(TranscriptionProviderConfig config, std::shared_ptr<NetworkClient> network,
                                std::shared_ptr<AudioTranscoder> transcoder, const KeychainStore& keychain,
                                const EngineDeviceIdentifier& deviceIdentifier, const platform::Clock& clock);
    ~SupabaseTranscriptionEngine() override;
    SupabaseTranscriptionEngine(const SupabaseTranscriptionEngine&) = delete;
    SupabaseTranscriptionEngine& operator=(const SupabaseTranscriptionEngine&) = delete;

    QFuture<TranscriptionResult> transcribe(const AudioRecording& recording,
                                            const std::optional<QString>& language) override;

    const TranscriptionProviderConfig& config() const { return config_; }
    // "supabase:<provider>:<model>", the result's model.
    QString modelIdentifier() const;
    // The "X-Device-Id" of every request.
    QString deviceIdentifier() const;

    // The model identifier split at ":" with empty pieces dropped: the first
    // two pieces, or provider "openai" and the whole identifier as the model.
    static std::pair<QString, QString> providerAndModel(const QString& modelId);
    // The reply decoded. Throws TranscriptionEngineError: apiError with code 0
    // for an object whose "error" member is a string, invalidResponse for a
    // reply that does not decode.
    static SupabaseResponse parseResponse(const QByteArray& body);

private:
    struct Job;
    void upload(const std::shared_ptr<Job>& job);
    void complete(const std::shared_ptr<Job>& job, const QByteArray& body) const;

    TranscriptionProviderConfig config_;
    std::shared_ptr<NetworkClient> network_;
    std::shared_ptr<AudioTranscoder> transcoder_;
    const KeychainStore& keychain_;
    const EngineDeviceIdentifier& deviceIdentifier_;
    const platform::Clock& clock_;
    // Transcriptions under way; the engine's end cancels them, so a
    // continuation that finds its job cancelled must not touch the engine.
    std::vector<std::weak_ptr<Job>> jobs_;
};

}  // namespace ondral
