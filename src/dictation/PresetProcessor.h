#pragma once

#include "core/APIService.h"
#include "dictation/ProcessedTranscription.h"
#include "dictation/TranscriptionPreset.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <memory>

namespace ondral::platform {
class Clock;
}

namespace ondral {

class ServiceConfig;

// Asks the backend's "process-preset" function to rewrite a text with a
// built-in preset. Made for one dictation and called on the main thread; its
// futures finish on the main thread and do not need the processor to live on.
class PresetProcessor : public APIService {
public:
    static constexpr double kTimeoutSeconds = 60.0;
    static constexpr qint64 kMaxLength = 5000;
    static constexpr double kTemperature = 0.3;

    // The backend's URL and key are read from `config` now.
    explicit PresetProcessor(std::shared_ptr<HTTPClientProtocol> client);
    PresetProcessor(std::shared_ptr<HTTPClientProtocol> client, const ServiceConfig& config, const platform::Clock& clock);

    std::shared_ptr<HTTPClientProtocol> client() const override { return client_; }
    // The backend URL followed by "/functions/v1".
    QUrl baseURL() const override { return baseURL_; }

    // Raw without grammar correction sends nothing and gives the text back;
    // anything else sends the request. Fails with PresetProcessingError for
    // what the HTTP client reports as HTTPError, and with any other error of
    // the transfer unchanged.
    QFuture<ProcessedTranscription> process(const QString& text, TranscriptionPreset preset, bool grammarCorrection);
    // The rewritten text, exactly as the backend sent it.
    QFuture<QString> sendProcessingRequest(const QString& text, TranscriptionPreset preset, bool grammarCorrection);

private:
    std::shared_ptr<HTTPClientProtocol> client_;
    QUrl baseURL_;
    QString supabaseKey_;
    const platform::Clock& clock_;
};

}  // namespace ondral
