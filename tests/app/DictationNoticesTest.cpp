// What the user is told when a dictation goes wrong: the application's model
// with the real transcription engine and preset step against the loopback
// backend, the shell answering the notifications' responses.
#include "app/DictationNotices.h"

#include "app/MenuController.h"
#include "core/AppNotifications.h"

#include "audio/AudioRecorderError.h"
#include "audio/AudioTranscoder.h"
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "core/KeychainStore.h"
#include "dictation/EngineDeviceIdentifier.h"
#include "dictation/NetworkClient.h"
#include "dictation/SupabaseTranscriptionEngine.h"
#include "dictation/TranscriptionError.h"
#include "platform/fake/FakeAudioExporter.h"
#include "platform/fake/FakeHardwareIdentity.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/InMemoryKeychain.h"

#include "app/AppFixture.h"
#include "support/EventLoop.h"
#include "support/LoopbackHttpStub.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using test::StubResponse;
using Kind = TranscriptionState::Kind;

namespace {

// Every transcription request goes to this path on the loopback backend, and the replies the tests
// queue are keyed by it.
const QString kTranscribe = QStringLiteral("/functions/v1/transcribe");

// The model and the shell over fakes, but for the engine and the preset
// step, which ask the backend at `backendURL`.
class Dictation {
    // What the engine is made of; built before the model and gone after it.
    platform::Bundle bundle_;
    // Built over bundle_, so it reads the backend URL and anon key that the constructor puts
    // there.
    ServiceConfig config_{&bundle_};
    platform::fake::InMemoryKeychain keychain_;
    KeychainStore keychainStore_{keychain_, config_};
    platform::InMemoryUserDefaults engineDefaults_;
    // A fixed hardware address and name, so the engine's device identifier is built from the same
    // input in every test.
    platform::fake::FakeHardwareIdentity hardware_{QStringLiteral("02:fc:00:00:00:01"), QStringLiteral("machine")};
    EngineDeviceIdentifier engineIdentifier_{engineDefaults_, hardware_};
    platform::fake::FakeAudioExporter exporter_;

public:
    // bundle_ is declared before config_, so it is filled from `backendURL` before config_ reads
    // it.
    explicit Dictation(const QUrl& backendURL)
        : bundle_({{QStringLiteral("SUPABASE_URL"), backendURL.toString()},
                   {QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("anon-key")}})
    {
        // The factory captures `this`, so every engine it builds uses this Dictation's keychain
        // store, identifier, exporter and clock, and must not outlive it.
        services.realEngine = [this, backendURL] {
            return std::make_shared<SupabaseTranscriptionEngine>(
                TranscriptionProviderConfig::standard(backendURL.toString()), std::make_shared<NetworkClient>(),
                std::make_shared<AudioTranscoder>(exporter_), keychainStore_, engineIdentifier_, services.clock);
        };
        // Each call of the first callable makes a new HTTPClient; the config points the preset
        // step at the same backend as the engine.
        services.realPresetServices = [this] {
            return TranscriptionCoordinator::PresetServices{[] { return std::make_shared<HTTPClient>(); }, config_,
                                                            services.clock};
        };
        // Both factories are in `services` before the model is made over it.
        model = std::make_unique<AppModel>(services);
        // One RecordingWindows serves as all three windows, so each window the shell opens is
        // recorded in the one list `windows.calls`.
        shell = std::make_unique<ShellController>(
            *model, ShellController::Services{services.notifications, services.scheduler, application, userNotifications, urls},
            ShellController::Windows{&windows, &windows, &windows});
        // Launched last, once model and shell exist, before any test posts a shortcut
        // notification.
        shell->launch();
    }

    TranscriptionCoordinator& coordinator() { return model->transcription(); }

    // One dictation from the toggle shortcut, to its end.
    void dictate()
    {
        // The ASSERT in a void helper returns only from the helper, so a test that calls it goes
        // on after a failed check.
        press();
        ASSERT_EQ(coordinator().state().kind(), Kind::Recording);
        services.notifications.post(QString::fromLatin1(notifications::stopRecordingShortcut));
        waitForTheEnd();
    }
    void press()
    {
        services.notifications.post(QString::fromLatin1(notifications::startRecordingShortcut));
        test::runEventLoop(50ms);  // the shell's later turns and the start's end
    }
    void waitForTheEnd()
    {
        // Each poll first runs the later turns, so queued work moves on between checks; Completed
        // and Failed both count as the end.
        test::waitUntil([this] {
            test::runLaterTurns();
            const Kind kind = coordinator().state().kind();
            return kind == Kind::Completed || kind == Kind::Failed;
        });
    }

    // Destroyed in reverse order: the shell, declared last, goes before the model it refers to,
    // and both go before the engine's parts declared above.
    test::FakeServices services;
    std::unique_ptr<AppModel> model;
    platform::fake::FakeSharedApplication application;
    // One for the model and the shell, as in the application.
    platform::fake::RecordingUserNotificationCenter& userNotifications = services.notices;
    platform::fake::RecordingURLOpener urls;
    test::RecordingWindows windows;
    std::unique_ptr<ShellController> shell;
};

TEST(DictationNotices, AFailedDictationIsToldInFullAndItsRetrySendsTheKeptRecordingAgain)
{
    // One backend for all cases; each case clears it before queueing its own replies.
    test::LoopbackHttpStub backend;
    const QByteArray overloaded = "The transcription model is overloaded at the moment; please wait a little while";
    // The page is over four thousand bytes, but the expected text is only its h1 heading after the
    // status code.
    const QByteArray errorPage = "<!DOCTYPE HTML>\n<html lang=\"en\">\n<head><title>Error</title></head>\n<body>"
                                 "<h1>Request Header Fields Too Large</h1>" + QByteArray(4000, 'x') + "</body></html>";
    struct Case {
        const char* name;
        std::function<void()> script;
        bool serverRuns;
        QString told;
        bool offersRetry = true;  // where sending the same recording again can succeed
    };
    // The 500 and 431 replies are queued three times, so repeated attempts meet the same answer;
    // the other cases queue one reply.
    const std::vector<Case> cases{
        {"server error on every attempt", [&] { backend.enqueue(kTranscribe, StubResponse::reply(500, overloaded), 3); },
         true, "Server error (500): " + QString::fromUtf8(overloaded)},
        {"error page", [&] { backend.enqueue(kTranscribe, StubResponse::reply(431, errorPage, "text/html"), 3); },
         true, "Server error (431): Request Header Fields Too Large"},
        {"refused key", [&] { backend.enqueue(kTranscribe, StubResponse::reply(401)); }, true,
         "Unauthorized: Check your API key"},
        {"too large", [&] { backend.enqueue(kTranscribe, StubResponse::reply(413)); }, true,
         "Audio processing failed: File too large", false},
        {"rate limited", [&] { backend.enqueue(kTranscribe, StubResponse::reply(429).header("Retry-After", "30")); },
         true, "Rate limited: the service is busy. Try again in 30 s."},
        {"rate limited without a time", [&] { backend.enqueue(kTranscribe, StubResponse::reply(429)); }, true,
         "Rate limited: the service is busy. Try again in a moment."},
        {"garbage", [&] { backend.enqueue(kTranscribe, StubResponse::reply(200, "<html>oops</html>")); }, true,
         "Invalid response from server"},
        {"no server", [] {}, false, "Network error: Could not connect to the server."},
    };
    // Each case starts from a fresh Dictation, so the count of notices starts at zero; reset
    // clears both the queued replies and the recorded requests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.reset();
        c.script();
        // Cases without a server point at a port where nothing listens, so the connection fails.
        Dictation dictation(c.serverRuns ? backend.url() : test::LoopbackHttpStub::unusedPortURL());
        dictation.dictate();
        ASSERT_EQ(dictation.coordinator().state().kind(), Kind::Failed);

        // The failed dictation's recording is still on disk, and the notice names its path.
        const QString kept = dictation.services.recorder->lastFile;
        ASSERT_TRUE(QFileInfo::exists(kept));
        ASSERT_EQ(dictation.userNotifications.added.size(), 1u);
        const platform::UserNotification notice = dictation.userNotifications.added.front();
        EXPECT_EQ(notice.title, "Dictation failed");
        // The body is the error text, a newline, then the sentence naming the kept file, for
        // example "Unauthorized: Check your API key\nThe recording is kept at <path>.".
        EXPECT_EQ(notice.body, c.told + "\nThe recording is kept at " + kept + ".");
        using Actions = QList<platform::UserNotificationAction>;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(notice.actions, (c.offersRetry ? Actions{{"retry", "Retry"}} : Actions()));

        // The backend is back: the retry sends the same recording and the text comes.
        if (!c.serverRuns || !c.offersRetry)
            continue;
        backend.reset();
        backend.enqueue(kTranscribe, StubResponse::json(200, R"({"text":"sent again"})"));
        // Cleared so that last() is the window the retry opens.
        dictation.windows.calls.clear();
        ASSERT_TRUE(dictation.userNotifications.respond(notice, "retry"));
        // Checked straight after respond() with no event loop turned, so the retry has already
        // started transcribing.
        EXPECT_EQ(dictation.coordinator().state().kind(), Kind::Transcribing);
        EXPECT_EQ(dictation.windows.calls.last(), "open hud") << "the overlay shows the transcription";
        dictation.waitForTheEnd();
        // The expected text is the server's "sent again" with " (corrected)" after it, the form
        // every pasted transcription in this file takes.
        EXPECT_EQ(dictation.coordinator().lastTranscription(), "sent again (corrected)");
        // One request, and its body holds the kept file's name, so it was that same recording that
        // was sent again.
        ASSERT_EQ(backend.requestCount(), 1);
        EXPECT_TRUE(backend.requests().front().body.contains(QFileInfo(kept).fileName().toUtf8()));
    }
}

// A notification's Retry reaches the process that showed it, if any: the
// quit leaves the failed dictation's notice as it was, saying where the
// recording is kept, but without its Retry.
TEST(DictationNotices, AQuitTakesTheRetryOffTheFailedDictationsNotice)
{
    test::LoopbackHttpStub backend;
    // Every request gets a 401, which fails the dictation with a notice that offers Retry.
    backend.setFallback(StubResponse::reply(401));
    Dictation dictation(backend.url());
    dictation.dictate();
    ASSERT_EQ(dictation.userNotifications.onScreen.size(), 1u);
    platform::UserNotification failed = dictation.userNotifications.onScreen.front();
    // The single action is the Retry that the quit has to take off.
    ASSERT_EQ(failed.actions.size(), 1);

    // As the application ends: the shell, then the model.
    dictation.shell.reset();
    dictation.model.reset();
    // The whole list is compared, so the notice stays on screen, unchanged but for its empty
    // actions, and nothing else is shown.
    failed.actions.clear();
    EXPECT_EQ(dictation.userNotifications.onScreen, std::vector{failed});
}

// Every error a dictation can fail with reads as whole sentences: a
// suggestion that ends with its own full stop gets no second one.
TEST(DictationNotices, NoFailureIsToldWithADoubledFullStop)
{
    std::vector<std::exception_ptr> errors;
    // Casting each int from 0 to DiskFull covers every code only while the codes run without gaps
    // from 0 and DiskFull is the last; the same holds for the kinds below.
    for (int code = 0; code <= int(AudioRecorderError::Code::DiskFull); ++code)
        errors.push_back(std::make_exception_ptr(AudioRecorderError(AudioRecorderError::Code(code))));
    errors.push_back(std::make_exception_ptr(AudioRecorderError::insufficientStorage("/tmp/Recordings", 1000, 2000)));
    for (int kind = 0; kind <= int(TranscriptionError::Kind::BackendNotConfigured); ++kind)
        errors.push_back(std::make_exception_ptr(TranscriptionError(TranscriptionError::Kind(kind))));
    // A server message that already ends with a full stop, the case a doubled stop would come
    // from.
    errors.push_back(std::make_exception_ptr(TranscriptionError::serverError(500, "The model is overloaded.")));

    // No server is asked: each error is thrown by the recorder's start, so press() alone fails the
    // dictation.
    Dictation dictation(test::LoopbackHttpStub::unusedPortURL());
    for (const std::exception_ptr& error : errors) {
        const QString description = errorDescription(error);
        SCOPED_TRACE(description.toStdString());
        // Cleared for each error, so only the notices of this error are checked.
        dictation.userNotifications.added.clear();
        // The recorder throws this error when recording starts.
        dictation.services.recorder->startError = error;
        dictation.press();
        ASSERT_EQ(dictation.coordinator().state().kind(), Kind::Failed);
        ASSERT_FALSE(dictation.userNotifications.added.empty());
        // Every notice is checked, not only the first.
        for (const platform::UserNotification& notice : dictation.userNotifications.added)
            EXPECT_FALSE(notice.title.contains("..") || notice.body.contains("..")) << notice.body.toStdString();
        const QString body = dictation.userNotifications.added[0].body;  // of "Dictation failed"
        // For a suggestion "Check X" the body may end "Check X."; for "Check X." it ends "Check
        // X." and never "Check X..".
        if (const std::optional<QString>& suggestion = dictation.coordinator().state().recoverySuggestion()) {
            EXPECT_TRUE(body.endsWith(*suggestion) || body.endsWith(*suggestion + ".")) << body.toStdString();
        }
    }
}

TEST(DictationNotices, OnlyARecordingThatWasKeptIsOffered)
{
    test::LoopbackHttpStub backend;
    backend.setFallback(StubResponse::reply(401));

    // Ephemeral audio: the recording goes with the failure, and no retry is offered.
    Dictation ephemeral(backend.url());
    // The recording is not kept, so the body has no sentence naming a file and the notice has no
    // actions.
    ephemeral.services.appSettings.setEphemeralAudioForCloud(true);
    ephemeral.dictate();
    ASSERT_EQ(ephemeral.userNotifications.added.size(), 1u);
    EXPECT_EQ(ephemeral.userNotifications.added[0].body, "Unauthorized: Check your API key");
    EXPECT_TRUE(ephemeral.userNotifications.added[0].actions.isEmpty());

    // A recorder failure hands no recording over; the failure is told all the same.
    Dictation tooShort(backend.url());
    // The start succeeds; only the stop throws, since stopError is set after the press.
    tooShort.press();
    const AudioRecorderError tooShortError = AudioRecorderError::recordingTooShort(0.4);
    tooShort.services.recorder->stopError = std::make_exception_ptr(tooShortError);
    tooShort.services.notifications.post(QString::fromLatin1(notifications::stopRecordingShortcut));
    tooShort.waitForTheEnd();
    ASSERT_EQ(tooShort.userNotifications.added.size(), 1u);
    // Only the start of the body is checked; whatever follows the description is left open.
    EXPECT_TRUE(tooShort.userNotifications.added[0].body.startsWith(tooShortError.errorDescription()))
        << tooShort.userNotifications.added[0].body.toStdString();
    EXPECT_TRUE(tooShort.userNotifications.added[0].actions.isEmpty());

    // A retry of a recording removed meanwhile fails the dictation and says so.
    Dictation removed(backend.url());
    removed.dictate();
    ASSERT_EQ(removed.userNotifications.added.size(), 1u);
    const platform::UserNotification notice = removed.userNotifications.added[0];
    // The kept file is removed before Retry is answered.
    QFile::remove(removed.services.recorder->lastFile);
    removed.userNotifications.respond(notice, "retry");
    removed.waitForTheEnd();
    EXPECT_EQ(removed.coordinator().state().kind(), Kind::Failed);
    // The retry's failure is a second notice, and it names the file that was removed.
    ASSERT_EQ(removed.userNotifications.added.size(), 2u);
    EXPECT_TRUE(removed.userNotifications.added[1].body.contains(QFileInfo(removed.services.recorder->lastFile).fileName()))
        << removed.userNotifications.added[1].body.toStdString();

    // Opening the notification, rather than pressing its Retry, sends nothing.
    const int before = backend.requestCount();
    // Answered with no action, as when the notice is opened; nothing reaches the backend.
    ASSERT_TRUE(removed.userNotifications.respond(notice));
    test::runLaterTurns();
    EXPECT_EQ(backend.requestCount(), before);
}

// A press while the last dictation is transcribed records at once; the
// tray's Cancel Transcription then ends the transcription and leaves the
// recording under way alone.
TEST(DictationNotices, APressWhileTranscribingRecordsAndTheTrayCancelsOnlyTheTranscription)
{
    test::LoopbackHttpStub backend;
    // Requests are never answered, so the first dictation stays in Transcribing.
    backend.setFallback(StubResponse::noAnswer());  // a slow backend
    Dictation dictation(backend.url());
    dictation.press();
    dictation.services.notifications.post(QString::fromLatin1(notifications::stopRecordingShortcut));
    // Waits until the stop has handed the recording to the engine.
    ASSERT_TRUE(test::waitUntil([&] {
        test::runLaterTurns();
        return dictation.coordinator().state().kind() == Kind::Transcribing;
    }));
    const QString transcribed = dictation.services.recorder->lastFile;

    // The second press starts a new recording at once, although the transcription is still waiting
    // on the backend.
    dictation.press();
    EXPECT_EQ(dictation.coordinator().state().kind(), Kind::Recording);
    EXPECT_EQ(dictation.services.recorder->calls.last(), "start");
    EXPECT_TRUE(dictation.userNotifications.added.empty()) << "nothing to tell";

    platform::fake::FakePasteboard pasteboard;
    MenuController menu(*dictation.model, *dictation.shell,
                        {pasteboard, dictation.application, dictation.services.notifications,
                         dictation.userNotifications},
                        true);
    QList<MenuAction> actions;
    for (const MenuItem& item : menu.items())
        actions << item.action;
    // While both are under way the menu offers stopping the recording and cancelling the
    // transcription side by side.
    EXPECT_TRUE(actions.contains(MenuAction::StopRecording));
    ASSERT_TRUE(actions.contains(MenuAction::CancelTranscription));
    menu.trigger(MenuAction::CancelTranscription);
    // The cancel ends the transcription asynchronously, so the test waits for it.
    EXPECT_TRUE(test::waitUntil([&] { return !dictation.coordinator().isTranscribing(); }));
    EXPECT_EQ(dictation.coordinator().state().kind(), Kind::Recording) << "the recording goes on";
    // Cancelling leaves the recording that was being transcribed on disk.
    EXPECT_TRUE(QFileInfo::exists(transcribed)) << "the cancelled dictation's recording stays";
    EXPECT_TRUE(dictation.userNotifications.added.empty());
}

// A Retry while another dictation is under way takes its turn beside it:
// nothing waits for the road to be free, and the texts come in the order
// they were asked for.
TEST(DictationNotices, ARetryWhileADictationIsUnderWayIsSentAtOnce)
{
    test::LoopbackHttpStub backend;
    // Three 500 replies fail the first dictation with a Retry offered.
    backend.enqueue(kTranscribe, StubResponse::reply(500, "down"), 3);
    Dictation dictation(backend.url());
    // The test reads finished texts from `services.paste->pasted`; this setting is turned on
    // before any dictation.
    dictation.services.appSettings.setCopyTextOnRecordingStop(true);
    dictation.dictate();
    ASSERT_EQ(dictation.coordinator().state().kind(), Kind::Failed);
    const QString failedFile = QFileInfo(dictation.services.recorder->lastFile).fileName();
    ASSERT_EQ(dictation.userNotifications.added.size(), 1u);
    const platform::UserNotification failed = dictation.userNotifications.added.front();

    // The failed replies are cleared and one success is queued, which the retry takes.
    backend.reset();
    backend.enqueue(kTranscribe, StubResponse::json(200, R"({"text":"sent again"})"));
    dictation.press();
    // Cleared after the press, so any notice counted from here on comes from the retry.
    dictation.userNotifications.added.clear();
    ASSERT_TRUE(dictation.userNotifications.respond(failed, "retry"));
    ASSERT_TRUE(test::waitUntil([&] { return !dictation.services.paste->pasted.isEmpty(); }));
    // One pasted text, the retry's, while the new recording goes on.
    EXPECT_EQ(dictation.services.paste->pasted, QStringList{"sent again (corrected)"});
    EXPECT_EQ(dictation.coordinator().state().kind(), Kind::Recording) << "the dictation under way goes on";
    ASSERT_EQ(backend.requestCount(), 1);
    EXPECT_TRUE(backend.requests().front().body.contains(failedFile.toUtf8()));
    EXPECT_TRUE(dictation.userNotifications.added.empty());
    // Once Retry is answered its notice is removed and no new one is added.
    EXPECT_TRUE(dictation.userNotifications.removed.contains(failed.identifier)) << "answered, the notice goes";

    // Queued only after the retry used the first success, so the dictation under way gets this
    // one.
    backend.enqueue(kTranscribe, StubResponse::json(200, R"({"text":"next one"})"));
    dictation.services.notifications.post(QString::fromLatin1(notifications::stopRecordingShortcut));
    dictation.waitForTheEnd();
    // The retried text comes first, then the dictation that was under way.
    EXPECT_EQ(dictation.services.paste->pasted, (QStringList{"sent again (corrected)", "next one (corrected)"}));
}

TEST(DictationNotices, APresetThatFailsLeavesTheTextAsTranscribedAndSaysWhy)
{
    test::LoopbackHttpStub backend;
    // Two transcription replies, one for each dictation below.
    backend.enqueue(kTranscribe, StubResponse::json(200, R"({"text":"hello there"})"), 2);
    // The queue keeps its order: the first dictation's preset step meets the three 500s and fails,
    // and the 200 queued after them is what the second dictation's preset step gets.
    backend.enqueue(QStringLiteral("/functions/v1/process-preset"), StubResponse::reply(500, "down"), 3);
    backend.enqueue(QStringLiteral("/functions/v1/process-preset"),
                    StubResponse::json(200, R"({"processedText":"Hello there.","preset":"grammar"})"));
    Dictation dictation(backend.url());
    dictation.services.presets.selectPreset(TranscriptionPreset::Email);
    dictation.services.appSettings.setCopyTextOnRecordingStop(true);

    dictation.dictate();
    EXPECT_EQ(dictation.coordinator().state().kind(), Kind::Completed);
    // The transcription is pasted as it came, with the usual " (corrected)", when the preset step
    // fails.
    EXPECT_EQ(dictation.services.paste->pasted, QStringList{"hello there (corrected)"});
    ASSERT_EQ(dictation.userNotifications.added.size(), 1u);
    EXPECT_EQ(dictation.userNotifications.added[0].title, "Preset not applied");
    EXPECT_EQ(dictation.userNotifications.added[0].body,
              "The Professional Email preset was not applied, so the text stays as dictated: Server error: 500");

    // A preset that works says nothing.
    dictation.dictate();
    // The preset's processedText is pasted as the server gave it, without " (corrected)".
    EXPECT_EQ(dictation.services.paste->pasted.last(), "Hello there.");
    // Still one notice: a preset that succeeds adds none.
    EXPECT_EQ(dictation.userNotifications.added.size(), 1u);
}

// Whatever the user hears of a custom preset elsewhere, each dictation with
// one says that its instructions were left out, in place of the last such notice.
TEST(DictationNotices, EachDictationWithACustomPresetSaysOnceThatItsInstructionsAreNotApplied)
{
    test::LoopbackHttpStub backend;
    // Three transcription replies, one for each of the three dictations.
    backend.enqueue(kTranscribe, StubResponse::json(200, R"({"text":"hello there"})"), 3);
    Dictation dictation(backend.url());
    CustomPreset haiku;
    haiku.id = QUuid::createUuid();
    // The name's "<b>" is shown as written, in quotes, in the notice's body.
    haiku.name = QStringLiteral("Haiku <b>");
    haiku.instructions = QStringLiteral("As a haiku");
    PresetManager& presets = dictation.services.presets;
    presets.addCustomPreset(haiku);
    presets.selectCustomPreset(haiku);

    for (int i = 0; i < 2; ++i) {
        dictation.dictate();
        EXPECT_EQ(dictation.coordinator().state().kind(), Kind::Completed);
        // Each dictation with the custom preset adds one notice.
        ASSERT_EQ(dictation.userNotifications.added.size(), size_t(i + 1));
    }
    const platform::UserNotification& told = dictation.userNotifications.added.back();
    EXPECT_EQ(told.title, "Custom preset not applied");
    EXPECT_EQ(told.body, "\"Haiku <b>\" is a custom preset: its instructions are not applied yet, so the text is "
                         "pasted without them. Choose a built-in preset to have it rewritten.");
    // Two notices were added but one is on screen: the second took the place of the first.
    EXPECT_EQ(dictation.userNotifications.onScreen.size(), 1u);

    // With a built-in preset the third dictation adds no notice, so the count stays at two.
    presets.selectPreset(TranscriptionPreset::Raw);
    dictation.dictate();
    EXPECT_EQ(dictation.userNotifications.added.size(), 2u);
}

}  // namespace
