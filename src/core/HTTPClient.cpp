/*
 * Sends HTTP requests and uploads through a session's QNetworkAccessManager and hands back a
 * QFuture of the reply body. Each call builds one self-deleting Transfer, which owns the promise
 * behind that future. The Transfer sends an attempt and turns the finished reply into a transport
 * error, a missing-status error or a status error. It repeats failures that isWorthRepeating
 * accepts while retries remain, and otherwise finishes the promise. Callers must stay on the
 * manager's thread. The detail helpers parse reply bodies as JSON and wrap decoding failures as
 * HTTPError.
 */
#include "core/HTTPClient.h"

#include "core/DecodingError.h"
#include "core/HTTPError.h"
#include "core/Logging.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace ondral {

namespace {

void logNetwork(LogLevel level, const QString& message)
{
    AppLogger::log(level, LogCategory::Network, message);
}

// A reply body is kept out of error-level lines: it may hold what the user
// dictated. The debug line holds what a shortened error message leaves out.
constexpr qsizetype kBodySnippetLength = 4000;

// The length counts UTF-16 units of the decoded text; a 5000-unit body gives its first 4000 units
// followed by an ellipsis.
QString bodySnippet(const QByteArray& body)
{
    const QString text = QString::fromUtf8(body);
    return text.size() > kBodySnippetLength ? text.left(kBodySnippetLength) + QStringLiteral("…") : text;
}

// "Retry-After" as a number of seconds; the whole text must be a decimal
// number, so an HTTP-date (or blanks around the number) gives none.
std::optional<double> retryAfterSeconds(const QByteArray& field)
{
    if (field.isEmpty())
        return std::nullopt;
    double seconds = 0;
    const char* begin = field.constData();
    const char* end = begin + field.size();
    // For example "120" gives 120 seconds. "120 " stops early, so ptr differs from end, and an
    // HTTP-date fails at once with an error code.
    const auto [ptr, ec] = std::from_chars(begin, end, seconds);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return seconds;
}

// Throws the error that the status of a reply maps to; 2xx passes.
void checkReply(int status, const QByteArray& retryAfter, const QByteArray& body)
{
    if (status >= 200 && status <= 299)
        return;
    // These three statuses get their own errors before the body is looked at; only 429 carries the
    // parsed Retry-After value.
    switch (status) {
    case 401:
        throw HTTPError::unauthorized();
    case 413:
        throw HTTPError::requestTooLarge();
    case 429:
        throw HTTPError::rateLimited(retryAfterSeconds(retryAfter));
    default:
        break;
    }
    // A body that is not valid UTF-8 gives the fixed text "Unknown error". The error-level line
    // records only the body's size, and the text itself goes only to the debug line, shortened.
    const QString message = body.isValidUtf8() ? QString::fromUtf8(body) : QStringLiteral("Unknown error");
    logNetwork(LogLevel::Error, QStringLiteral("HTTP %1: reply body of %2 bytes").arg(status).arg(body.size()));
    AppLogger::log(LogLevel::Debug, LogCategory::Network,
                   [&] { return QStringLiteral("HTTP %1 body: %2").arg(status).arg(bodySnippet(body)); });
    throw HTTPError::httpError(status, message);
}

bool isTransportError(QNetworkReply::NetworkError error, bool hasStatus)
{
    // Content (2xx codes) and server (4xx codes) errors are HTTP statuses,
    // which the status check maps; so is the protocol code Qt gives a reply
    // of status 400 or 418.
    const int code = static_cast<int>(error);
    if (error == QNetworkReply::ProtocolInvalidOperationError && hasStatus)
        return false;
    // A 404 reply comes with ContentNotFoundError (203), so it is not a transport error, and
    // checkReply then throws httpError(404). ProtocolInvalidOperationError is 302 and lies outside
    // both ranges, which is why it needs the check above.
    return error != QNetworkReply::NoError && !(code >= 201 && code <= 299) && !(code >= 401 && code <= 499);
}

URLLoadingError::Code transportCode(QNetworkReply::NetworkError error, bool cancelledByCaller)
{
    using E = QNetworkReply;
    using C = URLLoadingError::Code;
    switch (error) {
    case E::OperationCanceledError:
        // Qt aborts with this code when a transfer timeout fires too; only our
        // own cancel is a cancel.
        return cancelledByCaller ? C::Cancelled : C::TimedOut;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return C::TimedOut;
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyNotFoundError:
        return C::CannotConnectToHost;
    case E::RemoteHostClosedError:
    case E::TemporaryNetworkFailureError:
    case E::ProxyConnectionClosedError:
        return C::NetworkConnectionLost;
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
        return C::NotConnectedToInternet;
    case E::HostNotFoundError:
        return C::CannotFindHost;
    case E::SslHandshakeFailedError:
        return C::SecureConnectionFailed;
    case E::TooManyRedirectsError:
    case E::InsecureRedirectError:
    case E::ProtocolUnknownError:
    case E::ProtocolInvalidOperationError:
    case E::ProtocolFailure:
        return C::BadServerResponse;
    // Codes not listed here, such as SSL or authentication errors other than a failed handshake,
    // become Unknown, which isWorthRepeating does not repeat.
    default:
        return C::Unknown;
    }
}

// A non-positive or non-finite value falls back, unchecked, to `fallback`. For example, 2.5 gives
// 2500 ms and 0 with a fallback of 300 gives 300000 ms. 1e-5 rounds to 0 and is raised to 1 ms,
// while anything past INT_MAX ms is capped there.
int timeoutMilliseconds(double seconds, double fallback)
{
    const double s = (std::isfinite(seconds) && seconds > 0) ? seconds : fallback;
    return static_cast<int>(std::clamp(std::llround(s * 1000.0), 1LL, static_cast<long long>(INT_MAX)));
}

// One request or upload with its repeats. Lives until its future is finished.
class Transfer final : public QObject {
public:
    // `retries` counts repeats after the first attempt, so 2 allows up to three attempts in all.
    Transfer(std::shared_ptr<HTTPSession> session, URLRequest request, std::optional<QByteArray> uploadData,
             int retries)
        : session_(std::move(session)),
          request_(std::move(request)),
          uploadData_(std::move(uploadData)),
          label_(uploadData_ ? QStringLiteral("HTTPClient.upload") : QStringLiteral("HTTPClient.request")),
          retriesLeft_(retries)
    {
        resourceTimer_.setSingleShot(true);
        // The interval is set once, but the timer is restarted by each attempt, so it bounds every
        // attempt separately and not the whole transfer.
        resourceTimer_.setInterval(timeoutMilliseconds(session_->configuration().resourceTimeout, 300.0));
        connect(&resourceTimer_, &QTimer::timeout, this, [this] {
            if (reply_)
                reply_->abort();  // reported as timed out: the caller did not cancel
        });
        // The transfer watches its own future so that a caller's cancel reaches the reply. The
        // flag stays set, so a later abort is reported as Cancelled rather than TimedOut.
        connect(&watcher_, &QFutureWatcher<QByteArray>::canceled, this, [this] {
            cancelledByCaller_ = true;
            if (reply_)
                reply_->abort();
        });
        // The promise must be started before the watcher gets its future, or the watcher would see
        // a future that has not begun.
        promise_.start();
        watcher_.setFuture(promise_.future());
    }

    QFuture<QByteArray> future() { return promise_.future(); }

    // Logs the transfer once; repeated attempts log only through finished().
    void begin()
    {
        const QString url = request_.url.toString(QUrl::FullyEncoded);
        if (uploadData_) {
            logNetwork(LogLevel::Debug, QStringLiteral("%1 → %2 %3 bytes=%4 retries=%5")
                                            .arg(label_, rawValue(request_.method), url)
                                            .arg(uploadData_->size())
                                            .arg(retriesLeft_));
        } else {
            logNetwork(LogLevel::Debug, QStringLiteral("%1 → %2 %3 retries=%4")
                                            .arg(label_, rawValue(request_.method), url)
                                            .arg(retriesLeft_));
        }
        attempt();
    }

private:
    // Builds a fresh QNetworkRequest for each attempt. The transfer timeout is Qt's inactivity
    // limit for that request, with the session's requestTimeout used when the request's own
    // interval is unusable.
    void attempt()
    {
        const HTTPSession::Configuration& config = session_->configuration();
        QNetworkRequest request(request_.url);
        for (const auto& [name, value] : request_.headerFields)
            request.setRawHeader(name.toUtf8(), value.toUtf8());
        request.setTransferTimeout(timeoutMilliseconds(request_.timeoutInterval, config.requestTimeout));
        request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, config.httpPipelining);

        // An upload sends its own bytes, never the request's body.
        const std::optional<QByteArray>& body = uploadData_ ? uploadData_ : request_.httpBody;
        const QByteArray verb = rawValue(request_.method).toLatin1();
        QNetworkAccessManager& manager = session_->manager();
        // A present body, even an empty one, is sent with the method's verb. Without a body, GET
        // and HEAD use their own calls, and every other verb goes out bare.
        if (body)
            reply_ = manager.sendCustomRequest(request, verb, *body);
        else if (request_.method == HTTPMethod::Get)
            reply_ = manager.get(request);
        else if (request_.method == HTTPMethod::Head)
            reply_ = manager.head(request);
        else
            reply_ = manager.sendCustomRequest(request, verb);
        connect(reply_, &QNetworkReply::finished, this, &Transfer::finished);
        resourceTimer_.start();
    }

    void finished()
    {
        resourceTimer_.stop();
        // reply_ is cleared first so that a late timer or cancel does not abort a reply that has
        // already finished. deleteLater is needed because this runs inside the reply's own
        // finished signal.
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->deleteLater();

        std::exception_ptr failure;
        QByteArray body;
        int status = 0;
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The order matters: transport errors first, then a reply with no HTTP status as an
        // invalid response, and only then the status check against the body.
        if (isTransportError(reply->error(), statusAttribute.isValid())) {
            failure = std::make_exception_ptr(
                URLLoadingError(transportCode(reply->error(), cancelledByCaller_), reply->errorString()));
        } else if (!statusAttribute.isValid()) {
            failure = std::make_exception_ptr(HTTPError::invalidResponse());
        } else {
            status = statusAttribute.toInt();
            if (reply->isOpen())
                body = reply->readAll();
            try {
                checkReply(status, reply->rawHeader("Retry-After"), body);
            } catch (...) {
                failure = std::current_exception();
            }
        }

        if (!failure) {
            logNetwork(LogLevel::Info,
                       QStringLiteral("%1 ✓ status=%2 bytes=%3").arg(label_).arg(status).arg(body.size()));
            promise_.addResult(body);
            complete();
            return;
        }

        logNetwork(LogLevel::Warning, QStringLiteral("%1 ✗ error=%2 retriesLeft=%3")
                                          .arg(label_, logDescription(failure))
                                          .arg(retriesLeft_));
        // A caller's cancel stops any further repeats even when the error would be worth
        // repeating; the last failure then fails the future.
        if (retriesLeft_ >= 1 && !promise_.isCanceled() && HTTPClient::isWorthRepeating(failure)) {
            --retriesLeft_;
            attempt();
            return;
        }
        promise_.setException(failure);
        complete();
    }

    // Finishing before deleteLater lets the watchers see the end while this object still exists;
    // the transfer frees itself here and nowhere else.
    void complete()
    {
        promise_.finish();
        deleteLater();
    }

    std::shared_ptr<HTTPSession> session_;
    URLRequest request_;
    std::optional<QByteArray> uploadData_;
    QString label_;
    int retriesLeft_;
    bool cancelledByCaller_ = false;
    QPromise<QByteArray> promise_;
    QFutureWatcher<QByteArray> watcher_;
    // QPointer becomes null if the reply is destroyed elsewhere, so the abort lambdas test it
    // before use.
    QPointer<QNetworkReply> reply_;
    QTimer resourceTimer_;
};

}  // namespace

HTTPSession::HTTPSession() : HTTPSession(Configuration{}) {}

HTTPSession::HTTPSession(Configuration configuration)
    : configuration_(configuration), manager_(std::make_unique<QNetworkAccessManager>())
{
}

HTTPSession::~HTTPSession() = default;

// A null session is replaced by a new default one, each with its own network access manager.
HTTPClient::HTTPClient(std::shared_ptr<HTTPSession> session)
    : session_(session ? std::move(session) : std::make_shared<HTTPSession>())
{
}

// Each call makes a separate client with a separate session, so clients made this way share no
// connections.
std::shared_ptr<HTTPClientProtocol> HTTPClient::defaultClient()
{
    return std::make_shared<HTTPClient>();
}

QFuture<QByteArray> HTTPClient::request(const HTTPEndpoint& endpoint)
{
    return start(endpoint, std::nullopt);
}

QFuture<QByteArray> HTTPClient::upload(const HTTPEndpoint& endpoint, const QByteArray& data)
{
    return start(endpoint, data);
}

QFuture<QByteArray> HTTPClient::start(const HTTPEndpoint& endpoint, std::optional<QByteArray> uploadData)
{
    // QNetworkAccessManager and the Transfer's timers must run on the manager's thread, and the
    // Transfer is created on the calling thread.
    Q_ASSERT(QThread::currentThread() == session_->manager().thread());
    URLRequest request;
    try {
        request = endpoint.asURLRequest();
    } catch (...) {
        // Nothing was sent: no log line and no repeat.
        return QtFuture::makeExceptionalFuture<QByteArray>(std::current_exception());
    }
    // A missing retry count uses kDefaultRetries, and a negative one is raised to 0, meaning a
    // single attempt.
    const int retries = std::max(0, endpoint.retries().value_or(kDefaultRetries));
    auto* transfer = new Transfer(session_, std::move(request), std::move(uploadData), retries);
    QFuture<QByteArray> future = transfer->future();
    // The future is taken before begin(), because the Transfer may delete itself once its promise
    // finishes.
    transfer->begin();
    return future;
}

// Rethrows the error to sort it by type. Status errors repeat only at 500 and above (503 yes, 404
// no), and a 429 is never repeated here. Loading errors repeat only for timeouts and lost or
// absent connectivity, so Cancelled and Unknown stop the transfer. Any other exception type
// repeats.
bool HTTPClient::isWorthRepeating(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HTTPError& e) {
        switch (e.kind()) {
        case HTTPError::Kind::HttpError:
            return e.statusCode() >= 500;
        case HTTPError::Kind::RateLimited:
        case HTTPError::Kind::Unauthorized:
        case HTTPError::Kind::RequestTooLarge:
        case HTTPError::Kind::InvalidHeader:
            return false;
        case HTTPError::Kind::NetworkError:
        case HTTPError::Kind::DecodingFailed:
        case HTTPError::Kind::InvalidURL:
        case HTTPError::Kind::InvalidResponse:
            return true;
        }
        // Reached only for a kind value outside the listed enumerators.
        return true;
    } catch (const URLLoadingError& e) {
        using C = URLLoadingError::Code;
        const C code = e.code();
        return code == C::TimedOut || code == C::CannotConnectToHost || code == C::NetworkConnectionLost ||
               code == C::NotConnectedToInternet;
    } catch (...) {
        return true;
    }
}

namespace detail {

// An empty or malformed body fails with dataCorrupted and an empty key. A parsed document that is
// not an object is returned as its array.
QJsonValue parseJsonBody(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw DecodingError::dataCorrupted(
            {}, QStringLiteral("The given data was not valid JSON: %1 at offset %2.").arg(error.errorString()).arg(error.offset));
    }
    if (document.isObject())
        return document.object();
    return document.array();
}

// Rejects arrays and scalars with a TypeMismatch that names no key.
QJsonObject jsonObject(const QJsonValue& value)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::TypeMismatch, {}, QStringLiteral("Expected a JSON object."));
    return value.toObject();
}

// Logs the prefix with the original error's description at error level, then wraps the original
// error in HTTPError::decodingFailed.
std::exception_ptr decodingFailure(const char* prefix, std::exception_ptr error)
{
    AppLogger::log(LogLevel::Error, LogCategory::Network,
                   [&] { return QString::fromUtf8(prefix) + errorDescription(error); });
    return std::make_exception_ptr(HTTPError::decodingFailed(error));
}

}  // namespace detail

}  // namespace ondral
