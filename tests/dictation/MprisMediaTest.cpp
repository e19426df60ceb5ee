#include "dictation/MediaController.h"

#include "core/AppSettings.h"
#include "dictation/SessionBus.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/linux/MprisMediaPlayers.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QDBusContext>
#include <QDBusMessage>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// An MPRIS player served by this process on a bus connection of its own, as
// another application would serve it. A hung player never answers Pause.
class FakeMprisPlayer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)

public:
    FakeMprisPlayer(const QString& name, QString status, bool hung = false)
        : busName_(QStringLiteral("org.mpris.MediaPlayer2.") + name), status_(std::move(status)), hung_(hung),
          connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-player-") + name))
    {
        published_ = connection_.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), this,
                                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
                     connection_.registerService(busName_);
    }

    ~FakeMprisPlayer() override
    {
        connection_.unregisterService(busName_);
        connection_.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
        QDBusConnection::disconnectFromBus(connection_.name());
    }

    bool published() const { return published_; }
    QString busName() const { return busName_; }
    QString playbackStatus() const { return status_; }
    QStringList calls;

public slots:
    void Pause()
    {
        calls << QStringLiteral("Pause");
        if (hung_) {
            setDelayedReply(true);
            return;
        }
        status_ = QStringLiteral("Paused");
    }

    void Play()
    {
        calls << QStringLiteral("Play");
        status_ = QStringLiteral("Playing");
    }

private:
    QString busName_;
    QString status_;
    bool hung_;
    QDBusConnection connection_;
    bool published_ = false;
};

class MprisMediaTest : public ::testing::Test {
protected:
    MprisMediaTest() { settings.setPauseMediaDuringRecording(true); }

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
};

TEST_F(MprisMediaTest, PausesThePlayingPlayerAndResumesItLeavingTheOthersAlone)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    FakeMprisPlayer playing(QStringLiteral("ondraltest.playing"), QStringLiteral("Playing"));
    FakeMprisPlayer stopped(QStringLiteral("ondraltest.stopped"), QStringLiteral("Stopped"));
    FakeMprisPlayer paused(QStringLiteral("ondraltest.paused"), QStringLiteral("Paused"));
    ASSERT_TRUE(playing.published() && stopped.published() && paused.published());
    platform::MprisMediaPlayers players(QDBusConnection::sessionBus());
    MediaController media(players, settings);

    media.pause();
    ASSERT_TRUE(test::waitUntil([&] { return !media.isBusy(); }));
    EXPECT_EQ(playing.calls, QStringList{QStringLiteral("Pause")});
    EXPECT_EQ(playing.playbackStatus(), QStringLiteral("Paused"));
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
    auto first = std::make_unique<FakeMprisPlayer>(QStringLiteral("ondraltest.swapped"), QStringLiteral("Playing"));
    ASSERT_TRUE(first->published());
    media.pause();
    ASSERT_TRUE(test::waitUntil([&] { return !media.isBusy(); }));
    ASSERT_EQ(first->calls, QStringList{QStringLiteral("Pause")});

    first.reset();
    FakeMprisPlayer second(QStringLiteral("ondraltest.swapped"), QStringLiteral("Paused"));
    ASSERT_TRUE(second.published());
    media.resume();
    ASSERT_TRUE(test::waitUntil([&] { return !media.isBusy(); }));
    EXPECT_TRUE(second.calls.isEmpty());
    EXPECT_EQ(second.playbackStatus(), QStringLiteral("Paused"));
}

TEST_F(MprisMediaTest, APlayerThatHangsIsGivenUpOn)
{
    ONDRAL_REQUIRE_SESSION_BUS();
    FakeMprisPlayer playing(QStringLiteral("ondraltest.playing"), QStringLiteral("Playing"));
    FakeMprisPlayer hung(QStringLiteral("ondraltest.hung"), QStringLiteral("Playing"), true);
    ASSERT_TRUE(playing.published() && hung.published());
    platform::MprisMediaPlayers players(QDBusConnection::sessionBus(), 300ms);

    QFuture<QStringList> paused = players.pausePlaying();
    ASSERT_TRUE(test::waitUntil([&] { return paused.isFinished(); }, 5s));
    EXPECT_EQ(paused.result(), QStringList{playing.busName()});
    EXPECT_EQ(hung.calls, QStringList{QStringLiteral("Pause")});
}

}  // namespace

#include "MprisMediaTest.moc"
