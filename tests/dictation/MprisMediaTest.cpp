/*
 * Runs MediaController and MprisMediaPlayers against the real session bus, with FakeMprisPlayer
 * peers serving as other applications. One test checks that only the playing player gets Pause and
 * later Play. Another checks that a new player that took a paused player's bus name is not
 * resumed. A third checks that a player that never answers Pause is dropped after the reply
 * timeout passed to MprisMediaPlayers, while the other results still arrive.
 */
#include "dictation/MediaController.h"

#include "core/AppSettings.h"
#include "dictation/FakeMprisPlayer.h"
#include "dictation/SessionBus.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/linux/MprisMediaPlayers.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"


#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using test::FakeMprisPlayer;

namespace {

class MprisMediaTest : public ::testing::Test {
protected:
    MprisMediaTest() { settings.setPauseMediaDuringRecording(true); }

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
};

TEST_F(MprisMediaTest, PausesThePlayingPlayerAndResumesItLeavingTheOthersAlone)
{
    // The test needs a session bus, so this check comes before any fake player is built.
    ONDRAL_REQUIRE_SESSION_BUS();
    FakeMprisPlayer playing(QStringLiteral("ondraltest.playing"), QStringLiteral("Playing"));
    FakeMprisPlayer stopped(QStringLiteral("ondraltest.stopped"), QStringLiteral("Stopped"));
    FakeMprisPlayer paused(QStringLiteral("ondraltest.paused"), QStringLiteral("Paused"));
    // If any player failed to register or claim its name, the bus results would mean nothing, so
    // the test stops here.
    ASSERT_TRUE(playing.published() && stopped.published() && paused.published());
    platform::MprisMediaPlayers players(QDBusConnection::sessionBus());
    MediaController media(players, settings);

    media.pause();
    ASSERT_TRUE(test::waitUntil([&] { return !media.isBusy(); }));
    EXPECT_EQ(playing.calls, QStringList{QStringLiteral("Pause")});
    EXPECT_EQ(playing.playbackStatus(), QStringLiteral("Paused"));
    // pausedPlayers holds bus names, which are compared with busName().
    EXPECT_EQ(media.pausedPlayers(), QStringList{playing.busName()});

    media.resume();
    ASSERT_TRUE(test::waitUntil([&] { return !media.isBusy(); }));
    EXPECT_EQ(playing.calls, (QStringList{QStringLiteral("Pause"), QStringLiteral("Play")}));
    EXPECT_EQ(playing.playbackStatus(), QStringLiteral("Playing"));
    EXPECT_TRUE(stopped.calls.isEmpty());
    EXPECT_TRUE(paused.calls.isEmpty());
    EXPECT_EQ(paused.playbackStatus(), QStringLiteral("Paused"));
}

// The paused player quits and another takes its name, paused: the resume
// leaves the newcomer alone.
TEST_F(MprisMediaTest, APlayerThatTookAPausedPlayersNameIsNotResumed)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    platform::MprisMediaPlayers players(QDBusConnection::sessionBus());
    MediaController media(players, settings);
    // Held through a pointer so the first player can be destroyed partway through the test.
    auto first = std::make_unique<FakeMprisPlayer>(QStringLiteral("ondraltest.swapped"), QStringLiteral("Playing"));
    ASSERT_TRUE(first->published());
    media.pause();
    ASSERT_TRUE(test::waitUntil([&] { return !media.isBusy(); }));
    ASSERT_EQ(first->calls, QStringList{QStringLiteral("Pause")});

    // Destroying the player releases its name and closes its connection; the second player then
    // claims the same name on a new connection.
    first.reset();
    FakeMprisPlayer second(QStringLiteral("ondraltest.swapped"), QStringLiteral("Paused"));
    ASSERT_TRUE(second.published());
    media.resume();
    ASSERT_TRUE(test::waitUntil([&] { return !media.isBusy(); }));
    // The newcomer gets no Play even though it has the name that was paused and reports Paused.
    EXPECT_TRUE(second.calls.isEmpty());
    EXPECT_EQ(second.playbackStatus(), QStringLiteral("Paused"));
}

TEST_F(MprisMediaTest, APlayerThatHangsIsGivenUpOn)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    FakeMprisPlayer playing(QStringLiteral("ondraltest.playing"), QStringLiteral("Playing"));
    FakeMprisPlayer hung(QStringLiteral("ondraltest.hung"), QStringLiteral("Playing"), true);
    ASSERT_TRUE(playing.published() && hung.published());
    // The second argument is the reply timeout for each player call.
    platform::MprisMediaPlayers players(QDBusConnection::sessionBus(), 300ms);

    QFuture<QStringList> paused = players.pausePlaying();
    // The 5-second wait is far longer than the 300 ms timeout, so the future must finish by giving
    // up on the hung player.
    ASSERT_TRUE(test::waitUntil([&] { return paused.isFinished(); }, 5s));
    // The hung player was sent Pause but is not listed, because it never confirmed.
    EXPECT_EQ(paused.result(), QStringList{playing.busName()});
    EXPECT_EQ(hung.calls, QStringList{QStringLiteral("Pause")});
}

}  // namespace
