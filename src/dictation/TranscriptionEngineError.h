#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace ondral {

class HTTPError;

// What the cloud transcription can fail with, besides the audio's, the
// file system's and the result values' own errors. Each case has a fixed
// description; the coordinator maps them to what the user sees.
class TranscriptionEngineError : public std::exception {
public:
    enum class Kind { RateLimited, Network, ApiError, Unauthorized, FileTooLarge, InvalidResponse };

    // "Rate limited. Retry after <seconds>s" (0.0 when the server gave none).
    static TranscriptionEngineError rateLimited(std::optional<double> retryAfter);
    // "Network error: <the underlying error's description>".
    static TranscriptionEngineError network(std::exception_ptr underlying);
    // "API Error (<status>): <message>"; status 0 for an error the backend put in its reply.
    static TranscriptionEngineError apiError(int statusCode, QString message);
    // "Unauthorized: Check your API key".
    static TranscriptionEngineError unauthorized();
    // "File too large for provider".
    static TranscriptionEngineError fileTooLarge();
    // "Invalid response from provider".
    static TranscriptionEngineError invalidResponse();

    // How the HTTP client's errors reach the engine: rateLimited, httpError
    // (as apiError), networkError, unauthorized and requestTooLarge (as
    // fileTooLarge) keep their meaning; every other one is invalidResponse.
    static TranscriptionEngineError fromHTTPError(const HTTPError& error);

    Kind kind() const { return kind_; }
    std::optional<double> retryAfter() const { return retryAfter_; }
    std::exception_ptr underlying() const { return underlying_; }
    int statusCode() const { return statusCode_; }
    const QString& message() const { return message_; }

    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    TranscriptionEngineError(Kind kind, QString description);

    Kind kind_;
    std::optional<double> retryAfter_;
    std::exception_ptr underlying_;
    int statusCode_ = 0;
    QString message_;
    QString description_;
    std::string what_;
};

}  // namespace ondral
