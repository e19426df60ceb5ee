/*
 * Sends a text to the backend's process-preset function and wraps the rewritten text with the
 * original, the preset and the elapsed time. process handles the one case that needs no request
 * itself and otherwise calls sendProcessingRequest. That method builds the authorized JSON POST,
 * lets the HTTP client decode the reply and maps HTTPError into PresetProcessingError. The elapsed
 * time comes from the clock's monotonic reading taken before the request.
 */
#include "dictation/PresetProcessor.h"

#include "core/FutureWatch.h"
#include "core/HTTPError.h"
#include "core/ServiceConfig.h"
#include "dictation/PresetProcessingError.h"
#include "dictation/PresetProcessingRequest.h"
#include "platform/Clock.h"

#include <chrono>

namespace ondral {

namespace {

// The HTTP client's errors in this client's terms; other errors pass unchanged.
std::exception_ptr mapped(std::exception_ptr error)
{
    // Rethrowing is the way to find out which type an exception_ptr holds.
    try {
        std::rethrow_exception(error);
    } catch (const HTTPError& e) {
        // Only HttpError carries a status: a 500 becomes serverError(500), described as "Server
        // error: 500". Every other HTTPError kind becomes invalidResponse.
        if (e.kind() == HTTPError::Kind::HttpError)
            return std::make_exception_ptr(PresetProcessingError::serverError(e.statusCode()));
        return std::make_exception_ptr(PresetProcessingError::invalidResponse());
    } catch (...) {
        // Anything that is not an HTTPError keeps its original pointer.
        return error;
    }
}

}  // namespace

PresetProcessor::PresetProcessor(std::shared_ptr<HTTPClientProtocol> client)
    : PresetProcessor(std::move(client), ServiceConfig::standard(), platform::Clock::system())
{
}

PresetProcessor::PresetProcessor(std::shared_ptr<HTTPClientProtocol> client, const ServiceConfig& config,
                                 const platform::Clock& clock)
    : client_(std::move(client)), baseURL_(config.supabaseURL() + QStringLiteral("/functions/v1")),
      supabaseKey_(config.supabaseAnonKey()), clock_(clock)
{
}

QFuture<ProcessedTranscription> PresetProcessor::process(const QString& text, TranscriptionPreset preset, bool grammarCorrection)
{
    // Both text fields hold the input and processingTime is 0.0, matching ProcessedTranscription's
    // rule for nothing sent.
    if (preset == TranscriptionPreset::Raw && !grammarCorrection)
        return QtFuture::makeReadyFuture(ProcessedTranscription{text, text, preset, std::nullopt, 0.0});

    // The continuation captures a pointer to the clock rather than this, so it can run after the
    // processor is gone; the clock itself must still be alive.
    const platform::Clock* clock = &clock_;
    const auto started = clock->monotonic();
    return relayed<ProcessedTranscription>(
        sendProcessingRequest(text, preset, grammarCorrection),
        [clock, started, text, preset](const QString& processed) {
            // The monotonic difference is converted to fractional seconds; a 1500 ms difference
            // gives 1.5.
            const std::chrono::duration<double> elapsed = clock->monotonic() - started;
            return ProcessedTranscription{text, processed, preset, std::nullopt, elapsed.count()};
        },
        [](std::exception_ptr error) { return error; });
}

QFuture<QString> PresetProcessor::sendProcessingRequest(const QString& text, TranscriptionPreset preset, bool grammarCorrection)
{
    // The anon key goes out as a bearer token on every request.
    const HTTPHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + supabaseKey_},
                              {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    // customInstructions is never sent from here, and the options are always the class constants
    // 5000 and 0.3.
    const PresetProcessingRequest body{text, rawValue(preset), std::nullopt, grammarCorrection,
                                       PresetProcessingOptions{kMaxLength, kTemperature}};
    const Endpoint endpoint(baseURL_, QStringLiteral("process-preset"), HTTPMethod::Post, std::nullopt, headers,
                            body.toJson(), kTimeoutSeconds, std::nullopt);
    // The HTTP client finishes on the main thread, so the relay runs there too.
    return relayed<QString>(
        client_->request<PresetProcessingResponse>(endpoint),
        [](const PresetProcessingResponse& reply) { return reply.processedText; }, mapped);
}

}  // namespace ondral
