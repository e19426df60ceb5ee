/*
 * Builds the four kinds of preset-processing error, each with a fixed or formatted description.
 * what() returns a std::string copy of that description, made once in the constructor, so its
 * pointer stays valid for as long as the error object lives.
 */
#include "dictation/PresetProcessingError.h"

#include "core/HTTPError.h"

namespace ondral {

// what_ reads description_ after the move into it; this works because description_ is declared
// before what_.
PresetProcessingError::PresetProcessingError(Kind kind, QString description)
    : kind_(kind), description_(std::move(description)), what_(description_.toStdString())
{
}

PresetProcessingError PresetProcessingError::serverError(int statusCode)
{
    PresetProcessingError e(Kind::ServerError, QStringLiteral("Server error: %1").arg(statusCode));
    e.statusCode_ = statusCode;
    return e;
}

PresetProcessingError PresetProcessingError::networkError(std::exception_ptr underlying)
{
    PresetProcessingError e(Kind::NetworkError, QStringLiteral("Network error: ") + errorDescription(underlying));
    e.underlying_ = underlying;
    return e;
}

PresetProcessingError PresetProcessingError::invalidResponse()
{
    return {Kind::InvalidResponse, QStringLiteral("Invalid response from server")};
}

PresetProcessingError PresetProcessingError::timeout()
{
    return {Kind::Timeout, QStringLiteral("Request timed out")};
}

}  // namespace ondral
