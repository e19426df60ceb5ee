/*
 * Tests MediaController against FakeMediaPlayers. The fake keeps a status per bus name, records
 * "Pause name" and "Play name" calls, and can hold replies until release() is called. The fixture
 * starts with one player playing, one stopped and one paused, with pausing during recording
 * switched on. pause() and resume() run asynchronously, and settle() waits until isBusy() is
 * false. The tests check that only playing players are paused and remembered, that resume plays
 * exactly those, that the setting gates both calls, and that a resume waits for a pause still in
 * progress.
 */
#include "dictation/MediaController.h"

#include "core/AppSettings.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMediaPlayers.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ondral;

namespace {

const QString kMusic = QStringLiteral("org.mpris.MediaPlayer2.music");
const QString kVideo = QStringLiteral("org.mpris.MediaPlayer2.video");
const QString kPodcast = QStringLiteral("org.mpris.MediaPlayer2.podcast");

class MediaControllerTest : public ::testing::Test {
protected:
    MediaControllerTest()
    {
        settings.setPauseMediaDuringRecording(true);
        players.statuses = {{kMusic, QStringLiteral("Playing")},
                            {kVideo, QStringLiteral("Stopped")},
                            {kPodcast, QStringLiteral("Paused")}};
    }

    void settle()
    {
        // An ASSERT inside a helper only leaves the helper; after a timeout the test body still
        // goes on.
        ASSERT_TRUE(test::waitUntil([this] { return !media.isBusy(); }));
    }

    test::LogCapture log;
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    // Members are built in declaration order, so defaults, loginItems and players exist before
    // settings and media are constructed from them.
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    platform::fake::FakeMediaPlayers players;
    MediaController media{players, settings};
};

TEST_F(MediaControllerTest, PausesOnlyWhatPlaysAndResumesExactlyThat)
{
    media.pause();
    settle();
    EXPECT_EQ(players.calls, QStringList{QStringLiteral("Pause ") + kMusic});
    EXPECT_EQ(media.pausedPlayers(), QStringList{kMusic});

    media.resume();
    settle();
    EXPECT_EQ(players.calls, (QStringList{QStringLiteral("Pause ") + kMusic, QStringLiteral("Play ") + kMusic}));
    EXPECT_EQ(players.statuses.value(kPodcast), QStringLiteral("Paused"));
    EXPECT_EQ(players.statuses.value(kVideo), QStringLiteral("Stopped"));
    EXPECT_TRUE(media.pausedPlayers().isEmpty());
    // Each call that acts logs one line.
    EXPECT_EQ(log.transcriptionMessages(), (QStringList{QStringLiteral("Media paused"), QStringLiteral("Media resumed")}));

    // A second resume (two cancels in a row) plays nothing but still logs.
    media.resume();
    settle();
    EXPECT_EQ(players.calls.size(), 2);
    EXPECT_EQ(log.transcriptionMessages().size(), 3);
}

TEST_F(MediaControllerTest, DoesNothingWithTheSettingOff)
{
    settings.setPauseMediaDuringRecording(false);
    media.pause();
    media.resume();
    settle();
    EXPECT_TRUE(players.calls.isEmpty());
    EXPECT_TRUE(log.transcriptionMessages().isEmpty());

    // Turned off between pause and resume: the player stays paused and is
    // resumed by the next resume with the setting on.
    settings.setPauseMediaDuringRecording(true);
    media.pause();
    settle();
    settings.setPauseMediaDuringRecording(false);
    media.resume();
    settle();
    // A resume with the setting off keeps the paused list intact for a later resume.
    EXPECT_EQ(media.pausedPlayers(), QStringList{kMusic});
    settings.setPauseMediaDuringRecording(true);
    media.resume();
    settle();
    EXPECT_EQ(players.statuses.value(kMusic), QStringLiteral("Playing"));
}

// A recording that fails at once resumes while the players are still being
// asked: the resume waits for the pause and plays what it paused.
TEST_F(MediaControllerTest, AResumeWaitsForAPauseStillInFlight)
{
    // From now on the fake queues its answers, and heldCount counts the unanswered requests.
    players.holdReplies = true;
    media.pause();
    media.resume();
    // Only the pause's request is outstanding; the resume has not asked anything yet.
    EXPECT_EQ(players.heldCount(), 1);
    players.release();
    // Once the pause is answered, the queued resume sends its own request, which the fake holds in
    // turn.
    ASSERT_TRUE(test::waitUntil([this] { return players.heldCount() == 1; }));
    players.release();
    settle();
    EXPECT_EQ(players.calls, (QStringList{QStringLiteral("Pause ") + kMusic, QStringLiteral("Play ") + kMusic}));
    EXPECT_EQ(players.statuses.value(kMusic), QStringLiteral("Playing"));
}

TEST_F(MediaControllerTest, LeavesAPlayerTheUserStoppedMeanwhile)
{
    media.pause();
    settle();
    // The user stops the player between pause and resume; resume sees it is no longer paused,
    // sends nothing and drops it from the list.
    players.statuses[kMusic] = QStringLiteral("Stopped");
    media.resume();
    settle();
    EXPECT_EQ(players.calls, QStringList{QStringLiteral("Pause ") + kMusic});
    EXPECT_EQ(players.statuses.value(kMusic), QStringLiteral("Stopped"));
    EXPECT_TRUE(media.pausedPlayers().isEmpty());
}

}  // namespace
