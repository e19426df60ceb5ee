/*
 * Builds the HTTP client's error values and their texts. Each HTTPError factory sets its kind and
 * fields, then setDescription stores the user text together with a std::string copy, so what()
 * returns a pointer that lives as long as the error. replyReason turns a reply body into a
 * one-line reason. It prefers a JSON object's "error" or "message" string and falls back to the
 * standard reason phrase when the text is markup or empty. errorDescription and logDescription
 * rethrow an exception_ptr to reach the typed error's text; the log form leaves reply bodies out.
 */
#include "core/HTTPError.h"

#include "core/NumberText.h"
#include "core/ShownText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>

namespace ondral {

namespace {

// The standard reason phrase of an error status.
QString reasonPhrase(int statusCode)
{
    // Built once, on the first call; any status not listed here, such as 418 or any 2xx, gives "no
    // reason given".
    static const std::map<int, const char*> phrases{
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Content"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    const auto found = phrases.find(statusCode);
    return found != phrases.end() ? QString::fromLatin1(found->second) : QStringLiteral("no reason given");
}

bool holdsMarkup(const QString& text)
{
    // Matches anything shaped like a tag, such as "<!DOCTYPE html>" or "</p>"; "a < b > c" does
    // not match because a space follows "<".
    static const QRegularExpression tag(QStringLiteral("<[!?/]?[A-Za-z][^<>]*>"));
    return text.contains(tag);
}

// The text a JSON object's reply gives for its error, if any.
std::optional<QString> jsonReason(const QString& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    // A body that is not JSON, or JSON that is not an object, gives nullopt, so replyReason uses
    // the raw body text.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject reply = document.object();
    // Tried in order: a top-level "error" string, a top-level "message" string, then the "message"
    // inside an "error" object; the first string wins. For example, {"error":{"message":"bad
    // key"}} gives "bad key".
    for (const QJsonValue& value : {reply.value(QStringLiteral("error")), reply.value(QStringLiteral("message")),
                                    reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"))}) {
        if (value.isString())
            return value.toString();
    }
    // An object without such a string gives an empty text, not nullopt, so replyReason shows the
    // reason phrase instead of the raw JSON.
    return QString();
}

}  // namespace

QString replyReason(int statusCode, const QString& body)
{
    const QString text = withoutControlCharacters(jsonReason(body).value_or(body));
    // For example, status 502 with an HTML error page gives "Bad Gateway", and status 404 with an
    // empty body gives "Not Found".
    if (holdsMarkup(text))
        return reasonPhrase(statusCode);
    const QString shown = shortenedText(text);
    return shown.isEmpty() ? reasonPhrase(statusCode) : shown;
}

HTTPError::HTTPError(Kind kind) : kind_(kind) {}

void HTTPError::setDescription(QString text)
{
    description_ = std::move(text);
    // what_ is updated together with description_, so what() always matches description(); every
    // factory sets its text only through here.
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
    // An absent delay is shown as 0 in the text, while retryAfter() stays empty so callers can
    // tell the two cases apart.
    e.setDescription(QStringLiteral("Rate limited. Retry after %1s").arg(shortestDecimalText(retryAfter.value_or(0.0))));
    return e;
}

HTTPError HTTPError::httpError(int statusCode, QString message)
{
    HTTPError e(Kind::HttpError);
    e.statusCode_ = statusCode;
    e.message_ = std::move(message);
    // The full body is kept in message_, but the description holds only the reason. For example,
    // 503 with an empty body gives "HTTP Error (503): Service Unavailable".
    e.setDescription(QStringLiteral("HTTP Error (%1): ").arg(statusCode) + replyReason(statusCode, e.message_));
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
    // Only the shortened field name is quoted.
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
    // The description of an HttpError can quote the reply body, so the log gets only its status
    // and length, for example "HTTP Error (400): <message of 37 characters>".
    return QStringLiteral("HTTP Error (%1): <message of %2 characters>").arg(statusCode_).arg(message_.size());
}

URLLoadingError::URLLoadingError(Code code, QString detail) : code_(code), detail_(std::move(detail))
{
    // Set once here because the code and detail never change after construction.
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
        // Unknown leaves the switch and uses the detail; every named code returns fixed text and
        // ignores the detail.
        break;
    }
    return detail_.isEmpty() ? QStringLiteral("The request failed.") : detail_;
}

QString logDescription(std::exception_ptr error)
{
    try {
        // Rethrown to dispatch on the dynamic type; only HTTPError has a separate log text, and
        // every other error logs its normal description.
        std::rethrow_exception(error);
    } catch (const HTTPError& e) {
        return e.logDescription();
    } catch (...) {
        return errorDescription(error);
    }
}

QString errorDescription(std::exception_ptr error)
{
    // A null pointer gives an empty text, so a NetworkError built from one reads just "Network
    // error: ".
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const HTTPError& e) {
        return e.description();
    } catch (const URLLoadingError& e) {
        return e.description();
    } catch (const std::exception& e) {
        // Any other std::exception reports its what() read as UTF-8; anything that is not a
        // std::exception gives "Unknown error".
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace ondral
