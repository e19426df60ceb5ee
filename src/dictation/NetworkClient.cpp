/*
 * Turns a finished URLRequest into the HTTP client's endpoint interface and relays the client's
 * upload future. Replies become Response values, and failures become TranscriptionEngineError.
 * LegacyEndpoint splits the request URL into a base and its last path component. engineError maps
 * an HTTPError through fromHTTPError and anything else to network.
 */
#include "dictation/NetworkClient.h"

#include "core/FutureWatch.h"
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "dictation/TranscriptionEngineError.h"

namespace ondral {

namespace {

// A complete request seen as an endpoint: the URL split before its last
// path component, which asURLRequest() joins back on.
class LegacyEndpoint final : public HTTPEndpoint {
public:
    LegacyEndpoint(const URLRequest& request, int retries)
        : baseURL_(request.url.adjusted(QUrl::RemoveFilename)),
          path_(request.url.fileName(QUrl::FullyDecoded)),
          method_(request.method),
          headers_(request.headerFields.isEmpty() ? std::nullopt : std::optional(request.headerFields)),
          body_(request.httpBody),
          timeout_(request.timeoutInterval),
          retries_(retries)
    {
    }

    QUrl baseURL() const override { return baseURL_; }
    QString path() const override { return path_; }
    HTTPMethod method() const override { return method_; }
    std::optional<HTTPHeaders> headers() const override { return headers_; }
    std::optional<QByteArray> body() const override { return body_; }
    double timeout() const override { return timeout_; }
    std::optional<int> retries() const override { return retries_; }

private:
    QUrl baseURL_;
    QString path_;
    HTTPMethod method_;
    std::optional<HTTPHeaders> headers_;
    std::optional<QByteArray> body_;
    double timeout_;
    int retries_;
};

std::exception_ptr engineError(std::exception_ptr error)
{
    try {
        // Rethrowing is the only way to test the exception type held by an exception_ptr.
        std::rethrow_exception(error);
    } catch (const HTTPError& e) {
        return std::make_exception_ptr(TranscriptionEngineError::fromHTTPError(e));
    } catch (...) {
        return std::make_exception_ptr(TranscriptionEngineError::network(error));
    }
}

}  // namespace

NetworkClient::NetworkClient(std::shared_ptr<HTTPSession> session)
    : httpClient_(std::make_shared<HTTPClient>(std::move(session)))
{
}

NetworkClient::~NetworkClient() = default;

QFuture<NetworkClient::Response> NetworkClient::upload(const URLRequest& request, const QByteArray& body, int retries)
{
    // This is checked before any endpoint is built, so an empty URL fails at once and no transfer
    // starts.
    if (request.url.isEmpty())
        return QtFuture::makeExceptionalFuture<Response>(std::make_exception_ptr(TranscriptionEngineError::invalidResponse()));

    // The status is fixed at 200 because the client's future carries only the reply body.
    return relayed<Response>(
        httpClient_->upload(LegacyEndpoint(request, retries), body),
        [url = request.url](const QByteArray& reply) { return Response{reply, url, 200}; }, engineError);
}

}  // namespace ondral
