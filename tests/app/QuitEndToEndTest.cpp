// Quitting the real executable mid-dictation, asked by the desktop entry's
// Quit action or by a signal: it ends with status 0, the media player it
// paused plays again, no recording is left that cannot be played, and a
// notification says that the dictation was not transcribed and where its
// recording is kept. After a failed dictation, the quit leaves its notice
// without the Retry that no process would answer.
#include "platform/linux/JsonFileUserDefaults.h"

#include "app/NotificationScreen.h"
#include "app/StagedApplication.h"
#include "audio/TestSinkSilence.h"
#include "dictation/FakeMprisPlayer.h"
#include "dictation/SessionBus.h"
#include "support/LoopbackHttpStub.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

enum class Phase { Recording, Transcribing };

struct QuitCase {
    const char* name;
    int signal;  // 0: `ondral --quit`
    Phase phase;
};

void PrintTo(const QuitCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuitEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<QString> missing = test::missingDesktopServices(keyboard))
            GTEST_SKIP() << missing->toStdString();
        ONDRAL_REQUIRE_SESSION_BUS();
        ASSERT_TRUE(staged.ok()) << staged.installLog().toStdString();
        staged.writeSettings(platform::JsonFileUserDefaults::encode(
            {{"onboardingCompleted", true}, {"pauseMediaDuringRecording", true}}));
        staged.setInfo("SUPABASE_URL", backend.url().toString());
        staged.setInfo("SUPABASE_ANON_KEY", "anon-key");
        backend.setFallback(test::StubResponse::noAnswer());  // the transcription takes as long as the test wants
    }

    // The recordings that ffprobe cannot read.
    QStringList unplayableRecordings() const
    {
        QStringList unplayable;
        const QDir folder(staged.home("data/Ondral/Recordings"));
        for (const QString& name : folder.entryList(QDir::Files)) {
            QProcess probe;
            probe.start("ffprobe", {"-v", "error", folder.filePath(name)});
            if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
                unplayable << name;
        }
        return unplayable;
    }

    test::XTestKeyboard keyboard;
    test::StagedApplication staged;
    test::LoopbackHttpStub backend;
};

class QuitEndToEndTest : public QuitEndToEnd, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitEndToEndTest, EndsTheDictationAndGivesTheMediaBack)
{
    const QuitCase& c = GetParam();
    test::FakeMprisPlayer player(QStringLiteral("ondraltest.music"), QStringLiteral("Playing"));
    ASSERT_TRUE(player.published());
    test::NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
    const test::Player silence = test::playSilenceIntoTheTestSink();

    test::ApplicationRun ondral(staged);
    ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();
    keyboard.pressToggle();
    ASSERT_TRUE(ondral.waitForOutput("Recording started")) << ondral.output().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return player.calls == QStringList{"Pause"}; })) << player.calls.join(", ").toStdString();
    if (c.phase == Phase::Transcribing) {
        test::waitUntil([] { return false; }, 1500ms);  // longer than the shortest recording kept
        keyboard.pressToggle();
        ASSERT_TRUE(backend.waitForRequests(1, 10s)) << ondral.output().toStdString();
    } else {
        test::waitUntil([] { return false; }, 1500ms);  // longer than the shortest recording kept
    }

    if (c.signal == 0) {
        test::ApplicationRun quit(staged, {"--quit"});
        EXPECT_EQ(quit.waitForExit(), 0);
    } else {
        ASSERT_EQ(::kill(static_cast<pid_t>(ondral.processId()), c.signal), 0);
    }

    EXPECT_EQ(ondral.waitForExit(), 0) << ondral.output().toStdString();
    EXPECT_EQ(player.calls, (QStringList{"Pause", "Play"})) << ondral.output().toStdString();
    EXPECT_EQ(player.playbackStatus(), QStringLiteral("Playing"));
    EXPECT_EQ(unplayableRecordings(), QStringList());
    const QStringList kept = QDir(staged.home("data/Ondral/Recordings")).entryList({"recording_*.m4a"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << "the recording under way is closed and kept";
    ASSERT_EQ(screen.told.count("Dictation not transcribed"), 1) << screen.told.join(", ").toStdString();
    const QString body = screen.bodies[screen.told.indexOf("Dictation not transcribed")];
    EXPECT_EQ(body, "Ondral quit before it could transcribe what you said. The recording is kept at " +
                        QDir(staged.home("data/Ondral/Recordings")).filePath(kept.front()) + ".");
}

// A notification's Retry reaches the process that showed it, if any: after
// the quit the failed dictation's notice reads as before, saying where the
// recording is kept, and offers nothing.
TEST_F(QuitEndToEnd, LeavesTheNoticeOfAFailedDictationWithoutItsRetry)
{
    test::NotificationScreen screen;
    ASSERT_TRUE(screen.published()) << "another notification server runs on the session bus";
    backend.enqueue("/functions/v1/transcribe", test::StubResponse::reply(401));
    test::ApplicationRun ondral(staged);
    ASSERT_TRUE(ondral.waitForOutput("Shortcuts initialized successfully")) << ondral.output().toStdString();
    keyboard.pressToggle();
    ASSERT_TRUE(ondral.waitForOutput("Recording started")) << ondral.output().toStdString();
    test::waitUntil([] { return false; }, 1500ms);  // longer than the shortest recording kept
    keyboard.pressToggle();
    ASSERT_TRUE(test::waitUntil([&] { return screen.shownAs("Dictation failed") != 0; })) << ondral.output().toStdString();
    const uint failed = screen.shownAs("Dictation failed");
    ASSERT_EQ(screen.offered[failed], (QStringList{"retry", "Retry"}));
    const QString body = screen.bodies[screen.told.indexOf("Dictation failed")];
    ASSERT_TRUE(body.contains("The recording is kept at ")) << body.toStdString();

    test::ApplicationRun quit(staged, {"--quit"});
    EXPECT_EQ(quit.waitForExit(), 0);
    EXPECT_EQ(ondral.waitForExit(), 0) << ondral.output().toStdString();
    EXPECT_EQ(screen.shown[failed], "Dictation failed");
    EXPECT_EQ(screen.offered[failed], QStringList());
    ASSERT_EQ(screen.told.count("Dictation failed"), 2) << screen.told.join(", ").toStdString();
    EXPECT_EQ(screen.bodies[screen.told.lastIndexOf("Dictation failed")], body);
}

INSTANTIATE_TEST_SUITE_P(Requests, QuitEndToEndTest,
                         ::testing::Values(QuitCase{"QuitWhileRecording", 0, Phase::Recording},
                                           QuitCase{"QuitWhileTranscribing", 0, Phase::Transcribing},
                                           QuitCase{"SigtermWhileRecording", SIGTERM, Phase::Recording},
                                           QuitCase{"SigtermWhileTranscribing", SIGTERM, Phase::Transcribing},
                                           QuitCase{"SigintWhileRecording", SIGINT, Phase::Recording},
                                           QuitCase{"SighupWhileTranscribing", SIGHUP, Phase::Transcribing}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

}  // namespace
