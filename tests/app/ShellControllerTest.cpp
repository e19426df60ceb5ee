/*
 * Tests ShellController, which turns posted app notifications, hot-key presses and answers to
 * desktop notifications into window actions, dictation starts and stops, and desktop notices. The
 * ShellTest fixture shares the fake services (hot keys, manual scheduler and clock, recorder,
 * engine, paste), the model, and recorders of windows, URLs and user notifications; its helpers
 * press keys and move the manual clock forward, running deferred turns in between. Most
 * expectations read recorded call lists such as "open hud", "close" or "policy regular" after
 * settle(), because the handlers act on a later turn of the event loop. Separate tests cover the
 * permission notice text, how SettingsWindowStyle sizes and picks windows, and the order
 * StartupController starts things in.
 */
#include "app/ShellController.h"

#include "app/AppInitializer.h"
#include "app/SettingsWindowStyle.h"
#include "app/StartupController.h"
#include "core/AppNotifications.h"
#include "shortcuts/ShortcutManager.h"
#include "platform/fake/FakeSharedApplication.h"
#include "platform/fake/FakeSleepWakeMonitor.h"
#include "platform/fake/RecordingURLOpener.h"
#include "platform/fake/RecordingUserNotificationCenter.h"

#include "app/AppFixture.h"
#include "support/EventLoop.h"

#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// Helpers over the fixture's shared services; each test starts from the fixture's own model and
// fakes, and the table-driven tests reset what they change between cases.
class ShellTest : public test::ShellFixture {
public:
    void post(const char* name, const QVariantMap& userInfo = {})
    {
        // The notification names are plain C strings, hence the Latin-1 conversion; the user info
        // is passed through unchanged.
        services.notifications.post(QString::fromLatin1(name), userInfo);
    }
    // The shortcuts registered with the in-process hot-key service, push-to-talk too.
    void registerShortcuts()
    {
        // Push-to-talk is switched on before registering, so its hold key is registered along with
        // the toggle.
        services.appSettings.setEnablePushToTalk(true);
        model.shortcutManager().checkAccessibilityPermissions();
        model.shortcutManager().registerShortcuts();
    }
    // A tap of the toggle, or push-to-talk pressed or released, as the desktop delivers it.
    void pressToggle()
    {
        // The press and release are delivered first and only then are the later turns run, so the
        // handler queued by the press gets to act.
        deliverToggle();
        test::runLaterTurns();
    }
    // The press reaches Ondral, which has not yet had a turn to act on it.
    void deliverToggle()
    {
        // The toggle is R with command and shift; a press followed at once by its release is one
        // tap.
        const HotkeyKit::Hotkey toggle(HotkeyKit::KeyCode::R, HotkeyKit::ModifierSet::commandShift);
        services.hotKeys.press(toggle.key.rawValue(), std::uint32_t(toggle.modifiers.rawValue()));
        services.hotKeys.release(toggle.key.rawValue(), std::uint32_t(toggle.modifiers.rawValue()));
    }
    void pushToTalk(bool down)
    {
        // Push-to-talk is Space with command; press and release are sent by separate calls so that
        // time can pass while it is held.
        const HotkeyKit::Hotkey hold(HotkeyKit::KeyCode::Space, HotkeyKit::ModifierSet::command);
        if (down)
            services.hotKeys.press(hold.key.rawValue(), std::uint32_t(hold.modifiers.rawValue()));
        else
            services.hotKeys.release(hold.key.rawValue(), std::uint32_t(hold.modifiers.rawValue()));
        test::runLaterTurns();
    }
    // Time passes on the manual clock, and what falls due on the way runs.
    void pass(std::chrono::milliseconds time)
    {
        // The clock moves in steps of at most 10 ms, running later turns after each one:
        // pass(25ms) advances 10, 10 and 5 ms. Timers that fall due along the way therefore fire
        // in order, and what they post runs before the clock moves on.
        for (auto step = 10ms; time > 0ms; time -= step) {
            services.scheduler.advance(std::min(step, time));
            test::runLaterTurns();
        }
    }
    // Lets the handlers run, and the coordinator's futures end.
    void settle(std::chrono::milliseconds by = 0ms)
    {
        // Turns run before and after the advance: the first lets posted handlers run and set up
        // their timers or futures, the advance fires those now due, and the second runs what they
        // posted. With the default 0 ms only what is already due fires.
        test::runLaterTurns();
        services.scheduler.advance(by);
        test::runLaterTurns();
    }
    void setCompactAlwaysVisible(bool on)
    {
        // Style and always-visible are set together, so switching this off also goes back to the
        // full style.
        services.appSettings.setInterfaceStyle(on ? QStringLiteral("compact") : QStringLiteral("full"));
        services.appSettings.setAlwaysVisibleInCompact(on);
    }
};

TEST_F(ShellTest, LaunchAppliesThePolicyAndShowsTheAlwaysVisibleCompactWindow)
{
    // Done for both menu-bar settings with fresh services, so each launch starts from settings it
    // has never seen.
    for (const bool showInMenuBar : {true, false}) {
        test::FakeServices fresh;
        fresh.appSettings.setShowInMenuBar(showInMenuBar);
        fresh.appSettings.setInterfaceStyle(QStringLiteral("compact"));
        fresh.appSettings.setAlwaysVisibleInCompact(true);
        AppModel freshModel(fresh);
        platform::fake::FakeSharedApplication app;
        test::RecordingWindows shown;
        // The same window recorder fills all three places, so every window call lands in one list.
        ShellController launched(freshModel, {fresh.notifications, fresh.scheduler, app, userNotifications, urls},
                                 {&shown, &shown, &shown});
        launched.launch();
        // A second launch adds no policy call and opens no second window: each expectation holds
        // exactly one call.
        launched.launch();
        EXPECT_EQ(app.calls, QStringList{showInMenuBar ? "policy regular" : "policy prohibited"});
        EXPECT_EQ(shown.calls, QStringList{"open pill"});
    }
}

TEST_F(ShellTest, NotificationsBecomeWindowActionsOnALaterTurn)
{
    // Launched once; the cases below share this shell and reset the state around it.
    shell.launch();
    struct Case {
        const char* name;
        std::function<void(ShellTest&)> before;
        const char* notification;
        QStringList calls;
    };
    // Each case runs its setup, posts its notification and expects these window calls in all.
    // "open rebuilds" closes the window it finds and opens it again, while toggle and hide leave
    // the always-visible compact window (the "pill") as it is.
    const std::vector<Case> cases{
        {"toggle opens", [](ShellTest&) {}, notifications::toggleTranscriptionWindow, {"open hud"}},
        {"toggle closes", [](ShellTest& t) { t.windows.open(InterfaceStyle::Hud); }, notifications::toggleTranscriptionWindow,
         {"open hud", "close"}},
        {"toggle leaves the always-visible compact window",
         [](ShellTest& t) {
             t.setCompactAlwaysVisible(true);
             t.windows.open(InterfaceStyle::Compact);
         },
         notifications::toggleTranscriptionWindow, {"open pill"}},
        {"open rebuilds", [](ShellTest& t) { t.windows.open(InterfaceStyle::Hud); }, notifications::openTranscriptionWindow,
         {"open hud", "close", "open hud"}},
        {"hide closes", [](ShellTest& t) { t.windows.open(InterfaceStyle::Hud); }, notifications::hideTranscriptionWindow,
         {"open hud", "close"}},
        {"hide leaves the always-visible compact window",
         [](ShellTest& t) {
             t.setCompactAlwaysVisible(true);
             t.windows.open(InterfaceStyle::Compact);
         },
         notifications::hideTranscriptionWindow, {"open pill"}},
        {"a style change with no window shows none", [](ShellTest&) {}, notifications::interfaceStyleChanged, {}},
        {"a style change closes the window while idle",
         [](ShellTest& t) {
             t.windows.open(InterfaceStyle::Hud);
             t.services.appSettings.setInterfaceStyle(QStringLiteral("compact"));
         },
         notifications::interfaceStyleChanged, {"open hud", "close"}},
        {"a change to the always-visible compact style reopens it as the pill",
         [](ShellTest& t) {
             t.windows.open(InterfaceStyle::Hud);
             t.setCompactAlwaysVisible(true);
         },
         notifications::interfaceStyleChanged, {"open hud", "close", "open pill"}},
        {"a style change while recording reopens it in the new style",
         [](ShellTest& t) {
             t.model.transcription().startRecording();
             t.settle();
             t.windows.open(InterfaceStyle::Hud);
             t.services.appSettings.setInterfaceStyle(QStringLiteral("compact"));
         },
         notifications::interfaceStyleChanged, {"open hud", "close", "open pill"}},
        {"a preset change shows the toast",
         [](ShellTest& t) { t.services.presets.selectPreset(TranscriptionPreset::Email); },
         notifications::presetChanged, {"toast email"}},
        {"cycling moves on one preset, and its own announcement shows the toast", [](ShellTest&) {},
         notifications::cyclePresets, {"toast grammar"}},
        {"the settings window opens at the section asked for", [](ShellTest&) {}, notifications::openSettingsWindow,
         {"settings updates"}},
    };
    // Each case starts with no window, the full style, an idle dictation and the Raw preset, and
    // with the call list cleared after settling; starting from Raw is why cycling shows the
    // grammar toast.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.close();
        setCompactAlwaysVisible(false);
        model.transcription().reset();
        services.presets.selectPreset(TranscriptionPreset::Raw);
        settle();
        windows.calls.clear();

        c.before(*this);
        const QStringList before = windows.calls;
        // Every post carries the section "updates"; only the settings request reads it, which
        // gives "settings updates".
        post(c.notification, {{"section", "updates"}});
        // The settings request is left out of this check: its window call may already be there
        // before the next turn.
        if (c.notification != notifications::openSettingsWindow) {
            EXPECT_EQ(windows.calls, before) << "ran before the next turn of the event loop";
        }
        settle();
        EXPECT_EQ(windows.calls, c.calls);
    }
}

TEST_F(ShellTest, ShortcutNotificationsDriveTheDictationAndRebuildTheWindow)
{
    // The start shortcut both starts the recording and opens the HUD.
    shell.launch();
    post(notifications::startRecordingShortcut);
    settle();
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Recording);
    EXPECT_EQ(windows.calls, QStringList{"open hud"});

    // A refused start (already recording) still rebuilds the window.
    post(notifications::startRecordingShortcut);
    settle();
    // Rebuilding means a close followed by a fresh open, while the dictation stays in Recording.
    EXPECT_EQ(windows.calls, (QStringList{"open hud", "close", "open hud"}));
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Recording);

    post(notifications::stopRecordingShortcut);
    // The stop runs through transcription to the paste, which finishes asynchronously, hence the
    // wait; the fake engine's answer is "hello world (corrected)".
    ASSERT_TRUE(test::waitUntil([&] { return !services.paste->pasted.isEmpty(); }));
    EXPECT_EQ(services.paste->pasted, QStringList{"hello world (corrected)"});
    EXPECT_EQ(services.recorder->calls, (QStringList{"start", "stop"}));
    // Still the three calls left by the two starts.
    EXPECT_EQ(windows.calls.size(), 3) << "stopping opens nothing";

    // A stop with nothing recording is dropped.
    post(notifications::stopRecordingShortcut);
    settle();
    // The recorder saw no second stop.
    EXPECT_EQ(services.recorder->calls, (QStringList{"start", "stop"}));
}

TEST_F(ShellTest, TheToggleShortcutsFlagFollowsTheDictation)
{
    shell.launch();
    // The recording-shortcut flag lives on the ShortcutManager; the test reads and sets it there.
    ShortcutManager& toggle = model.shortcutManager();
    const auto kind = [&] { return model.transcription().state().kind(); };
    // The flag is set before posting, in the order a real toggle press uses, and settle() lets the
    // start run.
    const auto startFromTheToggle = [&] {
        toggle.setRecordingShortcutActive(true);  // as the toggle's press does before it posts
        post(notifications::startRecordingShortcut);
        settle();
    };

    // Dictations that end without the toggle's second press: its next press must start again.
    const std::vector<std::pair<const char*, std::function<void()>>> endings{
        {"the microphone is lost", [&] { services.recorder->loseCapture(); }},
        {"the length limit is reached", [&] { services.recorder->reachMaximumDuration(); }},
        {"the dictation is cancelled", [&] { model.transcription().cancel(); }},
    };
    // Each ending must clear the flag once the dictation has left Recording, Processing and
    // Transcribing, so the toggle's next press is a start.
    for (const auto& [name, end] : endings) {
        startFromTheToggle();
        ASSERT_EQ(kind(), TranscriptionState::Kind::Recording) << name;
        EXPECT_TRUE(toggle.isRecordingShortcutActive()) << name;
        end();
        ASSERT_TRUE(test::waitUntil([&] {
            return kind() != TranscriptionState::Kind::Recording && kind() != TranscriptionState::Kind::Processing &&
                   kind() != TranscriptionState::Kind::Transcribing;
        })) << name;
        EXPECT_FALSE(toggle.isRecordingShortcutActive()) << name;
        // Waiting the cut-off keeps the next case's start from being taken as the stop meant for
        // the recording that just ended by itself.
        settle(ShellController::kPressAfterCutOff);  // past the press taken as the stop meant
    }

    // A start while the last dictation is still transcribing records, and its stop is the next press.
    services.engine->hold = true;
    // The engine holds its answers, so the first dictation stays in Transcribing while the second
    // start records.
    startFromTheToggle();
    post(notifications::stopRecordingShortcut);
    ASSERT_TRUE(test::waitUntil([&] { return kind() == TranscriptionState::Kind::Transcribing; }));
    EXPECT_FALSE(toggle.isRecordingShortcutActive());
    startFromTheToggle();
    EXPECT_EQ(kind(), TranscriptionState::Kind::Recording);
    EXPECT_TRUE(toggle.isRecordingShortcutActive());
    post(notifications::stopRecordingShortcut);
    settle();
    EXPECT_FALSE(toggle.isRecordingShortcutActive());
    // Both held answers are given, the older dictation's first, before the state can reach
    // Completed.
    const std::size_t answers = services.engine->answers.size();
    services.engine->respond(answers - 2);
    services.engine->respond(answers - 1);
    ASSERT_TRUE(test::waitUntil([&] { return kind() == TranscriptionState::Kind::Completed; }));

    // A start that fails.
    services.recorder->startError = std::make_exception_ptr(std::runtime_error("no microphone"));
    // The recorder's start now throws, so the dictation fails and the flag set before the post is
    // cleared again.
    startFromTheToggle();
    EXPECT_EQ(kind(), TranscriptionState::Kind::Failed);
    EXPECT_FALSE(toggle.isRecordingShortcutActive()) << "failed start";
}

TEST_F(ShellTest, TheOverlayIsShownAtThePressNotOnceTheMicrophoneDelivers)
{
    shell.launch();
    services.recorder->holdStart = true;  // the microphone takes its time
    post(notifications::startRecordingShortcut);
    settle();
    // The HUD opens as soon as the state is Recording, even though the held start has not
    // finished.
    EXPECT_EQ(windows.calls, QStringList{"open hud"});
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Recording);
    // Releasing the held start must not open the window a second time.
    services.recorder->start.give();
    settle();
    EXPECT_EQ(windows.calls, QStringList{"open hud"}) << "shown once";
}

// Quick presses of the toggle and quick taps of push-to-talk, through the
// real shortcut manager and coordinator, with a microphone that takes its
// time to open and a recorder that refuses recordings under a second: the
// dictation ends as the presses say, and nothing untrue is told.
TEST_F(ShellTest, ABurstOfPressesEndsAsItWasPressedAndTellsNothingUntrue)
{
    // These cases go through the real key path, so shortcuts must be registered after launch.
    shell.launch();
    registerShortcuts();
    struct Case {
        const char* name;
        std::chrono::milliseconds microphoneOpens;
        bool pushToTalk;
        int presses;
        bool recordingAtTheEnd;
    };
    // Toggle presses come 240 ms apart, push-to-talk taps are held 140 ms, so every recording is
    // under a second. An even count of toggle presses ends stopped, an odd one ends recording; the
    // microphone opening times are quicker than a press, slower than several, and in between.
    const Case cases[] = {
        {"twenty toggle presses, a microphone that delivers at once", 20ms, false, 20, false},
        {"twenty toggle presses, an idle microphone", 1650ms, false, 20, false},
        {"twenty-one toggle presses", 300ms, false, 21, true},
        {"ten push-to-talk taps", 300ms, true, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case: cancel the dictation, let 100 ms pass, clear the flag and both
        // notification lists, then give the recorder this case's opening time.
        model.transcription().cancel();
        pass(100ms);
        model.shortcutManager().setRecordingShortcutActive(false);
        userNotifications.added.clear();
        userNotifications.onScreen.clear();
        services.recorder->takeTime(services.scheduler, services.clock, c.microphoneOpens, 50ms);

        for (int i = 0; i < c.presses; ++i) {
            if (c.pushToTalk) {
                pushToTalk(true);
                pass(140ms);
                pushToTalk(false);
                pass(140ms);
            } else {
                pressToggle();
                pass(240ms);
            }
        }
        // Three seconds after the last press lets pending starts, stops, failures and their
        // notices all settle before checking.
        pass(3s);
        EXPECT_EQ(model.transcription().state().kind() == TranscriptionState::Kind::Recording, c.recordingAtTheEnd)
            << model.transcription().state().caseName().toStdString();
        EXPECT_EQ(services.recorder->isRecording(), c.recordingAtTheEnd);
        // Every recording of the burst was too short: that is all there is to tell, once.
        EXPECT_LE(userNotifications.onScreen.size(), 1u);
        for (const platform::UserNotification& told : userNotifications.added) {
            EXPECT_EQ(told.title, "Dictation failed");
            EXPECT_TRUE(told.body.startsWith("Recording too short")) << told.body.toStdString();
        }
    }
}

// A start pressed while the recording before it is being closed waits for
// that close; the toggle's next press withdraws it, whatever else ends
// meanwhile (here the start that the close itself waits for).
TEST_F(ShellTest, WhileAStartWaitsTheTogglesNextPressIsAStop)
{
    shell.launch();
    registerShortcuts();
    // Both start and stop are held, so the second press's stop waits for the start and the third
    // press's start waits for the stop.
    services.recorder->holdStart = services.recorder->holdStop = true;
    pressToggle();  // the microphone takes its time
    pressToggle();  // a stop, which waits for the microphone
    pressToggle();  // a start, which waits for the close
    // The third press is queued as a waiting start rather than sent to the recorder.
    EXPECT_TRUE(model.transcription().hasWaitingStart());
    services.recorder->start.give();
    settle();
    // With the start given, the stop is under way and now held; the flag is still set, as the last
    // press was a start.
    ASSERT_TRUE(services.recorder->stop.isHeld());
    EXPECT_TRUE(model.shortcutManager().isRecordingShortcutActive());

    // A fourth press, while the start still waits, withdraws it.
    pressToggle();
    EXPECT_FALSE(model.transcription().hasWaitingStart()) << "the press withdrew it";
    services.recorder->holdStart = false;
    // The close fails as too short (0.2 s), so the dictation ends Failed, and the withdrawn start
    // never reached the recorder: it saw one start and one stop only.
    services.recorder->stop.fail(std::make_exception_ptr(AudioRecorderError::recordingTooShort(0.2)));
    settle();
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Failed);
    EXPECT_EQ(services.recorder->calls, (QStringList{"start", "stop"}));
}

// Dictating sentence by sentence with push-to-talk while each transcription
// takes its time: every hold records from its press, nothing is refused or
// told, and the sentences are pasted in the order they were spoken.
TEST_F(ShellTest, PushToTalkRecordsFromEveryPressWhileTheLastSentencesAreTranscribed)
{
    shell.launch();
    registerShortcuts();
    // Answers are held and numbered, so each sentence can be told apart and answered in any order.
    services.engine->hold = true;
    services.engine->numbered = true;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const qsizetype startsBefore = services.recorder->calls.count("start");
        pushToTalk(true);
        settle();
        EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Recording);
        EXPECT_EQ(services.recorder->calls.count("start"), startsBefore + 1) << "it records from the press";
        pushToTalk(false);
        // Each release must reach the engine before the next press, so the i-th round ends with
        // i+1 requests waiting.
        ASSERT_TRUE(test::waitUntil([&] { return services.engine->answers.size() == std::size_t(i) + 1; }));
    }
    EXPECT_TRUE(userNotifications.added.empty()) << "nothing refused, nothing lost";
    // Answered out of order (third, first, second), yet the pastes below come out in spoken order.
    services.engine->respond(2);
    services.engine->respond(0);
    services.engine->respond(1);
    ASSERT_TRUE(test::waitUntil([&] { return services.paste->pasted.size() == 3; }));
    EXPECT_EQ(services.paste->pasted, (QStringList{"hello world 1 (corrected)", "hello world 2 (corrected)",
                                                   "hello world 3 (corrected)"}));
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Completed);
}

// Presses that reach Ondral together, as they do while it is busy (building
// the overlay, say): what the first one does to the dictation must not undo
// what the later ones have set the toggle to.
TEST_F(ShellTest, PressesThatArriveTogetherAreTakenInTheirOrder)
{
    shell.launch();
    registerShortcuts();
    pressToggle();
    ASSERT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Recording);
    services.recorder->holdStop = true;
    // No later turns run between these two presses, so both arrive before either is handled: a
    // stop that closes slowly, then a start.
    deliverToggle();  // a stop, which closes the recording slowly
    deliverToggle();  // a start, which waits for that close
    settle();
    ASSERT_TRUE(model.transcription().hasWaitingStart());
    // The last press was a start, so the flag stays set even though the stop is handled after it.
    EXPECT_TRUE(model.shortcutManager().isRecordingShortcutActive()) << "the toggle's next press must withdraw it";

    pressToggle();
    EXPECT_FALSE(model.transcription().hasWaitingStart()) << "the next press is a stop";
    // After the fourth press withdrew the start, the too-short close ends everything: one start,
    // one stop, and the flag cleared.
    services.recorder->stop.fail(std::make_exception_ptr(AudioRecorderError::recordingTooShort(0.2)));
    settle();
    EXPECT_EQ(services.recorder->calls, (QStringList{"start", "stop"}));
    EXPECT_FALSE(model.shortcutManager().isRecordingShortcutActive());
}

// A recording that ended by itself (its length limit, a lost microphone) is
// news to a user who goes on speaking: their next toggle press is the stop
// they meant, not a new recording. The limit is told.
TEST_F(ShellTest, APressRightAfterTheRecordingEndedByItselfStartsNothing)
{
    shell.launch();
    registerShortcuts();
    // Each ending is exercised with a toggle press just inside the window, a press just after it,
    // and presses later or held to talk.
    const auto kind = [&] { return model.transcription().state().kind(); };
    const std::vector<std::pair<const char*, std::function<void()>>> endings{
        {"the length limit", [&] { services.recorder->reachMaximumDuration(); }},
        {"a lost microphone", [&] { services.recorder->loseCapture(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        userNotifications.added.clear();
        pressToggle();
        ASSERT_EQ(kind(), TranscriptionState::Kind::Recording);
        end();
        // A turn of the clock lets the recording's own ending take effect; the dictation then
        // completes.
        pass(10ms);
        ASSERT_EQ(kind(), TranscriptionState::Kind::Completed);
        if (QLatin1String(name) == QLatin1String("the length limit")) {
            ASSERT_EQ(userNotifications.added.size(), 1u);
            // Only the length limit is told by this path, with these exact words.
            EXPECT_EQ(userNotifications.added[0].title, "Recording stopped at 5 minutes");
            EXPECT_EQ(userNotifications.added[0].body,
                      "That is the longest a dictation records. What you said until then is being transcribed; "
                      "start a new dictation to go on.");
        } else {
            EXPECT_TRUE(userNotifications.added.empty()) << "the recorder tells the lost microphone itself";
        }

        const QStringList recorderCalls = services.recorder->calls;
        // 2900 ms after the ending, just short of the 3 s used below: this press is the stop the
        // user meant and reaches no recorder.
        pass(2900ms);
        pressToggle();
        pass(10ms);
        EXPECT_EQ(services.recorder->calls, recorderCalls) << "the stop the user meant";
        EXPECT_EQ(kind(), TranscriptionState::Kind::Completed);
        pressToggle();
        // The press after that starts a new recording, and the next one stops it again.
        EXPECT_EQ(kind(), TranscriptionState::Kind::Recording) << "the press after it starts again";
        pressToggle();
        pass(10ms);

        // Later than that, or held to talk, a press is a new dictation.
        for (const bool holdToTalk : {false, true}) {
            // Each round starts a recording, ends it by itself, then waits 1 s before a
            // push-to-talk hold or 3 s before a toggle press; both start anew, so holding to talk
            // is never taken as the meant stop.
            pressToggle();
            end();
            pass(holdToTalk ? 1s : 3s);
            if (holdToTalk)
                pushToTalk(true);
            else
                pressToggle();
            EXPECT_EQ(kind(), TranscriptionState::Kind::Recording) << (holdToTalk ? "held to talk" : "3 s later");
            if (holdToTalk)
                pushToTalk(false);
            else
                pressToggle();
            pass(10ms);
        }
    }
}

TEST_F(ShellTest, AnsweringANotificationOpensWhatItIsAbout)
{
    shell.launch();
    ASSERT_TRUE(userNotifications.responseHandler);
    // Each answer carries an identifier and user info, and settles so its handler has run before
    // the next.
    const auto respond = [&](const QString& identifier, const QVariantMap& info = {}) {
        userNotifications.respond({identifier, "title", "body", info});
        settle();
    };
    // Of all these answers only one window call, the settings at the updates section, comes out in
    // all.
    respond("update-available-2.1.0");
    respond("no-update-available");
    respond("update-error", {{"url", "https://ondral.example.com/help"}});
    respond("update-error", {{"url", "file:///etc/passwd"}});
    respond("update-error", {{"url", "not a url"}});
    respond("update-error", {{"url", 42}});
    respond("update-error");
    // Only the https help link is opened: a file URL, text that is no URL, a number and an absent
    // url open nothing.
    EXPECT_EQ(windows.calls, QStringList{"settings updates"});
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], QUrl("https://ondral.example.com/help"));
}

TEST_F(ShellTest, ErrorAndPermissionRequestsReachTheUserAsDesktopNotifications)
{
    // Accessibility is refused and checked before launch, so the shortcuts notice knows what is
    // lacking.
    services.accessibility.trusted = false;
    model.shortcutManager().checkAccessibilityPermissions();
    shell.launch();
    post(notifications::showErrorToast, {{"message", "Keyboard shortcuts are now active!"}});
    for (const char* type : {"microphone", "accessibility", "both"})
        post(notifications::showPermissionAlert, {{"type", type}});
    // One notice for the error message and one for each of the three permission types, in posting
    // order.
    ASSERT_EQ(userNotifications.added.size(), 4u);
    EXPECT_EQ(userNotifications.added[0].title, "Ondral");
    EXPECT_EQ(userNotifications.added[0].body, "Keyboard shortcuts are now active!");
    EXPECT_EQ(userNotifications.added[1].title, "Microphone Access Required");
    EXPECT_TRUE(userNotifications.added[1].body.startsWith("Ondral needs microphone access"));
    EXPECT_EQ(userNotifications.added[2].title, "X11 Session with XTEST Required");
    EXPECT_EQ(userNotifications.added[3].title, "Microphone and X11 Required");
    // Each body says what to do here about the permissions of its type, and only those.
    const auto hints = [&](std::size_t i) {
        const QString& body = userNotifications.added[i].body;
        return std::pair(body.contains("sound settings"), body.contains("Turn the XTEST extension on"));
    };
    EXPECT_EQ(hints(1), std::pair(true, false));
    EXPECT_EQ(hints(2), std::pair(false, true));
    EXPECT_EQ(hints(3), std::pair(true, true));
    // The error notice and a permission notice have different identifiers, so neither replaces the
    // other.
    EXPECT_NE(userNotifications.added[0].identifier, userNotifications.added[1].identifier);
    // Asked again, a permission's notice takes the place of the one shown.
    post(notifications::showPermissionAlert, {{"type", "accessibility"}});
    ASSERT_EQ(userNotifications.added.size(), 5u);
    // The accessibility notice comes again under its first identifier, so it replaces the one
    // shown; the combined notice keeps its own.
    EXPECT_EQ(userNotifications.added[4].identifier, userNotifications.added[2].identifier);
    EXPECT_NE(userNotifications.added[3].identifier, userNotifications.added[2].identifier);
}

TEST(ShellNotices, TheShortcutsNoticeSaysWhatIsMissingAndWhatHelps)
{
    using Missing = platform::Accessibility::Missing;
    // One case for each kind of lack the shortcuts notice can name.
    const struct {
        Missing missing;
        const char* said;
        const char* help;
    } cases[] = {
        {Missing::XTest, "This X11 display has no XTEST extension.",
         "Turn the XTEST extension on in the X server's configuration, then log out and back in."},
        {Missing::X11Session, "This is a Wayland session, not an X11 one.",
         "Log out and choose an X11 (Xorg) session when you log in."},
        {Missing::X11Display, "Ondral runs without an X11 display.", "Start Ondral in an X11 (Xorg) desktop session."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // permissionAlertText returns a pair; second is the body checked here.
        const QString body = ShellController::permissionAlertText("accessibility", c.missing).second;
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.said))) << body.toStdString();
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.help))) << body.toStdString();
        // Whatever is lacking, the body ends with the same way to dictate without shortcuts.
        EXPECT_TRUE(body.endsWith("start a dictation from the tray menu; its text stays on the clipboard for you to paste."))
            << body.toStdString();
    }
    // When only XTEST is lacking the session is X11 already, so there is no advice to change
    // sessions.
    EXPECT_FALSE(ShellController::permissionAlertText("accessibility", Missing::XTest).second.contains("session when you log in"))
        << "no advice to change a session that is X11 already";
}

TEST_F(ShellTest, TheSettingsWindowIsFramedWhenShownAndAskedKeepingTheUsersSizeAndPlace)
{
    // With the style alive, a window showing with a settings title gets framed on show.
    SettingsWindowStyle style;
    QWidget settingsWindow;
    settingsWindow.setWindowTitle("Ondral Settings");
    QWidget other;
    other.setWindowTitle("Software Update");
    other.resize(300, 200);

    settingsWindow.show();
    // The first show gives 800x650, bounds of 700x500 to 900x800, and centres the frame on the
    // screen's available area.
    EXPECT_EQ(settingsWindow.size(), QSize(800, 650));
    EXPECT_EQ(settingsWindow.minimumSize(), QSize(700, 500));
    EXPECT_EQ(settingsWindow.maximumSize(), QSize(900, 800));
    const QPoint centre = settingsWindow.screen()->availableGeometry().center();
    EXPECT_LE((settingsWindow.frameGeometry().center() - centre).manhattanLength(), 1) << "centred, frame and all";

    // Framed again a moment after launch and when asked for; what the user
    // made of it stays.
    settingsWindow.resize(880, 700);
    settingsWindow.move(40, 30);
    shell.launch();
    settle(100ms);
    post(notifications::openSettingsWindow);
    settle(100ms);
    EXPECT_EQ(settingsWindow.size(), QSize(880, 700));
    EXPECT_EQ(settingsWindow.pos(), QPoint(40, 30));
    EXPECT_EQ(other.size(), QSize(300, 200));

    // A window sized out of the range before it was framed is brought into it.
    QWidget tooLarge;
    tooLarge.setWindowTitle("Preferences");
    tooLarge.resize(1200, 300);
    tooLarge.show();
    // 1200x300 is outside the bounds, so the width is cut to the 900 maximum and the height raised
    // to the 500 minimum.
    EXPECT_EQ(tooLarge.size(), QSize(900, 500));
}

TEST(SettingsWindowStyle, QualifiesByTitleInAnyCaseOrByClassNameExactly)
{
    // Titles match in any case but only as whole words like "Settings" or "Preferences" ("Setting"
    // does not); the class name must match exactly, case included.
    const std::vector<std::tuple<QString, QString, bool>> table{
        {"Ondral Settings", "QWidget", true},     {"PREFERENCES", "QWidget", true},
        {"settings", "QDialog", true},            {"Software Update", "QWidget", false},
        {"", "ondral::SettingsWindow", true},     {"", "ondral::settingswindow", false},
        {"Setting", "QWidget", false},
    };
    for (const auto& [title, className, qualifies] : table)
        EXPECT_EQ(SettingsWindowStyle::qualifies(title, className), qualifies) << title.toStdString() << className.toStdString();
}

TEST_F(ShellTest, StartupRunsOnceTheLoopRunsThenAppliesThePolicyOrShowsOnboarding)
{
    // The sleep and wake monitor is shared by both rounds; everything else is built fresh in each.
    platform::fake::FakeSleepWakeMonitor sleepWake;
    for (const bool completed : {true, false}) {
        SCOPED_TRACE(completed);
        test::FakeServices fresh;
        fresh.appSettings.setOnboardingCompleted(completed);
        AppModel freshModel(fresh);
        platform::fake::FakeSharedApplication app;
        test::RecordingWindows shown;
        ShellController delegate(freshModel, {fresh.notifications, fresh.scheduler, app, userNotifications, urls},
                                 {&shown, &shown, &shown});
        AppInitializer initializer(freshModel, {fresh.microphone, fresh.accessibility, fresh.notifications,
                                                fresh.scheduler, app, sleepWake});
        StartupController startup(freshModel, initializer, delegate, {fresh.notifications, fresh.scheduler, app}, &shown);
        // start() only schedules: the initializer has not started until the event loop takes its
        // next turn.
        startup.start();
        EXPECT_FALSE(initializer.hasStarted());
        test::runLaterTurns();
        EXPECT_TRUE(initializer.hasStarted());
        if (completed) {
            // Once by the start-up's own "menuBarVisibilityChanged", once by the start-up task.
            EXPECT_EQ(app.calls, (QStringList{"policy regular", "policy regular"}));
            EXPECT_EQ(shown.calls, QStringList{});
            continue;
        }
        // Without onboarding, onboarding is shown once after 300 ms and again 200 ms later, the
        // app being activated for each.
        fresh.scheduler.advance(300ms);  // the start-up's own request
        EXPECT_EQ(shown.calls, QStringList{"onboarding"});
        fresh.scheduler.advance(200ms);  // and the start-up task's
        EXPECT_EQ(shown.calls, (QStringList{"onboarding", "onboarding"}));
        EXPECT_EQ(app.calls, (QStringList{"activate", "activate"}));
    }
}

}  // namespace
