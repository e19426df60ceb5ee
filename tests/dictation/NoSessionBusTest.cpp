// The D-Bus services where the session has no bus at all: the test runs with
// a session bus address where nothing listens.
#include "core/AppSettings.h"
#include "dictation/MediaController.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/linux/FreedesktopNotificationCenter.h"
#include "platform/linux/MprisMediaPlayers.h"

#include "support/FutureResults.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// The warnings Qt's logging receives while it lives.
class WarningCapture {
public:
    WarningCapture()
    {
        captured_ = &lines_;
        // The lambda captures nothing, so it converts to the plain function pointer Qt expects; it
        // reaches this instance's list only through the static captured_. Only warnings are kept,
        // each as "category: text".
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg)
                captured_->append(QString::fromUtf8(context.category) + QStringLiteral(": ") + text);
        });
    }
    ~WarningCapture()
    {
        // The previous handler goes back in before the pointer is cleared, so the lambda is no
        // longer installed once captured_ is null.
        qInstallMessageHandler(previous_);
        captured_ = nullptr;
    }
    const QStringList& lines() const { return lines_; }

private:
    // Static because a captureless handler has no other way to reach lines_; it points at the list
    // of the capture currently alive.
    static inline QStringList* captured_ = nullptr;
    QStringList lines_;
    QtMessageHandler previous_;
};

class NoSessionBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, so no test here runs when a
        // session bus is reachable.
        ASSERT_FALSE(QDBusConnection::sessionBus().isConnected()) << "this test needs a session without a bus";
    }
};

TEST_F(NoSessionBus, ANotificationFailsAtOnceWithAWarning)
{
    WarningCapture warnings;
    platform::FreedesktopNotificationCenter center(QDBusConnection::sessionBus(), QStringLiteral("Ondral"));
    QFuture<void> added =
        center.add({QStringLiteral("6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70"), QStringLiteral("title"), QStringLiteral("body")});

    // waitFor only reports that the future finished within 1 s; waitForFinished then rethrows the
    // exception stored in it.
    ASSERT_TRUE(test::waitFor(added, 1s)) << "the notification's future never finished";
    EXPECT_THROW(added.waitForFinished(), platform::UserNotificationCenter::Error);
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(warnings.lines().front().startsWith(
        QStringLiteral("app.ondral.platform.notifications: Notification \"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70\" not shown:")))
        << warnings.lines().front().toStdString();
}

TEST_F(NoSessionBus, MediaPausesAndResumesNothingAndStaysFree)
{
    WarningCapture warnings;
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    settings.setPauseMediaDuringRecording(true);
    platform::MprisMediaPlayers players(QDBusConnection::sessionBus());
    MediaController media(players, settings);

    // Three requests are made, yet the check at the end counts two failed listings of the players.
    media.pause();
    media.resume();
    media.pause();
    // The requests must settle within 1 s against a bus nobody listens on.
    ASSERT_TRUE(test::waitUntil([&] { return !media.isBusy(); }, 1s)) << "the media requests pile up";
    EXPECT_TRUE(media.pausedPlayers().isEmpty());
    EXPECT_EQ(warnings.lines().filter(QStringLiteral("app.ondral.platform.media: Cannot list the media players")).size(), 2);
}

}  // namespace
