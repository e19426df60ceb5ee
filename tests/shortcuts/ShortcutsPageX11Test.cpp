// The whole way on a real X server: a combination recorded in the Shortcuts
// page with real key presses (XTest) becomes the global shortcut that starts
// a recording, while the process's own hot-key service lets go of its
// combinations during the recording.
#include "shortcuts/SettingsShortcutRow.h"
#include "shortcuts/ShortcutManager.h"
#include "shortcuts/ShortcutsSettingsSection.h"

#include "core/AppSettings.h"

#include "HotkeyKit/HotkeyRecorder.h"

#include "platform/HotKeyService.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11HotKeyService.h"

#include "SettingsKitUI/Motion.h"

#include "support/EventLoop.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// Without a display the xcb platform cannot start: then the test runs offscreen and skips.
const bool kPlatformChosen = [] {
    if (!platform::X11Connection::open())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

class Keyboard {
public:
    explicit Keyboard(std::unique_ptr<platform::X11Connection> connection) : connection_(std::move(connection)) {}

    // Presses the keys in order and lets go of them in reverse order.
    void chord(std::initializer_list<KeySym> keys)
    {
        Display* display = connection_->display();
        for (KeySym key : keys)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
        XSync(display, False);
    }

private:
    std::unique_ptr<platform::X11Connection> connection_;
};

TEST(ShortcutsPageX11Test, ARecordedCombinationStartsARecording)
{
    auto connection = platform::X11Connection::open();
    if (!connection || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "No X display reachable: run under scripts/with-test-services.sh";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection->display(), &event, &error, &major, &minor))
        GTEST_SKIP() << "The X server has no XTEST extension to press keys with";
    Keyboard keyboard(std::move(connection));
    SettingsKitUI::setAnimationsEnabled(false);

    // The process's hot-key service, which follows every recorder of the process.
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings(defaults, loginItems, QStringLiteral("test"));
    HotkeyKit::HotkeyManager hotkeys(platform::HotKeyService::system(), platform::Scheduler::main(), platform::Clock::system(),
                                     [](const QString&) {});
    platform::fake::FakeAccessibility trust;
    platform::NotificationCenter notifications;
    QStringList lines;
    ShortcutManager manager(hotkeys, settings, trust, notifications, [&lines](const QString& line) { lines << line; });
    int starts = 0;
    notifications.observe(QStringLiteral("startRecordingShortcut"), &notifications, [&starts](const platform::Notification&) { ++starts; });
    manager.setupShortcuts();

    ShortcutsSettingsSection page(settings, manager, notifications, [&lines](const QString& line) { lines << line; });
    page.resize(560, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    HotkeyKit::HotkeyRecorder* recorder = page.recordRow()->recorder();

    // The default shortcut works.
    keyboard.chord({XK_Super_L, XK_Shift_L, XK_r});
    ASSERT_TRUE(test::waitUntil([&] { return starts == 1; }, 5s)) << "the default ⇧⌘R did not start a recording";
    manager.setRecordingShortcutActive(false);

    // While the recorder records, the registered combination reaches it instead of the action.
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->model().isRecording());
    keyboard.chord({XK_Super_L, XK_Shift_L, XK_r});
    ASSERT_TRUE(test::waitUntil([&] { return !recorder->model().isRecording(); }, 5s)) << "the recorder got no key";
    EXPECT_EQ(settings.recordShortcut(), QStringLiteral("Shift+Cmd+R"));
    EXPECT_EQ(starts, 1) << "a combination being recorded runs no action";
    // The refresh this recording queued must be over before the next one is
    // awaited: under load it can run after the next recording has begun.
    const QString refreshed = QStringLiteral("✅ Shortcuts refreshed after settings change");
    ASSERT_TRUE(test::waitUntil([&] { return lines.contains(refreshed); }, 5s));

    // A new combination: it starts a recording, the old one does nothing.
    lines.clear();
    QTest::mouseClick(recorder, Qt::LeftButton);
    keyboard.chord({XK_Control_L, XK_Alt_L, XK_t});
    ASSERT_TRUE(test::waitUntil([&] { return settings.recordShortcut() == QStringLiteral("Ctrl+Option+T"); }, 5s));
    ASSERT_TRUE(test::waitUntil([&] { return lines.contains(refreshed); }, 5s));
    ASSERT_TRUE(lines.contains(QStringLiteral("✅ Registered recording toggle: Ctrl+Alt+T"))) << lines.join('\n').toStdString();
    keyboard.chord({XK_Super_L, XK_Shift_L, XK_r});
    keyboard.chord({XK_Control_L, XK_Alt_L, XK_t});
    ASSERT_TRUE(test::waitUntil([&] { return starts == 2; }, 5s)) << "the recorded Ctrl+Alt+T did not start a recording";
    test::waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(starts, 2);
    hotkeys.unregisterAll();
}

// Another client's key grabs are what hold a combination on X11: the
// shortcuts it holds are refused one by one, and the others work.
TEST(ShortcutsX11Test, CombinationsAnotherClientHoldsLeaveTheOtherShortcutsWorking)
{
    auto connection = platform::X11Connection::open();
    auto holder = platform::X11Connection::open();
    if (!connection || !holder || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "No X display reachable: run under scripts/with-test-services.sh";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection->display(), &event, &error, &major, &minor))
        GTEST_SKIP() << "The X server has no XTEST extension to press keys with";
    Keyboard keyboard(std::move(connection));

    // The other client holds Super+Space (push-to-talk's default) and Ctrl+Alt+D (the stored toggle).
    Display* other = holder->display();
    const struct {
        KeySym key;
        unsigned int mask;
    } held[] = {{XK_space, Mod4Mask}, {XK_d, ControlMask | Mod1Mask}};
    for (const auto& grab : held)
        XGrabKey(other, XKeysymToKeycode(other, grab.key), grab.mask, holder->rootWindow(), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings(defaults, loginItems, QStringLiteral("test"));
    settings.setRecordShortcut(QStringLiteral("Ctrl+Option+D"));
    settings.setEnablePushToTalk(true);
    platform::X11HotKeyService service;
    HotkeyKit::HotkeyManager hotkeys(service, platform::Scheduler::main(), platform::Clock::system(), [](const QString&) {});
    platform::fake::FakeAccessibility trust;
    platform::NotificationCenter notifications;
    QStringList lines;
    ShortcutManager manager(hotkeys, settings, trust, notifications, [&lines](const QString& line) { lines << line; });
    QStringList posted;
    for (const char* name : {"startRecordingShortcut", "cyclePresets", "showErrorToast"}) {
        notifications.observe(QString::fromLatin1(name), &notifications, [&posted](const platform::Notification& n) {
            posted << n.name + QLatin1Char(' ') + n.userInfo.value(QStringLiteral("message")).toString();
        });
    }

    manager.setupShortcuts();

    const auto problem = [&](const QString& identifier) { return manager.state(identifier).value_or(ShortcutState{}).problem; };
    EXPECT_EQ(problem(ShortcutManager::toggleRecordingIdentifier),
              "Ctrl+Alt+D does not work: Another program already uses this combination. Shift+Super+R works instead.");
    EXPECT_EQ(problem(ShortcutManager::pushToTalkIdentifier),
              "Super+Space does not work: Another program already uses this combination.");
    EXPECT_EQ(problem(ShortcutManager::cyclePresetsIdentifier), QString());
    EXPECT_EQ(posted.filter("showErrorToast").size(), 2) << posted.join('\n').toStdString();

    // What was not refused works: the toggle's fallback and Cycle Presets' default.
    keyboard.chord({XK_Super_L, XK_Alt_L, XK_p});
    EXPECT_TRUE(test::waitUntil([&] { return posted.contains("cyclePresets "); }, 5s)) << "Alt+Super+P did nothing";
    keyboard.chord({XK_Super_L, XK_Shift_L, XK_r});
    EXPECT_TRUE(test::waitUntil([&] { return posted.contains("startRecordingShortcut "); }, 5s)) << "Shift+Super+R did nothing";

    // A retry meets the same grabs and tells nothing new.
    manager.recheckPermissions();
    EXPECT_EQ(posted.filter("showErrorToast").size(), 2);

    hotkeys.unregisterAll();
    for (const auto& grab : held)
        XUngrabKey(other, XKeysymToKeycode(other, grab.key), grab.mask, holder->rootWindow());
    XSync(other, False);
}

}  // namespace
