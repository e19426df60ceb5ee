/*
 * Builds TranscriptionEngineError values. Each factory sets a kind and a fixed English description
 * through the private constructor, then stores that case's payload: the retry delay, the
 * underlying exception, or the status and message. The description is also kept as a std::string
 * so what() can return a pointer that lives as long as the error. fromHTTPError sends the HTTP
 * client's error kinds to these factories.
 */
#include "dictation/TranscriptionEngineError.h"

#include "core/HTTPError.h"
#include "core/NumberText.h"

namespace ondral {

TranscriptionEngineError::TranscriptionEngineError(Kind kind, QString description)
    : kind_(kind), description_(std::move(description)), what_(description_.toStdString())
{
}

TranscriptionEngineError TranscriptionEngineError::rateLimited(std::optional<double> retryAfter)
{
    // A missing delay shows as 0 in the text, but retryAfter_ keeps the empty optional, so callers
    // can still tell "none given" from zero.
    TranscriptionEngineError e(Kind::RateLimited, QStringLiteral("Rate limited. Retry after %1s")
                                                      .arg(shortestDecimalText(retryAfter.value_or(0.0))));
    e.retryAfter_ = retryAfter;
    return e;
}

TranscriptionEngineError TranscriptionEngineError::network(std::exception_ptr underlying)
{
    TranscriptionEngineError e(Kind::Network, QStringLiteral("Network error: ") + errorDescription(underlying));
    e.underlying_ = underlying;
    return e;
}

TranscriptionEngineError TranscriptionEngineError::apiError(int statusCode, QString message)
{
    // For example, status 503 gives "API Error (503): " followed by replyReason's text for that
    // status and message.
    TranscriptionEngineError e(Kind::ApiError,
                               QStringLiteral("API Error (%1): ").arg(statusCode) + replyReason(statusCode, message));
    e.statusCode_ = statusCode;
    e.message_ = std::move(message);
    return e;
}

TranscriptionEngineError TranscriptionEngineError::unauthorized()
{
    return {Kind::Unauthorized, QStringLiteral("Unauthorized: Check your API key")};
}

TranscriptionEngineError TranscriptionEngineError::fileTooLarge()
{
    return {Kind::FileTooLarge, QStringLiteral("File too large for provider")};
}

TranscriptionEngineError TranscriptionEngineError::invalidResponse()
{
    return {Kind::InvalidResponse, QStringLiteral("Invalid response from provider")};
}

TranscriptionEngineError TranscriptionEngineError::fromHTTPError(const HTTPError& error)
{
    using K = HTTPError::Kind;
    switch (error.kind()) {
    case K::RateLimited:
        return rateLimited(error.retryAfter());
    case K::HttpError:
        return apiError(error.statusCode(), error.message());
    case K::NetworkError:
        return network(error.underlying());
    case K::Unauthorized:
        return unauthorized();
    case K::RequestTooLarge:
        return fileTooLarge();
    // Decoding, URL, header and response failures all become invalidResponse, so the engine's
    // callers cannot tell them apart.
    case K::DecodingFailed:
    case K::InvalidURL:
    case K::InvalidHeader:  // as a URL that forms no request; the log says which field
    case K::InvalidResponse:
        break;
    }
    // Also reached for any kind value outside the listed cases.
    return invalidResponse();
}

}  // namespace ondral
