/*
 * Builds the error values that an upload of the vocabulary rules can end with. Each named factory
 * picks a Kind, fills the one payload field that Kind carries, and composes the description the
 * user reads. The constructor also copies that description into a std::string, so what() can hand
 * out a C string that lives as long as the error. debugDescription renders the case and its
 * payload for the log instead.
 */
#include "vocabulary/VocabularyServiceError.h"

#include "core/ShownText.h"

namespace ondral {

VocabularyServiceError::VocabularyServiceError(Kind kind, QString description)
    : kind_(kind), description_(std::move(description)), what_(description_.toStdString())
{
}

// Only this factory sets statusCode_; every other kind leaves it at 0.
VocabularyServiceError VocabularyServiceError::httpError(int statusCode)
{
    VocabularyServiceError e(Kind::HttpError, QStringLiteral("HTTP error: %1").arg(statusCode));
    e.statusCode_ = statusCode;
    return e;
}

VocabularyServiceError VocabularyServiceError::serverError(QString message)
{
    // shortenedText reads `message` before the next line moves it away, so this order matters: the
    // description gets the shortened text while message_ keeps the whole reply.
    VocabularyServiceError e(Kind::ServerError, QStringLiteral("Server error: ") + shortenedText(message));
    e.message_ = std::move(message);
    return e;
}

VocabularyServiceError VocabularyServiceError::invalidURL()
{
    return VocabularyServiceError(Kind::InvalidURL, QStringLiteral("Invalid URL"));
}

VocabularyServiceError VocabularyServiceError::invalidResponse()
{
    return VocabularyServiceError(Kind::InvalidResponse, QStringLiteral("Invalid response from server"));
}

QString VocabularyServiceError::debugDescription() const
{
    switch (kind_) {
    case Kind::HttpError:
        return QStringLiteral("httpError(%1)").arg(statusCode_);
    case Kind::ServerError: {
        QString quoted = message_;
        // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes
        // are not doubled again: a"b\c becomes a\"b\\c.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QStringLiteral("serverError(\"%1\")").arg(quoted);
    }
    case Kind::InvalidURL:
        return QStringLiteral("invalidURL");
    case Kind::InvalidResponse:
        return QStringLiteral("invalidResponse");
    }
    // Reached only if kind_ holds a value outside the four enumerators; the log then gets an empty
    // string.
    return {};
}

}  // namespace ondral
