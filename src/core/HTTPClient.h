#pragma once

#include "core/FutureWatch.h"
#include "core/HTTPEndpoint.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>

#include <concepts>
#include <exception>
#include <memory>

class QNetworkAccessManager;

namespace ondral {

// The network session every transfer of a client runs on. Confined to the
// thread that made it (the main thread).
class HTTPSession {
public:
    struct Configuration {
        // Seconds without progress before a transfer times out, for requests
        // that name no usable timeout of their own.
        double requestTimeout = 60.0;
        // Seconds one attempt of a transfer may take, however steadily data
        // flows. The limit is per attempt: each repeat gets it afresh, so a
        // request with its repeats may take (retries + 1) times as long.
        double resourceTimeout = 300.0;
        // Requests may share a connection without waiting for earlier replies.
        bool httpPipelining = true;
    };

    HTTPSession();
    explicit HTTPSession(Configuration configuration);
    ~HTTPSession();
    HTTPSession(const HTTPSession&) = delete;
    HTTPSession& operator=(const HTTPSession&) = delete;

    const Configuration& configuration() const { return configuration_; }
    QNetworkAccessManager& manager() const { return *manager_; }

private:
    Configuration configuration_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

// A reply type the decoding forms can produce: T::fromJson taking the reply's
// JSON value, or its JSON object (then a reply that is no object fails).
template <typename T>
concept JsonDecodable = requires(const QJsonValue& value) {
    { T::fromJson(value) } -> std::convertible_to<T>;
} || requires(const QJsonObject& object) {
    { T::fromJson(object) } -> std::convertible_to<T>;
};

namespace detail {
// The reply body as JSON; throws DecodingError when it is not JSON.
QJsonValue parseJsonBody(const QByteArray& body);
QJsonObject jsonObject(const QJsonValue& value);
// Logs the decoding failure under `prefix` and returns HTTPError::decodingFailed for it.
std::exception_ptr decodingFailure(const char* prefix, std::exception_ptr error);

template <JsonDecodable T>
T decodeJson(const QByteArray& body)
{
    const QJsonValue value = parseJsonBody(body);
    if constexpr (requires { T::fromJson(value); })
        return T::fromJson(value);
    else
        return T::fromJson(jsonObject(value));
}

template <JsonDecodable T>
QFuture<T> decoded(QFuture<QByteArray> raw, const char* failurePrefix)
{
    return relayed<T>(
        std::move(raw),
        [failurePrefix](const QByteArray& body) {
            try {
                return decodeJson<T>(body);
            } catch (...) {
                std::rethrow_exception(decodingFailure(failurePrefix, std::current_exception()));
            }
        },
        [](std::exception_ptr error) { return error; });
}
}  // namespace detail

// What components that talk to the backend hold. Every operation starts and
// completes on the main thread; its future fails with HTTPError, or with the
// URLLoadingError of a transfer that failed below HTTP. Cancelling a future
// aborts its transfer.
class HTTPClientProtocol {
public:
    virtual ~HTTPClientProtocol() = default;

    // Sends the endpoint's request; the result is the reply body.
    virtual QFuture<QByteArray> request(const HTTPEndpoint& endpoint) = 0;
    // Sends `data` as the body of the endpoint's request (the endpoint's own
    // body is never sent); the result is the reply body.
    virtual QFuture<QByteArray> upload(const HTTPEndpoint& endpoint, const QByteArray& data) = 0;

    // The decoding forms: the reply body decoded as JSON into T. A body that
    // does not decode fails with HTTPError::decodingFailed, without a repeat.
    template <JsonDecodable T>
    QFuture<T> request(const HTTPEndpoint& endpoint)
    {
        return detail::decoded<T>(request(endpoint), "Failed to decode response: ");
    }
    template <JsonDecodable T>
    QFuture<T> upload(const HTTPEndpoint& endpoint, const QByteArray& data)
    {
        return detail::decoded<T>(upload(endpoint, data), "Failed to decode upload response: ");
    }
};

// The application's HTTP client: status checks, error mapping, immediate
// repeats of the failures worth repeating, and a log line for every step.
class HTTPClient final : public HTTPClientProtocol {
public:
    static constexpr int kDefaultRetries = 2;

    // Without a session the client makes one of the default configuration;
    // a given session is used as it is.
    explicit HTTPClient(std::shared_ptr<HTTPSession> session = nullptr);

    // A new client on a new default session, for each use.
    static std::shared_ptr<HTTPClientProtocol> defaultClient();

    using HTTPClientProtocol::request;
    using HTTPClientProtocol::upload;
    QFuture<QByteArray> request(const HTTPEndpoint& endpoint) override;
    QFuture<QByteArray> upload(const HTTPEndpoint& endpoint, const QByteArray& data) override;

    const std::shared_ptr<HTTPSession>& session() const { return session_; }
    int defaultRetries() const { return kDefaultRetries; }

    // Whether a failed transfer is worth repeating.
    static bool isWorthRepeating(std::exception_ptr error);

private:
    QFuture<QByteArray> start(const HTTPEndpoint& endpoint, std::optional<QByteArray> uploadData);

    std::shared_ptr<HTTPSession> session_;
};

}  // namespace ondral
