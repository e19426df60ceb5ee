/*
 * Tests of VocabularyService::sync against the loopback stub. They cover the exact request sent,
 * how the function's JSON reply is read, which HTTP statuses become which VocabularyServiceError,
 * how many attempts each status gets, and failures that happen before HTTP or below it. A new
 * service is built for each call over the stub's "/functions/v1" base and a fixed device id, and
 * each case resets the stub so request counts start at zero. The last test checks the error type's
 * description, what() and debug texts on their own.
 */
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "support/FutureResults.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpStub.h"
#include "support/QtPrinters.h"
#include "vocabulary/VocabularyService.h"
#include "vocabulary/VocabularyServiceError.h"

#include <gtest/gtest.h>

using namespace ondral;
using ondral::test::failureAs;
using ondral::test::LoopbackHttpStub;
using ondral::test::StubResponse;
using ondral::test::succeeded;

namespace {

const QString kDevice = QStringLiteral("4A1B0C2D-0000-4000-8000-00000000BEEF");

VocabularyRule rule(const char* incorrect, const char* correct)
{
    return VocabularyRule{QUuid::createUuid(), QString::fromUtf8(incorrect), QString::fromUtf8(correct)};
}

class VocabularyServiceTest : public ::testing::Test {
protected:
    // A new service for each call, so no state carries from one case to the next.
    VocabularyService service() const
    {
        return VocabularyService(stub.url(QStringLiteral("/functions/v1")), kDevice, std::make_shared<HTTPClient>());
    }

    LoopbackHttpStub stub;
    test::LogCapture log;
};

TEST_F(VocabularyServiceTest, TheUploadOnTheWire)
{
    struct Case {
        const char* label;
        VocabularyRules rules;
        QByteArray body;
    };
    // An empty term, padding spaces, quotes and a slash pass through as they are: only JSON's
    // quote escaping is applied, and the padding is kept.
    const VocabularyRules three{rule("on dral", "Ondral"), rule("", "  padded  "), rule("\"quoted\" / slash", "ünï")};
    // order is the rule's index in the list, enabled is always true, and the device id appears
    // both in the body and in the x-device-id header.
    const std::vector<Case> table{
        {"no rules", {}, R"({"deviceId":"4A1B0C2D-0000-4000-8000-00000000BEEF","rules":[]})"},
        {"three rules, texts unchanged",
         three,
         R"({"deviceId":"4A1B0C2D-0000-4000-8000-00000000BEEF","rules":[)"
         R"({"incorrect":"on dral","correct":"Ondral","order":0,"enabled":true},)"
         R"({"incorrect":"","correct":"  padded  ","order":1,"enabled":true},)"
         R"({"incorrect":"\"quoted\" / slash","correct":")" "\xc3\xbc\x6e\xc3\xaf" R"(","order":2,"enabled":true}]})"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        stub.reset();
        stub.enqueue(StubResponse::json(200, R"({"success":true,"synced_count":0})"));
        ASSERT_TRUE(succeeded(service().sync(c.rules)));
        ASSERT_EQ(stub.requestCount(), 1);
        const test::RecordedRequest sent = stub.requests().front();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.path(), QStringLiteral("/functions/v1/vocabulary"));
        EXPECT_EQ(sent.query().toString(), QString());
        EXPECT_EQ(sent.body, c.body);
        EXPECT_EQ(sent.header("x-device-id"), kDevice.toUtf8());
        EXPECT_EQ(sent.header("content-type"), QByteArray("application/json"));
        // Neither credential header is sent.
        for (const char* key : {"authorization", "apikey"})
            EXPECT_EQ(sent.header(key), std::nullopt) << key;
        // Rule ids stay local: neither the braceless id nor an upper-case form of it appears in
        // the body.
        for (const VocabularyRule& r : c.rules) {
            EXPECT_FALSE(sent.body.contains(r.id.toByteArray(QUuid::WithoutBraces)));
            EXPECT_FALSE(sent.body.toUpper().contains(r.id.toByteArray(QUuid::WithoutBraces).toUpper()));
        }
    }
}

TEST_F(VocabularyServiceTest, RepliesOfTheFunction)
{
    struct Case {
        const char* label;
        QByteArray reply;
        std::optional<QString> error;  // nothing: the sync succeeds
    };
    // Extra reply members are ignored. A missing or mistyped success or synced_count, or a reply
    // that is not an object, is a decode failure, and it is reported as a server error.
    const std::vector<Case> table{
        {"stored", R"({"success":true,"synced_count":2})", std::nullopt},
        {"extra members", R"({"success":true,"synced_count":2,"stored_at":"now","ids":[1,2]})", std::nullopt},
        // A reply that says it stored nothing is a failure, with its reason when it gives one.
        {"not stored, with a message", R"({"success":false,"synced_count":0,"message":"quota exceeded"})",
         "Server error: quota exceeded"},
        {"not stored, with an error", R"({"success":false,"synced_count":0,"error":"bad device"})",
         "Server error: bad device"},
        {"not stored, no reason", R"({"success":false,"synced_count":0})", "Server error: The rules were not stored"},
        {"count missing", R"({"success":true})", "Server error: Failed to decode response: "},
        {"count as text", R"({"success":true,"synced_count":"2"})", "Server error: Failed to decode response: "},
        {"success missing", R"({"synced_count":2})", "Server error: Failed to decode response: "},
        {"not an object", R"([1,2])", "Server error: Failed to decode response: "},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        stub.reset();
        log->clear();
        stub.enqueue(StubResponse::json(200, c.reply));
        if (!c.error) {
            EXPECT_TRUE(succeeded(service().sync({rule("a", "b"), rule("c", "d")})));
            // A success writes one settings log line naming the count of 2.
            EXPECT_TRUE(log->messages(QStringLiteral("settings")).contains(QStringLiteral("Synced 2 vocabulary rules to backend")));
            continue;
        }
        const auto error = failureAs<VocabularyServiceError>(service().sync({rule("a", "b")}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), VocabularyServiceError::Kind::ServerError);
        // Decode failures go on with the decoder's own detail after the prefix, so only the start
        // of the description is checked.
        EXPECT_TRUE(error->description().startsWith(*c.error)) << error->description().toStdString();
        EXPECT_EQ(stub.requestCount(), 1);
        // Failures add no settings log line here.
        EXPECT_TRUE(log->messages(QStringLiteral("settings")).isEmpty());
    }
}

TEST_F(VocabularyServiceTest, StatusFailuresAndTheirRepeats)
{
    struct Case {
        const char* label;
        StubResponse reply;
        int requests;
        VocabularyServiceError::Kind kind;
        QString description;
    };
    // 500 and 503 get three attempts in all, while 4xx statuses get one. A status with a body
    // becomes a server error carrying that body, and one without a body becomes an HTTP error with
    // its code. The exceptions are 401, 413 and 429, which have their own texts: 401 ignores its
    // body, and 429 passes its Retry-After of 7 into the rate-limit text.
    const std::vector<Case> table{
        {"500 with a body, repeated twice", StubResponse::reply(500, "database down"), 3,
         VocabularyServiceError::Kind::ServerError, "Server error: database down"},
        {"503 without a body", StubResponse::reply(503), 3, VocabularyServiceError::Kind::HttpError, "HTTP error: 503"},
        {"404 without a body, not repeated", StubResponse::reply(404), 1, VocabularyServiceError::Kind::HttpError,
         "HTTP error: 404"},
        {"400 with a body", StubResponse::reply(400, "rules must be a list"), 1,
         VocabularyServiceError::Kind::ServerError, "Server error: rules must be a list"},
        {"401", StubResponse::reply(401, "no"), 1, VocabularyServiceError::Kind::ServerError,
         "Server error: Unauthorized: Check your credentials"},
        {"413", StubResponse::reply(413), 1, VocabularyServiceError::Kind::ServerError, "Server error: Request too large"},
        {"429", StubResponse::reply(429).header("Retry-After", "7"), 1, VocabularyServiceError::Kind::ServerError,
         "Server error: " + HTTPError::rateLimited(7).description()},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        stub.reset();
        // The fallback answers every request, so each repeat gets the same status.
        stub.setFallback(c.reply);
        const auto error = failureAs<VocabularyServiceError>(service().sync({rule("a", "b")}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->description(), c.description);
        EXPECT_EQ(stub.requestCount(), c.requests);
    }
}

TEST_F(VocabularyServiceTest, UnformableURLsAndTransportFailures)
{
    // This string gives an invalid URL, which is reported without any request.
    const VocabularyService noURL(QUrl(QStringLiteral("not a url")), kDevice, std::make_shared<HTTPClient>());
    const auto invalid = failureAs<VocabularyServiceError>(noURL.sync({}));
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->description(), QStringLiteral("Invalid URL"));

    // Below HTTP the transfer's own error arrives untranslated.
    const VocabularyService closed(LoopbackHttpStub::unusedPortURL(), kDevice, std::make_shared<HTTPClient>());
    // failureAs<URLLoadingError> succeeding shows the error arrives as that type, not wrapped in
    // VocabularyServiceError.
    const auto transport = failureAs<URLLoadingError>(closed.sync({}));
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->code(), URLLoadingError::Code::CannotConnectToHost);
}

TEST(VocabularyServiceError, DescriptionsAndLogTexts)
{
    struct Case {
        VocabularyServiceError error;
        const char* description;
        const char* debug;
    };
    const std::vector<Case> table{
        {VocabularyServiceError::httpError(404), "HTTP error: 404", "httpError(404)"},
        {VocabularyServiceError::serverError("say \"hi\""), "Server error: say \"hi\"", R"(serverError("say \"hi\""))"},
        {VocabularyServiceError::invalidURL(), "Invalid URL", "invalidURL"},
        {VocabularyServiceError::invalidResponse(), "Invalid response from server", "invalidResponse"},
    };
    // what() gives the same text as description(), and debugDescription quotes a server message
    // with its inner quotes escaped.
    for (const Case& c : table) {
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.description));
        EXPECT_STREQ(c.error.what(), c.description);
        EXPECT_EQ(c.error.debugDescription(), QString::fromUtf8(c.debug));
    }
}

}  // namespace
