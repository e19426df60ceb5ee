#include "core/HTTPError.h"

#include "core/NumberText.h"
#include "core/ShownText.h"

namespace ondral {

HTTPError::HTTPError(Kind kind) : kind_(kind) {}

void HTTPError::setDescription(QString text)
{
    description_ = std::move(text);
    what_ = description_.toStdString();
}

HTTPError HTTPError::withText(Kind kind, QString text)
{
    HTTPError e(kind);
    e.setDescription(std::move(text));
    return e;
}

HTTPError HTTPError::rateLimited(std::optional<double> retryAfter)
{
    HTTPError e(Kind::RateLimited);
    e.retryAfter_ = retryAfter;
    e.setDescription(QStringLiteral("Rate limited. Retry after %1s").arg(shortestDecimalText(retryAfter.value_or(0.0))));
    return e;
}

HTTPError HTTPError::httpError(int statusCode, QString message)
{
    HTTPError e(Kind::HttpError);
    e.statusCode_ = statusCode;
    e.message_ = std::move(message);
    e.setDescription(QStringLiteral("HTTP Error (%1): ").arg(statusCode) + shortenedText(e.message_));
    return e;
}

HTTPError HTTPError::networkError(std::exception_ptr underlying)
{
    HTTPError e(Kind::NetworkError);
    e.underlying_ = underlying;
    e.setDescription(QStringLiteral("Network error: ") + errorDescription(underlying));
    return e;
}

HTTPError HTTPError::decodingFailed(std::exception_ptr underlying)
{
    HTTPError e(Kind::DecodingFailed);
    e.underlying_ = underlying;
    e.setDescription(QStringLiteral("Failed to decode response: ") + errorDescription(underlying));
    return e;
}

HTTPError HTTPError::invalidURL()
{
    return withText(Kind::InvalidURL, QStringLiteral("Invalid URL"));
}

HTTPError HTTPError::invalidHeader(const QString& field)
{
    return withText(Kind::InvalidHeader,
                    QStringLiteral("Invalid header field \"%1\": it holds a line break or another control character")
                        .arg(shortenedText(field)));
}

HTTPError HTTPError::invalidResponse()
{
    return withText(Kind::InvalidResponse, QStringLiteral("Invalid response from server"));
}

HTTPError HTTPError::unauthorized()
{
    return withText(Kind::Unauthorized, QStringLiteral("Unauthorized: Check your credentials"));
}

HTTPError HTTPError::requestTooLarge()
{
    return withText(Kind::RequestTooLarge, QStringLiteral("Request too large"));
}

QString HTTPError::logDescription() const
{
    if (kind_ != Kind::HttpError)
        return description_;
    return QStringLiteral("HTTP Error (%1): <message of %2 characters>").arg(statusCode_).arg(message_.size());
}

URLLoadingError::URLLoadingError(Code code, QString detail) : code_(code), detail_(std::move(detail))
{
    what_ = description().toStdString();
}

QString URLLoadingError::description() const
{
    switch (code_) {
    case Code::TimedOut:
        return QStringLiteral("The request timed out.");
    case Code::CannotConnectToHost:
        return QStringLiteral("Could not connect to the server.");
    case Code::NetworkConnectionLost:
        return QStringLiteral("The network connection was lost.");
    case Code::NotConnectedToInternet:
        return QStringLiteral("The computer is not connected to a network.");
    case Code::CannotFindHost:
        return QStringLiteral("The server could not be found.");
    case Code::Cancelled:
        return QStringLiteral("The request was cancelled.");
    case Code::SecureConnectionFailed:
        return QStringLiteral("A secure connection to the server could not be made.");
    case Code::BadServerResponse:
        return QStringLiteral("The server's reply could not be read.");
    case Code::Unknown:
        break;
    }
    return detail_.isEmpty() ? QStringLiteral("The request failed.") : detail_;
}

QString logDescription(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HTTPError& e) {
        return e.logDescription();
    } catch (...) {
        return errorDescription(error);
    }
}

QString errorDescription(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const HTTPError& e) {
        return e.description();
    } catch (const URLLoadingError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace ondral
