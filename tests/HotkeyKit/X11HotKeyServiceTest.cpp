// The X11 hot-key service against a real X server (the Xvfb of
// scripts/with-test-services.sh), with keys pressed through XTest.
#include "HotkeyKit/HotkeyManager.h"

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11HotKeyService.h"
#include "platform/linux/X11Keymap.h"

#include "support/EventLoop.h"

#include <QMenu>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/Thrown.h"

#include <atomic>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

using namespace std::chrono_literals;
using ondral::platform::HotKeyService;
using ondral::platform::X11Connection;
using ondral::platform::X11HotKeyService;
using ondral::platform::X11Keymap;

namespace {

// Runs before the test main makes its Qt application: without a reachable
// display the xcb platform cannot start, so the tests run offscreen and skip.
const bool kPlatformChosen = [] {
    if (!X11Connection::open())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

constexpr std::uint16_t kR = 15;
constexpr std::uint16_t kP = 35;
constexpr std::uint16_t kSpace = 49;
constexpr std::uint32_t kShiftCmd = HotKeyService::Shift | HotKeyService::Command;

// Lets the event loop run for a while (a key held down).
void spin(std::chrono::milliseconds duration)
{
    ondral::test::waitUntil([] { return false; }, duration);
}

// A second X client: presses keys through XTest and can hold grabs of its own.
// Keys are pressed by X key code: a keysym is looked up on the current map,
// which the tests change.
class OtherClient {
public:
    explicit OtherClient(std::unique_ptr<X11Connection> connection) : connection_(std::move(connection)) {}
    ~OtherClient()
    {
        for (unsigned int keycode : held_)
            XTestFakeKeyEvent(display(), keycode, False, CurrentTime);
        XSync(display(), False);
    }

    Display* display() const { return connection_->display(); }
    unsigned int keycode(KeySym key) const { return keycodeOfKeysym(key); }

    void press(KeySym key) { pressKeycode(keycodeOfKeysym(key)); }
    void release(KeySym key) { releaseKeycode(keycodeOfKeysym(key)); }
    void tap(KeySym key)
    {
        press(key);
        release(key);
    }
    void pressKeycode(unsigned int keycode)
    {
        XTestFakeKeyEvent(display(), keycode, True, CurrentTime);
        held_.push_back(keycode);
        XSync(display(), False);
    }
    void releaseKeycode(unsigned int keycode)
    {
        XTestFakeKeyEvent(display(), keycode, False, CurrentTime);
        std::erase(held_, keycode);
        XSync(display(), False);
    }
    void grab(KeySym key, unsigned int mask)
    {
        XGrabKey(display(), keycodeOfKeysym(key), mask, DefaultRootWindow(display()), False, GrabModeAsync, GrabModeAsync);
        XSync(display(), False);
    }
    // Whether the keyboard was free to take; given back at once.
    bool keyboardIsFree()
    {
        const bool free = XGrabKeyboard(display(), DefaultRootWindow(display()), False, GrabModeAsync, GrabModeAsync,
                                        CurrentTime) == GrabSuccess;
        XUngrabKeyboard(display(), CurrentTime);
        XSync(display(), False);
        return free;
    }
    void ungrab(KeySym key, unsigned int mask)
    {
        XUngrabKey(display(), keycodeOfKeysym(key), mask, DefaultRootWindow(display()));
        XSync(display(), False);
    }
    unsigned int lockedModifiers() const
    {
        XkbStateRec state;
        XkbGetState(display(), XkbUseCoreKbd, &state);
        return state.locked_mods;
    }
    void lockGroup(unsigned int group)
    {
        XkbLockGroup(display(), XkbUseCoreKbd, group);
        XSync(display(), False);
    }
    bool isInModifier(KeySym key, int modifierIndex) const
    {
        XModifierKeymap* map = XGetModifierMapping(display());
        const ::KeyCode code = keycodeOfKeysym(key);
        bool found = false;
        for (int i = 0; i < map->max_keypermod; ++i)
            found = found || map->modifiermap[modifierIndex * map->max_keypermod + i] == code;
        XFreeModifiermap(map);
        return found;
    }
    // What `xmodmap -e 'add mod3 = Scroll_Lock'` does.
    void addToModifier(KeySym key, int modifierIndex)
    {
        XModifierKeymap* map = XGetModifierMapping(display());
        map = XInsertModifiermapEntry(map, keycodeOfKeysym(key), modifierIndex);
        XSetModifierMapping(display(), map);
        XFreeModifiermap(map);
        XSync(display(), False);
    }

private:
    // By the server's current map, not Xlib's copy of it.
    ::KeyCode keycodeOfKeysym(KeySym key) const
    {
        return static_cast<::KeyCode>(X11Keymap::load(display())->keycodeOfKeysym(key));
    }

    std::unique_ptr<X11Connection> connection_;
    std::vector<unsigned int> held_;
};

class X11HotKeyServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto connection = X11Connection::open();
        if (!connection)
            GTEST_SKIP() << "No X display reachable (DISPLAY='" << qgetenv("DISPLAY").constData()
                         << "'): global key grabs need an X server; run under scripts/with-test-services.sh";
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(connection->display(), &event, &error, &major, &minor))
            GTEST_SKIP() << "The X server has no XTEST extension to press keys with";
        other = std::make_unique<OtherClient>(std::move(connection));
        ASSERT_TRUE(other->isInModifier(XK_Super_L, Mod4MapIndex)) << "Super is expected on Mod4 in the test keyboard map";
        // Auto-repeat on and quick, so that holding a key repeats it.
        XAutoRepeatOn(other->display());
        XkbSetAutoRepeatRate(other->display(), XkbUseCoreKbd, 100, 20);
        XSync(other->display(), False);
    }

    void TearDown() override
    {
        if (!other)
            return;
        if (other->lockedModifiers() & Mod2Mask)
            other->tap(XK_Num_Lock);
        if (other->lockedModifiers() & LockMask)
            other->tap(XK_Caps_Lock);
        if (other->lockedModifiers() & Mod3Mask)
            other->tap(XK_Scroll_Lock);
        if (layoutChanged) {
            other->lockGroup(0);
            setLayout({"us"});  // also the modifier map
        }
    }

    void setLayout(const QStringList& arguments)
    {
        layoutChanged = true;
        ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), arguments), 0) << "setxkbmap " << arguments.join(' ').toStdString();
    }

    // Presses Shift, Super and the key with this X key code, and lets go again.
    void tapShiftSuperAt(unsigned int keycode)
    {
        other->press(XK_Super_L);
        other->press(XK_Shift_L);
        other->pressKeycode(keycode);
        other->releaseKeycode(keycode);
        other->release(XK_Shift_L);
        other->release(XK_Super_L);
    }
    // Whether the service reports a press of Shift, Super and this key. The
    // service learns of a change of the keyboard map from an event of its
    // own, so the key is pressed again until the press arrives.
    bool firesAt(unsigned int keycode)
    {
        const std::size_t before = events.size();
        return ondral::test::waitUntil([&] {
            tapShiftSuperAt(keycode);
            spin(30ms);
            return events.size() > before;
        }, 3s);
    }
    bool staysQuietAt(unsigned int keycode)
    {
        const std::size_t before = events.size();
        tapShiftSuperAt(keycode);
        spin(150ms);
        return events.size() == before;
    }
    // The key that gives `keysym` in the active group of the server's map now.
    unsigned int keycodeOf(KeySym keysym) const { return other->keycode(keysym); }

    void installRecorder(X11HotKeyService& service)
    {
        ASSERT_EQ(service.installEventHandler([this](const HotKeyService::Event& event) {
                             events.push_back(event);
                             return HotKeyService::kNoError;
                         }).status,
                  HotKeyService::kNoError);
    }

    void holdShiftSuperR(std::chrono::milliseconds duration)
    {
        other->press(XK_Super_L);
        other->press(XK_Shift_L);
        other->press(XK_r);
        spin(duration);
        // Modifiers let go first: the release still belongs to the hot key.
        other->release(XK_Super_L);
        other->release(XK_Shift_L);
        other->release(XK_r);
    }

    std::unique_ptr<OtherClient> other;
    std::vector<HotKeyService::Event> events;
    bool layoutChanged = false;
};

TEST_F(X11HotKeyServiceTest, HoldingAComboGivesOnePressAndOneRelease)
{
    // The hold really repeats: a plain grab of the other client sees many presses.
    int rawPresses = 0;
    other->grab(XK_t, ControlMask);
    other->press(XK_Control_L);
    other->press(XK_t);
    spin(400ms);
    other->release(XK_t);
    other->release(XK_Control_L);
    while (XPending(other->display()) > 0) {
        XEvent event;
        XNextEvent(other->display(), &event);
        rawPresses += event.type == KeyPress;
    }
    other->ungrab(XK_t, ControlMask);
    ASSERT_GT(rawPresses, 3) << "the X server did not auto-repeat the held key";

    X11HotKeyService service;
    installRecorder(service);
    const auto registered = service.registerHotKey(kR, kShiftCmd, 41);
    ASSERT_EQ(registered.status, HotKeyService::kNoError);
    ASSERT_TRUE(registered.hotKey);

    holdShiftSuperR(400ms);
    ASSERT_TRUE(ondral::test::waitUntil([&] { return events.size() >= 2; }, 5s));
    spin(100ms);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].hotKeyId, 41u);
    EXPECT_EQ(events[0].kind, HotKeyService::EventKind::Pressed);
    EXPECT_EQ(events[1].hotKeyId, 41u);
    EXPECT_EQ(events[1].kind, HotKeyService::EventKind::Released);
}

TEST_F(X11HotKeyServiceTest, ACombinationAnotherClientHoldsIsRefusedCleanly)
{
    other->grab(XK_r, ShiftMask | Mod4Mask);
    X11HotKeyService service;
    const auto refused = service.registerHotKey(kR, kShiftCmd, 1);
    EXPECT_EQ(refused.status, HotKeyService::kCombinationTaken);
    EXPECT_FALSE(refused.hotKey);

    // Through the manager the refusal is the registration's system error, and nothing is recorded.
    QStringList lines;
    HotkeyKit::HotkeyManager manager(service, ondral::platform::Scheduler::main(), ondral::platform::Clock::system(),
                                     [&](const QString& line) { lines << line; });
    const auto refusal = thrown<HotkeyKit::HotkeyError>([&] {
        manager.registerHotkey("app.ondral.toggle-recording",
                               HotkeyKit::Hotkey(HotkeyKit::KeyCode::R, HotkeyKit::ModifierSet::commandShift), [] {});
    });
    EXPECT_EQ(refusal.errorDescription(), QStringLiteral("System error (0): Failed to register hotkey. Status: 10: Another program already uses this combination"));
    EXPECT_EQ(manager.registry().count(), 0u);

    // The variants taken before the refusal were given back: once free, the combination registers.
    other->ungrab(XK_r, ShiftMask | Mod4Mask);
    const auto accepted = service.registerHotKey(kR, kShiftCmd, 2);
    EXPECT_EQ(accepted.status, HotKeyService::kNoError);
    // And a second registration of the same combination is refused by the service itself.
    EXPECT_EQ(service.registerHotKey(kR, kShiftCmd, 3).status, HotKeyService::kCombinationTaken);
}

TEST_F(X11HotKeyServiceTest, NumLockAndCapsLockDoNotStopTheHotkey)
{
    X11HotKeyService service;
    installRecorder(service);
    ASSERT_EQ(service.registerHotKey(kR, kShiftCmd, 7).status, HotKeyService::kNoError);

    other->tap(XK_Num_Lock);
    ASSERT_TRUE(other->lockedModifiers() & Mod2Mask) << "Num Lock did not lock";
    holdShiftSuperR(50ms);
    ASSERT_TRUE(ondral::test::waitUntil([&] { return events.size() >= 2; }, 5s));

    other->tap(XK_Caps_Lock);
    ASSERT_TRUE(other->lockedModifiers() & LockMask) << "Caps Lock did not lock";
    holdShiftSuperR(50ms);
    ASSERT_TRUE(ondral::test::waitUntil([&] { return events.size() >= 4; }, 5s));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].hotKeyId, 7u);
        EXPECT_EQ(events[i].kind, i % 2 == 0 ? HotKeyService::EventKind::Pressed : HotKeyService::EventKind::Released);
    }
}

TEST_F(X11HotKeyServiceTest, PushToTalkThroughTheManager)
{
    X11HotKeyService service;
    QStringList lines;
    HotkeyKit::HotkeyManager manager(service, ondral::platform::Scheduler::main(), ondral::platform::Clock::system(),
                                     [&](const QString& line) { lines << line; });
    QStringList calls;
    manager.registerHoldAndRelease("app.ondral.push-to-talk", HotkeyKit::Hotkey(HotkeyKit::KeyCode::R, HotkeyKit::ModifierSet::commandShift),
                                   HotkeyKit::HotkeyBehavior::holdAndRelease(), [&] { calls << "start"; }, [&] { calls << "stop"; });
    holdShiftSuperR(300ms);
    ASSERT_TRUE(ondral::test::waitUntil([&] { return calls.size() >= 2; }, 5s));
    spin(100ms);
    EXPECT_EQ(calls, (QStringList{"start", "stop"}));

    manager.unregisterAll();
    holdShiftSuperR(50ms);
    spin(100ms);
    EXPECT_EQ(calls.size(), 2) << "an unregistered combination reaches nobody";
}

TEST_F(X11HotKeyServiceTest, TheHotkeyFollowsALayoutChange)
{
    X11HotKeyService service;
    installRecorder(service);
    const unsigned int usR = keycodeOf(XK_r);
    ASSERT_EQ(service.registerHotKey(kR, kShiftCmd, 3).status, HotKeyService::kNoError);
    ASSERT_TRUE(firesAt(usR));

    setLayout({"us", "-variant", "dvorak"});
    const unsigned int dvorakR = keycodeOf(XK_r);
    ASSERT_NE(dvorakR, usR);
    EXPECT_TRUE(firesAt(dvorakR)) << "the key labelled R fires the hot key";
    EXPECT_TRUE(staysQuietAt(usR)) << "the key that was R before is P now";

    setLayout({"us"});
    EXPECT_TRUE(firesAt(usR));
    EXPECT_TRUE(staysQuietAt(dvorakR));
}

TEST_F(X11HotKeyServiceTest, TheHotkeyFollowsTheActiveGroup)
{
    const struct {
        QStringList layout;
        std::uint16_t key;
        KeySym keysym;
    } cases[] = {
        {{"-layout", "us,us", "-variant", ",dvorak"}, kR, XK_r},
        {{"-layout", "de,us"}, 6, XK_z},
        // The second group has no R: the key of the Latin group stays.
        {{"-layout", "us,ru"}, kR, XK_r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.join(' ').toStdString());
        other->lockGroup(0);
        setLayout(c.layout);
        X11HotKeyService service;
        events.clear();
        installRecorder(service);
        const unsigned int inFirst = keycodeOf(c.keysym);
        ASSERT_EQ(service.registerHotKey(c.key, kShiftCmd, 9).status, HotKeyService::kNoError);
        ASSERT_TRUE(firesAt(inFirst));

        other->lockGroup(1);
        const unsigned int inSecond = keycodeOf(c.keysym);
        EXPECT_TRUE(firesAt(inSecond));
        if (inSecond != inFirst) {
            EXPECT_TRUE(staysQuietAt(inFirst));
        }

        other->lockGroup(0);
        EXPECT_TRUE(firesAt(inFirst));
    }
}

TEST_F(X11HotKeyServiceTest, AnyLockModifierLeavesTheHotkeyWorking)
{
    X11HotKeyService service;
    installRecorder(service);
    ASSERT_EQ(service.registerHotKey(kR, kShiftCmd, 5).status, HotKeyService::kNoError);

    // Scroll Lock becomes a modifier after the registration, then is locked.
    other->addToModifier(XK_Scroll_Lock, Mod3MapIndex);
    other->tap(XK_Scroll_Lock);
    ASSERT_TRUE(other->lockedModifiers() & Mod3Mask) << "Scroll Lock did not lock";
    EXPECT_TRUE(firesAt(keycodeOf(XK_r)));

    // With Num Lock and Caps Lock on as well.
    other->tap(XK_Num_Lock);
    other->tap(XK_Caps_Lock);
    ASSERT_EQ(other->lockedModifiers() & (LockMask | Mod2Mask | Mod3Mask), static_cast<unsigned int>(LockMask | Mod2Mask | Mod3Mask));
    EXPECT_TRUE(firesAt(keycodeOf(XK_r)));
}

TEST_F(X11HotKeyServiceTest, AKeyTheLayoutCannotTypeIsToldApartFromATakenCombination)
{
    setLayout({"ru"});
    X11HotKeyService service;
    HotkeyKit::HotkeyManager manager(service, ondral::platform::Scheduler::main(), ondral::platform::Clock::system(),
                                     [](const QString&) {});
    const auto missing = thrown<HotkeyKit::HotkeyError>([&] {
        manager.registerHotkey("app.ondral.toggle-recording", HotkeyKit::Hotkey(HotkeyKit::KeyCode::R, HotkeyKit::ModifierSet::commandShift),
                               [] {});
    });
    EXPECT_EQ(missing.errorDescription(),
              QStringLiteral("System error (0): Failed to register hotkey. Status: -3: The key is not on the current keyboard layout"));
}

TEST_F(X11HotKeyServiceTest, SuspendedHotkeysReachTheFocusedWindowAndComeBack)
{
    X11HotKeyService service;
    installRecorder(service);
    ASSERT_EQ(service.registerHotKey(kR, kShiftCmd, 4).status, HotKeyService::kNoError);
    const unsigned int r = keycodeOf(XK_r);

    // Suspended while held: the hold ends with a release.
    other->press(XK_Super_L);
    other->press(XK_Shift_L);
    other->pressKeycode(r);
    ASSERT_TRUE(ondral::test::waitUntil([&] { return events.size() == 1; }, 3s));
    service.setSuspended(true);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, HotKeyService::EventKind::Released);
    other->releaseKeycode(r);
    other->release(XK_Shift_L);
    other->release(XK_Super_L);

    EXPECT_TRUE(staysQuietAt(r));
    // The combination is free for others meanwhile, and a registration still
    // finds out when it is taken.
    other->grab(XK_t, ShiftMask | Mod4Mask);
    EXPECT_EQ(service.registerHotKey(17, kShiftCmd, 6).status, HotKeyService::kCombinationTaken);
    other->ungrab(XK_t, ShiftMask | Mod4Mask);
    EXPECT_EQ(service.registerHotKey(17, kShiftCmd, 6).status, HotKeyService::kNoError);
    EXPECT_TRUE(staysQuietAt(keycodeOf(XK_t)));

    service.setSuspended(false);
    EXPECT_TRUE(firesAt(r));
    EXPECT_TRUE(firesAt(keycodeOf(XK_t)));
}

// A menu of this process holds the keyboard while it is open, so a key
// grab of any client, this one's own included, sees no press: the
// combination reaches the menu. It is taken from there: the menu closes, and
// the keyboard is the service's until the key is let go, with one press and
// one release as with no menu open.
TEST_F(X11HotKeyServiceTest, AComboPressedWhileAMenuOfThisProcessIsOpenActsAndClosesIt)
{
    X11HotKeyService service;
    installRecorder(service);
    ASSERT_EQ(service.registerHotKey(kR, kShiftCmd, 7).status, HotKeyService::kNoError);
    QMenu menu;
    menu.addAction(QStringLiteral("Row"));
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(ondral::test::waitUntil([&] { return menu.isVisible() && !other->keyboardIsFree(); }, 5s))
        << "the menu never held the keyboard";

    holdShiftSuperR(400ms);
    ASSERT_TRUE(ondral::test::waitUntil([&] { return events.size() >= 2; }, 5s)) << events.size() << " events";
    spin(100ms);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].hotKeyId, 7u);
    EXPECT_EQ(events[0].kind, HotKeyService::EventKind::Pressed);
    EXPECT_EQ(events[1].kind, HotKeyService::EventKind::Released);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(service.isHotKeyHeld());
    EXPECT_TRUE(other->keyboardIsFree()) << "the keyboard was kept after the key was let go";
}

// A combination unregistered while its key is held: the grab its press
// started lasts until the key is let go, so the service counts the key as
// held until then. Its auto-repeat is no fresh press of the same combination
// registered again meanwhile, and its release reaches no one.
TEST_F(X11HotKeyServiceTest, AComboUnregisteredWhileHeldStaysHeldUntilLetGoAndReportsNothingMore)
{
    for (const bool registeredAgain : {false, true}) {
        SCOPED_TRACE(registeredAgain ? "registered again at once" : "unregistered");
        events.clear();
        X11HotKeyService service;
        installRecorder(service);
        const auto registered = service.registerHotKey(kSpace, HotKeyService::Command, 1);
        ASSERT_EQ(registered.status, HotKeyService::kNoError);
        other->press(XK_Super_L);
        other->press(XK_space);
        ASSERT_TRUE(ondral::test::waitUntil([&] { return events.size() == 1; }, 3s));

        ASSERT_EQ(service.unregisterHotKey(*registered.hotKey), HotKeyService::kNoError);
        if (registeredAgain) {
            ASSERT_EQ(service.registerHotKey(kSpace, HotKeyService::Command, 2).status, HotKeyService::kNoError);
        }
        spin(400ms);  // Space repeats meanwhile
        EXPECT_TRUE(service.isHotKeyHeld());
        EXPECT_FALSE(other->keyboardIsFree()) << "the grab ended with the registration after all";
        other->release(XK_space);
        other->release(XK_Super_L);
        EXPECT_TRUE(ondral::test::waitUntil([&] { return !service.isHotKeyHeld(); }, 3s));
        spin(100ms);
        EXPECT_EQ(events.size(), 1u) << "an event of the held key came after its registration went";

        if (registeredAgain) {
            // The next real press is the new registration's.
            other->press(XK_Super_L);
            other->press(XK_space);
            other->release(XK_space);
            other->release(XK_Super_L);
            ASSERT_TRUE(ondral::test::waitUntil([&] { return events.size() == 3; }, 3s));
            EXPECT_EQ(events[1].hotKeyId, 2u);
            EXPECT_EQ(events[1].kind, HotKeyService::EventKind::Pressed);
            EXPECT_EQ(events[2].kind, HotKeyService::EventKind::Released);
        }
    }
}

// While push-to-talk is held the keys are looked at now and then: the
// service asks the server which keys are down, then reads the events that
// came meanwhile, among them some the server sent after it answered. A key
// let go and pressed again after the answer is down, whatever the answer
// says. Here another thread's client grabs the server, so that the question
// waits, and lets go of P during the grab: its release comes before the
// answer, and P is pressed again as its release is reported. If the look
// happens not to fall within the grab, the test shows nothing either way.
TEST_F(X11HotKeyServiceTest, AKeyPressedAgainAfterTheKeyboardWasLookedAtIsNotLetGo)
{
    enum : std::uint32_t { kPushToTalk = 1, kPresetCycle };
    X11HotKeyService service;
    ASSERT_EQ(service.registerHotKey(kSpace, HotKeyService::Command, kPushToTalk).status, HotKeyService::kNoError);
    ASSERT_EQ(service.registerHotKey(kP, HotKeyService::Option | HotKeyService::Command, kPresetCycle).status,
              HotKeyService::kNoError);
    const unsigned int p = keycodeOf(XK_p);
    bool pressedAgain = false;
    ASSERT_EQ(service.installEventHandler([&](const HotKeyService::Event& event) {
                         events.push_back(event);
                         if (event.hotKeyId == kPresetCycle && event.kind == HotKeyService::EventKind::Released &&
                             !std::exchange(pressedAgain, true))
                             other->pressKeycode(p);
                         return HotKeyService::kNoError;
                     }).status,
              HotKeyService::kNoError);
    const auto count = [&](HotKeyService::EventKind kind, std::uint32_t id) {
        return std::count_if(events.begin(), events.end(),
                             [&](const HotKeyService::Event& e) { return e.kind == kind && e.hotKeyId == id; });
    };

    other->press(XK_Super_L);
    other->press(XK_space);
    other->press(XK_Alt_L);
    other->pressKeycode(p);
    ASSERT_TRUE(ondral::test::waitUntil([&] { return events.size() == 2; }, 3s));

    // Made here, used only by the thread until it is joined: one thread at a time.
    std::unique_ptr<X11Connection> grabber = X11Connection::open();
    ASSERT_TRUE(grabber);
    std::atomic<bool> done = false;
    std::thread grabbing([&done, display = grabber->display(), p] {
        XGrabServer(display);
        XSync(display, False);
        std::this_thread::sleep_for(400ms);  // the main loop meanwhile looks at the keys, and waits
        XTestFakeKeyEvent(display, p, False, CurrentTime);
        XSync(display, False);
        XUngrabServer(display);
        XSync(display, False);
        done = true;
    });
    ondral::test::waitUntil([&] { return done.load(); }, 10s);
    grabbing.join();
    grabber.reset();

    ASSERT_TRUE(ondral::test::waitUntil([&] { return pressedAgain; }, 3s)) << "P's release never came";
    ASSERT_TRUE(ondral::test::waitUntil([&] { return count(HotKeyService::EventKind::Pressed, kPresetCycle) == 2; }, 3s));
    spin(300ms);  // the keys are looked at a few more times, P down
    EXPECT_EQ(count(HotKeyService::EventKind::Released, kPresetCycle), 1) << "P, down again, was counted as let go";
    EXPECT_EQ(count(HotKeyService::EventKind::Pressed, kPresetCycle), 2);

    other->releaseKeycode(p);
    other->release(XK_Alt_L);
    other->release(XK_space);
    other->release(XK_Super_L);
    EXPECT_TRUE(ondral::test::waitUntil([&] { return !service.isHotKeyHeld(); }, 3s));
    EXPECT_EQ(count(HotKeyService::EventKind::Released, kPresetCycle), 2);
    EXPECT_EQ(count(HotKeyService::EventKind::Released, kPushToTalk), 1);
}

}  // namespace

// The keyboard a combination's grab takes is given back once no key of any
// combination pressed meanwhile is down, whichever started in a menu of
// this process, whichever was pressed during it, in whatever order the keys
// go: until then the keys reach no other window, and afterwards another
// client can take the keyboard. No combination stays held either: the
// toggle fires again at its next press. The combinations are Ondral's
// default ones; `keys` are pressed (+) and let go (-) in their order, and at
// "|" the press of the next combination is waited for.
TEST_F(X11HotKeyServiceTest, TheKeyboardIsFreeOnceEveryKeyOfTheShortcutsPressedIsLetGo)
{
    enum : std::uint32_t { kPushToTalk = 1, kToggle, kPresetCycle };
    const struct {
        const char* name;
        bool inMenu;
        const char* keys;
    } cases[] = {
        {"push-to-talk in the menu, the toggle during it, push-to-talk's keys let go first", true,
         "+Super_L +space | +Shift_L +r | -space -Super_L -r -Shift_L"},
        {"push-to-talk in the menu, the preset cycle during it, push-to-talk's keys let go first", true,
         "+Super_L +space | +Alt_L +p | -space -Super_L -p -Alt_L"},
        {"push-to-talk in the menu, the toggle during it, the toggle's keys let go first", true,
         "+Super_L +space | +Shift_L +r | -r -Shift_L -space -Super_L"},
        {"push-to-talk in the menu, the preset cycle during it, the modifiers let go first", true,
         "+Super_L +space | +Alt_L +p | -Super_L -Alt_L -space -p"},
        {"the toggle in the menu, push-to-talk during it, the toggle's key let go first", true,
         "+Super_L +Shift_L +r | -Shift_L +space | -r -space -Super_L"},
        {"the toggle in the menu, push-to-talk during it, push-to-talk's key let go first", true,
         "+Super_L +Shift_L +r | -Shift_L +space | -space -Super_L -r"},
        {"no menu: push-to-talk, the toggle during it, push-to-talk's keys let go first", false,
         "+Super_L +space | +Shift_L +r | -space -Super_L -r -Shift_L"},
    };
    const auto count = [&](HotKeyService::EventKind kind, std::uint32_t id) {
        return std::count_if(events.begin(), events.end(),
                             [&](const HotKeyService::Event& e) { return e.kind == kind && (id == 0 || e.hotKeyId == id); });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        X11HotKeyService service;
        installRecorder(service);
        ASSERT_EQ(service.registerHotKey(kSpace, HotKeyService::Command, kPushToTalk).status, HotKeyService::kNoError);
        ASSERT_EQ(service.registerHotKey(kR, kShiftCmd, kToggle).status, HotKeyService::kNoError);
        ASSERT_EQ(service.registerHotKey(kP, HotKeyService::Option | HotKeyService::Command, kPresetCycle).status,
                  HotKeyService::kNoError);
        QMenu menu;
        menu.addAction(QStringLiteral("Row"));
        if (c.inMenu) {
            menu.popup(QPoint(100, 100));
            ASSERT_TRUE(ondral::test::waitUntil([&] { return menu.isVisible() && !other->keyboardIsFree(); }))
                << "the menu never held the keyboard";
        }
        long presses = 0;
        for (const QString& step : QString::fromLatin1(c.keys).split(QLatin1Char(' '))) {
            if (step == QLatin1String("|")) {
                ++presses;
                ASSERT_TRUE(ondral::test::waitUntil([&] { return count(HotKeyService::EventKind::Pressed, 0) == presses; }))
                    << "press " << presses << " never came";
                continue;
            }
            const KeySym key = XStringToKeysym(step.mid(1).toLatin1().constData());
            if (step.front() == QLatin1Char('+'))
                other->press(key);
            else
                other->release(key);
        }
        EXPECT_TRUE(ondral::test::waitUntil([&] { return count(HotKeyService::EventKind::Released, 0) == 2; }))
            << events.size() << " events";
        EXPECT_FALSE(service.isHotKeyHeld());
        EXPECT_TRUE(ondral::test::waitUntil([&] { return other->keyboardIsFree(); })) << "the keyboard is still held";
        EXPECT_FALSE(menu.isVisible());

        // Nothing is left held: the next press of the toggle is one.
        events.clear();
        tapShiftSuperAt(keycodeOf(XK_r));
        EXPECT_TRUE(ondral::test::waitUntil([&] { return count(HotKeyService::EventKind::Released, kToggle) == 1; }));
        EXPECT_EQ(count(HotKeyService::EventKind::Pressed, kToggle), 1);
        EXPECT_TRUE(other->keyboardIsFree());
    }
}
