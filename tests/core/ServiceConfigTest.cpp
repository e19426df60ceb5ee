/*
 * Checks how ServiceConfig reads the backend URL and anonymous key from a Bundle's information
 * values and how it explains what is wrong with them. Missing, non-text, empty or unexpanded
 * "$(NAME)" entries quietly fall back to the kPlaceholder constants. A filled-in URL that is not
 * http(s) with a host also falls back, and malformedSupabaseURL reports it with its file and
 * visible escapes. A key with control characters falls back and is reported by unsendableAnonKey.
 */
#include "core/HTTPEndpoint.h"
#include "core/ServiceConfig.h"
#include "core/ShownText.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

using namespace ondral;
using platform::Bundle;

namespace {

const QString kURL = "SUPABASE_URL";
const QString kKey = "SUPABASE_ANON_KEY";

// An invalid QVariant means the key is absent, so the bundle is built empty rather than holding a
// null entry.
Bundle bundleWith(const QString& key, const QVariant& value)
{
    return Bundle(value.isValid() ? QVariantMap{{key, value}} : QVariantMap{});
}

TEST(ServiceConfigTest, TheAnonymousKeyFallsBackOnlyWhenNotFilledIn)
{
    // Only exactly "$(SUPABASE_ANON_KEY)" counts as not filled in; a missing closing parenthesis
    // or plain spaces are kept as given, while a CR, LF or tab forces the fallback.
    const std::vector<std::pair<QVariant, QString>> table{
        {QVariant(), ServiceConfig::kPlaceholderAnonKey},
        {QVariant(42), ServiceConfig::kPlaceholderAnonKey},
        {QString(""), ServiceConfig::kPlaceholderAnonKey},
        {QString("$(SUPABASE_ANON_KEY)"), ServiceConfig::kPlaceholderAnonKey},
        {QString("$(SUPABASE_ANON_KEY"), "$(SUPABASE_ANON_KEY"},
        {QString("   "), "   "},
        {QString("eyJ.key"), "eyJ.key"},
        // No request header may carry it.
        {QString("abc\r\nX-Injected: 1"), ServiceConfig::kPlaceholderAnonKey},
        {QString("eyJ.key\n"), ServiceConfig::kPlaceholderAnonKey},
        {QString("eyJ\t.key"), ServiceConfig::kPlaceholderAnonKey},
    };
    for (const auto& [value, expected] : table) {
        SCOPED_TRACE(value.toString().toStdString());
        const Bundle bundle = bundleWith(kKey, value);
        EXPECT_EQ(ServiceConfig(&bundle).supabaseAnonKey(), expected);
    }
    // A null bundle pointer is accepted and gives this fixed literal key.
    EXPECT_EQ(ServiceConfig(nullptr).supabaseAnonKey(), "demo-placeholder-apicode");
}

TEST(ServiceConfigTest, TheBackendUrlIsTakenUnchangedOnlyWhenItIsAnHttpUrl)
{
    // The URL used, and whether the entry counts as malformed (filled in,
    // but no http(s) URL with a host), which the application refuses to start with.
    const QString placeholder = ServiceConfig::kPlaceholderURL;
    struct Case {
        QVariant value;
        QString expected;
        bool malformed;
    };
    // Unlike the key, "$(SUPABASE_URL" and blank text count as malformed; every rejected URL falls
    // back, but only empty, missing, non-text and exact reference entries stay quiet.
    const std::vector<Case> table{
        {QVariant(), placeholder, false},
        {QVariant(7), placeholder, false},
        {QString(""), placeholder, false},
        {QString("$(SUPABASE_URL)"), placeholder, false},
        {QString("$(SUPABASE_URL"), placeholder, true},
        {QString("   "), placeholder, true},
        {QString("not a url"), placeholder, true},
        {QString("ftp://files.example.com"), placeholder, true},
        {QString("https://"), placeholder, true},
        {QString("https://project.example.com"), "https://project.example.com", false},
        {QString("http://127.0.0.1:54321"), "http://127.0.0.1:54321", false},
    };
    for (const auto& [value, expected, malformed] : table) {
        SCOPED_TRACE(value.toString().toStdString());
        const Bundle bundle = bundleWith(kURL, value);
        const ServiceConfig config(&bundle);
        EXPECT_EQ(config.supabaseURL(), expected);
        EXPECT_EQ(config.malformedSupabaseURL().has_value(), malformed);
    }
}

// A URL that looks right but is not says where it is and what is wrong
// with it: what cannot be seen in it is written out.
TEST(ServiceConfigTest, AMalformedUrlIsNamedWithItsFileAndItsInvisibleCharactersShown)
{
    const std::vector<std::pair<QString, QString>> table{
        {" http://127.0.0.1:32941", R"(" http://127.0.0.1:32941")"},
        {"http://127.0.0.1:32941\t", R"("http://127.0.0.1:32941\t")"},
        {"http://127.0.0.1:32941\n", R"("http://127.0.0.1:32941\n")"},
        {"http://127.0.0.1:32941\r\n", R"("http://127.0.0.1:32941\r\n")"},
        {QString(QChar(0xfeff)) + "http://127.0.0.1:32941", R"("\ufeffhttp://127.0.0.1:32941")"},
        {"http://127.0.0.1:32941" + QString(QChar(0)), R"("http://127.0.0.1:32941\u0000")"},
        {"http://exa mple.com/\"a\\b\"", R"("http://exa mple.com/\"a\\b\"")"},
    };
    for (const auto& [value, shown] : table) {
        SCOPED_TRACE(shown.toStdString());
        // The second Bundle argument is the file path the message names.
        const Bundle bundle({{kURL, value}}, "/opt/Ondral/Info.json");
        const ServiceConfig config(&bundle);
        EXPECT_EQ(config.supabaseURL(), ServiceConfig::kPlaceholderURL);
        EXPECT_EQ(config.malformedSupabaseURL(),
                  "\"SUPABASE_URL\" in /opt/Ondral/Info.json is not an http(s) URL with a host: " + shown);
    }
    // A long one is cut to what a message can show.
    const Bundle longer({{kURL, QString(100000, u'x')}}, "/opt/Ondral/Info.json");
    // A 100000-character URL is shown as kShownTextLimit - 1 characters plus an ellipsis inside
    // the quotes.
    EXPECT_TRUE(
        ServiceConfig(&longer).malformedSupabaseURL()->endsWith(" \"" + QString(kShownTextLimit - 1, u'x') + "…\""));
}

TEST(ServiceConfigTest, SaysWhyTheBackendIsNotConfigured)
{
    const QVariantMap configured{{kURL, "https://project.example.com"}, {kKey, "eyJ.key"}};
    // Returns the configured map with one key replaced, or removed when the value is an invalid
    // QVariant, so each case differs in one entry.
    const auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap info = configured;
        if (value.isValid())
            info.insert(key, value);
        else
            info.remove(key);
        return info;
    };
    // Each reason names the key in quotes and the file; a bundle given a third argument reports
    // the path followed by that text. A key equal to kPlaceholderAnonKey counts as configured.
    const struct {
        Bundle bundle;
        std::optional<QString> reason;
    } cases[] = {
        {Bundle(configured, "/opt/Ondral/Info.json"), std::nullopt},
        // A malformed URL is no question of configuration: it stops the start.
        {Bundle(with(kURL, "not a url"), "/opt/Ondral/Info.json"), std::nullopt},
        {Bundle({}, "/opt/Ondral/Info.json", "is empty"), "/opt/Ondral/Info.json is empty"},
        {Bundle(with(kURL, QVariant()), "/opt/Ondral/Info.json"), "\"SUPABASE_URL\" in /opt/Ondral/Info.json is missing"},
        {Bundle(with(kURL, 7), "/opt/Ondral/Info.json"), "\"SUPABASE_URL\" in /opt/Ondral/Info.json is not a text"},
        {Bundle(with(kURL, ""), "/opt/Ondral/Info.json"), "\"SUPABASE_URL\" in /opt/Ondral/Info.json is empty"},
        {Bundle(with(kURL, "$(SUPABASE_URL)"), "/opt/Ondral/Info.json"),
         "\"SUPABASE_URL\" in /opt/Ondral/Info.json was not filled in when Ondral was built"},
        {Bundle(with(kKey, QVariantList{}), "/opt/Ondral/Info.json"),
         "\"SUPABASE_ANON_KEY\" in /opt/Ondral/Info.json is not a text"},
        {Bundle(with(kKey, "abc\r\nX-Injected: 1"), "/opt/Ondral/Info.json"),
         "\"SUPABASE_ANON_KEY\" in /opt/Ondral/Info.json holds a line break or another control character"},
        {Bundle(with(kKey, "abc" + QString(QChar(0)) + "def"), "/opt/Ondral/Info.json"),
         "\"SUPABASE_ANON_KEY\" in /opt/Ondral/Info.json holds a line break or another control character"},
        {Bundle(with(kKey, ServiceConfig::kPlaceholderAnonKey), "/opt/Ondral/Info.json"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.value_or("configured").toStdString());
        const ServiceConfig config(&c.bundle);
        EXPECT_EQ(config.unconfiguredReason(), c.reason);
        // A key that is there but cannot be sent is what refuses a dictation's start.
        const bool unsendable = c.reason && c.reason->contains("control character");
        // unsendableAnonKey gives the same text as unconfiguredReason, but only for keys with
        // control characters; a missing or non-text key gives nothing there.
        EXPECT_EQ(config.unsendableAnonKey(), unsendable ? c.reason : std::nullopt);
    }
    EXPECT_TRUE(ServiceConfig(nullptr).unconfiguredReason().has_value());
}

TEST(ServiceConfigTest, ThePlaceholderUrlFormsEndpointsButCanNeverBeResolved)
{
    const QUrl url(ServiceConfig(nullptr).supabaseURL());
    EXPECT_EQ(url.scheme(), "https");
    // A host under the reserved ".invalid" name never resolves, so requests built from the
    // fallback URL cannot reach a server.
    EXPECT_TRUE(url.host().endsWith(".invalid"));
    // The base URL's path and the endpoint name are joined with a slash.
    const Endpoint endpoint(QUrl(url.toString() + "/functions/v1"), "process-preset", HTTPMethod::Post, std::nullopt,
                            std::nullopt, std::nullopt, 60.0, std::nullopt);
    EXPECT_EQ(endpoint.asURLRequest().url.path(), "/functions/v1/process-preset");
}

TEST(ServiceConfigTest, AnUnconfiguredBuildReadsAsThePlaceholders)
{
    // The build's information file holds the unexpanded references unless
    // the backend was configured; either way a usable value comes out.
    const QVariant configured = Bundle::main().infoValue(kURL);
    // The running build's bundle must carry the URL entry. Only an unexpanded reference forces the
    // fallback, yet the result must always parse.
    ASSERT_TRUE(configured.isValid());
    if (configured.toString() == "$(SUPABASE_URL)") {
        EXPECT_EQ(ServiceConfig::standard().supabaseURL(), ServiceConfig::kPlaceholderURL);
    }
    EXPECT_TRUE(QUrl(ServiceConfig::standard().supabaseURL()).isValid());
}

}  // namespace
