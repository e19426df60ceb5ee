/*
 * Tests the vocabulary step. applyLocalRules replaces whole words without regard to case, using
 * the front application's rules and then the global ones. process() sends the text to the backend
 * when vocabulary is on and the backend is enabled, and only trims the reply. If the backend fails
 * in any way, it logs one error and falls back to the local rules. A loopback HTTP stub stands in
 * for the backend through the bundle's SUPABASE_URL, and a fake workspace controls which
 * application is in front.
 */
#include "audio/TranscriptionText.h"
#include "core/AppSettings.h"
#include "core/DeviceIdentifier.h"
#include "core/HTTPClient.h"
#include "core/Logging.h"
#include "core/ServiceConfig.h"
#include "dictation/VocabularyPostProcessor.h"
#include "platform/Bundle.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeHardwareIdentity.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/FutureResults.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpStub.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ondral;
using ondral::test::failureAs;
using ondral::test::resultOf;
using ondral::test::LoopbackHttpStub;
using ondral::test::StubResponse;

namespace {

const QString kEditor = QStringLiteral("org.example.Editor");

// Each rule gets a fresh random id, and both of its strings are read as UTF-8 so the table can
// hold non-ASCII terms.
VocabularyRules rules(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    VocabularyRules out;
    for (const auto& [incorrect, correct] : pairs)
        out.append({QUuid::createUuid(), QString::fromUtf8(incorrect), QString::fromUtf8(correct)});
    return out;
}

// The step against a loopback backend that answers nothing unless scripted.
class VocabularyStepTest : public ::testing::Test {
protected:
    // With the editor in front, its per-application rules apply unless a test clears or changes
    // the front application.
    VocabularyStepTest() { workspace.frontmost = kEditor; }

    // Collects only Error records of the transcription category, which is where a backend failure
    // is reported.
    QStringList warnings() const
    {
        QStringList lines;
        for (const auto& record : sink->records()) {
            if (record.category == QStringLiteral("transcription") && record.type == platform::LogType::Error)
                lines.append(record.message);
        }
        return lines;
    }

    LoopbackHttpStub stub;
    platform::Bundle bundle{{{QStringLiteral("SUPABASE_URL"), stub.url().toString()}}};
    ServiceConfig config{&bundle};
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeHardwareIdentity hardware{std::nullopt, QStringLiteral("0123456789abcdef0123456789abcdef")};
    DeviceIdentifier deviceIdentifier{defaults, hardware};
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("test")};
    platform::fake::FakeWorkspace workspace;
    std::shared_ptr<HTTPClient> client = std::make_shared<HTTPClient>();
    // Members are initialised in declaration order, so the step has to come after the settings,
    // client, config, device identifier and workspace it is built from. The second argument, true,
    // lets process() try the backend; the test at the end passes false and no request goes out.
    VocabularyPostProcessor step{settings, true, client, config, deviceIdentifier, workspace};
    test::LogCapture sink;
};

TEST_F(VocabularyStepTest, LocalWholeWordReplacement)
{
    struct Case {
        const char* label;
        const char* text;
        VocabularyRules global;
        VocabularyRules editor;  // the front application's rules
        const char* expected;
    };
    // Letters, digits and combining marks of any script join a word, while spaces, punctuation,
    // underscore and emoji end it. Matching ignores case and Unicode normalisation, the
    // replacement goes in as written, and a match next to a letter is passed over without hiding a
    // later one.
    const std::vector<Case> table{
        {"replacement as written", "Teh cat", rules({{"teh", "the"}}), {}, "the cat"},
        {"upper-case term", "teh TEH Teh", rules({{"TEH", "the"}}), {}, "the the the"},
        {"inside a longer word", "Tehran teh", rules({{"teh", "the"}}), {}, "Tehran the"},
        {"brackets and quotes", "(teh) \"teh\" [teh]", rules({{"teh", "the"}}), {}, "(the) \"the\" [the]"},
        {"underscore separates", "_teh teh_", rules({{"teh", "the"}}), {}, "_the the_"},
        {"punctuation", "teh, teh. teh!teh?", rules({{"teh", "the"}}), {}, "the, the. the!the?"},
        {"digits join", "teh9 9teh", rules({{"teh", "the"}}), {}, "teh9 9teh"},
        {"a combining mark joins", "teh\u0301 x", rules({{"teh", "the"}}), {}, "teh\u0301 x"},
        {"letters of another script join", "жteh tehж", rules({{"teh", "the"}}), {}, "жteh tehж"},
        {"digits of another script join", "teh٣", rules({{"teh", "the"}}), {}, "teh٣"},
        {"letter beyond the basic plane joins", "\U0001D400teh", rules({{"teh", "the"}}), {}, "\U0001D400teh"},
        {"emoji separate", "😀teh ❤\uFE0Fteh", rules({{"teh", "the"}}), {}, "😀the ❤\uFE0Fthe"},
        {"term with inner space", "new  york, new york", rules({{"new york", "NYC"}}), {}, "new  york, NYC"},
        {"overlap: every match touches a letter", "aaa", rules({{"aa", "b"}}), {}, "aaa"},
        {"overlap: a rejected match does not hide the next", "aa aa aaa", rules({{"aa", "b"}}), {}, "b b aaa"},
        {"rules apply in order on the evolving text", "teh", rules({{"teh", "tha"}, {"tha", "the"}}), {}, "the"},
        {"front application's rules before the global ones", "gizmo", rules({{"gizmo", "global"}}),
         rules({{"gizmo", "Gadget"}}), "Gadget"},
        {"a global rule matches an application rule's output", "gizmo", rules({{"gadget", "Widget"}}),
         rules({{"gizmo", "gadget"}}), "Widget"},
        {"a rule that only changes letter case is skipped", "gizmo", rules({{"gizmo", "GizMo"}}), {}, "gizmo"},
        {"an empty term is skipped", "a b", rules({{"", "x"}, {"b", "c"}}), {}, "a c"},
        {"non-ASCII letters fold case", "ÉCOLE école", rules({{"école", "Schule"}}), {}, "Schule Schule"},
        {"decomposed text, composed term", "cafe\u0301 time", rules({{"caf\u00e9", "coffee"}}), {}, "coffee time"},
        {"composed text, decomposed term", "caf\u00e9 time", rules({{"cafe\u0301", "coffee"}}), {}, "coffee time"},
        {"a base letter does not match inside a composed one", "café", rules({{"cafe", "x"}}), {}, "café"},
        {"lower-casing that grows the text", "x İ y", rules({{"i\u0307", "I"}}), {}, "x I y"},
        {"a match never cuts a character in two", "İ", rules({{"\u0307", "dot"}}), {}, "İ"},
        {"no match, still trimmed", "  teh cat \n", rules({{"dog", "cat"}}), {}, "teh cat"},
    };
    // Both rule sets are replaced on every case, so no rule carries over from one case to the
    // next.
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        settings.setVocabularyGlobal(c.global);
        settings.setVocabularyByBundleId({{kEditor, c.editor}});
        EXPECT_EQ(step.applyLocalRules(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

TEST_F(VocabularyStepTest, ApplicationRulesNeedTheExactIdentifierOfTheFrontApplication)
{
    // The per-application key is compared exactly, so a lower-cased bundle id does not match the
    // front application.
    settings.setVocabularyByBundleId({{kEditor.toLower(), rules({{"gizmo", "Gadget"}})}});
    EXPECT_EQ(step.applyLocalRules(QStringLiteral("gizmo")), QStringLiteral("gizmo"));

    settings.setVocabularyByBundleId({{kEditor, rules({{"gizmo", "Gadget"}})}});
    settings.setVocabularyGlobal(rules({{"teh", "the"}}));
    workspace.frontmost.reset();  // unknown: only the global rules apply
    EXPECT_EQ(step.applyLocalRules(QStringLiteral("gizmo teh")), QStringLiteral("gizmo the"));
}

TEST_F(VocabularyStepTest, WithoutRulesTheTextComesBackUntouched)
{
    // With no rules at all the text is returned as it is, not even trimmed, unlike the case where
    // rules exist but nothing matches.
    EXPECT_EQ(step.applyLocalRules(QStringLiteral("  as is \n")), QStringLiteral("  as is \n"));
    EXPECT_EQ(step.applyLocalRules(QString()), QString());
}

TEST_F(VocabularyStepTest, ALocalResultMustBeATranscriptionText)
{
    // Removing every word leaves nothing, which fails as Empty. Turning each "a" into "bb" in
    // 20000 copies of "a " gives 20000 × 3 characters, and trimming the last space leaves 59999,
    // reported as TooLong.
    settings.setVocabularyGlobal(rules({{"um", ""}, {"uh", ""}, {"a", "bb"}}));
    try {
        step.applyLocalRules(QStringLiteral("um uh"));
        ADD_FAILURE() << "no error";
    } catch (const TranscriptionTextError& error) {
        EXPECT_EQ(error.code(), TranscriptionTextError::Code::Empty);
    }
    try {
        step.applyLocalRules(QStringLiteral("a ").repeated(20000));
        ADD_FAILURE() << "no error";
    } catch (const TranscriptionTextError& error) {
        EXPECT_EQ(error.code(), TranscriptionTextError::Code::TooLong);
        EXPECT_EQ(error.count(), 59999);
    }
}

TEST_F(VocabularyStepTest, WhenVocabularyIsOffTheTextPassesIdentical)
{
    // When vocabulary is off, process() makes no request, never asks which application is in
    // front, and does not even trim the text.
    settings.setVocabularyEnabled(false);
    settings.setVocabularyGlobal(rules({{"teh", "the"}}));
    EXPECT_EQ(resultOf(step.process(QStringLiteral("  teh \n"))), QStringLiteral("  teh \n"));
    EXPECT_EQ(stub.requestCount(), 0);
    EXPECT_EQ(workspace.queries, 0);
}

TEST_F(VocabularyStepTest, TheBackendCorrectsTheTextAndItsReplyIsOnlyTrimmed)
{
    // The local rule would change "corrected"; its survival in the result shows that the reply is
    // only trimmed, and the unknown "extra" member is ignored.
    settings.setVocabularyGlobal(rules({{"corrected", "changed"}}));
    stub.enqueue(StubResponse::json(200, R"({"text":"  corrected text \n","preset":"vocabulary","extra":1})"));
    EXPECT_EQ(resultOf(step.process(QStringLiteral("teh text"))), QStringLiteral("corrected text"));
    EXPECT_EQ(workspace.queries, 0);

    ASSERT_EQ(stub.requestCount(), 1);
    const test::RecordedRequest sent = stub.requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path(), QStringLiteral("/functions/v1/process-transcription"));
    EXPECT_TRUE(sent.query().isEmpty());
    const QString deviceId = deviceIdentifier.current();
    EXPECT_EQ(sent.header("x-device-id"), deviceId.toUtf8());
    EXPECT_EQ(sent.header("content-type"), QByteArray("application/json"));
    // The request carries the device id, not the authorization or apikey headers.
    EXPECT_EQ(sent.header("authorization"), std::nullopt);
    EXPECT_EQ(sent.header("apikey"), std::nullopt);
    const QJsonDocument body = QJsonDocument::fromJson(sent.body);
    // The body is compact JSON holding the text, the "vocabulary" preset and the device id.
    EXPECT_FALSE(sent.body.contains('\n'));
    EXPECT_EQ(body.object(), (QJsonObject{{"text", "teh text"}, {"preset", "vocabulary"}, {"deviceId", deviceId}}));
}

TEST_F(VocabularyStepTest, ARepliedTextIsMeasuredInUserPerceivedCharacters)
{
    QString flags;
    // Each flag is two regional indicators, four UTF-16 units, so the reply has 200000 units yet
    // is accepted. Meanwhile 50001 ASCII letters count as too long, so the limit is counted in
    // user-perceived characters.
    for (int i = 0; i < 50000; ++i)
        flags += QStringLiteral("🇩🇪");
    stub.enqueue(StubResponse::json(200, R"({"text":")" + flags.toUtf8() + R"(","preset":"vocabulary"})"));
    EXPECT_EQ(resultOf(step.process(QStringLiteral("flags"))), flags);
}

TEST_F(VocabularyStepTest, EveryKindOfBackendFailureFallsBackToTheLocalRules)
{
    struct Case {
        const char* label;
        StubResponse reply;
        // A 500 reply is sent three times in all; every other reply produces a single request.
        std::optional<int> transfers;  // unchecked where the network layer may send again on its own
    };
    const std::vector<Case> table{
        {"server error through the retries", StubResponse::reply(500, "the user's dictated words"), 3},
        {"not found", StubResponse::reply(404), 1},
        {"unauthorized", StubResponse::reply(401), 1},
        {"rate limited", StubResponse::reply(429).header("Retry-After", "5"), 1},
        {"not JSON", StubResponse::reply(200, "teh words"), 1},
        {"no \"preset\"", StubResponse::json(200, R"({"text":"words"})"), 1},
        {"\"text\" of another type", StubResponse::json(200, R"({"text":1,"preset":"vocabulary"})"), 1},
        {"\"text\" only white space", StubResponse::json(200, R"({"text":" \n\t","preset":"vocabulary"})"), 1},
        {"\"text\" too long", StubResponse::json(200, R"({"text":")" + QByteArray(50001, 'a') + R"(","preset":"v"})"), 1},
        {"connection closed", StubResponse::closeWithoutReply(), std::nullopt},
        {"connection cut mid-reply", StubResponse::closeMidReply(200, R"({"text":"words","preset":"v"})"), std::nullopt},
    };
    settings.setVocabularyGlobal(rules({{"teh", "the"}}));
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        // Resetting the stub and the log per case keeps request counts and log lines from adding
        // up across cases.
        stub.reset();
        sink->clear();
        stub.setFallback(c.reply);
        // The fallback applies the global rule and trims: " teh words " becomes "the words".
        EXPECT_EQ(resultOf(step.process(QStringLiteral(" teh words "))), QStringLiteral("the words"));
        if (c.transfers) {
            EXPECT_EQ(stub.requestCount(), *c.transfers);
        }
        const QStringList lines = warnings();
        // Exactly one error line per failure, even when a 500 reply was retried three times.
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Backend vocabulary processing error: "))) << lines.front().toStdString();
        EXPECT_TRUE(lines.front().endsWith(QStringLiteral(", using local fallback")));
        // What the user dictated stays out of the log above debug level, also when the backend echoes it.
        for (const auto& record : sink->records()) {
            if (record.type != platform::LogType::Debug) {
                EXPECT_FALSE(record.message.contains(QStringLiteral("dictated"))) << record.message.toStdString();
            }
        }
    }
}

TEST_F(VocabularyStepTest, ABackendThatCannotBeReachedFallsBackToo)
{
    // Nothing listens on that port, so the connection is refused before any reply.
    platform::Bundle closed{{{QStringLiteral("SUPABASE_URL"), LoopbackHttpStub::unusedPortURL().toString()}}};
    ServiceConfig closedConfig{&closed};
    VocabularyPostProcessor unreachable{settings, true, client, closedConfig, deviceIdentifier, workspace};
    settings.setVocabularyGlobal(rules({{"teh", "the"}}));
    EXPECT_EQ(resultOf(unreachable.process(QStringLiteral("teh"))), QStringLiteral("the"));
    EXPECT_EQ(warnings().size(), 1);
}

TEST_F(VocabularyStepTest, TheRulesAreReadWhenTheFallbackRunsNotWhenTheDictationStarted)
{
    settings.setVocabularyByBundleId({{kEditor, rules({{"gizmo", "GizMo Pro"}})}});
    workspace.frontmost.reset();
    stub.setFallback(StubResponse::reply(404));
    // The front application is looked up only once the backend has failed, so the switch below
    // decides which rules apply, and it is queried exactly once.
    QFuture<QString> result = step.process(QStringLiteral("gizmo"));
    workspace.frontmost = kEditor;  // the user switched applications while the request was out
    EXPECT_EQ(resultOf(result), QStringLiteral("GizMo Pro"));
    EXPECT_EQ(workspace.queries, 1);
}

TEST_F(VocabularyStepTest, ALocalResultThatIsNoTranscriptionFailsTheStep)
{
    // When the local fallback leaves nothing, the returned future fails with
    // TranscriptionTextError instead of delivering an empty string.
    stub.setFallback(StubResponse::reply(404));
    settings.setVocabularyGlobal(rules({{"um", ""}}));
    EXPECT_TRUE(failureAs<TranscriptionTextError>(step.process(QStringLiteral("um um"))));
}

TEST_F(VocabularyStepTest, WithoutTheBackendTheRulesApplyStraightAway)
{
    // With the backend disabled, the local rules apply at once and the stub receives no request.
    VocabularyPostProcessor local{settings, false, client, config, deviceIdentifier, workspace};
    settings.setVocabularyGlobal(rules({{"teh", "the"}}));
    EXPECT_EQ(resultOf(local.process(QStringLiteral("teh"))), QStringLiteral("the"));
    EXPECT_EQ(stub.requestCount(), 0);
}

}  // namespace
