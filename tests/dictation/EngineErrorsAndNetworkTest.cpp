/*
 * Tests two things. First, how TranscriptionEngineError turns each HTTPError case into a kind and
 * a user-facing description. Second, how NetworkClient::upload behaves against a LoopbackHttpStub.
 * upload posts a body passed beside the request and resolves a QFuture with either a response or a
 * TranscriptionEngineError. With the third argument 2, a server error is sent three times in all
 * and a 4xx status only once. A transport failure also takes three attempts, each logged under the
 * "network" category, which LogCapture collects. A URL that cannot be used fails before anything
 * is sent, and cancelling the future aborts the transfer in progress.
 */
#include "core/HTTPError.h"
#include "core/Logging.h"
#include "dictation/NetworkClient.h"
#include "dictation/TranscriptionEngineError.h"
#include "support/EventLoop.h"
#include "support/FutureResults.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpStub.h"

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using test::LoopbackHttpStub;
using test::StubResponse;
using Kind = TranscriptionEngineError::Kind;

namespace {

// Returns the future's failure as the engine error type, so ASSERT_TRUE on the result checks that
// the upload failed in that way.
std::optional<TranscriptionEngineError> engineFailure(QFuture<NetworkClient::Response> future)
{
    return test::failureAs<TranscriptionEngineError>(std::move(future));
}

TEST(TranscriptionEngineErrorTest, DescriptionsAndMappingFromHTTPErrors)
{
    // One exception_ptr is shared by the cases, so the Network case can check that the very same
    // pointer is passed through.
    const auto loading = std::make_exception_ptr(URLLoadingError(URLLoadingError::Code::TimedOut));
    struct Case {
        HTTPError http;
        Kind kind;
        QString description;
    };
    // The retry delay is printed with one decimal, and a missing delay prints as 0.0s. An empty or
    // HTML body is replaced by the standard reason phrase for the status, such as Payment Required
    // or Bad Gateway. Decoding, URL, header and response faults all become InvalidResponse.
    const std::vector<Case> table{
        {HTTPError::rateLimited(30.0), Kind::RateLimited, "Rate limited. Retry after 30.0s"},
        {HTTPError::rateLimited(1.5), Kind::RateLimited, "Rate limited. Retry after 1.5s"},
        {HTTPError::rateLimited(std::nullopt), Kind::RateLimited, "Rate limited. Retry after 0.0s"},
        {HTTPError::httpError(503, "busy"), Kind::ApiError, "API Error (503): busy"},
        {HTTPError::httpError(402, ""), Kind::ApiError, "API Error (402): Payment Required"},
        {HTTPError::httpError(502, "<html><body>Bad gateway</body></html>"), Kind::ApiError,
         "API Error (502): Bad Gateway"},
        {HTTPError::networkError(loading), Kind::Network, "Network error: The request timed out."},
        {HTTPError::decodingFailed(loading), Kind::InvalidResponse, "Invalid response from provider"},
        {HTTPError::invalidURL(), Kind::InvalidResponse, "Invalid response from provider"},
        {HTTPError::invalidHeader("apikey"), Kind::InvalidResponse, "Invalid response from provider"},
        {HTTPError::invalidResponse(), Kind::InvalidResponse, "Invalid response from provider"},
        {HTTPError::unauthorized(), Kind::Unauthorized, "Unauthorized: Check your API key"},
        {HTTPError::requestTooLarge(), Kind::FileTooLarge, "File too large for provider"},
    };
    for (const Case& c : table) {
        // Labels any failure with the HTTPError's own description, so it is clear which row
        // failed.
        SCOPED_TRACE(c.http.description().toStdString());
        const TranscriptionEngineError e = TranscriptionEngineError::fromHTTPError(c.http);
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.description(), c.description);
        // what() must carry the same text as description(), encoded as UTF-8.
        EXPECT_STREQ(e.what(), c.description.toUtf8().constData());
        if (c.kind == Kind::RateLimited) {
            EXPECT_EQ(e.retryAfter(), c.http.retryAfter());
        }
        if (c.kind == Kind::ApiError) {
            EXPECT_EQ(e.statusCode(), c.http.statusCode());
            EXPECT_EQ(e.message(), c.http.message());
        }
        if (c.kind == Kind::Network) {
            EXPECT_EQ(e.underlying(), loading);
        }
    }
    // A status of 0 is printed as given, not rejected or replaced.
    EXPECT_EQ(TranscriptionEngineError::apiError(0, "quota exceeded").description(), "API Error (0): quota exceeded");
    // A message is appended as it is, placeholders included.
    EXPECT_EQ(TranscriptionEngineError::apiError(500, "%1 %2").description(), "API Error (500): %1 %2");
}

class NetworkClientTest : public ::testing::Test {
protected:
    // A POST with a 5-second timeout and two headers; the first upload test checks that both
    // headers reach the server unchanged.
    URLRequest request(QUrl url) const
    {
        URLRequest r;
        r.url = std::move(url);
        r.method = HTTPMethod::Post;
        r.timeoutInterval = 5.0;
        r.setValue("multipart/form-data; boundary=B", "Content-Type");
        r.setValue("abc", "X-Device-Id");
        return r;
    }

    LoopbackHttpStub stub;
    NetworkClient client;
    test::LogCapture sink;
};

TEST_F(NetworkClientTest, TheRequestGoesOutAsGivenWithTheBodyBesideIt)
{
    stub.enqueue(StubResponse::json(201, R"({"text":"hi"})"));
    URLRequest r = request(stub.url("/functions/v1/transcribe?x=1"));
    // The request's own body is ignored; upload sends its second argument instead.
    r.httpBody = QByteArray("own body, never sent");
    const auto response = test::resultOf(client.upload(r, "the body", 2));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, R"({"text":"hi"})");
    EXPECT_EQ(response->statusCode, 200);  // whatever 2xx the server gave
    // The response keeps the request URL, including its query.
    EXPECT_EQ(response->url, r.url);

    ASSERT_EQ(stub.requestCount(), 1);
    const test::RecordedRequest sent = stub.requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/functions/v1/transcribe?x=1");
    EXPECT_EQ(sent.body, "the body");
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("multipart/form-data; boundary=B"));
    EXPECT_EQ(sent.header("X-Device-Id"), QByteArray("abc"));
}

TEST_F(NetworkClientTest, EmptySuccessfulRepliesAreBodiesToo)
{
    // A 204 reply with no body still resolves as success, with an empty body and status 200.
    stub.enqueue(StubResponse::reply(204));
    const auto response = test::resultOf(client.upload(request(stub.url("/functions/v1/transcribe")), "x", 2));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_TRUE(response->body.isEmpty());
}

TEST_F(NetworkClientTest, StatusesMapToEngineErrorsAfterTheClientsRepeats)
{
    struct Case {
        const char* name;
        StubResponse reply;
        int transfers;
        Kind kind;
        QString description;
    };
    // Only the 500 row is sent three times; each 4xx is sent once. A Retry-After header of "30"
    // becomes 30.0s. A body that is not valid UTF-8 gives "Unknown error" rather than a reason
    // phrase.
    const std::vector<Case> table{
        {"500 three times", StubResponse::reply(500, "boom"), 3, Kind::ApiError, "API Error (500): boom"},
        {"404", StubResponse::reply(404, "missing"), 1, Kind::ApiError, "API Error (404): missing"},
        {"402", StubResponse::reply(402, "pay"), 1, Kind::ApiError, "API Error (402): pay"},
        {"not UTF-8", StubResponse::reply(400, QByteArray("\xff\xfe", 2), "application/octet-stream"), 1, Kind::ApiError,
         "API Error (400): Unknown error"},
        {"401", StubResponse::reply(401), 1, Kind::Unauthorized, "Unauthorized: Check your API key"},
        {"413", StubResponse::reply(413), 1, Kind::FileTooLarge, "File too large for provider"},
        {"429 with a delay", StubResponse::reply(429).header("Retry-After", "30"), 1, Kind::RateLimited,
         "Rate limited. Retry after 30.0s"},
        {"429 without", StubResponse::reply(429), 1, Kind::RateLimited, "Rate limited. Retry after 0.0s"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // reset() clears the recorded requests, so requestCount is counted per row; the fallback
        // answers every attempt, so each repeat sees the same status.
        stub.reset();
        stub.setFallback(c.reply);
        const auto error = engineFailure(client.upload(request(stub.url("/functions/v1/transcribe")), "x", 2));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->description(), c.description);
        EXPECT_EQ(stub.requestCount(), c.transfers);
    }
}

TEST_F(NetworkClientTest, ALaterSuccessEndsTheRepeats)
{
    stub.enqueue(StubResponse::reply(502, "gateway"));
    // The 502 is answered first, so the second attempt succeeds and no third is made.
    stub.enqueue(StubResponse::json(200, R"({"text":"ok"})"));
    const auto response = test::resultOf(client.upload(request(stub.url("/functions/v1/transcribe")), "x", 2));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, R"({"text":"ok"})");
    EXPECT_EQ(stub.requestCount(), 2);
}

TEST_F(NetworkClientTest, ATransportFailureIsANetworkErrorAfterThreeAttempts)
{
    // unusedPortURL points at a port where nothing listens, so every attempt fails to connect.
    const auto error = engineFailure(client.upload(request(LoopbackHttpStub::unusedPortURL().resolved(QUrl("/transcribe"))), "x", 2));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Kind::Network);
    EXPECT_EQ(error->description(), "Network error: Could not connect to the server.");
    // Each of the three failed attempts writes its own log line.
    EXPECT_EQ(sink->messages("network").filter("HTTPClient.upload ✗").size(), 3);
    try {
        std::rethrow_exception(error->underlying());
    } catch (const URLLoadingError& e) {
        EXPECT_EQ(e.code(), URLLoadingError::Code::CannotConnectToHost);
    } catch (...) {
        ADD_FAILURE() << "the underlying error is not the loading error";
    }
}

TEST_F(NetworkClientTest, ARequestWithoutAUsableURLSendsNothing)
{
    // An empty URL, a non-HTTP scheme and a relative URL with no host are each refused before
    // sending.
    for (const QUrl& url : {QUrl(), QUrl("ftp://example.invalid/transcribe"), QUrl("/functions/v1/transcribe")}) {
        SCOPED_TRACE(url.toString().toStdString());
        const auto error = engineFailure(client.upload(request(url), "x", 2));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), Kind::InvalidResponse);
    }
    EXPECT_EQ(stub.requestCount(), 0);
    // A refused URL is not logged either, since no attempt is made.
    EXPECT_TRUE(sink->messages("network").isEmpty());
}

TEST_F(NetworkClientTest, CancellingTheUploadAbortsTheTransfer)
{
    // noAnswer keeps the request open, so the cancel lands in the middle of the transfer.
    stub.enqueue(StubResponse::noAnswer());
    auto future = client.upload(request(stub.url("/functions/v1/transcribe")), "x", 2);
    // Waits until the request has arrived; cancelling earlier would not test aborting a live
    // transfer.
    ASSERT_TRUE(stub.waitForRequests(1));
    future.cancel();
    ASSERT_TRUE(test::waitFor(future));
    EXPECT_TRUE(future.isCanceled());
    // The abort is logged asynchronously, so the test polls for it instead of checking once.
    EXPECT_TRUE(test::waitUntil([&] { return !sink->messages("network").filter("HTTPClient.upload ✗").isEmpty(); }));
    // A cancelled upload is not retried.
    EXPECT_EQ(stub.requestCount(), 1);
}

}  // namespace
