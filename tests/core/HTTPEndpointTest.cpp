/*
 * Checks how an Endpoint turns into a URLRequest and how HTTPError renders its text. asURLRequest
 * joins the path to the base, replaces the query and sets the headers. It attaches the body only
 * for methods that carry one, copies the endpoint's timeout, and throws an InvalidURL HTTPError
 * for an unusable base. The HTTPError tests fix each kind's description, the short reason
 * replyReason draws from a reply body, and a log form that leaves the body out.
 */
#include "core/HTTPEndpoint.h"
#include "core/HTTPError.h"

#include <gtest/gtest.h>

using namespace ondral;

namespace {

// Test shorthand with a non-default 12.5 s timeout, so the request can be seen to take the
// endpoint's value; retries are left unset.
Endpoint endpoint(QUrl base, QString path, HTTPMethod method = HTTPMethod::Get,
                  std::optional<QList<URLQueryItem>> query = std::nullopt, std::optional<HTTPHeaders> headers = std::nullopt,
                  std::optional<QByteArray> body = std::nullopt, double timeout = 12.5)
{
    return Endpoint(std::move(base), std::move(path), method, std::move(query), std::move(headers), std::move(body),
                    timeout, std::nullopt);
}

}  // namespace

TEST(HTTPMethodTest, RawValuesAreUpperCaseAndMatchedExactly)
{
    const std::vector<std::pair<HTTPMethod, QString>> table{
        {HTTPMethod::Get, "GET"},     {HTTPMethod::Post, "POST"}, {HTTPMethod::Put, "PUT"},
        {HTTPMethod::Patch, "PATCH"}, {HTTPMethod::Delete, "DELETE"}, {HTTPMethod::Head, "HEAD"},
        {HTTPMethod::Options, "OPTIONS"},
    };
    for (const auto& [method, raw] : table) {
        EXPECT_EQ(rawValue(method), raw);
        EXPECT_EQ(httpMethodFromRawValue(raw), method);
    }
    // Parsing is case-sensitive, and empty text matches no method.
    EXPECT_EQ(httpMethodFromRawValue("post"), std::nullopt);
    EXPECT_EQ(httpMethodFromRawValue(""), std::nullopt);
}

// Every method is given a "{}" body, and only POST, PUT and PATCH keep it on the request.
TEST(HTTPEndpointTest, TheBodyGoesOutOnlyWithPostPutAndPatch)
{
    const std::vector<std::pair<HTTPMethod, bool>> table{
        {HTTPMethod::Get, false},  {HTTPMethod::Post, true},    {HTTPMethod::Put, true},      {HTTPMethod::Patch, true},
        {HTTPMethod::Delete, false}, {HTTPMethod::Head, false}, {HTTPMethod::Options, false},
    };
    for (const auto& [method, carriesBody] : table) {
        SCOPED_TRACE(rawValue(method).toStdString());
        const URLRequest request =
            endpoint(QUrl("https://api.example.com"), "x", method, std::nullopt, std::nullopt, QByteArray("{}"))
                .asURLRequest();
        EXPECT_EQ(request.method, method);
        EXPECT_EQ(request.httpBody.has_value(), carriesBody);
        EXPECT_DOUBLE_EQ(request.timeoutInterval, 12.5);  // the endpoint's, never the 60 s default
    }
}

// The path is joined as one segment. A trailing slash on the base is not doubled, a space is
// percent-encoded, and a query on the base survives when no query items are given.
TEST(HTTPEndpointTest, ThePathJoinsTheBaseAsOneComponent)
{
    const std::vector<std::tuple<QString, QString, QString>> table{
        {"https://p.example.com/functions/v1", "process-preset", "https://p.example.com/functions/v1/process-preset"},
        {"https://p.example.com/functions/v1/", "transcribe", "https://p.example.com/functions/v1/transcribe"},
        {"https://p.example.com", "vocabulary", "https://p.example.com/vocabulary"},
        {"http://127.0.0.1:8080/a", "b c", "http://127.0.0.1:8080/a/b%20c"},
        {"https://p.example.com/a?keep=1", "b", "https://p.example.com/a/b?keep=1"},
    };
    for (const auto& [base, path, expected] : table) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(endpoint(QUrl(base), path).asURLRequest().url.toString(QUrl::FullyEncoded), expected);
    }
}

// The given items replace the base's "old=1". The characters &, = and + inside a value are
// percent-encoded so they cannot split it into new items, and an item without a value is written
// as its bare name.
TEST(HTTPEndpointTest, QueryItemsReplaceTheQueryAndCannotAddItemsOfTheirOwn)
{
    const QList<URLQueryItem> items{{"q", "a&b=c+d"}, {"flag", std::nullopt}};
    const URLRequest request = endpoint(QUrl("https://p.example.com/a?old=1"), "b", HTTPMethod::Get, items).asURLRequest();
    EXPECT_EQ(request.url.toString(QUrl::FullyEncoded), "https://p.example.com/a/b?q=a%26b%3Dc%2Bd&flag");
}

// Header names match without regard to case: the later "content-type" replaces "Content-Type",
// leaving two fields, and a lookup in any case finds them.
TEST(HTTPEndpointTest, HeadersAreSetInOrderAndTheLastOfOneNameWins)
{
    const HTTPHeaders headers{{"Content-Type", "text/plain"}, {"x-device-id", "ABC"}, {"content-type", "application/json"}};
    const URLRequest request =
        endpoint(QUrl("https://p.example.com"), "x", HTTPMethod::Post, std::nullopt, headers, QByteArray("{}"))
            .asURLRequest();
    EXPECT_EQ(request.headerFields.size(), 2);
    EXPECT_EQ(request.value("CONTENT-TYPE"), "application/json");
    EXPECT_EQ(request.value("X-Device-Id"), "ABC");
}

// Empty, relative, file, mailto, host-less http and ftp bases all make asURLRequest throw an
// HTTPError of kind InvalidURL.
TEST(HTTPEndpointTest, AnythingButAnHttpUrlWithAHostIsAnInvalidURL)
{
    for (const QString base : {"", "relative/path", "file:///etc", "mailto:someone@example.com", "http://", "ftp://host/x"}) {
        SCOPED_TRACE(base.toStdString());
        try {
            endpoint(QUrl(base), "x").asURLRequest();
            ADD_FAILURE() << "no error";
        } catch (const HTTPError& e) {
            EXPECT_EQ(e.kind(), HTTPError::Kind::InvalidURL);
            EXPECT_EQ(e.description(), "Invalid URL");
        }
    }
}

// A rate limit shows its delay with one decimal, and no delay as 0.0s. An empty body falls back to
// the status's reason phrase. A 400-character body with no sentence or word break to cut at
// becomes 159 characters plus an ellipsis. what() gives the same text in UTF-8.
TEST(HTTPErrorTest, EveryCaseHasItsFixedText)
{
    const auto timedOut = std::make_exception_ptr(URLLoadingError(URLLoadingError::Code::TimedOut));
    const auto decoding = std::make_exception_ptr(std::runtime_error("Expected a string for key \"text\"."));
    const std::vector<std::pair<HTTPError, QString>> table{
        {HTTPError::rateLimited(30.0), "Rate limited. Retry after 30.0s"},
        {HTTPError::rateLimited(1.5), "Rate limited. Retry after 1.5s"},
        {HTTPError::rateLimited(0.1), "Rate limited. Retry after 0.1s"},
        {HTTPError::rateLimited(std::nullopt), "Rate limited. Retry after 0.0s"},
        {HTTPError::httpError(503, "down"), "HTTP Error (503): down"},
        {HTTPError::httpError(404, ""), "HTTP Error (404): Not Found"},
        // A long body is cut to its first sentence, else at a word; its lines run together.
        {HTTPError::httpError(503, "The upstream timed out.\n" + QString(300, u'x')), "HTTP Error (503): The upstream timed out."},
        {HTTPError::httpError(502, QString("<p>bad gateway</p>\n").repeated(20)), "HTTP Error (502): Bad Gateway"},
        {HTTPError::httpError(500, QString(400, u'y')), "HTTP Error (500): " + QString(159, u'y') + "…"},
        {HTTPError::networkError(timedOut), "Network error: The request timed out."},
        {HTTPError::decodingFailed(decoding), "Failed to decode response: Expected a string for key \"text\"."},
        {HTTPError::invalidURL(), "Invalid URL"},
        {HTTPError::invalidHeader("apikey"),
         "Invalid header field \"apikey\": it holds a line break or another control character"},
        {HTTPError::invalidResponse(), "Invalid response from server"},
        {HTTPError::unauthorized(), "Unauthorized: Check your credentials"},
        {HTTPError::requestTooLarge(), "Request too large"},
    };
    for (const auto& [error, text] : table) {
        EXPECT_EQ(error.description(), text);
        EXPECT_EQ(QString::fromUtf8(error.what()), text);
    }
}

// A reply's body reads as a short plain reason: never markup, never a whole page.
TEST(HTTPErrorTest, AReplyIsShownAsAShortPlainReason)
{
    const QString errorPage = "<!DOCTYPE HTML>\n<html lang=\"en\">\n<head><title>431 Request Header Fields Too "
                              "Large</title></head>\n<body><h1>Request Header Fields Too Large</h1></body></html>\n";
    // Runs of whitespace collapse to one blank and control characters are dropped, so the bell and
    // escape vanish while "[31m" stays. A JSON "error" or "message" string, or error.message, is
    // used. Markup in the body or in that string gives the status's reason phrase, or "no reason
    // given" for a status without one, such as 599.
    const struct {
        const char* name;
        int status;
        QString body;
        QString reason;
    } cases[] = {
        {"plain text", 503, "The model is overloaded", "The model is overloaded"},
        {"plain text over lines", 500, "  upstream\r\n\ttimed out\n", "upstream timed out"},
        {"control characters", 500, "bad\u0007 \u001b[31mthing", "bad [31mthing"},
        {"a comparison is no markup", 400, "expected a < b > c", "expected a < b > c"},
        {"long text", 500, QString(400, u'y'), QString(159, u'y') + "…"},
        {"error page", 431, errorPage, "Request Header Fields Too Large"},
        {"XML", 502, "<?xml version=\"1.0\"?><error>upstream</error>", "Bad Gateway"},
        {"a tag in the text", 500, "failed: <b>oops</b>", "Internal Server Error"},
        {"empty", 404, "", "Not Found"},
        {"blank", 500, " \n ", "Internal Server Error"},
        {"JSON error", 429, R"({"error":"quota exceeded","code":42})", "quota exceeded"},
        {"JSON message", 400, R"({"message":"  audio\nmissing "})", "audio missing"},
        {"JSON error object", 503, R"({"error":{"type":"overloaded","message":"Try later"}})", "Try later"},
        {"JSON without a text", 500, R"({"code":5})", "Internal Server Error"},
        {"JSON with markup", 500, R"({"error":"<html>down</html>"})", "Internal Server Error"},
        {"unknown status", 599, errorPage, "no reason given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyReason(c.status, c.body), c.reason);
    }
    // The short reason feeds description(), while message() still returns the body untouched.
    EXPECT_EQ(HTTPError::httpError(431, errorPage).description(), "HTTP Error (431): Request Header Fields Too Large");
    EXPECT_EQ(HTTPError::httpError(431, errorPage).message(), errorPage) << "callers still get the whole body";
}

TEST(HTTPErrorTest, TheLogTextLeavesTheReplyBodyOut)
{
    // logDescription replaces the body with its length, 28 characters for "the user's dictated
    // sentence", and leaves kinds without a body unchanged.
    const HTTPError error = HTTPError::httpError(500, "the user's dictated sentence");
    EXPECT_EQ(error.logDescription(), "HTTP Error (500): <message of 28 characters>");
    EXPECT_EQ(HTTPError::unauthorized().logDescription(), "Unauthorized: Check your credentials");
}
