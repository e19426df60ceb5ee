// A real paste: the dictated text reaches another X client's text field
// through the clipboard and XTest, and that client's own clipboard (every
// format) comes back afterwards.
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

#include <QMap>

#include <gtest/gtest.h>

#include <optional>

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

TEST(X11Paste, TypesIntoAnotherClientAndGivesItsClipboardBack)
{
    if (!platform::Accessibility::system().isProcessTrusted())
        GTEST_SKIP() << "needs an X11 display with XTEST (run through scripts/with-test-services.sh)";

    test::PasteTarget target;
    ASSERT_EQ(target.next(), QStringLiteral("ready")) << "the paste target never got the keyboard focus";
    target.send("own-clipboard");
    ASSERT_EQ(target.next(), QStringLiteral("owned"));

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings(defaults, loginItems, QStringLiteral("com.tessaro.Ondral"));
    settings.setRestoreClipboardAfterPaste(true);
    platform::fake::RecordingUserNotificationCenter notifications;
    PasteServices services = PasteServices::system();
    ClipboardPasteClient client(settings, {services.pasteboard, services.keys, services.accessibility, notifications,
                                           services.scheduler});

    // The user still holds Alt of the shortcut that ended the dictation.
    fakeKey(XK_Alt_L, true);
    const QString dictated = QStringLiteral("héllo wörld – ünïcode ✓ 1");
    client.paste(dictated);
    EXPECT_EQ(target.waitForText(dictated).toStdString(), dictated.toStdString());
    fakeKey(XK_Alt_L, false);

    ASSERT_TRUE(test::waitUntil([&] { return services.pasteboard.string() == QStringLiteral("the user's own ✓"); }))
        << "the clipboard was not restored";
    // The other client learns of the new clipboard owner through an X event of
    // its own, so its first look may still list the formats it saw before.
    const QMap<QString, QByteArray> original{
        {QStringLiteral("text/plain"), QStringLiteral("the user's own ✓").toUtf8()},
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

}  // namespace
