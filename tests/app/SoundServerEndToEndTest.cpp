// The sound server goes away, in the real executable on a PulseAudio server
// of the test's own (the test services' one is shared). After a working
// dictation: the next press of the shortcut says that no sound server
// answers and how to start one, not that a device is missing; once the
// server runs again, the shortcut records. During a recording: what was
// said is pasted, and the notice says the same.
#include "platform/linux/JsonFileUserDefaults.h"

#include "app/NotificationScreen.h"
#include "app/StagedApplication.h"
#include "dictation/PasteTargetProcess.h"
#include "support/LoopbackHttpStub.h"
#include "support/PrivateSoundServer.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using test::RecordedRequest;
using test::StubResponse;

namespace {

// A microphone that hears silence, as one in a quiet room.
std::optional<QString> startWithAMicrophone(test::PrivateSoundServer& server)
{
    if (std::optional<QString> failure = server.start(
            {QStringLiteral("module-null-sink sink_name=ownsink"),
             QStringLiteral("module-remap-source master=ownsink.monitor source_name=ownmic")}))
        return failure;
    if (!server.pactl({QStringLiteral("set-default-source"), QStringLiteral("ownmic")}))
        return QStringLiteral("the private server's microphone cannot be made the default");
    return std::nullopt;
}

// The real application on a private server with a microphone, a loopback
// backend that transcribes every recording as "it works", and a text field
// that takes the paste.
class SoundServerEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!keyboard.usable())
            GTEST_SKIP() << "needs an X11 display with XTEST (run through scripts/with-test-services.sh)";
        if (const std::optional<QString> missing = test::PrivateSoundServer::missingTool())
            GTEST_SKIP() << missing->toStdString();
        ONDRAL_REQUIRE_SESSION_BUS();
        ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
        if (const std::optional<QString> failure = startWithAMicrophone(server))
            FAIL() << failure->toStdString();

        ASSERT_TRUE(staged.ok()) << staged.installLog().toStdString();
        staged.writeSettings(platform::JsonFileUserDefaults::encode({{"onboardingCompleted", true}}));
        backend.setHandler([](const RecordedRequest& request) {
            if (request.path() == "/functions/v1/transcribe")
                return StubResponse::json(200, R"({"text":"it works","language":"en"})");
            if (request.path() == "/functions/v1/process-transcription")
                return StubResponse::json(200, R"({"text":"it works","preset":"vocabulary"})");
            return StubResponse::reply(404);
        });
        staged.setInfo("SUPABASE_URL", backend.url().toString());
        staged.setInfo("SUPABASE_ANON_KEY", "anon-key");
        target = std::make_unique<test::PasteTarget>();
        // On the private server, which start() pointed this process at.
        ondral = std::make_unique<test::ApplicationRun>(staged);
        ASSERT_EQ(target->next(), QStringLiteral("ready")) << "the text field never got the keyboard focus";
        ASSERT_TRUE(ondral->waitForOutput("Shortcuts initialized successfully")) << ondral->output().toStdString();
    }

    // Starts a dictation and lets it record for longer than the shortest recording.
    void recordForAWhile()
    {
        keyboard.pressToggle();
        ASSERT_TRUE(ondral->waitForOutput("Recording started: ")) << ondral->output().toStdString();
        test::waitUntil([] { return false; }, 1500ms);
    }

    test::XTestKeyboard keyboard;
    test::NotificationScreen screen;
    test::PrivateSoundServer server;
    test::StagedApplication staged;
    test::LoopbackHttpStub backend;
    std::unique_ptr<test::PasteTarget> target;
    std::unique_ptr<test::ApplicationRun> ondral;
};

TEST_F(SoundServerEndToEndTest, WithTheSoundServerGoneTheDictationSaysToStartIt)
{
    ASSERT_NO_FATAL_FAILURE(recordForAWhile());
    keyboard.pressToggle();
    ASSERT_EQ(target->waitForText("it works"), "it works") << ondral->output().toStdString();

    server.kill();
    ASSERT_TRUE(ondral->waitForOutput("The sound server went away")) << ondral->output().toStdString();
    keyboard.pressToggle();
    ASSERT_TRUE(test::waitUntil([&] { return screen.told.contains("Dictation failed"); }))
        << screen.told.join(", ").toStdString() << "\n" << ondral->output().toStdString();
    EXPECT_EQ(screen.bodies[screen.told.indexOf("Dictation failed")],
              "No sound server answers. Start the sound server, PipeWire or PulseAudio\n"
              "In a terminal: systemctl --user start pipewire-pulse, or pulseaudio --start.");
    // The overlay shows the failure the log names.
    EXPECT_TRUE(ondral->output().contains(
        "Recording failed: No sound server answers. Start the sound server, PipeWire or PulseAudio"))
        << ondral->output().toStdString();

    // Started as the notice says, the server is recorded from at the next press.
    if (const std::optional<QString> failure = startWithAMicrophone(server))
        FAIL() << failure->toStdString();
    keyboard.pressToggle();
    EXPECT_TRUE(test::waitUntil([&] { return ondral->output().count("Recording started: ") == 2; }))
        << ondral->output().toStdString();
}

// The server stops during a recording: what was said until then is pasted,
// and the notice names the sound server and how to start it, not a microphone.
TEST_F(SoundServerEndToEndTest, TheSoundServerStoppingDuringARecordingIsToldAsSuch)
{
    ASSERT_NO_FATAL_FAILURE(recordForAWhile());
    server.kill();

    ASSERT_EQ(target->waitForText("it works"), "it works") << ondral->output().toStdString();
    const QString title = QStringLiteral("The sound server went away during the recording");
    ASSERT_TRUE(test::waitUntil([&] { return screen.told.contains(title); }))
        << screen.told.join(", ").toStdString() << "\n" << ondral->output().toStdString();
    EXPECT_EQ(screen.bodies[screen.told.indexOf(title)],
              "No microphone can be heard until it runs again. Start the sound server, PipeWire or PulseAudio. "
              "In a terminal: systemctl --user start pipewire-pulse, or pulseaudio --start.");
    EXPECT_FALSE(screen.told.contains("Audio device disconnected during recording"));
    EXPECT_FALSE(screen.told.contains("Dictation failed"));
    EXPECT_TRUE(ondral->output().contains("Audio capture lost: The sound server went away"))
        << ondral->output().toStdString();
}

}  // namespace
