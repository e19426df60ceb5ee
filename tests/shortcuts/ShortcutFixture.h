/*
 * A gtest fixture that wires a ShortcutManager to in-memory settings, fake login items, a fake
 * hot-key service, a scheduler, a hot-key manager, fake accessibility and a notification center,
 * and records what the manager logs and posts. SetUp subscribes to the four notification names the
 * manager posts, runs one permission check and then drops its log line, so each test starts with
 * empty records. The press and release helpers drive the fake service and then flush posted Qt
 * events, so work the manager queues has run before a test asserts.
 */
#pragma once

#include "shortcuts/ShortcutManager.h"

#include "core/AppSettings.h"

#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeHotKeyService.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/ManualScheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ondral::test {

// The recording toggle's default combination, shared with the tests, which expect it when no
// toggle text is stored.
inline const HotkeyKit::Hotkey kShiftCmdR(HotkeyKit::KeyCode::R, HotkeyKit::ModifierSet::commandShift);

// A shortcut manager over in-memory settings, the in-process hot-key service
// and a trust the test sets (trusted at the start); its lines and the
// notifications it posts are recorded.
class ShortcutFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three action notifications are recorded by name only, so tests compare plain
        // sequences such as start then stop.
        for (const char* name : {"startRecordingShortcut", "stopRecordingShortcut", "cyclePresets"})
            notifications.observe(QString::fromLatin1(name), &notifications, [this](const platform::Notification& n) { posted << n.name; });
        // Error toasts also carry their message, so tests can filter on the "showErrorToast: "
        // prefix and compare the full text.
        notifications.observe(QStringLiteral("showErrorToast"), &notifications, [this](const platform::Notification& n) {
            posted << n.name + QStringLiteral(": ") + n.userInfo.value(QStringLiteral("message")).toString();
        });
        // Gives the manager a permission reading before any test runs; the line this check logs is
        // cleared next, so tests only see their own output.
        manager->checkAccessibilityPermissions();
        lines.clear();
    }

    // Returns nullopt when the hot-key manager holds nothing under that identifier.
    std::optional<HotkeyKit::Hotkey> registered(const QString& identifier) const { return hotkeys.hotkey(identifier); }

    // A press or release through the system service, and the work it schedules.
    void press(const HotkeyKit::Hotkey& hotkey)
    {
        // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
        // after a failed press.
        ASSERT_TRUE(service.press(hotkey.key.rawValue(), static_cast<std::uint32_t>(hotkey.modifiers.rawValue())));
        QCoreApplication::sendPostedEvents();
    }
    void release(const HotkeyKit::Hotkey& hotkey)
    {
        ASSERT_TRUE(service.release(hotkey.key.rawValue(), static_cast<std::uint32_t>(hotkey.modifiers.rawValue())));
        QCoreApplication::sendPostedEvents();
    }

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("test")};
    platform::fake::FakeHotKeyService service;
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    // The empty callback drops the hot-key manager's own log lines, so lines holds only the
    // shortcut manager's.
    HotkeyKit::HotkeyManager hotkeys{service, scheduler, clock, [](const QString&) {}};
    platform::fake::FakeAccessibility accessibility;
    platform::NotificationCenter notifications;
    QStringList lines;
    QStringList posted;
    // Declared last, so it is constructed after every dependency it is given and destroyed before
    // any of them.
    std::unique_ptr<ShortcutManager> manager = std::make_unique<ShortcutManager>(
        hotkeys, settings, accessibility, notifications, [this](const QString& line) { lines << line; });
};

}  // namespace ondral::test
