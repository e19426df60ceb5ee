#pragma once

#include "core/HTTPEndpoint.h"

#include <QByteArray>
#include <QFuture>
#include <QUrl>

#include <memory>

namespace ondral {

class HTTPClientProtocol;
class HTTPSession;

// The transcription engine's way to the network: sends a complete request
// through the application's HTTP client (with its repeats) and reports every
// failure as a TranscriptionEngineError. Main thread only.
class NetworkClient {
public:
    // What a successful upload gives. The status is always 200: any status
    // from 200 to 299 counts as success and is not passed on.
    struct Response {
        QByteArray body;
        QUrl url;
        int statusCode = 200;
    };

    // Without a session the client makes one of the default configuration.
    explicit NetworkClient(std::shared_ptr<HTTPSession> session = nullptr);
    ~NetworkClient();
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    // Sends `body` as the body of `request` (its own body is not sent),
    // repeating failed transfers up to `retries` times. Fails with
    // TranscriptionEngineError: invalidResponse for a request without a URL
    // (nothing is sent), else the mapping of the HTTP client's error; a
    // failure below HTTP is `network`. Cancelling the future aborts the transfer.
    QFuture<Response> upload(const URLRequest& request, const QByteArray& body, int retries);

private:
    std::shared_ptr<HTTPClientProtocol> httpClient_;
};

}  // namespace ondral
