/*
 * Tests the transcription provider settings. These are a one-case provider kind, the standard
 * configuration built from a project URL, and RequestOptions with their equality, JSON encoding
 * and strict decoding. The checks show that optional members are omitted or read as absent, and
 * that missing or mistyped required members throw DecodingError.
 */
#include "core/DecodingError.h"
#include "dictation/TranscriptionProviderConfig.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ondral;

namespace {

QJsonObject object(const char* json)
{
    // Input that is not a JSON object yields an empty object.
    return QJsonDocument::fromJson(json).object();
}

TEST(ProviderConfigTest, TheKindHasOneCase)
{
    // Exactly one provider kind exists, and its raw value matches only in lower case.
    EXPECT_EQ(allTranscriptionProviderKinds().size(), 1u);
    EXPECT_EQ(rawValue(TranscriptionProviderKind::Supabase), "supabase");
    EXPECT_EQ(description(TranscriptionProviderKind::Supabase), "Supabase Edge Function");
    EXPECT_EQ(transcriptionProviderKindFromRawValue("supabase"), TranscriptionProviderKind::Supabase);
    EXPECT_EQ(transcriptionProviderKindFromRawValue("Supabase"), std::nullopt);
    EXPECT_EQ(transcriptionProviderKindFromRawValue(""), std::nullopt);
}

TEST(ProviderConfigTest, TheApplicationsConfigurationPostsToTheTranscribeFunction)
{
    // standard appends /functions/v1/transcribe to the project URL and fixes the model id and key
    // reference.
    const auto config = TranscriptionProviderConfig::standard("https://project.example.co");
    EXPECT_EQ(config.kind, TranscriptionProviderKind::Supabase);
    EXPECT_EQ(config.modelId, "openai:whisper-1");
    EXPECT_EQ(config.baseURL, QUrl("https://project.example.co/functions/v1/transcribe"));
    EXPECT_EQ(config.apiKeyRef, "supabase");
    // The request options are the defaults: a 60 second timeout and no language hint.
    EXPECT_EQ(config.request, RequestOptions::defaults());
    EXPECT_EQ(config.request.timeoutSeconds, 60.0);
    EXPECT_EQ(config.request.languageHint, std::nullopt);
}

TEST(ProviderConfigTest, EqualityComparesEveryField)
{
    // Each RequestOptions member takes part in equality. The steps change one member at a time and
    // restore it, so each inequality is caused by that member alone.
    RequestOptions a;
    RequestOptions b;
    EXPECT_EQ(a, b);
    // Header maps compare by value, not just by key.
    a.requestHeaders = {{"X-One", "1"}};
    b.requestHeaders = {{"X-One", "2"}};
    EXPECT_NE(a, b);
    b.requestHeaders = a.requestHeaders;
    EXPECT_EQ(a, b);
    a.temperature = 0.2f;
    EXPECT_NE(a, b);
    b.temperature = 0.2f;
    EXPECT_EQ(a, b);
    b.languageHint = "";
    EXPECT_NE(a, b);  // an empty hint is a hint

    auto c = TranscriptionProviderConfig::standard("https://p.example.co");
    auto d = c;
    EXPECT_EQ(c, d);
    // baseURL is optional, and clearing it alone breaks equality.
    d.baseURL.reset();
    EXPECT_NE(c, d);
    d = c;
    d.request.timeoutSeconds = 30.0;
    EXPECT_NE(c, d);
}

TEST(ProviderConfigTest, DefaultOptionsEncodeWithoutTheirAbsentMembers)
{
    // Defaults leave out temperature and languageHint and still write an empty requestHeaders
    // object.
    const QJsonObject json = RequestOptions::defaults().toJson();
    EXPECT_EQ(json, object(R"({"enableTimestamps":false,"enableDiarization":false,"timeoutSeconds":60,"requestHeaders":{}})"));
}

TEST(ProviderConfigTest, ValuesRoundTripThroughJson)
{
    TranscriptionProviderConfig config = TranscriptionProviderConfig::standard("https://p.example.co");
    config.request.temperature = 0.3f;
    config.request.languageHint = "de";
    config.request.enableDiarization = true;
    config.request.requestHeaders = {{"X-Trace", "on"}};
    // kind is encoded as its raw value and baseURL as a plain string.
    const QJsonObject json = config.toJson();
    EXPECT_EQ(json.value("kind"), "supabase");
    EXPECT_EQ(json.value("baseURL"), "https://p.example.co/functions/v1/transcribe");
    EXPECT_EQ(TranscriptionProviderConfig::fromJson(json), config);

    config.baseURL.reset();
    // An absent baseURL is omitted rather than written as null, and it still round-trips.
    EXPECT_FALSE(config.toJson().contains("baseURL"));
    EXPECT_EQ(TranscriptionProviderConfig::fromJson(config.toJson()), config);
}

TEST(ProviderConfigTest, DecodingTakesOptionalsAsAbsentAndRefusesMissingOrMistypedMembers)
{
    // A null temperature and a missing languageHint both decode as absent.
    const auto options = RequestOptions::fromJson(object(
        R"({"temperature":null,"enableTimestamps":true,"enableDiarization":false,"timeoutSeconds":5,"requestHeaders":{"A":"b"}})"));
    EXPECT_EQ(options.temperature, std::nullopt);
    EXPECT_EQ(options.languageHint, std::nullopt);
    EXPECT_TRUE(options.enableTimestamps);
    EXPECT_EQ(options.timeoutSeconds, 5.0);
    EXPECT_EQ(options.requestHeaders.value("A"), "b");

    // In order: timeoutSeconds missing, timeoutSeconds a string, a header value not a string, and
    // a languageHint that is a number.
    const char* badOptions[] = {
        R"({"enableTimestamps":false,"enableDiarization":false,"requestHeaders":{}})",
        R"({"enableTimestamps":false,"enableDiarization":false,"timeoutSeconds":"60","requestHeaders":{}})",
        R"({"enableTimestamps":false,"enableDiarization":false,"timeoutSeconds":60,"requestHeaders":{"A":1}})",
        R"({"enableTimestamps":false,"enableDiarization":false,"timeoutSeconds":60,"requestHeaders":{},"languageHint":7})",
    };
    for (const char* json : badOptions) {
        SCOPED_TRACE(json);
        EXPECT_THROW(RequestOptions::fromJson(object(json)), DecodingError);
    }

    const QByteArray request = R"("request":{"enableTimestamps":false,"enableDiarization":false,"timeoutSeconds":60,"requestHeaders":{}})";
    // A config without baseURL decodes with it absent, and modelId and apiKeyRef are kept as
    // written, not replaced by standard's values.
    const auto config = TranscriptionProviderConfig::fromJson(
        object(R"({"kind":"supabase","modelId":"whisper-1","apiKeyRef":"openai",)" + request + "}"));
    EXPECT_EQ(config.baseURL, std::nullopt);
    EXPECT_EQ(config.modelId, "whisper-1");
    // In order: an unknown kind, a missing kind, a missing apiKeyRef, a baseURL that does not
    // parse, and a missing request object.
    const QByteArray badConfigs[] = {
        R"({"kind":"openai","modelId":"m","apiKeyRef":"k",)" + request + "}",
        R"({"modelId":"m","apiKeyRef":"k",)" + request + "}",
        R"({"kind":"supabase","modelId":"m",)" + request + "}",
        R"({"kind":"supabase","modelId":"m","apiKeyRef":"k","baseURL":"http://[bad",)" + request + "}",
        R"({"kind":"supabase","modelId":"m","apiKeyRef":"k"})",
    };
    for (const QByteArray& json : badConfigs) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_THROW(TranscriptionProviderConfig::fromJson(QJsonDocument::fromJson(json).object()), DecodingError);
    }
}

}  // namespace
