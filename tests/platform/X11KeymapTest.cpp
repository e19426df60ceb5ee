// The keyboard map as the hot-key service and the key-event translation read
// it, under the layouts users have, on the X server of the test services.
#include "platform/KeyEventTranslation.h"
#include "TranslatedKeyEventPrinter.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Keymap.h"

#include <QKeyEvent>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef KeyPress  // Xlib's macros; the Qt event types of those names are meant here
#undef KeyRelease

using namespace ondral::platform;

namespace {

// Without a display the xcb platform cannot start: then the tests run offscreen and skip.
const bool kPlatformChosen = [] {
    if (!X11Connection::open())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

constexpr std::uint16_t kR = 15, kP = 35, kA = 0, kQ = 12, kOne = 18, kZ = 6, kY = 16;

class X11KeymapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection = X11Connection::open();
        if (!connection)
            GTEST_SKIP() << "No X display reachable: run under scripts/with-test-services.sh";
        setLayout({"us"});
        // The US positions, by the keysyms the US layout puts there.
        for (KeySym keysym : {XK_r, XK_q, XK_1, XK_z, XK_y})
            usKeycodes[keysym] = XKeysymToKeycode(connection->display(), keysym);
    }
    void TearDown() override
    {
        if (connection)
            setLayout({"us"});
    }

    void setLayout(const QStringList& arguments)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), arguments), 0) << "setxkbmap " << arguments.join(' ').toStdString();
    }
    void lockGroup(unsigned int group)
    {
        XkbLockGroup(connection->display(), XkbUseCoreKbd, group);
        XSync(connection->display(), False);
    }
    std::unique_ptr<X11Keymap> keymap() const { return X11Keymap::load(connection->display()); }

    // A key event as Qt delivers it from the X server: the X key code travels as the scan code.
    static TranslatedKeyEvent pressAt(unsigned int keycode, Qt::KeyboardModifiers modifiers = Qt::MetaModifier)
    {
        return translateKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, modifiers, keycode, 0, 0));
    }

    std::unique_ptr<X11Connection> connection;
    std::map<KeySym, unsigned int> usKeycodes;
};

TEST_F(X11KeymapTest, KeysFollowTheActiveLayout)
{
    const unsigned int rPosition = usKeycodes[XK_r];
    const struct {
        QStringList layout;
        unsigned int group;
        std::uint16_t atRPosition;
    } cases[] = {
        {{"us"}, 0, kR},
        {{"us", "-variant", "dvorak"}, 0, kP},
        // A second group: the active one names the key.
        {{"-layout", "us,us", "-variant", ",dvorak"}, 1, kP},
        {{"-layout", "us,us", "-variant", ",dvorak"}, 0, kR},
        // A Cyrillic group names no key of the model: the Latin group does.
        {{"-layout", "us,ru"}, 1, kR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.join(' ').toStdString() + " group " + std::to_string(c.group));
        setLayout(c.layout);
        lockGroup(c.group);
        const auto map = keymap();
        ASSERT_TRUE(map);
        EXPECT_EQ(map->activeGroup(), static_cast<int>(c.group));
        EXPECT_EQ(map->virtualKeyCodeOf(rPosition), c.atRPosition);
        EXPECT_EQ(pressAt(rPosition).keyCode, c.atRPosition) << "the recorder reads the same key";
        // Registration goes the other way to the same key.
        EXPECT_EQ(map->keycodeOf(c.atRPosition), rPosition);
    }
}

TEST_F(X11KeymapTest, UnshiftedAndShiftedLevelsAndLayoutsThatMoveKeys)
{
    // German: Z and Y change places.
    setLayout({"de"});
    auto map = keymap();
    EXPECT_EQ(map->virtualKeyCodeOf(usKeycodes[XK_y]), kZ);
    EXPECT_EQ(map->keycodeOf(kZ), usKeycodes[XK_y]);
    EXPECT_EQ(map->keycodeOf(kY), usKeycodes[XK_z]);

    // French: the digits are on the shifted level, A is where Q is on US.
    setLayout({"fr"});
    map = keymap();
    EXPECT_EQ(map->virtualKeyCodeOf(usKeycodes[XK_1]), kOne);
    EXPECT_EQ(map->keycodeOf(kOne), usKeycodes[XK_1]);
    EXPECT_EQ(map->virtualKeyCodeOf(usKeycodes[XK_q]), kA);

    // German with English as the second group: the active group decides where Z is.
    setLayout({"-layout", "de,us"});
    lockGroup(1);
    map = keymap();
    EXPECT_EQ(map->keycodeOf(kZ), usKeycodes[XK_z]);
    lockGroup(0);
    EXPECT_EQ(keymap()->keycodeOf(kZ), usKeycodes[XK_y]);

    // Shift held: still the unshifted key.
    setLayout({"us"});
    EXPECT_EQ(pressAt(usKeycodes[XK_1], Qt::ShiftModifier | Qt::MetaModifier),
              (TranslatedKeyEvent{TranslatedKeyEvent::Kind::KeyDown, kOne, KeyModifierFlags::shift | KeyModifierFlags::command}));
    EXPECT_EQ(keymap()->keycodeOf(kQ), usKeycodes[XK_q]);
}

TEST_F(X11KeymapTest, LockModifiersOfTheMap)
{
    auto map = keymap();
    EXPECT_EQ(map->lockModifierMask(), static_cast<unsigned int>(LockMask | Mod2Mask)) << "Caps Lock and Num Lock";

    // As `xmodmap -e 'add mod3 = Scroll_Lock'` does.
    Display* display = connection->display();
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    modifiers = XInsertModifiermapEntry(modifiers, XKeysymToKeycode(display, XK_Scroll_Lock), Mod3MapIndex);
    ASSERT_EQ(XSetModifierMapping(display, modifiers), MappingSuccess);
    XFreeModifiermap(modifiers);
    EXPECT_EQ(keymap()->lockModifierMask(), static_cast<unsigned int>(LockMask | Mod2Mask | Mod3Mask));
}

}  // namespace
