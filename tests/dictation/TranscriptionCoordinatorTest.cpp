// The dictation's state machine against fakes of the recorder, engine, text
// step and paste client, the real media controller over fake players, the
// real preset manager, and the preset step against the loopback backend.
#include "dictation/TranscriptionCoordinator.h"

#include "core/AppSettings.h"
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "core/ServiceConfig.h"
#include "dictation/MediaController.h"
#include "dictation/PresetManager.h"
#include "dictation/TranscriptionEngineError.h"
#include "dictation/TranscriptionError.h"
#include "platform/Bundle.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMediaPlayers.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"

#include "dictation/CoordinatorFakes.h"
#include "support/FutureResults.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpStub.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using test::StubResponse;
using Kind = TranscriptionState::Kind;

namespace {

std::exception_ptr errorOf(const auto& error)
{
    return std::make_exception_ptr(error);
}

// The description of the error a future failed with; empty when it did not fail.
QString failureDescription(QFuture<void> future)
{
    // waitUntil gives up after its own bound, so a future that never finishes yields this marker
    // instead of blocking below; an assertion comparing descriptions then fails with a readable
    // value.
    if (!test::waitUntil([&] { return future.isFinished(); }))
        return QStringLiteral("<not finished>");
    try {
        // For a failed QFuture, waitForFinished rethrows the stored exception, which is how the
        // error reaches the catch. A cancelled future throws nothing here and gives an empty
        // description, so callers that must tell a cancel from a success also check isCanceled.
        future.waitForFinished();
    } catch (...) {
        // errorDescription is the same mapping from exception_ptr to text that the tests use on
        // told failures, so "what the caller receives" and "what is shown" are compared in one
        // form.
        return errorDescription(std::current_exception());
    }
    return {};
}

bool succeeded(QFuture<void> future)
{
    // All three conditions must hold: finished in time, no error, and not cancelled. A dictation
    // dropped by a cancel therefore counts as not succeeded, which lets the cancel tests tell
    // dropped stops apart from completed ones.
    return test::waitUntil([&] { return future.isFinished(); }) && failureDescription(future).isEmpty() &&
        !future.isCanceled();
}

// Each test gets real settings over in-memory defaults, a real media controller and preset
// manager, a manual clock and scheduler, and a loopback HTTP server that the preset step's
// requests reach. The coordinator itself is built lazily by coordinator().
class CoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake recorder writes its recording files into this directory, and several tests
        // check whether those files still exist, so a missing directory would make every later
        // check meaningless.
        ASSERT_TRUE(dir.isValid());
        // With pausing on and one player reported as playing, every dictation produces a "Pause
        // music" call at its start and a "Play music" call when media is resumed, which is what
        // the tests read from players.calls.
        settings.setPauseMediaDuringRecording(true);
        players.statuses.insert(QStringLiteral("music"), QStringLiteral("Playing"));
    }

    TranscriptionCoordinator& coordinator(bool withPostProcessor = true)
    {
        // The coordinator is made on the first call and kept for the rest of the test, so
        // withPostProcessor only counts on that first call; a test that wants no post-processor
        // must call coordinator(false) before anything else, as
        // WithoutPostProcessorTheEngineResultIsTheDictation does.
        if (!coordinator_) {
            // The preset services get a factory that makes a new HTTPClient per use, the config
            // pointing at the loopback stub, and the manual clock; the scheduler is the test's
            // own, so scheduler.advance drives the coordinator's timed waits.
            coordinator_ = std::make_unique<TranscriptionCoordinator>(
                recorder, engine, withPostProcessor ? postProcessor : nullptr, paste, settings, media, presets,
                TranscriptionCoordinator::PresetServices{[] { return std::make_shared<HTTPClient>(); }, config, clock},
                scheduler);
            // Each state change appends the new state's case name, so `states` reads as a trace
            // such as recording, processing, transcribing, completed, and a count of its size
            // tells whether a refused call changed anything.
            QObject::connect(coordinator_.get(), &TranscriptionCoordinator::stateChanged,
                             [this] { states << coordinator_->state().caseName(); });
            // Counted rather than recorded, since AFinishedDictationCanBeFollowedByAnother checks
            // that the same text twice emits this signal only once.
            QObject::connect(coordinator_.get(), &TranscriptionCoordinator::lastTranscriptionChanged,
                             [this] { ++lastTranscriptionChanges; });
            QObject::connect(coordinator_.get(), &TranscriptionCoordinator::dictationFailed,
                             [this](const TranscriptionCoordinator::Failure& failure) { told.push_back(failure); });
        }
        return *coordinator_;
    }

    // The engine answers each transcription only when told, its text
    // numbered ("hello world 2"), and post-processing leaves the text as it is.
    void holdNumberedAnswers()
    {
        // Held answers stay pending until the test calls respond(i) for the i-th request, which
        // lets a test choose the order in which transcriptions come back.
        engine->hold = true;
        engine->numbered = true;
        // With an empty suffix the pasted text is exactly the engine's numbered text, e.g. "hello
        // world 2" for the second request, so the paste order shows which dictation each text came
        // from.
        postProcessor->suffix = QString();
    }

    // Starts and stops one dictation; the stop's future.
    QFuture<void> dictate()
    {
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value; a failed start is reported and the stop is still asked for.
        EXPECT_TRUE(succeeded(coordinator().startRecording()));
        // The stop's future is returned unfinished so callers can hold the engine's answer and act
        // while the transcription is pending.
        return coordinator().stopRecording();
    }

    // The transcription log without the signposts' own lines.
    QStringList logLines() const
    {
        QStringList lines = logs.transcriptionMessages();
        // Signpost lines come from timing instrumentation and vary between runs, so leaving them
        // in would break the exact log lists the tests compare.
        lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("[signpost")); });
        return lines;
    }

    // A custom preset, kept by the preset manager.
    CustomPreset addHaiku()
    {
        CustomPreset haiku;
        // A fresh identifier on each call, so two calls add two distinct presets rather than
        // overwriting one.
        haiku.id = QUuid::createUuid();
        haiku.name = QStringLiteral("Haiku");
        haiku.instructions = QStringLiteral("As a haiku");
        presets.addCustomPreset(haiku);
        return haiku;
    }

    // Lets every answer and continuation that is due run.
    static void settle() { test::runEventLoop(50ms); }

    // Waits until `count` texts have been pasted.
    bool pasted(qsizetype count)
    {
        // At least `count`, not exactly, so the wait ends as soon as the expected texts are in;
        // tests then compare the whole list to catch extra or misordered pastes.
        return test::waitUntil([&] { return paste->pasted.size() >= count; });
    }

    // Declared first so it is constructed before, and destroyed after, every object below that
    // logs, including the coordinator when a test destroys it.
    test::LogCapture logs;
    // Must stay declared before `recorder`, whose initializer reads dir.path(); members are
    // initialized in declaration order.
    QTemporaryDir dir;
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    platform::fake::FakeMediaPlayers players;
    // Reads the pause setting from `settings` and issues its pause and play calls through the fake
    // players.
    MediaController media{players, settings};
    platform::NotificationCenter notifications;
    platform::fake::ManualClock clock;
    // Runs scheduled work against the same manual clock that the preset step measures its time
    // with.
    platform::fake::ManualScheduler scheduler{clock};
    // Stores its selections in the same in-memory defaults as the settings, so both start empty in
    // each test.
    PresetManager presets{defaults, notifications, clock};
    test::LoopbackHttpStub stub;
    // The backend URL points at the loopback stub and the key is a plain test value, so a preset
    // request reaches the stub and carries "Bearer anon-key" in its authorization header.
    platform::Bundle bundle{{{QStringLiteral("SUPABASE_URL"), stub.url().toString()},
                             {QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("anon-key")}}};
    ServiceConfig config{&bundle};

    // The fakes are shared between the fixture and the coordinator, so a test can change their
    // behaviour and read their recorded calls while the coordinator uses them.
    std::shared_ptr<test::FakeRecorder> recorder = std::make_shared<test::FakeRecorder>(dir.path());
    std::shared_ptr<test::FakeEngine> engine = std::make_shared<test::FakeEngine>();
    std::shared_ptr<test::FakePostProcessor> postProcessor = std::make_shared<test::FakePostProcessor>();
    std::shared_ptr<test::FakePasteClient> paste = std::make_shared<test::FakePasteClient>();
    // Every failure told, in order.
    std::vector<TranscriptionCoordinator::Failure> told;
    // Declared after everything it refers to, so with normal destruction order it is destroyed
    // first; tests also reset it by hand to stand for the application quitting.
    std::unique_ptr<TranscriptionCoordinator> coordinator_;
    // Case names in the order the stateChanged signal reported them.
    QStringList states;
    int lastTranscriptionChanges = 0;
};

TEST_F(CoordinatorTest, OneDictationFromStartToPaste)
{
    // The recorder's start stays pending until start.give(), so the test can look at the state
    // between the press and the microphone opening.
    recorder->holdStart = true;
    QFuture<void> start = coordinator().startRecording();
    // Recording is shown before the recorder runs; the start returns once it runs.
    EXPECT_EQ(coordinator().state(), TranscriptionState::recording());
    settle();
    // Even after the event loop has run, the start is still pending, because the held recorder has
    // not yet started.
    EXPECT_FALSE(start.isFinished());
    recorder->start.give();
    EXPECT_TRUE(succeeded(start));

    EXPECT_TRUE(succeeded(coordinator().stopRecording()));
    // A plain dictation goes through exactly these four states, each reported once.
    EXPECT_EQ(states, (QStringList{"recording", "processing", "transcribing", "completed"}));
    EXPECT_EQ(recorder->calls, (QStringList{"start", "stop"}));
    ASSERT_EQ(engine->recordings.size(), 1u);
    // The engine gets the file the recorder just wrote.
    EXPECT_EQ(engine->recordings.front().fileURL().toLocalFile(), recorder->lastFile);
    EXPECT_EQ(postProcessor->texts, QStringList{"hello world"});
    // The fake post-processor appends " (corrected)" to what it is given, so this shows the text
    // step ran on the engine's "hello world".
    EXPECT_EQ(coordinator().lastTranscription(), QStringLiteral("hello world (corrected)"));
    EXPECT_EQ(paste->pasted, QStringList{"hello world (corrected)"});
    // Resuming media happens after the stop's future completes, hence the wait rather than a
    // direct comparison.
    EXPECT_TRUE(test::waitUntil([&] {
        return players.calls == QStringList{"Pause music", "Play music"};
    })) << players.calls.join(", ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(recorder->lastFile)) << "a recording is kept unless ephemeral audio is on";

    // The corrected text makes a new result that carries the engine's facts on.
    const TranscriptionResult& result = *coordinator().state().result();
    EXPECT_EQ(result.text().content(), QStringLiteral("hello world (corrected)"));
    // Correcting the text makes a new result with its own identifier, unlike the preset step,
    // which keeps the identifier it rewrote.
    EXPECT_NE(result.id(), engine->lastResult->id());
    EXPECT_EQ(result.language(), QStringLiteral("en"));
    EXPECT_EQ(result.modelUsed(), QStringLiteral("supabase:openai:whisper-1"));
    EXPECT_EQ(result.processingDuration(), Duration(1.5));
    EXPECT_EQ(result.metadata().segments, engine->lastResult->metadata().segments);
    EXPECT_EQ(result.metadata().audioRecordingId, engine->recordings.front().id());
    EXPECT_EQ(result.metadata().languageDetected, QStringLiteral("en"));
    EXPECT_EQ(result.createdAt(), engine->lastResult->createdAt());
    EXPECT_EQ(result.metadata().processingCompletedAt, result.createdAt());
    // The start is derived from the completion time and the 1.5 s processing duration: for a
    // result created at 12:00:00.000 the start is 11:59:58.500.
    EXPECT_EQ(result.metadata().processingStartedAt, result.createdAt().addMSecs(-1500));

    // The length logged is that of the pasted text: "hello world" (11) plus a space (1) plus
    // "(corrected)" (11) gives 23.
    EXPECT_EQ(logLines(),
              (QStringList{"Media paused", "Recording started", "Recording stopped: recording_1.m4a",
                           "Engine transcribed: model=supabase:openai:whisper-1", "Media resumed",
                           "Transcription completed: 23 chars"}));
}

TEST_F(CoordinatorTest, AFailingPostProcessingStepKeepsTheText)
{
    // A text step that throws leaves the engine's result in place rather than failing the
    // dictation; the failure is only logged.
    postProcessor->error = errorOf(TranscriptionTextError::empty());
    EXPECT_TRUE(succeeded(dictate()));
    EXPECT_EQ(coordinator().state().kind(), Kind::Completed);
    EXPECT_EQ(coordinator().lastTranscription(), QStringLiteral("hello world"));
    // The result is the engine's own, identifier included, since no corrected result was made.
    EXPECT_EQ(coordinator().state().result()->id(), engine->lastResult->id());
    EXPECT_TRUE(logLines().contains(QStringLiteral("Post-processing failed: Transcription text cannot be empty")));
}

TEST_F(CoordinatorTest, WithoutPostProcessorTheEngineResultIsTheDictation)
{
    // Must come before any other coordinator() call, as the coordinator is built only once.
    coordinator(false);
    EXPECT_TRUE(succeeded(dictate()));
    // With no post-processor the whole engine result, not only its text, becomes the dictation's
    // result.
    EXPECT_EQ(*coordinator().state().result(), *engine->lastResult);
    EXPECT_TRUE(postProcessor->texts.isEmpty());
}

TEST_F(CoordinatorTest, ThePresetStepRewritesWithTheSelectedBuiltInPreset)
{
    presets.selectPreset(TranscriptionPreset::Email);
    // The padding in processedText is there to show that the rewrite is validated and trimmed
    // before use.
    stub.enqueue(StubResponse::json(200, R"({"processedText":"  Dear team, hello world.  ","preset":"email"})"));
    coordinator(false);
    EXPECT_TRUE(succeeded(dictate()));

    ASSERT_EQ(stub.requestCount(), 1);
    const test::RecordedRequest sent = stub.requests().front();
    EXPECT_EQ(sent.path(), QStringLiteral("/functions/v1/process-preset"));
    EXPECT_EQ(sent.header("authorization"), QByteArray("Bearer anon-key"));
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    // With no post-processor the request carries the engine's text unchanged.
    EXPECT_EQ(body.value("text"), QStringLiteral("hello world"));
    EXPECT_EQ(body.value("preset"), QStringLiteral("email"));
    // Grammar correction is off in fresh settings, and the request says so explicitly.
    EXPECT_EQ(body.value("grammarCorrection"), false);
    EXPECT_FALSE(body.contains("customInstructions"));

    // The rewrite is validated (so trimmed) and keeps the identifier of the result it rewrote.
    const TranscriptionResult& result = *coordinator().state().result();
    EXPECT_EQ(result.text().content(), QStringLiteral("Dear team, hello world."));
    EXPECT_EQ(result.id(), engine->lastResult->id());
    EXPECT_EQ(result.metadata(), engine->lastResult->metadata());
    EXPECT_EQ(paste->pasted, QStringList{"Dear team, hello world."});
    // The manual clock does not move during this test, so the measured preset time is 0.0s.
    EXPECT_TRUE(logLines().contains(QStringLiteral("Preset processing complete: preset=email, time=0.0s")));
}

// Whichever step the text last came from, a server's control characters are
// neither published nor pasted.
TEST_F(CoordinatorTest, WhatIsPublishedAndPastedHoldsNoControlCharacters)
{
    // QChar(0) is built apart, since a NUL inside a string literal would end the literal.
    const QString nul(QChar(0));
    const struct {
        const char* name;
        QString engineText;
        QString corrected;  // what the text step adds
        std::optional<QString> presetRewrite;
        QString published;
    } cases[] = {
        {"engine", "before" + nul + "after \u001b[31mred\u0007", QString(), std::nullopt, "beforeafter [31mred"},
        {"text step", "hello world", "\r\nsent\u0085\r", std::nullopt, "hello world\nsent"},
        {"preset", "hello world", " (corrected)", QStringLiteral("\u009b2JDear team,\r\nhello\u001b[0m"),
         "2JDear team,\nhello[0m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->text = c.engineText;
        postProcessor->suffix = c.corrected;
        // Clears queued replies and recorded requests from the case before, so an unused reply
        // cannot answer this case.
        stub.reset();
        if (c.presetRewrite) {
            // Grammar sends a request whose reply carries the rewrite; Raw with grammar correction
            // off sends none.
            presets.selectPreset(TranscriptionPreset::Grammar);
            QJsonObject reply{{"processedText", *c.presetRewrite}, {"preset", "grammar"}};
            stub.enqueue(StubResponse::json(200, QJsonDocument(reply).toJson()));
        } else {
            presets.selectPreset(TranscriptionPreset::Raw);
        }
        // Cleared so each case checks that exactly its own text was pasted, once.
        paste->pasted.clear();
        EXPECT_TRUE(succeeded(dictate()));
        ASSERT_EQ(coordinator().state().kind(), Kind::Completed);
        EXPECT_EQ(coordinator().state().result()->text().content(), c.published);
        EXPECT_EQ(coordinator().lastTranscription(), c.published);
        EXPECT_EQ(paste->pasted, QStringList{c.published});
    }

    // A reply of nothing but controls is an empty transcription: the
    // dictation fails, nothing is pasted, and the recording stays for a retry.
    presets.selectPreset(TranscriptionPreset::Raw);
    // After control characters are removed nothing is left, so the text fails validation as empty.
    engine->text = "\u0007" + nul + "\u001b";
    postProcessor->suffix.clear();
    paste->pasted.clear();
    EXPECT_EQ(failureDescription(dictate()), "Transcription text cannot be empty");
    EXPECT_EQ(coordinator().state().errorDescription(), "Transcription text cannot be empty");
    EXPECT_TRUE(paste->pasted.isEmpty());
    // The failure keeps the recording, and its file stays on disk, so the dictation can be sent
    // again.
    ASSERT_TRUE(coordinator().keptRecording());
    EXPECT_TRUE(QFileInfo::exists(coordinator().keptRecording()->fileURL().toLocalFile()));
}

TEST_F(CoordinatorTest, APresetStepThatFailsOrIsNotWantedKeepsTheText)
{
    const CustomPreset custom = addHaiku();

    struct Case {
        const char* name;
        std::function<void()> arrange;
        int requests;
        QStringList failures;
    };
    const std::vector<Case> cases{
        {"raw", [&] { presets.selectPreset(TranscriptionPreset::Raw); }, 0, {}},
        // The custom selection leaves "meeting" behind it; it is not applied either.
        {"custom preset selected",
         [&] {
             presets.selectPreset(TranscriptionPreset::Meeting);
             presets.selectCustomPreset(custom);
         },
         0,
         {}},
        {"server error",
         [&] {
             presets.selectPreset(TranscriptionPreset::Grammar);
             // Three 500 replies and three expected requests: a server error is tried three times
             // before the preset step gives up.
             stub.enqueue(StubResponse::reply(500, "busy"), 3);
         },
         3,
         {"Preset processing failed: Server error: 500"}},
        {"empty rewrite",
         [&] {
             presets.selectPreset(TranscriptionPreset::Meeting);
             // A rewrite of only whitespace fails validation after one request; this failure is
             // not retried.
             stub.enqueue(StubResponse::json(200, R"({"processedText":" \n ","preset":"meeting"})"));
         },
         1,
         {"Preset processing failed: Transcription text cannot be empty"}},
    };
    QStringList notApplied;  // what the coordinator tells of each preset that failed
    // Connected before the loop, so the same handler collects notices for every case; each case
    // clears the list first.
    QObject::connect(&coordinator(), &TranscriptionCoordinator::presetNotApplied,
                     [&](TranscriptionPreset preset, const QString& reason) {
                         notApplied << QStringLiteral("Preset processing failed: ") + reason;
                         // The signal names the preset that failed, which here is always the one
                         // currently selected.
                         EXPECT_EQ(preset, presets.selectedPreset());
                     });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub.reset();
        notApplied.clear();
        c.arrange();
        // Taking the log size first lets the check below look only at the lines this case wrote.
        const qsizetype before = logLines().size();
        EXPECT_TRUE(succeeded(dictate()));
        EXPECT_EQ(stub.requestCount(), c.requests);
        EXPECT_EQ(coordinator().state().kind(), Kind::Completed);
        // Whether the preset step was skipped or failed, the corrected text from the
        // post-processor is what remains.
        EXPECT_EQ(coordinator().lastTranscription(), QStringLiteral("hello world (corrected)"));
        EXPECT_EQ(logLines().mid(before).filter(QStringLiteral("Preset processing")), c.failures);
        EXPECT_EQ(notApplied, c.failures);
    }
}

TEST_F(CoordinatorTest, TheRecordingGoesToTheEngineInTheChosenLanguage)
{
    const struct {
        const char* stored;
        std::optional<QString> sent;
    } cases[] = {
        {"auto", std::nullopt},
        {"de", "de"},
        {"ja", "ja"},
        {"EN", std::nullopt},  // a code that names no language reads as Auto-detect
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.setTranscriptionLanguage(QString::fromLatin1(c.stored));
        // The fake records one language per transcription, so after each dictation the list holds
        // exactly that dictation's value.
        engine->languages.clear();
        EXPECT_TRUE(succeeded(dictate()));
        EXPECT_EQ(engine->languages, std::vector<std::optional<QString>>{c.sent});
    }
}

// "Correct Grammar Automatically" goes with every preset step, and with None
// it is a step of its own. A custom preset's instructions are not applied:
// the step runs as with None, and the user is told once per dictation.
TEST_F(CoordinatorTest, GrammarCorrectionFollowsTheSettingWhateverThePreset)
{
    const CustomPreset custom = addHaiku();
    QStringList customNotices;
    // Records the custom preset's name each time the coordinator reports it was not applied.
    QObject::connect(&coordinator(), &TranscriptionCoordinator::customPresetNotApplied,
                     [&](const QString& name) { customNotices << name; });

    const struct {
        const char* name;
        TranscriptionPreset preset;
        bool custom;
        bool grammar;
        std::optional<QString> sent;  // the preset of the request, if one is sent
    } cases[] = {
        {"none", TranscriptionPreset::Raw, false, false, std::nullopt},
        {"none with grammar", TranscriptionPreset::Raw, false, true, "raw"},
        {"email", TranscriptionPreset::Email, false, false, "email"},
        {"email with grammar", TranscriptionPreset::Email, false, true, "email"},
        {"custom", TranscriptionPreset::Meeting, true, false, std::nullopt},
        {"custom with grammar", TranscriptionPreset::Meeting, true, true, "raw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presets.selectPreset(c.preset);
        // Selecting the custom preset after a built-in one leaves that built-in one as the
        // selected built-in preset, which must not be applied either.
        if (c.custom)
            presets.selectCustomPreset(custom);
        settings.setGrammarCorrectionEnabled(c.grammar);
        stub.reset();
        customNotices.clear();
        if (c.sent)
            stub.enqueue(StubResponse::json(200, R"({"processedText":"Hello, world.","preset":")" + c.sent->toUtf8() + "\"}"));

        EXPECT_TRUE(succeeded(dictate()));
        // One notice per dictation that had a custom preset selected, whatever the grammar
        // setting.
        EXPECT_EQ(customNotices, c.custom ? QStringList{"Haiku"} : QStringList());
        ASSERT_EQ(stub.requestCount(), c.sent ? 1 : 0);
        EXPECT_EQ(coordinator().lastTranscription(), c.sent ? "Hello, world." : "hello world (corrected)");
        if (!c.sent)
            continue;
        const QJsonObject body = QJsonDocument::fromJson(stub.requests().front().body).object();
        EXPECT_EQ(body.value("preset"), *c.sent);
        EXPECT_EQ(body.value("grammarCorrection"), c.grammar);
        EXPECT_FALSE(body.contains("customInstructions"));
    }

    // Grammar correction alone that fails is told as the grammar preset's failure.
    presets.selectPreset(TranscriptionPreset::Raw);
    settings.setGrammarCorrectionEnabled(true);
    stub.reset();
    // Three failing replies, one for each of the three tries the preset step makes.
    stub.enqueue(StubResponse::reply(500, "busy"), 3);
    std::vector<TranscriptionPreset> notApplied;
    QObject::connect(&coordinator(), &TranscriptionCoordinator::presetNotApplied,
                     [&](TranscriptionPreset preset, const QString&) { notApplied.push_back(preset); });
    EXPECT_TRUE(succeeded(dictate()));
    EXPECT_EQ(coordinator().lastTranscription(), "hello world (corrected)");
    // The request named "raw", yet the failure is reported as Grammar, the preset the user
    // effectively asked for.
    EXPECT_EQ(notApplied, std::vector{TranscriptionPreset::Grammar});
}

TEST_F(CoordinatorTest, AStartIsRefusedWhileRecordingAndLeavesTheRecordingAlone)
{
    ASSERT_TRUE(succeeded(coordinator().startRecording()));
    // Snapshots taken so that the refused start can be shown to leave the recorder and the state
    // trace unchanged.
    const QStringList recorderCalls = recorder->calls;
    const qsizetype stateChanges = states.size();

    // The second start fails at once, without touching the recording under way.
    EXPECT_EQ(failureDescription(coordinator().startRecording()), QStringLiteral("Recording is already in progress"));
    EXPECT_EQ(logLines().last(), QStringLiteral("Cannot start recording in state: recording"));
    settle();
    EXPECT_EQ(states.size(), stateChanges);
    EXPECT_EQ(recorder->calls, recorderCalls);

    // The refusal did not disturb the first recording, which still stops and completes normally.
    EXPECT_TRUE(succeeded(coordinator().stopRecording())) << "the recording goes on to its end";
    EXPECT_EQ(coordinator().state().kind(), Kind::Completed);
}

// Dictating sentence by sentence: each dictation records from its press while
// the ones before it are transcribed; their texts are pasted in the order
// they were spoken, each once, however their transcriptions overtake each
// other, and media plays again only once the last one has ended.
TEST_F(CoordinatorTest, ANewDictationRecordsWhileTheLastOnesAreTranscribedAndTheTextsArePastedInOrder)
{
    holdNumberedAnswers();
    std::vector<QFuture<void>> stops;
    // Three dictations, each pressed while the ones before it are still waiting for the engine.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(succeeded(coordinator().startRecording())) << "it records at once";
        EXPECT_EQ(coordinator().state().kind(), Kind::Recording);
        // The first dictation has nothing being transcribed before it; from the second on, earlier
        // ones are.
        EXPECT_EQ(coordinator().isTranscribing(), i > 0);
        stops.push_back(coordinator().stopRecording());
        // Waiting until this dictation's request has reached the engine keeps answers[i] aligned
        // with dictation i.
        ASSERT_TRUE(test::waitUntil([&] { return engine->answers.size() == std::size_t(i) + 1; }));
    }
    EXPECT_EQ(recorder->calls, (QStringList{"start", "stop", "start", "stop", "start", "stop"}));
    // No "completed" appears, since every answer is still held.
    EXPECT_EQ(states, (QStringList{"recording", "processing", "transcribing", "recording", "processing",
                                   "transcribing", "recording", "processing", "transcribing"}));

    // The last comes back first, then the first: the first is pasted, the
    // last waits for the second.
    engine->respond(2);
    // The third text is back but the first and second are not, so nothing can be pasted yet.
    settle();
    EXPECT_TRUE(paste->pasted.isEmpty());
    // The third dictation's stop stays pending until its text is pasted.
    EXPECT_FALSE(stops[2].isFinished());
    EXPECT_TRUE(succeeded(coordinator().startRecording())) << "a fourth dictation records meanwhile";
    engine->respond(0);
    // Once the first text is back it is pasted; the third still waits for the second.
    ASSERT_TRUE(pasted(1));
    settle();
    EXPECT_EQ(paste->pasted, QStringList{"hello world 1"});
    EXPECT_EQ(coordinator().lastTranscription(), QStringLiteral("hello world 1"));
    // A text pasted while a recording is under way does not replace the shown recording state.
    EXPECT_EQ(coordinator().state().kind(), Kind::Recording) << "the recording under way is what is shown";
    // Media stays paused while the fourth dictation records and the second is still being
    // transcribed.
    EXPECT_EQ(players.calls, QStringList{"Pause music"}) << "media stays paused";
    EXPECT_TRUE(succeeded(coordinator().cancel())) << "the fourth is cancelled";
    // Cancelling the recording under way leaves the shown state on the dictation still being
    // transcribed.
    EXPECT_EQ(coordinator().state().kind(), Kind::Transcribing) << "the second is still being transcribed";
    EXPECT_EQ(players.calls, QStringList{"Pause music"});

    // The second text frees the third as well, so both are pasted now, in order.
    engine->respond(1);
    for (const QFuture<void>& stop : stops)
        EXPECT_TRUE(succeeded(stop));
    EXPECT_EQ(paste->pasted, (QStringList{"hello world 1", "hello world 2", "hello world 3"}));
    EXPECT_EQ(coordinator().lastTranscription(), QStringLiteral("hello world 3"));
    ASSERT_EQ(coordinator().state().kind(), Kind::Completed);
    EXPECT_EQ(coordinator().state().result()->text().content(), QStringLiteral("hello world 3"));
    EXPECT_FALSE(coordinator().isTranscribing());
    // Media plays again only after the last dictation has ended, and once.
    EXPECT_TRUE(test::waitUntil([&] { return players.calls == QStringList{"Pause music", "Play music"}; }))
        << players.calls.join(", ").toStdString();
    // Each of the three transcriptions logged its completion; the cancelled fourth logged none.
    EXPECT_EQ(logLines().filter(QStringLiteral("Transcription completed")).size(), 3);
}

// A dictation that fails is told at once, with the recording it kept, and the
// ones after it go on; what the state shows in the end is how the last one ended.
TEST_F(CoordinatorTest, AFailureIsToldWithoutStoppingTheDictationsAfterIt)
{
    holdNumberedAnswers();
    const QFuture<void> first = dictate();
    ASSERT_TRUE(test::waitUntil([&] { return engine->answers.size() == 1; }));
    const QFuture<void> second = dictate();
    ASSERT_TRUE(test::waitUntil([&] { return engine->answers.size() == 2; }));
    ASSERT_TRUE(succeeded(coordinator().startRecording()));

    // The first dictation fails while the second waits and a third is recording.
    engine->answers[0].fail(errorOf(TranscriptionEngineError::apiError(500, "upstream down")));
    // The failure reaches the caller of that dictation's stop with the engine's error description.
    EXPECT_EQ(failureDescription(first), QStringLiteral("Server error (500): upstream down"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(errorDescription(told.front().error), QStringLiteral("Server error (500): upstream down"));
    ASSERT_TRUE(told.front().kept);
    // The recording handed to the engine for this dictation is the one kept for a retry.
    EXPECT_EQ(*told.front().kept, engine->recordings[0]);
    // A failure of an earlier dictation does not change the shown state while a later one is
    // recording.
    EXPECT_EQ(coordinator().state().kind(), Kind::Recording);

    engine->respond(1);
    // The second text is pasted without waiting for the failed first one.
    EXPECT_TRUE(succeeded(second));
    EXPECT_EQ(paste->pasted, QStringList{"hello world 2"});
    // The recording under way is too short; it fails and is told in turn, the last word.
    recorder->stopError = errorOf(AudioRecorderError::recordingTooShort(0.4));
    EXPECT_FALSE(succeeded(coordinator().stopRecording()));
    ASSERT_EQ(told.size(), 2u);
    // A recorder that fails its stop hands over no recording, so there is nothing to keep.
    EXPECT_FALSE(told.back().kept);
    // This dictation ended last, so its failure is what the state shows.
    EXPECT_EQ(coordinator().state().errorDescription(), QStringLiteral("Recording too short: 0.4s"));
    EXPECT_TRUE(test::waitUntil([&] { return players.calls.last() == QStringLiteral("Play music"); }));
}

// The overlay's cancel ends the recording under way, the tray's Cancel
// Transcription the dictations being transcribed: each only what it names.
TEST_F(CoordinatorTest, CancelAndCancelTranscriptionsEachEndOnlyWhatTheyName)
{
    engine->hold = true;
    const QFuture<void> transcribed = dictate();
    // answer.isHeld() shows the transcription request has reached the engine and is pending.
    ASSERT_TRUE(test::waitUntil([&] { return engine->answer.isHeld(); }));
    ASSERT_TRUE(succeeded(coordinator().startRecording()));

    // cancel() ends only the recording under way.
    EXPECT_TRUE(succeeded(coordinator().cancel()));
    EXPECT_EQ(recorder->calls.last(), QStringLiteral("cancel"));
    EXPECT_EQ(coordinator().state().kind(), Kind::Transcribing);
    // The transcription in progress was not touched by that cancel.
    EXPECT_FALSE(engine->answer.wasCanceled());
    engine->respond();
    EXPECT_TRUE(succeeded(transcribed));
    EXPECT_EQ(paste->pasted, QStringList{"hello world (corrected)"});

    // Waiting for media to resume makes the next dictation start from a resumed state.
    EXPECT_TRUE(test::waitUntil([&] { return players.calls.last() == QStringLiteral("Play music"); }));
    const QFuture<void> dropped = dictate();
    ASSERT_TRUE(test::waitUntil([&] { return engine->answer.isHeld(); }));
    ASSERT_TRUE(succeeded(coordinator().startRecording()));
    ASSERT_TRUE(coordinator().isTranscribing());
    const qsizetype mediaCalls = players.calls.size();
    // cancelTranscriptions ends the transcriptions but not the recording under way.
    coordinator().cancelTranscriptions();
    EXPECT_TRUE(test::waitUntil([&] { return engine->answer.wasCanceled(); })) << "the transfer ends";
    EXPECT_TRUE(test::waitUntil([&] { return dropped.isFinished(); }));
    // The dropped dictation's stop ends cancelled, not failed.
    EXPECT_TRUE(dropped.isCanceled());
    EXPECT_FALSE(coordinator().isTranscribing());
    EXPECT_EQ(coordinator().state().kind(), Kind::Recording) << "the recording goes on";
    settle();
    // The recording is still under way, so media must not resume yet.
    EXPECT_EQ(players.calls.mid(mediaCalls).filter(QStringLiteral("Play")), QStringList{})
        << "media waits for the recording";
    // With answers no longer held, the recording in progress is transcribed and pasted normally.
    engine->hold = false;
    EXPECT_TRUE(succeeded(coordinator().stopRecording()));
    EXPECT_EQ(paste->pasted.size(), 2);
}

// A text that has come back waits for a dictation before it only as long as
// that one's first request can last, counted from when it was sent; then it
// is pasted without it, and the late one's own text when it comes, or its
// failure is told.
TEST_F(CoordinatorTest, ATextWaitsForAnEarlierDictationOnlyAsLongAsItsRequestCanLast)
{
    holdNumberedAnswers();
    const auto sent = [&](std::size_t count) { return test::waitUntil([&] { return engine->answers.size() == count; }); };
    // kLongestWaitForEarlierText bounds how long a text that has come back waits for an earlier
    // dictation.
    const auto limit = TranscriptionCoordinator::kLongestWaitForEarlierText;
    ASSERT_EQ(limit, 60s);

    const QFuture<void> hung = dictate();
    ASSERT_TRUE(sent(1));
    // The first request was sent at time 0; the next two are sent at 30 s.
    scheduler.advance(30s);
    dictate();
    dictate();
    ASSERT_TRUE(sent(3));
    engine->respond(2);
    // At 59.999 s the first dictation may still answer, so the third text keeps waiting.
    scheduler.advance(limit - 30s - 1ms);
    settle();
    EXPECT_TRUE(paste->pasted.isEmpty()) << "the first may still answer";

    // At 60 s the wait for the first is over, but the second was sent at 30 s and can be waited
    // for until 90 s.
    scheduler.advance(1ms);
    settle();
    EXPECT_TRUE(paste->pasted.isEmpty()) << "the second, sent 30 s later, is still waited for";
    // The second text frees the third; both are pasted without waiting for the first.
    engine->respond(1);
    ASSERT_TRUE(pasted(2));
    EXPECT_EQ(paste->pasted, (QStringList{"hello world 2", "hello world 3"}));
    // The first dictation is still pending, so the state stays on transcribing.
    EXPECT_EQ(coordinator().state().kind(), Kind::Transcribing) << "the first is still on its way";
    EXPECT_TRUE(coordinator().isTranscribing());

    // Texts after it no longer wait, and its own is pasted when it comes.
    dictate();
    ASSERT_TRUE(sent(4));
    // A fourth text goes out at once, since the first is no longer waited for.
    engine->respond(3);
    ASSERT_TRUE(pasted(3));
    // The late first text is pasted when it comes, after those that passed it.
    engine->respond(0);
    EXPECT_TRUE(succeeded(hung));
    EXPECT_EQ(paste->pasted, (QStringList{"hello world 2", "hello world 3", "hello world 4", "hello world 1"}));
    EXPECT_EQ(coordinator().state().kind(), Kind::Completed);
    // The passing over is logged once, with the first recording's file name.
    EXPECT_EQ(logLines().filter(QStringLiteral("No text yet for recording_1.m4a, 60 s after it was sent")).size(), 1)
        << logLines().join("\n").toStdString();

    // One passed over that fails in the end is told, with the recording it kept.
    const QFuture<void> failing = dictate();
    dictate();
    ASSERT_TRUE(sent(6));
    engine->respond(5);
    // The fifth dictation is passed over when its limit runs out, which frees the sixth text.
    scheduler.advance(limit);
    ASSERT_TRUE(pasted(5));
    EXPECT_EQ(paste->pasted.last(), QStringLiteral("hello world 6"));
    // The fifth dictation fails after it was passed over.
    engine->answers[4].fail(errorOf(TranscriptionEngineError::network(
        errorOf(URLLoadingError(URLLoadingError::Code::TimedOut)))));
    EXPECT_FALSE(succeeded(failing));
    ASSERT_EQ(told.size(), 1u);
    ASSERT_TRUE(told.front().kept);
    EXPECT_EQ(*told.front().kept, engine->recordings[4]);
    // Nothing is pasted again after the failure; the total stays five.
    EXPECT_EQ(paste->pasted.size(), 5) << "each once";
}

// Cancel Transcription ends what is still being transcribed, quietly; the
// texts that have come back are pasted at once, in their order.
TEST_F(CoordinatorTest, CancelTranscriptionsPastesTheTextsThatCameBack)
{
    holdNumberedAnswers();
    std::vector<QFuture<void>> stops;
    for (int i = 0; i < 4; ++i)
        stops.push_back(dictate());
    ASSERT_TRUE(test::waitUntil([&] { return engine->answers.size() == 4; }));
    // The second and third texts are back; the first and fourth are not.
    engine->respond(2);
    engine->respond(1);
    settle();
    // Nothing is pasted yet, since the first dictation is still pending.
    ASSERT_TRUE(paste->pasted.isEmpty());

    coordinator().cancelTranscriptions();
    // The texts already back are pasted within the call itself, with no wait, and in their order.
    EXPECT_EQ(paste->pasted, (QStringList{"hello world 2", "hello world 3"}));
    EXPECT_TRUE(test::waitUntil([&] { return engine->answers[0].wasCanceled() && engine->answers[3].wasCanceled(); }))
        << "the transfers under way end";
    EXPECT_TRUE(succeeded(stops[1]));
    EXPECT_TRUE(succeeded(stops[2]));
    EXPECT_TRUE(test::waitUntil([&] { return stops[0].isFinished() && stops[3].isFinished(); }));
    EXPECT_TRUE(stops[0].isCanceled());
    EXPECT_TRUE(stops[3].isCanceled());
    // Dictations ended by this cancel are dropped quietly: no failure is reported.
    EXPECT_TRUE(told.empty()) << "nothing is told";
    EXPECT_FALSE(coordinator().isTranscribing());
    // With the transcriptions gone, the state shows the last text that was pasted.
    ASSERT_EQ(coordinator().state().kind(), Kind::Completed);
    EXPECT_EQ(coordinator().lastTranscription(), QStringLiteral("hello world 3"));
    settle();
    EXPECT_EQ(paste->pasted.size(), 2) << "nothing more comes";
}

// Quitting: what came back is pasted, even behind one that has not; the
// other dictations are dropped, their recordings (and the one under way,
// closed) kept unless audio is ephemeral, and the quit says what it dropped.
TEST_F(CoordinatorTest, QuittingPastesWhatCameBackAndKeepsWhatItDrops)
{
    for (const bool ephemeral : {false, true}) {
        SCOPED_TRACE(ephemeral ? "ephemeral" : "kept");
        // Each pass builds a new coordinator, and the lists indexed by answer number start empty
        // again.
        coordinator_.reset();
        settings.setEphemeralAudioForCloud(ephemeral);
        paste->pasted.clear();
        engine->answers.clear();
        engine->recordings.clear();
        holdNumberedAnswers();
        dictate();
        dictate();
        ASSERT_TRUE(test::waitUntil([&] { return engine->answers.size() == 2; }));
        // The second text is back, the first is still pending, and a third dictation starts
        // recording.
        engine->respond(1);
        ASSERT_TRUE(succeeded(coordinator().startRecording()));
        settle();
        // Nothing is pasted yet, since the second text is waiting for the first.
        ASSERT_TRUE(paste->pasted.isEmpty());

        const QFuture<TranscriptionCoordinator::Unfinished> quit = coordinator().finishBeforeQuit();
        ASSERT_TRUE(test::waitUntil([&] { return quit.isFinished(); }));
        const TranscriptionCoordinator::Unfinished unfinished = quit.result();
        // On quit, texts already back are pasted, even those behind one still pending.
        EXPECT_EQ(paste->pasted, QStringList{"hello world 2"});
        EXPECT_TRUE(test::waitUntil([&] { return engine->answers[0].wasCanceled(); }));
        // The dropped first transcription and the recording under way count as two unfinished
        // dictations.
        EXPECT_EQ(unfinished.dictations, 2);
        if (ephemeral) {
            EXPECT_TRUE(unfinished.kept.isEmpty());
            // With ephemeral audio the recording under way is cancelled rather than stopped, and
            // nothing is kept.
            EXPECT_EQ(recorder->calls.last(), QStringLiteral("cancel"));
        } else {
            ASSERT_EQ(unfinished.kept.size(), 2);
            EXPECT_EQ(unfinished.kept[0], engine->recordings[0]);
            // The recording under way was closed with a stop so that its file can be kept.
            EXPECT_EQ(unfinished.kept[1].fileURL().toLocalFile(), recorder->lastFile) << "the recording under way";
            EXPECT_EQ(recorder->calls.last(), QStringLiteral("stop"));
        }
        for (const AudioRecording& recording : engine->recordings)
            EXPECT_EQ(QFileInfo::exists(recording.fileURL().toLocalFile()), !ephemeral);
        coordinator_.reset();
        EXPECT_TRUE(test::waitUntil([&] { return players.calls.last() == QStringLiteral("Play music"); }));
        // Destroying the coordinator after the quit sends no new request to the engine.
        EXPECT_EQ(engine->answers.size(), 2u) << "nothing more was sent";
    }

    // A start still waiting for the microphone has recorded nothing to keep.
    settings.setEphemeralAudioForCloud(false);
    recorder->holdStart = true;
    // The start waits for the microphone, which never opens.
    coordinator().startRecording();
    const QFuture<TranscriptionCoordinator::Unfinished> quit = coordinator().finishBeforeQuit();
    ASSERT_TRUE(test::waitUntil([&] { return quit.isFinished(); }));
    // A start still waiting has recorded nothing, so it adds no dictation to the count.
    EXPECT_EQ(quit.result().dictations, 0);
    EXPECT_EQ(recorder->calls.last(), QStringLiteral("cancel"));
}

// Quick presses: a start that comes while the recording before it is being
// closed is neither refused nor lost; it records once that close has ended,
// unless a stop or cancel withdraws it first.
TEST_F(CoordinatorTest, AStartWhileTheLastRecordingIsClosedRecordsOnceTheCloseHasEnded)
{
    enum class Close { TooShort, WaitsForTheMicrophone, Succeeds };
    enum class Then { Nothing, Stop, Cancel };
    struct Case {
        const char* name;
        Close close;
        Then then;  // before the close ends
        QStringList states;  // from the stop on
        QString started;  // how the waiting start ended: "" recorded, "cancelled", or the refusal
    };
    const std::vector<Case> cases{
        {"too short", Close::TooShort, Then::Nothing, {"processing", "recording"}, ""},
        {"the microphone had not opened", Close::WaitsForTheMicrophone, Then::Nothing, {"processing", "recording"}, ""},
        {"the recording goes to the engine", Close::Succeeds, Then::Nothing, {"processing", "recording"}, ""},
        {"a stop withdraws it", Close::TooShort, Then::Stop, {"processing", "failed"}, "cancelled"},
        {"a cancel withdraws it", Close::TooShort, Then::Cancel, {"processing", "idle"}, "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coordinator().reset();
        recorder->calls.clear();
        // For this case the first start is still waiting for the microphone when its stop comes.
        recorder->holdStart = c.close == Close::WaitsForTheMicrophone;
        // The close stays pending, so the next start arrives while the recording is being closed.
        recorder->holdStop = true;
        coordinator().startRecording();
        settle();
        // Cleared here so the expected states begin at the stop.
        states.clear();
        coordinator().stopRecording();
        const QFuture<void> next = coordinator().startRecording();
        // Only one waiting start is kept: after the close, a single "start" reaches the recorder.
        coordinator().startRecording();  // one start waits, however often it is asked for
        EXPECT_EQ(coordinator().state().kind(), Kind::Processing);
        if (c.then == Then::Stop) {
            // A stop withdraws the waiting start and itself succeeds; the close's own failure then
            // shows as failed.
            EXPECT_TRUE(succeeded(coordinator().stopRecording()));
        }
        if (c.then == Then::Cancel)
            coordinator().cancel();
        settle();
        // Without a stop or cancel, the waiting start is still pending until the close ends.
        EXPECT_EQ(next.isFinished(), c.then != Then::Nothing) << "it waits for the close";

        // Lets the start that waited for the microphone finish, so the close can proceed.
        if (c.close == Close::WaitsForTheMicrophone)
            recorder->start.give();
        recorder->holdStart = false;
        // The close has reached the recorder's stop, which is held.
        ASSERT_TRUE(test::waitUntil([&] { return recorder->stop.isHeld(); }));
        recorder->holdStop = false;
        if (c.close == Close::Succeeds)
            recorder->finishStop();
        else
            recorder->stop.fail(errorOf(AudioRecorderError::recordingTooShort(0.3)));
        ASSERT_TRUE(test::waitUntil([&] { return next.isFinished(); }));
        settle();
        const QString failure = failureDescription(next);
        // A start that ended cancelled without an error is mapped to "cancelled" for comparison.
        EXPECT_EQ(failure.isEmpty() && next.isCanceled() ? QStringLiteral("cancelled") : failure, c.started);
        EXPECT_EQ(states, c.states);
        // Only the recorder calls from the closing stop on are compared.
        const QStringList afterTheClose = recorder->calls.mid(recorder->calls.lastIndexOf("stop"));
        if (c.started.isEmpty()) {
            EXPECT_EQ(afterTheClose, (QStringList{"stop", "start"}));
            // The start that waited produced a normal recording that stops as usual.
            EXPECT_TRUE(succeeded(coordinator().stopRecording())) << "the new recording is stopped as usual";
        } else {
            EXPECT_FALSE(afterTheClose.contains("start")) << "nothing recorded that was withdrawn or refused";
        }
    }
}

TEST_F(CoordinatorTest, AFailedTranscriptionKeepsItsRecordingAndARetrySendsItAgain)
{
    engine->error = errorOf(TranscriptionEngineError::network(errorOf(URLLoadingError(URLLoadingError::Code::TimedOut))));
    EXPECT_FALSE(succeeded(dictate()));
    ASSERT_EQ(coordinator().state().kind(), Kind::Failed);
    ASSERT_TRUE(coordinator().keptRecording());
    // Copied, since the kept recording is cleared once a new dictation starts.
    const AudioRecording kept = *coordinator().keptRecording();
    EXPECT_EQ(kept, engine->recordings.back());
    EXPECT_TRUE(QFileInfo::exists(kept.fileURL().toLocalFile()));

    // A retry goes to the engine while the next dictation records, and its text is pasted.
    engine->error = nullptr;
    ASSERT_TRUE(succeeded(coordinator().startRecording()));
    // The kept recording exists only while the state is failed.
    EXPECT_FALSE(coordinator().keptRecording()) << "only the failed state keeps it";
    const qsizetype pausesBefore = players.calls.size();
    // Retrying while recording transcribes and pastes the kept recording without touching the new
    // recording.
    EXPECT_TRUE(succeeded(coordinator().retranscribe(kept)));
    EXPECT_EQ(engine->recordings.back(), kept);
    // The recording under way remains what the state shows.
    EXPECT_EQ(coordinator().state().kind(), Kind::Recording);
    EXPECT_EQ(paste->pasted, QStringList{"hello world (corrected)"});
    ASSERT_TRUE(succeeded(coordinator().stopRecording()));
    EXPECT_EQ(paste->pasted.size(), 2);
    EXPECT_EQ(coordinator().state().kind(), Kind::Completed);

    // Retrying when no dictation is under way ends in completed.
    EXPECT_TRUE(succeeded(coordinator().retranscribe(kept)));
    EXPECT_EQ(coordinator().state().kind(), Kind::Completed);
    EXPECT_EQ(paste->pasted.size(), 3);
    // A retry records nothing, so it asks no player to pause.
    EXPECT_EQ(players.calls.mid(pausesBefore).filter(QStringLiteral("Pause")), QStringList{})
        << "a retry records nothing, so it pauses no media";

    // A recorder that hands nothing over keeps nothing.
    recorder->stopError = errorOf(AudioRecorderError::recordingTooShort(0.5));
    EXPECT_FALSE(succeeded(dictate()));
    EXPECT_EQ(coordinator().state().kind(), Kind::Failed);
    // The stop failed with nothing handed over, so nothing is kept.
    EXPECT_FALSE(coordinator().keptRecording());
}

TEST_F(CoordinatorTest, AStopIsRefusedUnlessRecording)
{
    const auto expectRefused = [&](const char* state) {
        SCOPED_TRACE(state);
        ASSERT_EQ(coordinator().state().caseName(), QLatin1String(state));
        const QStringList recorderCalls = recorder->calls;
        const qsizetype stateChanges = states.size();
        const qsizetype logged = logLines().size();
        // Each refusal fails with the same error, whatever state the coordinator is in.
        EXPECT_EQ(failureDescription(coordinator().stopRecording()), QStringLiteral("No active recording to stop"));
        settle();
        EXPECT_EQ(recorder->calls, recorderCalls);
        EXPECT_EQ(states.size(), stateChanges);
        // A refused stop writes no log line, starts no recorder call and changes no state.
        EXPECT_EQ(logLines().size(), logged);
    };
    expectRefused("idle");
    EXPECT_TRUE(succeeded(dictate()));
    expectRefused("completed");

    recorder->holdStop = true;
    ASSERT_TRUE(succeeded(coordinator().startRecording()));
    // With the recorder's stop held, the dictation stays in processing.
    QFuture<void> stop = coordinator().stopRecording();
    expectRefused("processing");
    recorder->holdStop = false;
    engine->hold = true;
    recorder->finishStop();
    ASSERT_TRUE(test::waitUntil([&] { return engine->answer.isHeld(); }));
    // With the engine's answer held, the dictation stays in transcribing.
    expectRefused("transcribing");
    engine->error = errorOf(TranscriptionEngineError::invalidResponse());
    engine->respond();
    // The held answer ends in an error, so the dictation fails.
    EXPECT_EQ(failureDescription(stop), QStringLiteral("Invalid response from server"));
    expectRefused("failed");
}

TEST_F(CoordinatorTest, AFinishedDictationCanBeFollowedByAnother)
{
    EXPECT_TRUE(succeeded(dictate()));
    EXPECT_TRUE(succeeded(dictate()));
    // The same text twice: the state changed on the way, the last transcription did not.
    EXPECT_EQ(states,
              (QStringList{"recording", "processing", "transcribing", "completed", "recording", "processing",
                           "transcribing", "completed"}));
    // The second dictation's text equals the first, so the last transcription changed only once.
    EXPECT_EQ(lastTranscriptionChanges, 1);
    EXPECT_EQ(paste->pasted.size(), 2);

    engine->error = errorOf(TranscriptionEngineError::fileTooLarge());
    EXPECT_FALSE(succeeded(dictate()));
    // A failed dictation does not stop a later one from starting.
    EXPECT_EQ(coordinator().state().kind(), Kind::Failed);
    engine->error = nullptr;
    EXPECT_TRUE(succeeded(dictate()));
    EXPECT_EQ(coordinator().state().kind(), Kind::Completed);
}

TEST_F(CoordinatorTest, EachFailureReachesTheStateMappedForTheUser)
{
    enum class Stage { Start, Stop, Engine };
    struct Case {
        const char* name;
        Stage stage;
        std::exception_ptr error;
        QString shown;  // the failed state's description
        // nullopt means the state offers no recovery suggestion.
        std::optional<QString> suggestion;  // and recovery suggestion
        QString thrown;  // the description of what the caller receives
        // false only for an engine failure that the same recording cannot get past.
        bool retryCanSucceed = true;  // sending a kept recording again
    };
    // Its description comes from the engine error itself, so the case reads it rather than
    // spelling it out.
    const TranscriptionEngineError offline =
        TranscriptionEngineError::network(errorOf(URLLoadingError(URLLoadingError::Code::NotConnectedToInternet)));
    const std::vector<Case> cases{
        {"no microphone permission", Stage::Start,
         errorOf(AudioRecorderError(AudioRecorderError::Code::PermissionDenied)),
         "Microphone access denied. Allow it in your desktop's privacy or sound settings",
         "Allow Ondral to use the microphone in your desktop's privacy or sound settings", "Microphone access denied"},
        {"no input device", Stage::Start, errorOf(AudioRecorderError(AudioRecorderError::Code::DeviceUnavailable)),
         "Selected audio device is not available",
         "Check your microphone connection or select a different device in Settings.",
         "Selected audio device is not available"},
        {"too short", Stage::Stop, errorOf(AudioRecorderError::recordingTooShort(0.4)), "Recording too short: 0.4s",
         "Record for at least one second.", "Recording too short: 0.4s"},
        {"server error", Stage::Engine, errorOf(TranscriptionEngineError::apiError(500, "upstream down")),
         "Server error (500): upstream down", std::nullopt, "Server error (500): upstream down"},
        {"forbidden", Stage::Engine, errorOf(TranscriptionEngineError::apiError(403, "quota")),
         "API Error (403): quota", std::nullopt, "API Error (403): quota"},
        {"unauthorized", Stage::Engine, errorOf(TranscriptionEngineError::unauthorized()),
         "Unauthorized: Check your API key", std::nullopt, "Unauthorized: Check your API key"},
        {"file too large", Stage::Engine, errorOf(TranscriptionEngineError::fileTooLarge()),
         "Audio processing failed: File too large", std::nullopt, "Audio processing failed: File too large", false},
        {"invalid response", Stage::Engine, errorOf(TranscriptionEngineError::invalidResponse()),
         "Invalid response from server", std::nullopt, "Invalid response from server"},
        {"rate limited", Stage::Engine, errorOf(TranscriptionEngineError::rateLimited(30.0)),
         "Rate limited. Retry after 30.0s", std::nullopt, "Rate limited. Retry after 30.0s"},
        {"offline", Stage::Engine, errorOf(offline), offline.description(), std::nullopt, offline.description()},
        {"empty text", Stage::Engine, errorOf(TranscriptionTextError::empty()), "Transcription text cannot be empty",
         std::nullopt, "Transcription text cannot be empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only one stage fails per case; the others are cleared so no error carries over from the
        // case before.
        recorder->startError = c.stage == Stage::Start ? c.error : nullptr;
        recorder->stopError = c.stage == Stage::Stop ? c.error : nullptr;
        engine->error = c.stage == Stage::Engine ? c.error : nullptr;
        const qsizetype logged = logLines().size();
        told.clear();

        QFuture<void> failing = coordinator().startRecording();
        if (c.stage != Stage::Start) {
            ASSERT_TRUE(succeeded(failing));
            // For a stop or engine failure, the start must succeed and the stop is what fails.
            failing = coordinator().stopRecording();
        }
        EXPECT_EQ(failureDescription(failing), c.thrown);
        const TranscriptionState& state = coordinator().state();
        ASSERT_EQ(state.kind(), Kind::Failed);
        EXPECT_EQ(state.errorDescription(), c.shown);
        EXPECT_EQ(state.recoverySuggestion(), c.suggestion);
        // Told once, as shown, with the recording a failed engine leaves,
        // which is offered to be sent again where that can succeed.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(errorDescription(told.front().error), c.shown);
        // Only an engine failure has a recording to keep; a start or stop failure hands none over.
        EXPECT_EQ(told.front().kept.has_value(), c.stage == Stage::Engine);
        EXPECT_EQ(told.front().retryCanSucceed, c.retryCanSucceed);
        // The kept recording is offered for a retry only where a retry can succeed.
        EXPECT_EQ(coordinator().keptRecording(), c.retryCanSucceed ? told.front().kept : std::nullopt);
        EXPECT_EQ(coordinator().lastTranscription(), QString());
        EXPECT_TRUE(paste->pasted.isEmpty());
        // Media paused for the dictation is playing again.
        EXPECT_TRUE(test::waitUntil([&] { return players.calls.last() == QStringLiteral("Play music"); }));
        // "Recording failed" is logged only for a start that fails.
        EXPECT_EQ(logLines().mid(logged).filter(QStringLiteral("Recording failed")),
                  c.stage == Stage::Start ? QStringList{"Recording failed: " + c.shown} : QStringList{});
    }
    // A failed engine keeps the recording for another try.
    EXPECT_TRUE(QFileInfo::exists(recorder->lastFile));
}

TEST_F(CoordinatorTest, ACancelledDictationNeverCompletesPublishesOrPastes)
{
    // The first dictation sets the text that every cancelled dictation below must leave in place.
    engine->text = QStringLiteral("first");
    ASSERT_TRUE(succeeded(dictate()));
    engine->text = QStringLiteral("second");

    enum class Step { Recording, Processing, Transcribing, PostProcessing, Preset };
    struct Case {
        const char* name;
        Step step;
    };
    for (const Case& c : {Case{"recording", Step::Recording}, Case{"processing", Step::Processing},
                          Case{"transcribing", Step::Transcribing}, Case{"post-processing", Step::PostProcessing},
                          Case{"preset", Step::Preset}}) {
        SCOPED_TRACE(c.name);
        // Only the fake at the step being tested holds; all others answer at once.
        recorder->holdStop = c.step == Step::Processing;
        engine->hold = c.step == Step::Transcribing;
        postProcessor->hold = c.step == Step::PostProcessing;
        presets.selectPreset(c.step == Step::Preset ? TranscriptionPreset::Grammar : TranscriptionPreset::Raw);
        stub.reset();
        // With no reply the preset request stays pending until the dictation is cancelled.
        stub.setFallback(StubResponse::noAnswer());

        ASSERT_TRUE(succeeded(coordinator().startRecording()));
        std::optional<QFuture<void>> stop;
        if (c.step != Step::Recording)
            stop = coordinator().stopRecording();
        switch (c.step) {
        case Step::Recording:
        case Step::Processing:
            break;
        case Step::Transcribing:
            ASSERT_TRUE(test::waitUntil([&] { return engine->answer.isHeld(); }));
            break;
        case Step::PostProcessing:
            ASSERT_TRUE(test::waitUntil([&] { return postProcessor->answer.isHeld(); }));
            break;
        case Step::Preset:
            ASSERT_TRUE(stub.waitForRequests(1));
            break;
        }
        const qsizetype stateChanges = states.size();
        EXPECT_TRUE(succeeded(coordinator().cancel()));
        EXPECT_EQ(coordinator().state(), TranscriptionState::idle());
        // The microphone is closed only while it is in use.
        EXPECT_EQ(recorder->calls.endsWith(QStringLiteral("cancel")), c.step <= Step::Processing);

        // Whatever the step it waited for brings now is dropped.
        if (recorder->stop.isHeld())
            recorder->finishStop();
        if (engine->answer.isHeld()) {
            EXPECT_TRUE(test::waitUntil([&] { return engine->answer.wasCanceled(); })) << "the transfer goes on";
            // The engine answers after the cancel; its text must not complete the dictation.
            engine->respond();
        }
        if (postProcessor->answer.isHeld()) {
            EXPECT_TRUE(test::waitUntil([&] { return postProcessor->answer.wasCanceled(); }));
            postProcessor->respond();
        }
        settle();
        if (stop) {
            // The stop's future is cancelled, without error.
            EXPECT_TRUE(stop->isCanceled());
            EXPECT_EQ(failureDescription(*stop), QString());
        }
        EXPECT_EQ(states.mid(stateChanges), QStringList{"idle"}) << "the cancelled task wrote a state";
        EXPECT_EQ(coordinator().lastTranscription(), QStringLiteral("first (corrected)"));
        EXPECT_EQ(paste->pasted, QStringList{"first (corrected)"});
        // Media is resumed by the cancel itself.
        EXPECT_EQ(players.calls.last(), QStringLiteral("Play music"));
        EXPECT_EQ(logLines().last(), QStringLiteral("Transcription canceled"));
    }
}

TEST_F(CoordinatorTest, ACancelWhenIdleStillCancelsTheRecorderAndResumesMedia)
{
    // The recorder is cancelled even when no dictation is under way.
    EXPECT_TRUE(succeeded(coordinator().cancel()));
    EXPECT_EQ(recorder->calls, QStringList{"cancel"});
    // Media resume is still logged, though no state changed.
    EXPECT_TRUE(states.isEmpty()) << "idle stays idle without a change";
    EXPECT_EQ(logLines(), (QStringList{"Media resumed", "Transcription canceled"}));
}

TEST_F(CoordinatorTest, AStartDuringACancelWaitsForTheRecorderAndKeepsItsState)
{
    ASSERT_TRUE(succeeded(dictate()));
    recorder->holdCancel = true;
    // The cancel waits on the recorder, and the start is asked for in the meantime.
    QFuture<void> cancel = coordinator().cancel();
    QFuture<void> start = coordinator().startRecording();
    // The new dictation shows recording at once, before the cancel has ended.
    EXPECT_EQ(coordinator().state(), TranscriptionState::recording());
    settle();
    EXPECT_EQ(recorder->calls.last(), QStringLiteral("cancel")) << "the recorder is still busy cancelling";

    recorder->cancel.give();
    EXPECT_TRUE(succeeded(start));
    EXPECT_TRUE(succeeded(cancel));
    // The recorder started only after finishing the cancel.
    EXPECT_EQ(recorder->calls.last(), QStringLiteral("start"));
    // The late cancel leaves the new dictation's state and paused media alone.
    settle();
    EXPECT_EQ(coordinator().state(), TranscriptionState::recording());
    // The cancel, ending late, leaves media paused for the new dictation.
    EXPECT_EQ(players.calls.last(), QStringLiteral("Pause music"));
    EXPECT_TRUE(succeeded(coordinator().stopRecording()));
}

TEST_F(CoordinatorTest, AStopWhileACancelIsPendingIsRefusedAndTheCancelEndsTheDictation)
{
    ASSERT_TRUE(succeeded(coordinator().startRecording()));
    recorder->holdCancel = true;  // a silent device takes its time
    QFuture<void> cancel = coordinator().cancel();
    // While a cancel is pending there is no recording to stop.
    EXPECT_EQ(failureDescription(coordinator().stopRecording()), QStringLiteral("No active recording to stop"));
    // The recording limit reached meanwhile asks for no stop either.
    recorder->reachMaximumDuration();
    settle();
    // The recorder got only the start and the pending cancel.
    EXPECT_EQ(recorder->calls, (QStringList{"start", "cancel"}));

    recorder->cancel.give();
    EXPECT_TRUE(succeeded(cancel));
    settle();
    EXPECT_EQ(states, (QStringList{"recording", "idle"}));
    // Media was resumed exactly once, by the cancel.
    EXPECT_EQ(logLines().count(QStringLiteral("Media resumed")), 1);
    EXPECT_EQ(players.calls, (QStringList{"Pause music", "Play music"}));
    // Afterwards a dictation runs as usual.
    EXPECT_TRUE(succeeded(dictate()));
}

TEST_F(CoordinatorTest, DestroyingTheCoordinatorMidDictationLeavesNothingBehind)
{
    // With ephemeral audio on, no case may leave a recording file in the temporary directory.
    settings.setEphemeralAudioForCloud(true);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList recorderCalls;
    };
    const std::vector<Case> cases{
        {"recording", [&] { ASSERT_TRUE(succeeded(coordinator().startRecording())); }, {"start", "cancel"}},
        {"cancel pending",
         [&] {
             ASSERT_TRUE(succeeded(coordinator().startRecording()));
             recorder->holdCancel = true;
             coordinator().cancel();
         },
         {"start", "cancel"}},
        {"stopping",
         [&] {
             recorder->holdStop = true;
             dictate();
             ASSERT_TRUE(test::waitUntil([&] { return recorder->stop.isHeld(); }));
         },
         {"start", "stop", "cancel"}},
        {"transcribing",
         [&] {
             engine->hold = true;
             dictate();
             ASSERT_TRUE(test::waitUntil([&] { return engine->answer.isHeld(); }));
         },
         {"start", "stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->calls.clear();
        players.calls.clear();
        // Each case starts with music playing, so its pause is asked for anew.
        players.statuses.insert(QStringLiteral("music"), QStringLiteral("Playing"));
        c.arrange();
        ASSERT_TRUE(test::waitUntil([&] { return players.calls == QStringList{"Pause music"}; }));
        coordinator_.reset();  // the application quits
        if (recorder->stop.isHeld())
            recorder->finishStop();  // the recorder hands over what it was finishing
        EXPECT_TRUE(test::waitUntil([&] { return players.calls == QStringList{"Pause music", "Play music"}; }))
            << players.calls.join(", ").toStdString();
        EXPECT_EQ(recorder->calls, c.recorderCalls);
        settle();
        // With ephemeral audio, no recording file is left in the directory.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "an ephemeral recording was left";
        EXPECT_TRUE(paste->pasted.isEmpty());
        // Clears the holds so the next case starts with fakes that answer at once.
        recorder->holdCancel = recorder->holdStop = engine->hold = false;
    }
}

TEST_F(CoordinatorTest, ResetAbandonsTheDictationUnderWay)
{
    ASSERT_TRUE(succeeded(dictate()));
    EXPECT_FALSE(coordinator().lastTranscription().isEmpty());

    // During a recording: capture ends and media plays again.
    ASSERT_TRUE(succeeded(coordinator().startRecording()));
    coordinator().reset();
    EXPECT_EQ(coordinator().state(), TranscriptionState::idle());
    EXPECT_EQ(coordinator().lastTranscription(), QString());
    // A reset ends capture with a cancel and then resets the recorder.
    EXPECT_EQ(recorder->calls.mid(recorder->calls.size() - 2), (QStringList{"cancel", "reset"}));
    EXPECT_TRUE(test::waitUntil([&] { return players.calls.last() == QStringLiteral("Play music"); }));
    // After a reset no recording is left to stop.
    EXPECT_EQ(failureDescription(coordinator().stopRecording()), QStringLiteral("No active recording to stop"));
    EXPECT_EQ(logLines().last(), QStringLiteral("Coordinator reset"));

    // During the transcription: its result is dropped.
    engine->hold = true;
    ASSERT_TRUE(succeeded(coordinator().startRecording()));
    QFuture<void> stop = coordinator().stopRecording();
    ASSERT_TRUE(test::waitUntil([&] { return engine->answer.isHeld(); }));
    coordinator().reset();
    // A reset cancels the transfer under way.
    EXPECT_TRUE(test::waitUntil([&] { return engine->answer.wasCanceled(); }));
    engine->respond();
    settle();
    // The answer that comes after the reset is dropped and its stop is cancelled.
    EXPECT_TRUE(stop.isCanceled());
    EXPECT_EQ(coordinator().state(), TranscriptionState::idle());
    EXPECT_EQ(coordinator().lastTranscription(), QString());
    // Only the first dictation's text was ever pasted.
    EXPECT_EQ(paste->pasted.size(), 1);
    EXPECT_EQ(players.calls.last(), QStringLiteral("Play music"));

    // After a dictation: only the last transcription goes; nothing else is touched.
    engine->hold = false;
    ASSERT_TRUE(succeeded(dictate()));
    const QStringList recorderCalls = recorder->calls;
    const QStringList mediaCalls = players.calls;
    coordinator().reset();
    settle();
    EXPECT_EQ(coordinator().lastTranscription(), QString());
    // A reset with nothing under way clears only the last transcription and resets the recorder.
    EXPECT_EQ(recorder->calls, recorderCalls + QStringList{"reset"});
    // No media call results.
    EXPECT_EQ(players.calls, mediaCalls);
}

TEST_F(CoordinatorTest, EphemeralAudioIsDeletedHoweverTheDictationEnds)
{
    struct Path {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Path> paths{
        {"completed", [&] { EXPECT_TRUE(succeeded(dictate())); }},
        {"engine failed",
         [&] {
             engine->error = errorOf(TranscriptionEngineError::apiError(502, "bad gateway"));
             EXPECT_FALSE(succeeded(dictate()));
             engine->error = nullptr;
         }},
        {"cancelled while transcribing",
         [&] {
             engine->hold = true;
             dictate();
             ASSERT_TRUE(test::waitUntil([&] { return engine->answer.isHeld(); }));
             // The engine answers after the cancel; its recording must still be deleted.
             EXPECT_TRUE(succeeded(coordinator().cancel()));
             engine->respond();
             engine->hold = false;
         }},
        {"reset while post-processing",
         [&] {
             postProcessor->hold = true;
             dictate();
             ASSERT_TRUE(test::waitUntil([&] { return postProcessor->answer.isHeld(); }));
             // The post-processor answers after the reset; the recording must still be deleted.
             coordinator().reset();
             postProcessor->respond();
             postProcessor->hold = false;
         }},
    };
    // Each path is run with ephemeral audio and again without.
    for (const bool ephemeral : {true, false}) {
        settings.setEphemeralAudioForCloud(ephemeral);
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(path.name) + (ephemeral ? ", ephemeral" : ", kept"));
            const qsizetype logged = logLines().size();
            path.run();
            settle();
            // The recording's file remains only when audio is not ephemeral.
            EXPECT_EQ(QFileInfo::exists(recorder->lastFile), !ephemeral);
            // Deletion is logged exactly once per dictation.
            EXPECT_EQ(logLines().mid(logged).count(QStringLiteral("Ephemeral recording deleted")), ephemeral ? 1 : 0);
        }
    }
}

TEST_F(CoordinatorTest, CaptureEndedByTheLimitALostInputOrAFullDiskEndsTheDictationThroughTheNormalStop)
{
    using CutOff = TranscriptionCoordinator::CutOff;
    // Each entry names an ending, the fake recorder method that triggers it, and the reason the
    // coordinator reports.
    const std::vector<std::tuple<const char*, void (test::FakeRecorder::*)(), CutOff>> endings{
        {"limit", &test::FakeRecorder::reachMaximumDuration, CutOff::LengthLimit},
        {"lost input", &test::FakeRecorder::loseCapture, CutOff::MicrophoneLost},
        {"full disk", &test::FakeRecorder::fillDisk, CutOff::DiskFull},
    };
    for (const auto& [name, end, why] : endings) {
        SCOPED_TRACE(name);
        states.clear();
        recorder->calls.clear();
        paste->pasted.clear();
        players.statuses.insert(QStringLiteral("music"), QStringLiteral("Playing"));
        ASSERT_TRUE(succeeded(coordinator().startRecording()));
        ((*recorder).*end)();
        // The reason is available as soon as capture ends, before the stop has finished.
        EXPECT_EQ(coordinator().cutOff(), why);
        // The dictation then completes through the normal stop, with no stop asked for by the
        // test.
        ASSERT_TRUE(test::waitUntil([&] { return coordinator().state().kind() == Kind::Completed; }));
        EXPECT_EQ(states, (QStringList{"recording", "processing", "transcribing", "completed"}));
        EXPECT_EQ(recorder->calls, (QStringList{"start", "stop"}));
        EXPECT_EQ(paste->pasted, QStringList{"hello world (corrected)"});
        EXPECT_TRUE(test::waitUntil([&] { return players.calls.last() == QStringLiteral("Play music"); }));

        // An ending that reaches no recording changes nothing.
        ((*recorder).*end)();
        settle();
        EXPECT_EQ(recorder->calls, (QStringList{"start", "stop"}));
        EXPECT_EQ(coordinator().state().kind(), Kind::Completed);
    }
}

TEST_F(CoordinatorTest, AStopRightAfterTheStartWaitsForTheRecorder)
{
    recorder->holdStart = true;
    QFuture<void> start = coordinator().startRecording();
    QFuture<void> stop = coordinator().stopRecording();
    // A stop right after the start shows processing, though the recorder has not yet started.
    EXPECT_EQ(coordinator().state(), TranscriptionState::processing());
    settle();
    // The recorder receives no stop until its start has finished.
    EXPECT_EQ(recorder->calls, QStringList{"start"});
    recorder->start.give();
    EXPECT_TRUE(succeeded(start));
    // Once the start is given, the waiting stop runs and the dictation completes.
    EXPECT_TRUE(succeeded(stop));
    EXPECT_EQ(recorder->calls, (QStringList{"start", "stop"}));
    EXPECT_EQ(coordinator().state().kind(), Kind::Completed);

    // A start that fails fails the waiting stop with it.
    start = coordinator().startRecording();
    stop = coordinator().stopRecording();
    recorder->start.fail(errorOf(AudioRecorderError(AudioRecorderError::Code::PermissionDenied)));
    EXPECT_EQ(failureDescription(start), QStringLiteral("Microphone access denied"));
    // A failed start fails the waiting stop with the same error.
    EXPECT_EQ(failureDescription(stop), QStringLiteral("Microphone access denied"));
    EXPECT_EQ(coordinator().state().kind(), Kind::Failed);
    EXPECT_EQ(recorder->calls, (QStringList{"start", "stop", "start"}));
    // Pause and Play for the first dictation, and again for the second.
    EXPECT_TRUE(test::waitUntil([&] { return players.calls.size() == 4; }));
    EXPECT_EQ(players.calls.last(), QStringLiteral("Play music"));
}

TEST_F(CoordinatorTest, WithTheSettingsOffNothingIsPastedAndMediaIsLeftAlone)
{
    // With both settings off, the text is still published but not pasted, and players are never
    // touched.
    settings.setCopyTextOnRecordingStop(false);
    settings.setPauseMediaDuringRecording(false);
    EXPECT_TRUE(succeeded(dictate()));
    EXPECT_EQ(coordinator().state().kind(), Kind::Completed);
    EXPECT_EQ(coordinator().lastTranscription(), QStringLiteral("hello world (corrected)"));
    EXPECT_TRUE(paste->pasted.isEmpty());
    settle();
    EXPECT_TRUE(players.calls.isEmpty());
    EXPECT_TRUE(logLines().filter(QStringLiteral("Media")).isEmpty());
}

TEST(TranscriptionStateTest, CompletedComparesByTextAndFailedByDescription)
{
    const auto result = [](const char* text, const char* model) {
        return TranscriptionResult(QUuid::createUuid(), TranscriptionText(QString::fromUtf8(text)), std::nullopt,
                                   QString::fromUtf8(model), Duration(1.0), {}, std::nullopt,
                                   QDateTime::currentDateTimeUtc());
    };
    // Completed states compare by text only; differing models and identifiers do not count.
    EXPECT_EQ(TranscriptionState::completed(result("same", "a")), TranscriptionState::completed(result("same", "b")));
    EXPECT_NE(TranscriptionState::completed(result("same", "a")), TranscriptionState::completed(result("other", "a")));

    const auto failed = [](auto error) { return TranscriptionState::failed(std::make_exception_ptr(error)); };
    // Failed states compare by description, whatever the error type behind it.
    EXPECT_EQ(failed(TranscriptionError(TranscriptionError::Kind::InvalidResponse)),
              failed(std::runtime_error("Invalid response from server")));
    EXPECT_EQ(failed(AudioRecorderError::recordingTooShort(0.4)),
              failed(std::runtime_error("Recording too short: 0.4s")));
    // A different duration gives a different description, so these are not equal.
    EXPECT_NE(failed(AudioRecorderError::recordingTooShort(0.4)), failed(AudioRecorderError::recordingTooShort(0.6)));

    // A default-made state is idle.
    EXPECT_EQ(TranscriptionState(), TranscriptionState::idle());
    EXPECT_NE(TranscriptionState::recording(), TranscriptionState::processing());
    // A failed state differs from idle even when its description is empty.
    EXPECT_NE(TranscriptionState::idle(), failed(std::runtime_error("")));
    EXPECT_EQ(TranscriptionState::transcribing().caseName(), QStringLiteral("transcribing"));
}

TEST(TranscriptionErrorTest, DescriptionsAndRecoverySuggestions)
{
    using E = TranscriptionError;
    const QString models = QStringLiteral("Go to Settings > Models to download a transcription model");
    const std::vector<std::tuple<E, QString, std::optional<QString>>> cases{
        {E::recordingFailed("x"), "Recording failed: x", std::nullopt},
        {E::modelDownloadFailed("x"), "Model download failed: x", models},
        {E::modelLoadFailed("x"), "Failed to load model: x", std::nullopt},
        {E::serverError(500, "M"), "Server error (500): M", std::nullopt},
        {E::serverError(431, "<!DOCTYPE HTML>\n<html lang=\"en\"><body>Too large</body></html>"),
         "Server error (431): Request Header Fields Too Large", std::nullopt},
        {E::audioProcessingFailed("x"), "Audio processing failed: x", std::nullopt},
        {E::transcriptionFailed("x"), "Transcription failed: x", std::nullopt},
        {E::postProcessingFailed("x"), "Post-processing failed: x", std::nullopt},
        {E::systemError("x"), "System error: x", std::nullopt},
        {E(E::Kind::NotRecording), "No active recording to stop", std::nullopt},
        {E(E::Kind::AlreadyRecording), "Recording is already in progress", std::nullopt},
        {E(E::Kind::MicrophonePermissionDenied),
         "Microphone access denied. Allow it in your desktop's privacy or sound settings",
         "Allow Ondral to use the microphone in your desktop's privacy or sound settings"},
        {E(E::Kind::AudioDeviceUnavailable), "No audio input device available", std::nullopt},
        {E(E::Kind::ModelNotAvailable), "Transcription model not available. Please download a model in Settings",
         models},
        {E(E::Kind::NetworkUnavailable), "No internet connection available",
         "Check your internet connection and try again"},
        {E(E::Kind::RequestTimeout), "Request timed out. Please try again", "Check your connection or try again later"},
        {E(E::Kind::InvalidResponse), "Invalid response from server", std::nullopt},
        {E(E::Kind::InsufficientStorage), "Insufficient storage space available", "Free up disk space and try again"},
        {E(E::Kind::InsufficientMemory), "Insufficient memory to complete operation",
         "Close other applications and try again"},
        {E::backendNotConfigured("\"SUPABASE_ANON_KEY\" in /opt/Ondral/Info.json holds a line break"),
         "Ondral's backend is not configured: \"SUPABASE_ANON_KEY\" in /opt/Ondral/Info.json holds a line break",
         "Reinstall Ondral"},
    };
    for (const auto& [error, description, suggestion] : cases) {
        EXPECT_EQ(error.errorDescription(), description);
        // what() returns the same text as errorDescription.
        EXPECT_EQ(QString::fromUtf8(error.what()), description);
        EXPECT_EQ(error.recoverySuggestion(), suggestion) << description.toStdString();
    }
    // Server errors compare by status and message.
    EXPECT_EQ(E::serverError(500, "a"), E::serverError(500, "a"));
    EXPECT_NE(E::serverError(500, "a"), E::serverError(501, "a"));
    // Errors with the same message but of different kinds are not equal.
    EXPECT_NE(E::transcriptionFailed("a"), E::postProcessingFailed("a"));
}

}  // namespace
