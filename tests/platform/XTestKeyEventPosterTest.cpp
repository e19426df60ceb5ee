// Key strokes through XTEST on the test services' X server, into a window of
// another client, while the user holds keys on the server's own keyboard
// device, as on a physical keyboard.
#include "platform/Accessibility.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/X11Display.h"
#include "platform/linux/XTestKeyEventPoster.h"

#include "support/EventLoop.h"
#include "support/KeyboardDevices.h"
#include "support/QtPrinters.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <optional>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// A window of another client that has the keyboard focus and keeps the
// presses of keys other than modifiers it gets, as "v Control".
class KeyWitness {
public:
    KeyWitness() : display_(XOpenDisplay(nullptr))
    {
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
        XMapWindow(display_, window_);
        XEvent event;
        do
            XNextEvent(display_, &event);
        while (event.type != MapNotify);
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
    }
    ~KeyWitness()
    {
        if (!display_)
            return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    // The next press that arrives, if one does.
    std::optional<QString> nextPress()
    {
        std::optional<QString> press;
        test::waitUntil([&] {
            while (!press && XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == KeyPress && !IsModifierKey(XLookupKeysym(&event.xkey, 0)))
                    press = describe(event.xkey);
            }
            return press.has_value();
        }, 5s);
        return press;
    }

private:
    static QString describe(XKeyEvent& key)
    {
        QString text = QString::fromLatin1(XKeysymToString(XLookupKeysym(&key, 0)));
        const std::pair<unsigned int, const char*> modifiers[] = {
            {ShiftMask, "Shift"}, {ControlMask, "Control"}, {Mod1Mask, "Alt"}, {Mod4Mask, "Super"}};
        for (const auto& [mask, name] : modifiers) {
            if (key.state & mask)
                text += QLatin1Char(' ') + QLatin1String(name);
        }
        return text;
    }

    Display* display_;
    Window window_ = None;
};

// Whether applications see the key as held down.
bool isDown(KeySym key)
{
    Display* display = platform::qtX11Display();
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    const KeyCode code = XKeysymToKeycode(display, key);
    return (keymap[code / 8] >> (code % 8)) & 1;
}

class XTestKeyEventPosterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!platform::Accessibility::system().isProcessTrusted())
            GTEST_SKIP() << "needs an X11 display with XTEST (run through scripts/with-test-services.sh)";
        if (!user.usable())
            GTEST_SKIP() << "needs the X server's own keyboard device \"" << test::DeviceKeyboard::kServerKeyboard << "\"";
    }

    void TearDown() override
    {
        if (!IsSkipped()) {  // without a display there is nothing to ask
            EXPECT_EQ(keysHeld(), QStringList());
        }
    }

    static QStringList keysHeld() { return test::keysHeldOnDevices(platform::qtX11Display()); }

    test::DeviceKeyboard user;
    KeyWitness window;
    // The poster looks at the keyboards when the test moves this clock on.
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
};

struct Modifier {
    KeySym key;
    Qt::KeyboardModifier qt;
    const char* name;  // as the witness names it
};
constexpr Modifier kModifiers[] = {
    {XK_Control_L, Qt::ControlModifier, "Control"},
    {XK_Shift_L, Qt::ShiftModifier, "Shift"},
    {XK_Alt_L, Qt::AltModifier, "Alt"},
    {XK_Super_L, Qt::MetaModifier, "Super"},
};

// A modifier the user holds on their keyboard is let go for the stroke and
// held again after it; once the user lets go there, Ondral lets go of it on
// the XTEST device too, so no key stays down anywhere and its next stroke
// with that modifier arrives whole.
TEST_F(XTestKeyEventPosterTest, AModifierHeldOnTheUsersKeyboardIsLetGoOfWithTheUser)
{
    platform::XTestKeyEventPoster poster(scheduler);
    for (const Modifier& modifier : kModifiers) {
        SCOPED_TRACE(modifier.name);
        const QString stroke = QStringLiteral("v ") + QLatin1String(modifier.name);
        user.hold(modifier.key);
        ASSERT_TRUE(poster.postKeyStroke(Qt::Key_V, modifier.qt));
        EXPECT_EQ(window.nextPress(), stroke);
        EXPECT_TRUE(isDown(modifier.key)) << "the user still holds it";

        scheduler.advance(1s);
        EXPECT_TRUE(isDown(modifier.key)) << "the user still holds it";
        user.letGo(modifier.key);
        scheduler.advance(1s);
        EXPECT_EQ(keysHeld(), QStringList());
        ASSERT_TRUE(poster.postKeyStroke(Qt::Key_V, modifier.qt));
        EXPECT_EQ(window.nextPress(), stroke);
    }
}

// The poster goes (Ondral quits) while the user still holds the modifier:
// it lets go of what it held for the user at once.
TEST_F(XTestKeyEventPosterTest, WhatIsHeldForTheUserIsLetGoOfWhenThePosterGoes)
{
    user.hold(XK_Control_L);
    {
        platform::XTestKeyEventPoster poster(scheduler);
        ASSERT_TRUE(poster.postKeyStroke(Qt::Key_V, Qt::ShiftModifier));
        EXPECT_EQ(window.nextPress(), QStringLiteral("v Shift"));
    }
    EXPECT_EQ(keysHeld(), QStringList{QStringLiteral("%1: Control_L").arg(test::DeviceKeyboard::kServerKeyboard)});
    user.letGo(XK_Control_L);
}

// Another client left a key down on the XTEST device that applications no
// longer see held (its user let go of it on a keyboard of their own): the
// stroke's press of that key would be lost on the device that holds it.
TEST_F(XTestKeyEventPosterTest, AKeyTheXTestDeviceStillHoldsIsLetGoOfBeforeItIsPressed)
{
    Display* display = platform::qtX11Display();
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_L), True, CurrentTime);
    XSync(display, False);
    user.hold(XK_Control_L);
    user.letGo(XK_Control_L);
    ASSERT_FALSE(isDown(XK_Control_L));

    platform::XTestKeyEventPoster poster(scheduler);
    ASSERT_TRUE(poster.postKeyStroke(Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(window.nextPress(), QStringLiteral("v Control"));
}

// A modifier another client holds through XTEST (xdotool keydown) is that
// client's to let go of: it is held again after the stroke, and stays held.
TEST_F(XTestKeyEventPosterTest, AModifierHeldThroughXTestStaysHeldUntilItsClientLetsGo)
{
    Display* display = platform::qtX11Display();
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    XTestFakeKeyEvent(display, alt, True, CurrentTime);
    XSync(display, False);

    platform::XTestKeyEventPoster poster(scheduler);
    ASSERT_TRUE(poster.postKeyStroke(Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(window.nextPress(), QStringLiteral("v Control"));
    scheduler.advance(1s);
    EXPECT_TRUE(isDown(XK_Alt_L));
    XTestFakeKeyEvent(display, alt, False, CurrentTime);
    XSync(display, False);
}

}  // namespace
