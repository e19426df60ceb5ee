// Real pastes: the dictated text reaches another X client's text field
// through the clipboard and XTest, and that client's own clipboard comes back
// afterwards.
#include "dictation/PasteClient.h"

#include "core/AppSettings.h"
#include "platform/Accessibility.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/KeyEventPoster.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/linux/X11Display.h"

#include "dictation/PasteTargetProcess.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <QMap>

#include <gtest/gtest.h>

#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

void fakeKey(KeySym sym, bool down)
{
    Display* display = platform::qtX11Display();
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down, CurrentTime);
    XFlush(display);
}

const QString kUsersOwn = QStringLiteral("the user's own ✓");

class X11PasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!platform::Accessibility::system().isProcessTrusted())
            GTEST_SKIP() << "needs an X11 display with XTEST (run through scripts/with-test-services.sh)";
        settings.setRestoreClipboardAfterPaste(true);
    }

    // Starts the application the paste goes into.
    bool start(test::PasteTarget& target)
    {
        EXPECT_EQ(target.next(), QStringLiteral("ready")) << "the paste target never got the keyboard focus";
        target.send("own-clipboard");
        return target.next() == QStringLiteral("owned");
    }

    bool restored() { return test::waitUntil([&] { return system.pasteboard.string() == kUsersOwn; }); }

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    platform::fake::RecordingUserNotificationCenter notifications;
    PasteServices system = PasteServices::system();
    ClipboardPasteClient client{settings, {system.pasteboard, system.keys, system.accessibility, notifications,
                                           system.scheduler, system.workspace}};
};

TEST_F(X11PasteTest, TypesIntoAnotherClientAndGivesItsClipboardBack)
{
    test::PasteTarget target;
    ASSERT_TRUE(start(target));

    // The user still holds Alt of the shortcut that ended the dictation.
    fakeKey(XK_Alt_L, true);
    const QString dictated = QStringLiteral("héllo wörld – ünïcode ✓ 1");
    client.paste(dictated);
    EXPECT_EQ(target.waitForText(dictated).toStdString(), dictated.toStdString());
    fakeKey(XK_Alt_L, false);

    ASSERT_TRUE(restored()) << "the clipboard was not restored";
    // The other client learns of the new clipboard owner through an X event of
    // its own, so its first look may still list the formats it saw before.
    const QMap<QString, QByteArray> original{
        {QStringLiteral("text/plain"), kUsersOwn.toUtf8()},
        {QStringLiteral("text/html"), QByteArray("<b>the user's own</b>")},
        {QStringLiteral("application/x-ondral-test"), QByteArray("\0\1\2custom", 9)},
    };
    QMap<QString, QByteArray> formats;
    test::waitUntil([&] {
        formats = target.readClipboard();
        return formats == original;
    });
    EXPECT_EQ(formats, original);
    EXPECT_TRUE(notifications.added.empty());
}

TEST_F(X11PasteTest, TwoPastesInQuickSuccessionArriveOnceEachInOrder)
{
    test::PasteTarget target;
    ASSERT_TRUE(start(target));

    client.paste(QStringLiteral("first "));
    test::waitUntil([] { return false; }, 50ms);
    client.paste(QStringLiteral("second"));
    EXPECT_EQ(target.waitForText(QStringLiteral("first second")), QStringLiteral("first second"));
    EXPECT_TRUE(restored());
    EXPECT_EQ(target.waitForText(QStringLiteral("first second")), QStringLiteral("first second"));
    EXPECT_TRUE(notifications.added.empty());
}

// An application that reads the clipboard only 1.2 s after the paste key
// still gets the dictation, not the clipboard put back after it.
TEST_F(X11PasteTest, ASlowApplicationGetsTheDictationNotTheUsersClipboard)
{
    test::PasteTarget target;
    ASSERT_TRUE(start(target));
    target.send("paste-after 1200");
    ASSERT_EQ(target.next(), QStringLiteral("delaying"));

    client.paste(QStringLiteral("dictated"));
    EXPECT_EQ(target.waitForText(QStringLiteral("dictated")), QStringLiteral("dictated"));
    EXPECT_TRUE(restored());
    EXPECT_TRUE(notifications.added.empty());
}

// A large image on another client's clipboard is copied in one encoding,
// not in each of the dozen the other client offers (each made anew for the
// asking, all while paste() waits), and the other client gets its image back.
TEST_F(X11PasteTest, AnImageOnTheClipboardIsCopiedOnceAndComesBack)
{
    test::PasteTarget target;
    ASSERT_EQ(target.next(), QStringLiteral("ready"));
    target.send("own-image");
    const std::optional<QString> owned = target.next();
    ASSERT_TRUE(owned && owned->startsWith(QStringLiteral("owned "))) << owned.value_or(QString()).toStdString();
    const QString checksum = owned->mid(6);
    // The other client's image, as our process sees it, before it is copied.
    ASSERT_TRUE(test::waitUntil([&] { return !system.pasteboard.string(); }));

    QElapsedTimer timer;
    timer.start();
    client.paste(QStringLiteral("dictated"));
    // For the record only: bench/ondral_paste_bench measures a release build.
    std::printf("paste() with a 1920x1080 image on the clipboard: %lld ms\n", static_cast<long long>(timer.elapsed()));
    target.send("served");
    EXPECT_EQ(target.next(), QStringLiteral("served image/png"));

    EXPECT_EQ(target.waitForText(QStringLiteral("dictated")), QStringLiteral("dictated"));
    ASSERT_TRUE(test::waitUntil([&] { return system.pasteboard.contents().data(QStringLiteral("image/png")).has_value(); }));
    std::optional<QString> image;
    test::waitUntil([&] {
        target.send("read-image");
        image = target.next();
        return image == QStringLiteral("image 1920 1080 ") + checksum;
    });
    EXPECT_EQ(image, QStringLiteral("image 1920 1080 ") + checksum);
}

// A terminal emulator in front gets its own paste key: Ctrl+V would type a
// control character there.
TEST_F(X11PasteTest, TerminalsGetTheirOwnPasteKey)
{
    Display* display = platform::qtX11Display();
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    for (const char* kind : {"xterm", "modern"}) {
        SCOPED_TRACE(kind);
        test::PasteTarget target({QStringLiteral("--class"), kind == QLatin1String("xterm") ? "XTerm" : "kitty",
                                  QStringLiteral("--terminal"), QString::fromLatin1(kind)});
        ASSERT_TRUE(start(target));
        // No window manager runs on the test display: name the active window as one would.
        target.send("window");
        const std::optional<QString> window = target.next();
        ASSERT_TRUE(window && window->startsWith(QStringLiteral("window ")));
        const ::Window id = window->mid(7).toULong();
        XChangeProperty(display, DefaultRootWindow(display), activeWindow, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&id), 1);
        XSync(display, False);

        client.paste(QStringLiteral("ls -l"));
        EXPECT_EQ(target.waitForText(QStringLiteral("ls -l")), QStringLiteral("ls -l"));
        EXPECT_TRUE(restored());
        XDeleteProperty(display, DefaultRootWindow(display), activeWindow);
        XSync(display, False);
    }
    EXPECT_TRUE(notifications.added.empty());
}

}  // namespace
