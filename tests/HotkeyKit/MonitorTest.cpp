/*
 * Drives HotkeyEventMonitor against a FakeHotKeyService and checks three things: the ids it passes
 * to the service, the lines it writes through its log callback, and how refusals come back as
 * EventMonitorError. Each test gets a fresh fixture. The fake records every register call and can
 * be set to refuse a key or to fail an install or unregister. Events go back in through the fake's
 * press, release and deliverEvent, and reach whichever handler a monitor installed. The last test
 * shows that a newly constructed monitor takes the events away from an older one.
 */
#include "HotkeyKit/HotkeyEventMonitor.h"
#include "HotkeyKit/HotkeyError.h"

#include "platform/fake/FakeHotKeyService.h"

#include <gtest/gtest.h>

#include "support/Thrown.h"

using namespace HotkeyKit;
using ondral::platform::HotKeyService;
using ondral::platform::fake::FakeHotKeyService;

namespace {

// Shift plus Command as the service's raw modifier bits, which is what the monitor passes for
// ModifierSet::commandShift; the log lines name this pair Shift+Super.
constexpr std::uint32_t kShiftCmd = HotKeyService::Shift | HotKeyService::Command;

class HotkeyEventMonitorTest : public ::testing::Test {
protected:
    // Returns the EventMonitorError raised by registering a hotkey that the test expects to be
    // refused.
    EventMonitorError registerError(const Hotkey& hotkey)
    {
        return thrown<EventMonitorError>([&] { monitor.registerHotkey(hotkey); });
    }

    // Every line the monitor logs, in order; tests compare the whole list, its last entry or a
    // slice of it.
    QStringList lines;
    // Filled only by the callbacks of tests that start monitoring, as (hotkey, pressed) pairs.
    std::vector<std::pair<Hotkey, bool>> events;
    // Declared before monitor so it is built first and destroyed last, since the monitor holds it
    // by reference.
    FakeHotKeyService service;
    // The log callback appends to lines, which is declared earlier and so already exists when the
    // monitor is built.
    HotkeyEventMonitor monitor{service, [this](const QString& line) { lines << line; }};
};

TEST_F(HotkeyEventMonitorTest, IdsCountFromOneAndAreNeverReused)
{
    // Only J with Command is refused, so only the third registration below fails.
    service.refusals[{HotkeyKit::KeyCode::J, HotKeyService::Command}] = HotKeyService::kKeyNotOnKeyboard;
    monitor.registerHotkey(Hotkey(KeyCode::R, ModifierSet::commandShift));
    monitor.registerHotkey(Hotkey(KeyCode::K, ModifierSet::command));
    // The refused attempt still reaches the service and uses up id 3, as the checks of
    // registerCalls[2] and [3] show.
    const EventMonitorError refused = registerError(Hotkey(KeyCode::J, ModifierSet::command));
    EXPECT_EQ(refused.kind(), EventMonitorError::Kind::FailedToRegisterHotkey);
    EXPECT_EQ(refused.status(), HotKeyService::kKeyNotOnKeyboard);
    monitor.registerHotkey(Hotkey(KeyCode::L, ModifierSet::command));
    ASSERT_EQ(service.registerCalls.size(), 4u);
    EXPECT_EQ(service.registerCalls[0].hotKeyId, 1u);
    // 15 is the raw code the monitor passes for KeyCode::R.
    EXPECT_EQ(service.registerCalls[0].keyCode, 15);
    EXPECT_EQ(service.registerCalls[0].modifiers, kShiftCmd);
    EXPECT_EQ(service.registerCalls[2].hotKeyId, 3u);
    EXPECT_EQ(service.registerCalls[3].hotKeyId, 4u);
    EXPECT_TRUE(lines.contains(QStringLiteral("✅ X11 hot-key monitor: Grabbed hotkey: Shift+Super+R with ID: 1")));

    // Stopping also unregisters every hotkey, which leaves the fake with no registrations.
    monitor.stopMonitoring();
    EXPECT_TRUE(service.registrations().empty());
    EXPECT_EQ(lines.last(), QStringLiteral("🛑 X11 hot-key monitor: Stopped monitoring"));
    // Ids keep counting after a stop: the next one is 5, not 1.
    monitor.registerHotkey(Hotkey(KeyCode::R, ModifierSet::commandShift));
    EXPECT_EQ(service.registerCalls.back().hotKeyId, 5u);
}

TEST_F(HotkeyEventMonitorTest, RegisteringTwiceOnlyWritesALine)
{
    monitor.registerHotkey(Hotkey(KeyCode::R, ModifierSet::commandShift));
    // Only the behavior differs, so the monitor reports a duplicate and makes no second service
    // call.
    monitor.registerHotkey(Hotkey(KeyCode::R, ModifierSet::commandShift, HotkeyBehavior::holdAndRelease()));
    EXPECT_EQ(service.registerCalls.size(), 1u);
    EXPECT_EQ(lines.last(), QStringLiteral("⚠️  X11 hot-key monitor: Hotkey already registered: Shift+Super+R"));

    monitor.unregister(Hotkey(KeyCode::Q, ModifierSet::command));
    EXPECT_EQ(lines.last(), QStringLiteral("⚠️  X11 hot-key monitor: Hotkey not registered: Super+Q"));
    // Any nonzero status makes the fake's unregister fail; 10 shows up as-is in the error line.
    service.unregisterStatus = 10;
    monitor.unregister(Hotkey(KeyCode::R, ModifierSet::commandShift));
    // The failure is logged and the success line still follows, because the hotkey is removed from
    // the monitor's tables either way.
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{"❌ X11 hot-key monitor: Failed to unregister hotkey: 10", "✅ X11 hot-key monitor: Unregistered hotkey: Shift+Super+R"}));
    // A new register call, and so a new id, proves the failed unregistration did not leave the
    // hotkey behind.
    monitor.registerHotkey(Hotkey(KeyCode::R, ModifierSet::commandShift));
    EXPECT_EQ(service.registerCalls.size(), 2u) << "the failed unregistration still left the tables";
}

TEST_F(HotkeyEventMonitorTest, TheFunctionKeyAndModifierHaveNoCounterpart)
{
    const EventMonitorError fnKey = registerError(Hotkey(KeyCode::Function));
    EXPECT_EQ(fnKey.status(), HotKeyService::kNoCounterpart);
    EXPECT_EQ(fnKey.errorDescription(), QStringLiteral("Failed to register hotkey. Status: -2"));
    // The monitor still asks the service for code 63; the refusal comes from the service, not from
    // a check in the monitor.
    EXPECT_EQ(service.registerCalls.back().keyCode, 63);
    // For the fn key alone the monitor adds two explanatory lines after the failure line.
    EXPECT_EQ(lines, (QStringList{
                         "🔑 X11 hot-key monitor: Registering fn key (code: 63, modifiers: 0)",
                         "❌ X11 hot-key monitor: Failed to register fn key - status: -2",
                         "   The fn key never reaches X11 clients: no key grab can hold it",
                         "   Use another key with Ctrl, Alt, Shift or Super",
                     }));

    lines.clear();
    // With fn only as a modifier, the Function bit is passed through, the same status comes back,
    // and the monitor logs nothing.
    const EventMonitorError fnModifier = registerError(Hotkey(KeyCode::R, ModifierSet::command | ModifierSet::function));
    EXPECT_EQ(fnModifier.status(), HotKeyService::kNoCounterpart);
    EXPECT_EQ(service.registerCalls.back().modifiers, HotKeyService::Command | HotKeyService::Function);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(HotkeyEventMonitorTest, EventsReachTheOneCallback)
{
    monitor.startMonitoring([this](const Hotkey& hotkey, bool pressed) { events.emplace_back(hotkey, pressed); });
    // A second start while monitoring only logs a warning; the first callback stays, so this one
    // must never run.
    monitor.startMonitoring([](const Hotkey&, bool) { FAIL() << "the second callback is not kept"; });
    EXPECT_EQ(lines, (QStringList{"🚀 X11 hot-key monitor: Starting unified monitoring...",
                                  "✅ X11 hot-key monitor: Event handler installed successfully",
                                  "⚠️  X11 hot-key monitor: Already monitoring"}));
    EXPECT_EQ(service.installedHandlerCount(), 1u);

    monitor.registerHotkey(Hotkey(KeyCode::R, ModifierSet::commandShift));
    lines.clear();
    // A press and a release each reach the callback, with pressed set to true and then false.
    service.press(15, kShiftCmd);
    service.release(15, kShiftCmd);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(Hotkey(KeyCode::R, ModifierSet::commandShift), true));
    EXPECT_FALSE(events[1].second);
    EXPECT_EQ(lines, (QStringList{"🔥 X11 hot-key monitor: Hotkey pressed: Shift+Super+R", "📡 X11 hot-key monitor: Calling unified handler",
                                  "🔥 X11 hot-key monitor: Hotkey released: Shift+Super+R", "📡 X11 hot-key monitor: Calling unified handler"}));

    // An id the monitor never handed out is logged and dropped without calling the callback.
    service.deliverEvent(77, HotKeyService::EventKind::Pressed);
    EXPECT_EQ(lines.last(), QStringLiteral("⚠️  X11 hot-key monitor: Unknown hotkey ID: 77"));
    EXPECT_EQ(events.size(), 2u);

    monitor.stopMonitoring();
    EXPECT_EQ(service.installedHandlerCount(), 0u);
}

TEST_F(HotkeyEventMonitorTest, HandlerThatCannotBeInstalledLeavesTheMonitorStopped)
{
    // The install status comes back as -1 in the error description below.
    service.installStatus = HotKeyService::kNoDisplay;
    const auto e = thrown<EventMonitorError>([&] { monitor.startMonitoring([](const Hotkey&, bool) {}); });
    EXPECT_EQ(e.kind(), EventMonitorError::Kind::FailedToCreateEventHandler);
    EXPECT_EQ(e.errorDescription(), QStringLiteral("Failed to start the X11 hot-key monitor. Status: -1"));
    EXPECT_FALSE(monitor.isMonitoring());
}

TEST_F(HotkeyEventMonitorTest, TheNewestMonitorTakesTheEventsOfOlderOnes)
{
    monitor.startMonitoring([this](const Hotkey& hotkey, bool pressed) { events.emplace_back(hotkey, pressed); });
    monitor.registerHotkey(Hotkey(KeyCode::R, ModifierSet::commandShift));
    {
        QStringList newerLines;
        // Constructing this monitor is enough to take the events. Its tables are empty, so it logs
        // id 1 as unknown and the older monitor's callback is not called.
        HotkeyEventMonitor newer(service, [&](const QString& line) { newerLines << line; });
        service.press(15, kShiftCmd);
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(newerLines.contains(QStringLiteral("⚠️  X11 hot-key monitor: Unknown hotkey ID: 1")));
    }
    // The newer one is gone: nobody receives events any more.
    service.press(15, kShiftCmd);
    // The older monitor does not get its handler back when the newer one is destroyed.
    EXPECT_TRUE(events.empty());
}

}  // namespace
