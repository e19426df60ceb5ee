/*
 * Drives HTTPClient against a loopback stub server, which replays queued or fallback replies and
 * records each request it receives, while a log capture collects the lines written under the
 * "network" category. Each test builds an Endpoint, awaits the returned QFuture through resultOf
 * or failureAs, then checks the value or error, how many transfers the stub saw, and the exact log
 * lines. Together the tests pin down which failures are repeated and how often. They also cover
 * how timeouts, cancellation and bad headers end a request, what upload and the decoding forms
 * send and return, and which reply text may reach which log level.
 */
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "core/DecodingError.h"
#include "core/JsonDecoding.h"
#include "core/Logging.h"
#include "support/EventLoop.h"
#include "support/FutureResults.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpStub.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using platform::LogType;
using test::LoopbackHttpStub;
using test::StubResponse;
using test::failureAs;
using test::resultOf;
using test::waitUntil;

namespace {

// Decoding target for the typed request and upload forms. fromJson needs a string under "text", so
// each of the undecodable bodies used below must fail to decode.
struct Greeting {
    QString text;
    static Greeting fromJson(const QJsonObject& object) { return {json::requireString(object, "text")}; }
};

class HTTPClientTest : public ::testing::Test {
protected:
    // Every endpoint points at the stub's "/functions/v1" base with path "items" and a JSON
    // content type. Leaving retries unset means the client's default of 2. The 5 s timeout is
    // shortened only by tests that want an attempt to expire.
    Endpoint endpoint(HTTPMethod method = HTTPMethod::Get, std::optional<int> retries = std::nullopt,
                      std::optional<QByteArray> body = std::nullopt, double timeout = 5.0) const
    {
        return Endpoint(stub.url("/functions/v1"), "items", method, std::nullopt,
                        HTTPHeaders{{"Content-Type", "application/json"}}, std::move(body), timeout, retries);
    }

    // Lines logged under the "network" category, in the order they were written.
    QStringList networkLines() const { return sink->messages("network"); }
    // The prefix is escaped before it is anchored, so characters such as "." or "✗" match
    // literally.
    QStringList linesStartingWith(const QString& prefix) const { return networkLines().filter(QRegularExpression("^" + QRegularExpression::escape(prefix))); }

    // Each test gets its own stub, client and capture, so queued replies and counts never carry
    // over between tests; the table-driven tests still reset the stub for every row.
    LoopbackHttpStub stub;
    HTTPClient client;
    test::LogCapture sink;
};

TEST_F(HTTPClientTest, ASuccessfulRequestReturnsTheBodyAndLogsTwoLines)
{
    stub.enqueue(StubResponse::json(200, R"({"ok":true})"));
    const auto body = resultOf(client.request(endpoint(HTTPMethod::Post, std::nullopt, QByteArray(R"({"text":"x"})"))));
    EXPECT_EQ(body, QByteArray(R"({"ok":true})"));

    ASSERT_EQ(stub.requestCount(), 1);
    const test::RecordedRequest sent = stub.requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path(), "/functions/v1/items");
    EXPECT_EQ(sent.header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(sent.body, R"({"text":"x"})");

    const QString url = stub.url("/functions/v1/items").toString();
    // The first line announces the attempt with its retry budget, 2 by default, at debug level.
    // The second reports the status and the body size at info level: 11 bytes for {"ok":true}.
    EXPECT_EQ(networkLines(), (QStringList{"HTTPClient.request → POST " + url + " retries=2",
                                           "HTTPClient.request ✓ status=200 bytes=11"}));
    EXPECT_EQ(sink->records().front().type, LogType::Debug);
    EXPECT_EQ(sink->records().back().type, LogType::Info);
}

// Each row sets the stub's fallback, so every attempt gets the same reply. For a 5xx reply,
// transfers is retries plus one. A 4xx reply is sent once and mapped to a kind: 401, 413 and 429
// get their own kinds, and the others stay HttpError.
TEST_F(HTTPClientTest, FailedTransfersAreRepeatedByTheTable)
{
    struct Case {
        const char* name;
        std::optional<int> retries;
        StubResponse reply;
        int transfers;
        HTTPError::Kind kind;
    };
    const std::vector<Case> table{
        {"503 with no retries", 0, StubResponse::reply(503, "down"), 1, HTTPError::Kind::HttpError},
        {"503 with the default", std::nullopt, StubResponse::reply(503, "down"), 3, HTTPError::Kind::HttpError},
        {"500 with five retries", 5, StubResponse::reply(500), 6, HTTPError::Kind::HttpError},
        {"404", std::nullopt, StubResponse::reply(404, "missing"), 1, HTTPError::Kind::HttpError},
        {"400", std::nullopt, StubResponse::reply(400, "bad"), 1, HTTPError::Kind::HttpError},
        {"418", std::nullopt, StubResponse::reply(418), 1, HTTPError::Kind::HttpError},
        {"402", std::nullopt, StubResponse::reply(402), 1, HTTPError::Kind::HttpError},
        {"401", std::nullopt, StubResponse::reply(401), 1, HTTPError::Kind::Unauthorized},
        {"413", std::nullopt, StubResponse::reply(413), 1, HTTPError::Kind::RequestTooLarge},
        {"429", std::nullopt, StubResponse::reply(429), 1, HTTPError::Kind::RateLimited},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        stub.reset();
        stub.setFallback(c.reply);
        const auto error = failureAs<HTTPError>(client.request(endpoint(HTTPMethod::Get, c.retries)));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(stub.requestCount(), c.transfers);
    }
}

TEST_F(HTTPClientTest, AServerErrorRepeatedToTheEndGivesTheLastBodyAndALineForEveryTransfer)
{
    // Three 503 replies use up the default two repeats. The error carries the last body, while
    // each log line gives only its length: "the user's dictated text" is 24 characters, and
    // retriesLeft counts down 2, 1, 0.
    stub.enqueue(StubResponse::reply(503, "first"));
    stub.enqueue(StubResponse::reply(503, "second"));
    stub.enqueue(StubResponse::reply(503, "the user's dictated text"));
    const auto error = failureAs<HTTPError>(client.request(endpoint()));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode(), 503);
    EXPECT_EQ(error->message(), "the user's dictated text");
    EXPECT_EQ(error->description(), "HTTP Error (503): the user's dictated text");

    EXPECT_EQ(linesStartingWith("HTTPClient.request ✗"),
              (QStringList{"HTTPClient.request ✗ error=HTTP Error (503): <message of 5 characters> retriesLeft=2",
                           "HTTPClient.request ✗ error=HTTP Error (503): <message of 6 characters> retriesLeft=1",
                           "HTTPClient.request ✗ error=HTTP Error (503): <message of 24 characters> retriesLeft=0"}));
    EXPECT_EQ(linesStartingWith("HTTP 503:"),
              (QStringList{"HTTP 503: reply body of 5 bytes", "HTTP 503: reply body of 6 bytes",
                           "HTTP 503: reply body of 24 bytes"}));
    // The body may hold dictated text: it reaches the debug level only.
    for (const auto& record : sink->records()) {
        if (record.message.contains("dictated")) {
            EXPECT_EQ(record.type, LogType::Debug) << record.message.toStdString();
        }
    }
    // The whole body is logged once, and the loop above holds that line to debug level.
    EXPECT_TRUE(networkLines().contains("HTTP 503 body: the user's dictated text"));
}

TEST_F(HTTPClientTest, ARepeatThatSucceedsReturnsItsBody)
{
    stub.enqueue(StubResponse::reply(502, "bad gateway"));
    // A reply cut off mid-body counts as a lost connection and is repeated like the 502 before it,
    // so the third reply is the one returned.
    stub.enqueue(StubResponse::closeMidReply(200, "partial reply body"));
    stub.enqueue(StubResponse::reply(200, "finally"));
    EXPECT_EQ(resultOf(client.request(endpoint())), QByteArray("finally"));
    EXPECT_EQ(stub.requestCount(), 3);
}

// A 429 is never repeated. Retry-After is read only when it is a plain decimal number, fractions
// included; an HTTP date, or a number followed by words, gives no delay.
TEST_F(HTTPClientTest, StatusMappingReadsRetryAfterAsAWholeNumberOfSeconds)
{
    const std::vector<std::pair<std::optional<QByteArray>, std::optional<double>>> table{
        {"120", 120.0},
        {"1.5", 1.5},
        {"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
        {"120 seconds", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [field, seconds] : table) {
        SCOPED_TRACE(field.value_or("(none)").toStdString());
        stub.reset();
        StubResponse reply = StubResponse::reply(429);
        if (field)
            reply.header("Retry-After", *field);
        stub.enqueue(reply);
        const auto error = failureAs<HTTPError>(client.request(endpoint()));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HTTPError::Kind::RateLimited);
        EXPECT_EQ(error->retryAfter(), seconds);
        EXPECT_EQ(stub.requestCount(), 1);
    }
}

// The message is the body decoded as UTF-8. An empty body gives an empty message, and bytes that
// are not valid UTF-8 give "Unknown error".
TEST_F(HTTPClientTest, TheMessageOfAnErrorIsTheBodyTextOrUnknownError)
{
    const std::vector<std::pair<QByteArray, QString>> table{
        {"Not found", "Not found"},
        {"", ""},
        {QByteArray("\xff\xfe broken", 9), "Unknown error"},
    };
    for (const auto& [body, message] : table) {
        stub.reset();
        stub.enqueue(StubResponse::reply(404, body));
        const auto error = failureAs<HTTPError>(client.request(endpoint()));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), message);
    }
}

// Transport failures come back as URLLoadingError, not wrapped in HTTPError. A reply cut off
// mid-body is repeated up to the default total of 3 transfers.
TEST_F(HTTPClientTest, TransportFailuresReachTheCallerUnwrapped)
{
    // A lost connection is worth repeating.
    stub.setFallback(StubResponse::closeMidReply(200, "0123456789"));
    auto lost = failureAs<URLLoadingError>(client.request(endpoint()));
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->code(), URLLoadingError::Code::NetworkConnectionLost);
    EXPECT_EQ(stub.requestCount(), 3);

    // Nothing listening: cannot connect, repeated as well.
    sink->clear();
    // Retries is 1 here, so two attempts against a port with nothing listening give exactly two
    // failure lines.
    const Endpoint closed(LoopbackHttpStub::unusedPortURL(), "x", HTTPMethod::Get, std::nullopt, std::nullopt,
                          std::nullopt, 5.0, 1);
    auto refused = failureAs<URLLoadingError>(client.request(closed));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), URLLoadingError::Code::CannotConnectToHost);
    EXPECT_EQ(linesStartingWith("HTTPClient.request ✗").size(), 2);
}

TEST_F(HTTPClientTest, ATimeoutIsRepeatedAsATimeoutNotACancel)
{
    stub.setFallback(StubResponse::noAnswer());
    // Retries is 1 with a 0.2 s timeout. Each attempt expires and must report TimedOut and the
    // timeout text, not the cancellation text.
    const auto error = failureAs<URLLoadingError>(client.request(endpoint(HTTPMethod::Get, 1, std::nullopt, 0.2)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), URLLoadingError::Code::TimedOut);
    // The attempts by the client's own account: the stub's count lags behind
    // when its thread was not scheduled in the 0.2 s an attempt lasts.
    EXPECT_EQ(linesStartingWith("HTTPClient.request ✗"),
              (QStringList{"HTTPClient.request ✗ error=The request timed out. retriesLeft=1",
                           "HTTPClient.request ✗ error=The request timed out. retriesLeft=0"}));
}

// Bytes arriving every 50 ms never leave the connection quiet for the endpoint's 1.0 s, so only
// the session's 0.3 s resourceTimeout can end the transfer. The 40 bytes would need 40 × 50 ms,
// hence the 1.5 s bound.
TEST_F(HTTPClientTest, AWholeTransferIsLimitedEvenWhileDataKeepsComing)
{
    HTTPSession::Configuration config;
    config.resourceTimeout = 0.3;
    HTTPClient limited(std::make_shared<HTTPSession>(config));
    stub.enqueue(StubResponse::reply(200, QByteArray(40, 'x')).trickled(1, 50ms));

    QElapsedTimer timer;
    timer.start();
    const auto error = failureAs<URLLoadingError>(limited.request(endpoint(HTTPMethod::Get, 0, std::nullopt, 1.0)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), URLLoadingError::Code::TimedOut);
    EXPECT_LT(timer.elapsed(), 1500);  // the body would take 2 s
}

// Cancelling the future aborts the transfer in flight. Exactly one failure line appears, with the
// cancellation text and retriesLeft still at 2, and no further request is made.
TEST_F(HTTPClientTest, ACancelledRequestIsAbortedAndNotRepeated)
{
    stub.setFallback(StubResponse::noAnswer());
    QFuture<QByteArray> future = client.request(endpoint());
    ASSERT_TRUE(stub.waitForRequests(1));
    future.cancel();
    ASSERT_TRUE(waitUntil([&] { return !linesStartingWith("HTTPClient.request ✗").isEmpty(); }));
    EXPECT_EQ(linesStartingWith("HTTPClient.request ✗"),
              QStringList{"HTTPClient.request ✗ error=The request was cancelled. retriesLeft=2"});
    // Waits a fixed 200 ms so that any repeat would have reached the stub before the count is
    // read.
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(stub.requestCount(), 1);
    EXPECT_TRUE(future.isCanceled());
}

// An unparseable base URL fails with InvalidURL before any attempt, so not even the announcing
// debug line is written.
TEST_F(HTTPClientTest, AnEndpointWithoutAUrlFailsAtOnceWithNothingSentOrLogged)
{
    const Endpoint broken(QUrl("not a url"), "x", HTTPMethod::Get, std::nullopt, std::nullopt, std::nullopt, 5.0,
                          std::nullopt);
    const auto error = failureAs<HTTPError>(client.request(broken));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HTTPError::Kind::InvalidURL);
    EXPECT_TRUE(sink->records().empty());
}

// A value from outside (a key, a stored device identifier) cannot end its
// field early and add fields of its own: such a request is never sent.
TEST_F(HTTPClientTest, AHeaderFieldWithALineBreakOrAnotherControlCharacterIsRefusedBeforeSending)
{
    // A value or name holding CR, LF, NUL, tab, DEL or U+0085 must be refused. A bearer token
    // passes, as do blanks and letters outside ASCII.
    const struct {
        const char* name;
        QString field;
        QString value;
        bool sent;
    } cases[] = {
        {"CR LF", "apikey", "abc\r\nX-Injected: 1", false},
        {"LF", "apikey", "abc\nX-Injected: 1", false},
        {"CR", "apikey", "abc\rX-Injected: 1", false},
        {"NUL", "X-Device-Id", QString::fromUtf16(u"ab\u0000c", 4), false},
        {"tab", "X-Device-Id", "ab\tc", false},
        {"DEL", "X-Device-Id", "abc\x7f", false},
        {"next line", "X-Device-Id", QString::fromUtf16(u"abc\u0085X-Injected: 1"), false},
        {"in the name", "X-Evil\r\nX-Injected", "1", false},
        {"a bearer key", "Authorization", "Bearer eyJhbGciOi.J9-_x", true},
        {"blanks and letters of any script", "X-Device-Id", QString::fromUtf8(" ключ ü "), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub.reset();
        stub.setFallback(StubResponse::reply(200, "ok"));
        sink->clear();
        const Endpoint endpoint(stub.url("/functions/v1"), "items", HTTPMethod::Get, std::nullopt,
                                HTTPHeaders{{c.field, c.value}}, std::nullopt, 5.0, std::nullopt);
        QFuture<QByteArray> reply = client.request(endpoint);
        if (c.sent) {
            EXPECT_EQ(resultOf(reply), QByteArray("ok"));
            ASSERT_EQ(stub.requestCount(), 1);
            // The stub sees the value with its outer blanks trimmed, hence the trimmed()
            // comparison.
            EXPECT_EQ(stub.requests().front().header(c.field.toUtf8()), c.value.trimmed().toUtf8());
            continue;
        }
        const auto error = failureAs<HTTPError>(reply);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HTTPError::Kind::InvalidHeader);
        EXPECT_TRUE(error->description().startsWith("Invalid header field \"")) << error->description().toStdString();
        EXPECT_FALSE(error->description().contains("abc")) << "the value may be a secret";
        // A short fixed wait gives any request that did go out time to reach the stub before the
        // count is checked.
        test::waitUntil([] { return false; }, 50ms);
        EXPECT_EQ(stub.requestCount(), 0);
        // A refusal still leaves a network log line containing "not sent".
        EXPECT_FALSE(networkLines().filter("not sent").isEmpty()) << networkLines().join('\n').toStdString();
    }
}

TEST_F(HTTPClientTest, AnUploadSendsOnlyTheGivenBytes)
{
    stub.enqueue(StubResponse::reply(200, "stored"));
    const QByteArray data(1000, 'a');
    // The endpoint's own body is ignored: only the 1000 given bytes go out. The announcing line
    // reports bytes=1000 next to retries=2.
    const auto reply = resultOf(client.upload(endpoint(HTTPMethod::Put, std::nullopt, QByteArray("endpoint body")), data));
    EXPECT_EQ(reply, QByteArray("stored"));
    ASSERT_EQ(stub.requestCount(), 1);
    EXPECT_EQ(stub.requests().front().method, "PUT");
    EXPECT_EQ(stub.requests().front().body, data);

    const QString url = stub.url("/functions/v1/items").toString();
    EXPECT_EQ(networkLines(), (QStringList{"HTTPClient.upload → PUT " + url + " bytes=1000 retries=2",
                                           "HTTPClient.upload ✓ status=200 bytes=6"}));
}

// A decoding form decodes the body once, after a successful transfer. isWorthRepeating counts a
// decoding failure as worth repeating, yet each undecodable body here must be fetched only once
// and logged once with the underlying error's description.
TEST_F(HTTPClientTest, DecodingFormsDecodeOnceAndNeverRepeatAFailure)
{
    stub.enqueue(StubResponse::json(200, R"({"text":"hello"})"));
    const auto greeting = resultOf(client.request<Greeting>(endpoint()));
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->text, "hello");

    const std::vector<QByteArray> undecodable{"<html>oops</html>", R"(["text"])", R"({"text":5})"};
    for (const QByteArray& body : undecodable) {
        SCOPED_TRACE(body.toStdString());
        stub.reset();
        sink->clear();
        stub.setFallback(StubResponse::json(200, body));
        const auto error = failureAs<HTTPError>(client.request<Greeting>(endpoint()));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HTTPError::Kind::DecodingFailed);
        EXPECT_EQ(stub.requestCount(), 1);
        const QStringList lines = linesStartingWith("Failed to decode response: ");
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.front(), "Failed to decode response: " + errorDescription(error->underlying()));
    }

    // A failed transfer reaches a decoding form unchanged.
    stub.enqueue(StubResponse::reply(404, "missing"));
    const auto notFound = failureAs<HTTPError>(client.request<Greeting>(endpoint()));
    ASSERT_TRUE(notFound);
    EXPECT_EQ(notFound->kind(), HTTPError::Kind::HttpError);

    sink->clear();
    stub.enqueue(StubResponse::json(200, "{}"));
    // An empty object lacks the "text" key, so the upload form's underlying error is a
    // DecodingError of kind KeyNotFound, logged under its own upload prefix.
    const auto uploadError = failureAs<HTTPError>(client.upload<Greeting>(endpoint(HTTPMethod::Post), "bytes"));
    ASSERT_TRUE(uploadError);
    try {
        std::rethrow_exception(uploadError->underlying());
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::KeyNotFound);
    }
    EXPECT_EQ(linesStartingWith("Failed to decode upload response: ").size(), 1);
}

// Cancelling the typed future must reach the transfer beneath it: the failure line appears and the
// stub still counts one request.
TEST_F(HTTPClientTest, CancellingADecodingFormAbortsItsTransfer)
{
    stub.setFallback(StubResponse::noAnswer());
    QFuture<Greeting> future = client.request<Greeting>(endpoint());
    ASSERT_TRUE(stub.waitForRequests(1));
    future.cancel();
    EXPECT_TRUE(waitUntil([&] { return !linesStartingWith("HTTPClient.request ✗").isEmpty(); }));
    EXPECT_EQ(stub.requestCount(), 1);
}

// A client keeps the session it is given and defaults to 2 retries. A default-constructed client's
// session has a 60 s request timeout and a 300 s resource timeout, and two calls to defaultClient
// compare unequal.
TEST_F(HTTPClientTest, ClientsUseTheSessionTheyAreGiven)
{
    auto session = std::make_shared<HTTPSession>();
    EXPECT_EQ(HTTPClient(session).session(), session);
    EXPECT_EQ(HTTPClient(session).defaultRetries(), 2);

    const HTTPSession::Configuration made = client.session()->configuration();
    EXPECT_EQ(made.requestTimeout, 60.0);
    EXPECT_EQ(made.resourceTimeout, 300.0);
    EXPECT_NE(HTTPClient::defaultClient(), HTTPClient::defaultClient());
}

// isWorthRepeating decides from the error alone. Repeated: status 500 (the cut falls between 499
// and 500), wrapped network errors, decoding, URL and response errors, timeouts, refused or lost
// connections, being offline, and unknown exceptions. Not repeated: rate limits, bad credentials,
// size, bad headers, an unknown host, cancellation, and TLS failures.
TEST(HTTPClientRepeatTest, WhatIsWorthRepeating)
{
    using C = URLLoadingError::Code;
    const auto url = [](C code) { return std::make_exception_ptr(URLLoadingError(code)); };
    const auto http = [](const HTTPError& e) { return std::make_exception_ptr(e); };
    const std::vector<std::tuple<const char*, std::exception_ptr, bool>> table{
        {"500", http(HTTPError::httpError(500, "")), true},
        {"499", http(HTTPError::httpError(499, "")), false},
        {"rate limited", http(HTTPError::rateLimited(1.0)), false},
        {"unauthorized", http(HTTPError::unauthorized()), false},
        {"too large", http(HTTPError::requestTooLarge()), false},
        {"network", http(HTTPError::networkError(url(C::TimedOut))), true},
        {"decoding", http(HTTPError::decodingFailed(nullptr)), true},
        {"invalid URL", http(HTTPError::invalidURL()), true},
        {"invalid header", http(HTTPError::invalidHeader("apikey")), false},
        {"invalid response", http(HTTPError::invalidResponse()), true},
        {"timed out", url(C::TimedOut), true},
        {"cannot connect", url(C::CannotConnectToHost), true},
        {"connection lost", url(C::NetworkConnectionLost), true},
        {"offline", url(C::NotConnectedToInternet), true},
        {"host not found", url(C::CannotFindHost), false},
        {"cancelled", url(C::Cancelled), false},
        {"TLS", url(C::SecureConnectionFailed), false},
        {"other", std::make_exception_ptr(std::runtime_error("x")), true},
    };
    for (const auto& [name, error, repeated] : table)
        EXPECT_EQ(HTTPClient::isWorthRepeating(error), repeated) << name;
}

}  // namespace
