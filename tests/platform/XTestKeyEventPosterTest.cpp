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

#include <QProcess>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// A window of another client that has the keyboard focus and keeps the
// presses of keys other than modifiers it gets, as "v Control": the keysym
// the key gives unshifted in the group active at the press, and the
// modifiers held.
class KeyWitness {
public:
    KeyWitness() : display_(XOpenDisplay(nullptr))
    {
        if (!display_)
            return;
        XkbUseExtension(display_, nullptr, nullptr);  // the group travels in the state of key events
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
    std::optional<QString> nextPress(std::chrono::milliseconds timeout = 5s)
    {
        std::optional<QString> press;
        test::waitUntil([&] {
            while (!press && XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != KeyPress)
                    continue;
                const KeySym keysym = unshiftedKeysym(event.xkey);
                if (!IsModifierKey(keysym)) {
                    lastKeycode_ = event.xkey.keycode;
                    press = describe(keysym, event.xkey.state);
                }
            }
            return press.has_value();
        }, timeout);
        return press;
    }
    // The X key code of the last press `nextPress` returned.
    unsigned int lastKeycode() const { return lastKeycode_; }

private:
    // By the server's map now: Xlib's copy may not have followed a change of layout yet.
    KeySym unshiftedKeysym(const XKeyEvent& key) const
    {
        XkbDescPtr map = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        if (!map)
            return NoSymbol;
        const int groups = XkbKeyNumGroups(map, key.keycode);
        const KeySym keysym = groups ? XkbKeySymEntry(map, key.keycode, 0, XkbGroupForCoreState(key.state) % groups) : NoSymbol;
        XkbFreeKeyboard(map, 0, True);
        return keysym;
    }

    static QString describe(KeySym keysym, unsigned int state)
    {
        QString text = QString::fromLatin1(XKeysymToString(keysym));
        const std::pair<unsigned int, const char*> modifiers[] = {
            {ShiftMask, "Shift"}, {ControlMask, "Control"}, {Mod1Mask, "Alt"}, {Mod4Mask, "Super"}};
        for (const auto& [mask, name] : modifiers) {
            if (state & mask)
                text += QLatin1Char(' ') + QLatin1String(name);
        }
        return text;
    }

    Display* display_;
    Window window_ = None;
    unsigned int lastKeycode_ = 0;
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
        if (layoutChanged) {
            setLayout({"us"});
            lockGroup(0);
        }
        if (!IsSkipped()) {  // without a display there is nothing to ask
            EXPECT_EQ(keysHeld(), QStringList());
        }
    }

    // With setxkbmap's arguments; the options of the layout before go.
    void setLayout(const QStringList& arguments)
    {
        layoutChanged = true;
        const QStringList all = QStringList{"-option", ""} + arguments;
        ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), all), 0) << "setxkbmap " << all.join(' ').toStdString();
    }
    static void lockGroup(unsigned int group)
    {
        Display* display = platform::qtX11Display();
        XkbLockGroup(display, XkbUseCoreKbd, group);
        XSync(display, False);
    }

    static QStringList keysHeld() { return test::keysHeldOnDevices(platform::qtX11Display()); }

    test::DeviceKeyboard user;
    KeyWitness window;
    // The poster looks at the keyboards when the test moves this clock on.
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    bool layoutChanged = false;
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

// The user switches the layout, or the group of a layout of several, while
// Ondral runs: each stroke goes out on the key that gives its keysym in the
// layout and group active at that moment (Ctrl+V on the key of Dvorak's V,
// not on the one that gave V at the start and gives K now), its modifiers
// likewise. A group without a V (Cyrillic) leaves the stroke to the key of
// the group that has one, as applications match shortcuts across groups; a
// keyboard without any V refuses it.
TEST_F(XTestKeyEventPosterTest, TheStrokeGoesOutOnTheKeyOfTheLayoutAndGroupActiveAtThatMoment)
{
    // The US layout's keys, by the keysyms it puts there.
    setLayout({"us"});
    std::map<KeySym, unsigned int> usKey;
    {
        Display* display = XOpenDisplay(nullptr);
        for (KeySym keysym : {XK_v, XK_period, XK_Insert})
            usKey[keysym] = XKeysymToKeycode(display, keysym);
        XCloseDisplay(display);
    }
    const QStringList usAndDvorak{"-layout", "us,us", "-variant", ",dvorak"};
    const struct {
        QStringList layout;
        unsigned int group;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        KeySym usKeyPressed;  // where the US layout has this keysym
        const char* press;    // as the witness names it
    } cases[] = {
        {{"us"}, 0, Qt::Key_V, Qt::ControlModifier, XK_v, "v Control"},
        {{"us", "-variant", "dvorak"}, 0, Qt::Key_V, Qt::ControlModifier, XK_period, "v Control"},
        {{"us", "-variant", "dvorak"}, 0, Qt::Key_V, Qt::ShiftModifier, XK_period, "v Shift"},
        {{"us", "-variant", "dvorak"}, 0, Qt::Key_Insert, Qt::ShiftModifier, XK_Insert, "Insert Shift"},
        {usAndDvorak, 1, Qt::Key_V, Qt::ControlModifier, XK_period, "v Control"},
        {usAndDvorak, 0, Qt::Key_V, Qt::ControlModifier, XK_v, "v Control"},
        {{"-layout", "us,ru"}, 1, Qt::Key_V, Qt::ControlModifier, XK_v, "Cyrillic_em Control"},
        // Left Ctrl where left Alt was.
        {{"us", "-option", "ctrl:swap_lalt_lctl"}, 0, Qt::Key_V, Qt::ControlModifier, XK_v, "v Control"},
    };
    platform::XTestKeyEventPoster poster(scheduler);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.join(' ').toStdString() + " group " + std::to_string(c.group + 1));
        setLayout(c.layout);
        lockGroup(c.group);
        ASSERT_TRUE(poster.postKeyStroke(c.key, c.modifiers));
        EXPECT_EQ(window.nextPress(), QLatin1String(c.press));
        EXPECT_EQ(window.lastKeycode(), usKey[c.usKeyPressed]);
    }

    lockGroup(0);
    setLayout({"ru"});
    EXPECT_FALSE(poster.postKeyStroke(Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(window.nextPress(200ms), std::nullopt);
}

}  // namespace
