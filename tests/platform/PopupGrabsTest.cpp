// A menu of this process on the test services' X server, opened while
// another client holds the keyboard, as while a global shortcut is held
// down: keys and clicks pressed through XTest.
#include "platform/Popups.h"
#include "platform/linux/X11Connection.h"

#include "support/EventLoop.h"

#include <QGuiApplication>
#include <QMenu>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using platform::PopupGrabs;
using platform::X11Connection;

namespace {

// Another client: holds the keyboard when told, presses keys and clicks.
class OtherClient {
public:
    explicit OtherClient(std::unique_ptr<X11Connection> connection) : connection_(std::move(connection)) {}

    Display* display() const { return connection_->display(); }

    // Whether the keyboard was free to take.
    bool grabKeyboard()
    {
        const bool taken = XGrabKeyboard(display(), DefaultRootWindow(display()), False, GrabModeAsync, GrabModeAsync,
                                         CurrentTime) == GrabSuccess;
        XSync(display(), False);
        return taken;
    }
    void ungrabKeyboard()
    {
        XUngrabKeyboard(display(), CurrentTime);
        XSync(display(), False);
    }
    void tap(KeySym key)
    {
        const unsigned int keycode = XKeysymToKeycode(display(), key);
        XTestFakeKeyEvent(display(), keycode, True, CurrentTime);
        XTestFakeKeyEvent(display(), keycode, False, CurrentTime);
        XSync(display(), False);
    }
    void clickAt(const QPoint& point)
    {
        XTestFakeMotionEvent(display(), -1, point.x(), point.y(), CurrentTime);
        XTestFakeButtonEvent(display(), Button1, True, CurrentTime);
        XTestFakeButtonEvent(display(), Button1, False, CurrentTime);
        XSync(display(), False);
    }

private:
    std::unique_ptr<X11Connection> connection_;
};

class PopupGrabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto connection = X11Connection::open();
        if (!connection || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "No X display reachable: a menu's grabs need an X server; run under "
                            "scripts/with-test-services.sh";
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(connection->display(), &event, &error, &major, &minor))
            GTEST_SKIP() << "The X server has no XTEST extension to press keys with";
        other = std::make_unique<OtherClient>(std::move(connection));
        grabs = &PopupGrabs::application();
        menu.addAction(QStringLiteral("First"));
        menu.addAction(QStringLiteral("Second"));
    }
    void TearDown() override
    {
        if (other)
            other->ungrabKeyboard();
        menu.hide();
    }

    bool opens()
    {
        menu.popup(QPoint(200, 200));
        return test::waitUntil([&] { return menu.isVisible(); }, 5s);
    }
    // Whether the menu is still open once whatever a key or click brought has been handled.
    bool staysOpen()
    {
        test::waitUntil([&] { return !menu.isVisible(); }, 500ms);
        return menu.isVisible();
    }
    bool closes() { return test::waitUntil([&] { return !menu.isVisible(); }, 5s); }

    std::unique_ptr<OtherClient> other;
    PopupGrabs* grabs = nullptr;
    QMenu menu;
};

TEST_F(PopupGrabsTest, AMenuOpenedWhileTheKeyboardIsFreeHoldsItAtOnce)
{
    ASSERT_TRUE(opens());
    EXPECT_TRUE(test::waitUntil([&] { return grabs->holdsKeyboard(); }, 5s));
    EXPECT_FALSE(other->grabKeyboard()) << "the menu holds the keyboard";
    other->tap(XK_Escape);
    EXPECT_TRUE(closes());
    EXPECT_FALSE(grabs->holdsKeyboard());
}

// A key or a click while the other client still holds the keyboard reaches
// that client; once it lets go, the menu takes the keyboard and the pointer,
// and Escape or a click outside close it as at any other time. It gives them
// back as it closes.
TEST_F(PopupGrabsTest, AMenuOpenedWhileAnotherClientHoldsTheKeyboardTakesItOnceFree)
{
    const struct Case {
        const char* name;
        std::function<void(OtherClient&, const QMenu&)> close;
    } cases[] = {
        {"Escape", [](OtherClient& other, const QMenu&) { other.tap(XK_Escape); }},
        {"a click outside",
         [](OtherClient& other, const QMenu& menu) { other.clickAt(menu.geometry().bottomRight() + QPoint(40, 40)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(other->grabKeyboard());
        ASSERT_TRUE(opens());
        test::waitUntil([] { return false; }, 300ms);
        EXPECT_FALSE(grabs->holdsKeyboard());
        other->tap(XK_Escape);
        EXPECT_TRUE(staysOpen()) << "Escape reached the menu while another client held the keyboard";

        other->ungrabKeyboard();
        EXPECT_TRUE(test::waitUntil([&] { return grabs->holdsKeyboard(); }, 5s));
        c.close(*other, menu);
        EXPECT_TRUE(closes());
        EXPECT_FALSE(grabs->holdsKeyboard());
        EXPECT_TRUE(test::waitUntil([&] { return other->grabKeyboard(); }, 2s)) << "the menu kept the keyboard";
        other->ungrabKeyboard();
    }
}

}  // namespace
