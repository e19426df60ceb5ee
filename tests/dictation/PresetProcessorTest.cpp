/*
 * Tests PresetProcessor end to end against a local HTTP stub, plus the error texts and JSON forms
 * it uses. Each test builds the processor from one shared HTTPClient, a ServiceConfig read from a
 * bundle that points at the stub, and a manual clock. A test queues replies on the stub, calls
 * process or sendProcessingRequest, and waits for the future through resultOf or failureAs. It
 * then checks the result and the requests the stub recorded.
 */
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "core/ServiceConfig.h"
#include "dictation/PresetProcessingError.h"
#include "dictation/PresetProcessingRequest.h"
#include "dictation/PresetProcessor.h"
#include "platform/Bundle.h"
#include "platform/fake/ManualClock.h"
#include "support/FutureResults.h"
#include "support/LoopbackHttpStub.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using ondral::test::failureAs;
using ondral::test::resultOf;
using ondral::test::LoopbackHttpStub;
using ondral::test::StubResponse;

namespace {

class PresetProcessorTest : public ::testing::Test {
protected:
    // A fresh PresetProcessor on each call, all sharing the fixture's client, config and clock, so
    // a test sees one stub's requests across several processors.
    PresetProcessor processor() { return PresetProcessor(client, config, clock); }

    LoopbackHttpStub stub;
    // SUPABASE_URL is the stub's own address, so every request goes to the loopback stub. The anon
    // key comes back on the wire as the bearer token.
    platform::Bundle bundle{{{QStringLiteral("SUPABASE_URL"), stub.url().toString()},
                             {QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("anon-key")}}};
    ServiceConfig config{&bundle};
    // Time moves only when a test calls advance, so the measured processing time is exact.
    platform::fake::ManualClock clock;
    std::shared_ptr<HTTPClient> client = std::make_shared<HTTPClient>();
};

TEST_F(PresetProcessorTest, RawWithoutGrammarCorrectionSendsNothing)
{
    // Raw without grammar correction returns the input in both text fields, surrounding spaces
    // included, with a duration of 0.0 and no request made.
    EXPECT_EQ(resultOf(processor().process(QStringLiteral(" as is "), TranscriptionPreset::Raw, false)),
              (ProcessedTranscription{" as is ", " as is ", TranscriptionPreset::Raw, std::nullopt, 0.0}));
    EXPECT_EQ(stub.requestCount(), 0);
}

TEST_F(PresetProcessorTest, AnEmailRewriteOnTheWireAndBack)
{
    stub.enqueue(StubResponse::json(200, R"({"processedText":"  Dear team,\n...  ","preset":"email"})"));
    auto sender = processor();
    // The processor's base URL is the configured project URL plus /functions/v1, and the request
    // path below extends it.
    EXPECT_EQ(sender.baseURL(), stub.url(QStringLiteral("/functions/v1")));
    QFuture<ProcessedTranscription> pending = sender.process(QStringLiteral("tell the team"), TranscriptionPreset::Email, false);
    // The clock is advanced while the request is pending, and the result carries 0.25, so the
    // duration comes from the injected clock and not from the reply.
    clock.advance(250ms);
    // The rewritten text exactly as sent: trimming is the caller's business.
    EXPECT_EQ(resultOf(pending), (ProcessedTranscription{"tell the team", "  Dear team,\n...  ", TranscriptionPreset::Email, std::nullopt, 0.25}));

    ASSERT_EQ(stub.requestCount(), 1);
    const test::RecordedRequest sent = stub.requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path(), QStringLiteral("/functions/v1/process-preset"));
    EXPECT_EQ(sent.header("authorization"), QByteArray("Bearer anon-key"));
    EXPECT_EQ(sent.header("content-type"), QByteArray("application/json"));
    // Only the bearer token authenticates: no apikey or device header is sent.
    EXPECT_EQ(sent.header("apikey"), std::nullopt);
    EXPECT_EQ(sent.header("x-device-id"), std::nullopt);
    // The body is written compactly on one line.
    EXPECT_FALSE(sent.body.contains('\n'));
    // Besides text, preset and flag, the body always carries fixed options: maxLength 5000 and
    // temperature 0.3.
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(),
              (QJsonObject{{"text", "tell the team"},
                           {"preset", "email"},
                           {"grammarCorrection", false},
                           {"options", QJsonObject{{"maxLength", 5000}, {"temperature", 0.3}}}}));
}

TEST_F(PresetProcessorTest, RawWithGrammarCorrectionIsSent)
{
    // The reply's processingTime of 1.5 is not checked here; only the processed text is.
    stub.enqueue(StubResponse::json(200, R"({"processedText":"Fixed.","preset":"raw","processingTime":1.5})"));
    auto sender = processor();
    const auto result = resultOf(sender.process(QStringLiteral("fixd"), TranscriptionPreset::Raw, true));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->processedText, QStringLiteral("Fixed."));
    const QJsonObject body = QJsonDocument::fromJson(stub.requests().front().body).object();
    // Raw goes over the wire like any other preset once grammarCorrection is true.
    EXPECT_EQ(body.value("preset"), QStringLiteral("raw"));
    EXPECT_EQ(body.value("grammarCorrection"), true);
}

TEST_F(PresetProcessorTest, FailuresAreMappedByKind)
{
    struct Case {
        const char* label;
        StubResponse reply;
        std::optional<int> statusCode;  // ServerError with this code, else InvalidResponse
        std::optional<QString> description;
    };
    // Only 500 and 404 become ServerError with their code. A 401, 429 or 413, or a 200 whose body
    // is not JSON or lacks processedText or preset, becomes InvalidResponse with status 0.
    const std::vector<Case> table{
        {"server error through the retries", StubResponse::reply(500, "boom"), 500, "Server error: 500"},
        {"not found", StubResponse::reply(404), 404, "Server error: 404"},
        {"unauthorized", StubResponse::reply(401), std::nullopt, "Invalid response from server"},
        {"rate limited", StubResponse::reply(429), std::nullopt, std::nullopt},
        {"request too large", StubResponse::reply(413), std::nullopt, std::nullopt},
        {"not JSON", StubResponse::reply(200, "<html>"), std::nullopt, std::nullopt},
        {"no \"preset\"", StubResponse::json(200, R"({"processedText":"x"})"), std::nullopt, std::nullopt},
        {"no \"processedText\"", StubResponse::json(200, R"({"preset":"email"})"), std::nullopt, std::nullopt},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        stub.reset();
        // A fallback reply rather than one queued reply, so any repeated request in the 500 case
        // meets the same answer.
        stub.setFallback(c.reply);
        auto sender = processor();
        const auto error = failureAs<PresetProcessingError>(sender.process(QStringLiteral("text"), TranscriptionPreset::Meeting, false));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.statusCode ? PresetProcessingError::Kind::ServerError : PresetProcessingError::Kind::InvalidResponse);
        // InvalidResponse carries statusCode 0, matching value_or(0) for the cases with no code.
        EXPECT_EQ(error->statusCode(), c.statusCode.value_or(0));
        if (c.description) {
            EXPECT_EQ(error->description(), *c.description);
        }
    }
    // A 500 is repeated by the HTTP client, a 404 is not.
    stub.reset();
    stub.setFallback(StubResponse::reply(500));
    auto sender = processor();
    // One call to sendProcessingRequest against a steady 500 reaches the stub three times.
    EXPECT_TRUE(failureAs<PresetProcessingError>(sender.sendProcessingRequest(QStringLiteral("t"), TranscriptionPreset::Grammar, false)));
    EXPECT_EQ(stub.requestCount(), 3);
}

TEST_F(PresetProcessorTest, ATransferThatFailsBelowHttpPassesUnchanged)
{
    // No anon key and a port nothing listens on, so the request fails before any HTTP status
    // exists.
    platform::Bundle closed{{{QStringLiteral("SUPABASE_URL"), LoopbackHttpStub::unusedPortURL().toString()}}};
    PresetProcessor sender(client, ServiceConfig(&closed), clock);
    // The transport error reaches the caller as URLLoadingError, not wrapped in a
    // PresetProcessingError.
    EXPECT_TRUE(failureAs<URLLoadingError>(sender.process(QStringLiteral("text"), TranscriptionPreset::Grammar, false)));
}

TEST(PresetProcessingError, Descriptions)
{
    EXPECT_EQ(PresetProcessingError::serverError(503).description(), QStringLiteral("Server error: 503"));
    EXPECT_EQ(PresetProcessingError::invalidResponse().description(), QStringLiteral("Invalid response from server"));
    EXPECT_EQ(PresetProcessingError::timeout().description(), QStringLiteral("Request timed out"));
    // networkError keeps the inner exception, and its description is "Network error: " followed by
    // that exception's own description.
    const auto network = PresetProcessingError::networkError(std::make_exception_ptr(URLLoadingError(URLLoadingError::Code::TimedOut)));
    EXPECT_EQ(network.description(),
              QStringLiteral("Network error: ") + URLLoadingError(URLLoadingError::Code::TimedOut).description());
    // what() gives the same text as description().
    EXPECT_STREQ(PresetProcessingError::serverError(500).what(), "Server error: 500");
}

TEST(PresetProcessingForms, WriteInOrderLeaveOutAbsentMembersAndReadBack)
{
    // Keys are written in the order text, preset, grammarCorrection, options, and the absent
    // customInstructions is left out entirely.
    const PresetProcessingRequest request{"hi", "email", std::nullopt, false, PresetProcessingOptions{5000, 0.3}};
    EXPECT_EQ(request.toJson(),
              QByteArray(R"({"text":"hi","preset":"email","grammarCorrection":false,"options":{"maxLength":5000,"temperature":0.3}})"));
    EXPECT_EQ(PresetProcessingRequest::fromJson(QJsonDocument::fromJson(request.toJson()).object()), request);

    const PresetProcessingRequest full{"hi", "raw", "be brief", true, PresetProcessingOptions{}};
    // customInstructions, when present, sits between preset and grammarCorrection. Default options
    // encode as an empty object.
    EXPECT_EQ(full.toJson(), QByteArray(R"({"text":"hi","preset":"raw","customInstructions":"be brief","grammarCorrection":true,"options":{}})"));
    EXPECT_EQ(PresetProcessingRequest::fromJson(QJsonDocument::fromJson(full.toJson()).object()), full);

    const PresetProcessingResponse response{"out", "email", std::nullopt};
    EXPECT_EQ(response.toJson(), QByteArray(R"({"processedText":"out","preset":"email"})"));
    // Decoding takes a null processingTime as absent and ignores the unknown key x, so the result
    // equals the response built without them.
    EXPECT_EQ(PresetProcessingResponse::fromJson(QJsonDocument::fromJson(R"({"processedText":"out","preset":"email","processingTime":null,"x":1})").object()),
              response);
}

}  // namespace
