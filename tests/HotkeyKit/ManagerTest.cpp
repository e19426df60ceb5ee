/*
 * Drives HotkeyManager end to end against a fake hot key service, a manual scheduler and a manual
 * clock. It checks registration, refusals, conflicts, monitoring, tap, hold and repeat actions,
 * debug snapshots and the debug log. Presses enter through the fake service, whose callback only
 * posts work; QCoreApplication::sendPostedEvents then runs it, so tests can place unregistration
 * between a press and its handling. Repeats fire only when a test advances the scheduler, and the
 * process-wide debug configuration is reset in each fixture's TearDown.
 */
#include "HotkeyKit/CodingError.h"
#include "HotkeyKit/HotkeyManager.h"
#include "HotkeyKit/HotkeyTestHelper.h"
#include "HotkeyKit/Json.h"

#include "platform/fake/FakeHotKeyService.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/X11HotKeyService.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "support/Thrown.h"

using namespace HotkeyKit;
using namespace std::chrono_literals;
using ondral::platform::HotKeyService;
using ondral::platform::fake::FakeHotKeyService;
using ondral::platform::fake::ManualClock;
using ondral::platform::fake::ManualScheduler;

namespace {

const Hotkey kToggle(KeyCode::R, ModifierSet::commandShift);
const Hotkey kCmdK(KeyCode::K, ModifierSet::command);

// Keeps what tests inspect, namely conflicts and the statuses of monitoring failures, and counts
// every other callback as unexpected. The fixture's TearDown requires that count to stay zero.
class RecordingDelegate final : public HotkeyManagerDelegate {
public:
    void didRegisterHotkey(HotkeyManager&, const HotkeyIdentifier&, const Hotkey&) override { ++unexpectedCalls; }
    void didUnregisterHotkey(HotkeyManager&, const HotkeyIdentifier&) override { ++unexpectedCalls; }
    void didFailToStartMonitoring(HotkeyManager&, const EventMonitorError& error) override { monitoringFailures.push_back(error.status()); }
    void didDetectConflict(HotkeyManager&, const HotkeyConflict& conflict) override { conflicts.push_back(conflict); }
    void didPressHotkey(HotkeyManager&, const HotkeyIdentifier&) override { ++unexpectedCalls; }
    void didReleaseHotkey(HotkeyManager&, const HotkeyIdentifier&) override { ++unexpectedCalls; }

    std::vector<HotKeyService::Status> monitoringFailures;
    std::vector<HotkeyConflict> conflicts;
    int unexpectedCalls = 0;
};

class HotkeyManagerTest : public ::testing::Test {
protected:
    // The delegate must be set before a test registers anything, or conflicts found during
    // registration would go nowhere.
    void SetUp() override { manager->setDelegate(&delegate); }
    void TearDown() override
    {
        EXPECT_EQ(delegate.unexpectedCalls, 0);
        // Debug mode is process-wide state; resetting it keeps one test's configuration from
        // leaking into the next.
        HotkeyTestHelper::resetDebugConfiguration();
    }

    // Passes the ModifierSet bits straight through as the service's mask. This relies on both
    // using the same bits: Cmd+Shift here must match the registration made with Shift|Command.
    static std::uint32_t serviceModifiers(const Hotkey& hotkey) { return static_cast<std::uint32_t>(hotkey.modifiers.rawValue()); }

    // Presses or releases through the service and runs the work it schedules.
    void press(const Hotkey& hotkey)
    {
        // The fake reports whether the press reached a registered combination. The posted work
        // then runs at once, so the action has taken effect when press returns.
        ASSERT_TRUE(service.press(hotkey.key.rawValue(), serviceModifiers(hotkey)));
        QCoreApplication::sendPostedEvents();
    }
    void release(const Hotkey& hotkey)
    {
        ASSERT_TRUE(service.release(hotkey.key.rawValue(), serviceModifiers(hotkey)));
        QCoreApplication::sendPostedEvents();
    }

    QStringList monitorLines;
    RecordingDelegate delegate;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    FakeHotKeyService service;
    // Declared last, the manager is built after the service, scheduler and clock it uses and
    // destroyed before them; its log lines go to monitorLines.
    std::unique_ptr<HotkeyManager> manager =
        std::make_unique<HotkeyManager>(service, scheduler, clock, [this](const QString& line) { monitorLines << line; });
};

TEST_F(HotkeyManagerTest, TheDefaultToggleRegistersAndStartsMonitoring)
{
    manager->registerHotkey("app.ondral.toggle-recording", kToggle, [] {});
    // Registering the first hotkey starts monitoring; no explicit start is needed.
    EXPECT_TRUE(manager->isMonitoring());
    // R is code 15, and the service receives it with Shift and Command.
    EXPECT_TRUE(service.isRegistered(15, HotKeyService::Shift | HotKeyService::Command));
    EXPECT_TRUE(manager->isRegistered(kToggle));
    EXPECT_EQ(manager->hotkey("app.ondral.toggle-recording"), kToggle);
    EXPECT_EQ(manager->registeredHotkeys(), std::vector<Hotkey>{kToggle});
    EXPECT_TRUE(delegate.conflicts.empty());
}

TEST_F(HotkeyManagerTest, RefusalsLeaveNothingBehind)
{
    const HotkeyError spotlight = thrown<HotkeyError>([&] { manager->registerHotkey("x", Hotkey(KeyCode::Space, ModifierSet::command), [] {}); });
    // Cmd+Space collides with a system shortcut and is refused as a conflict of kind System.
    ASSERT_EQ(spotlight.kind(), HotkeyError::Kind::ConflictDetected);
    EXPECT_EQ(spotlight.conflict()->description, QStringLiteral("Spotlight Search"));
    EXPECT_EQ(spotlight.conflict()->type.kind(), HotkeyConflict::ConflictType::Kind::System);

    const HotkeyError bare = thrown<HotkeyError>([&] { manager->registerHotkey("x", Hotkey(KeyCode::A), [] {}); });
    ASSERT_EQ(bare.kind(), HotkeyError::Kind::InvalidHotkey);
    // A letter without modifiers is invalid, and the issue suggests Cmd as the modifier to add.
    EXPECT_EQ(bare.issue()->kind(), ValidationIssue::Kind::MissingModifiers);
    EXPECT_EQ(bare.issue()->suggestion(), ModifierSet::command);

    // Fn does not count as a modifier, so Fn+A is invalid too.
    const HotkeyError fnOnly = thrown<HotkeyError>([&] { manager->registerHotkey("x", Hotkey(KeyCode::A, ModifierSet::function), [] {}); });
    EXPECT_EQ(fnOnly.kind(), HotkeyError::Kind::InvalidHotkey);

    // Grabbed, the paste key would paste nowhere.
    const HotkeyError paste = thrown<HotkeyError>([&] { manager->registerHotkey("x", Hotkey(KeyCode::V, ModifierSet::control), [] {}); });
    ASSERT_EQ(paste.kind(), HotkeyError::Kind::InvalidHotkey);
    EXPECT_EQ(paste.issue()->kind(), ValidationIssue::Kind::SystemReserved);

    // After all the refusals the registry is empty, the service was never asked, monitoring never
    // started and the delegate heard of no conflict.
    EXPECT_EQ(manager->registry().count(), 0u);
    EXPECT_TRUE(service.registerCalls.empty());
    EXPECT_FALSE(manager->isMonitoring());
    EXPECT_TRUE(delegate.conflicts.empty());
}

TEST_F(HotkeyManagerTest, OneHotkeyPerIdentifierAndOneIdentifierPerHotkey)
{
    manager->registerHotkey("X", kCmdK, [] {});
    const HotkeyError taken = thrown<HotkeyError>([&] { manager->registerHotkey("Y", kCmdK, [] {}); });
    ASSERT_EQ(taken.kind(), HotkeyError::Kind::ConflictDetected);
    // The conflict names the identifier that already holds Cmd+K.
    EXPECT_EQ(taken.conflict()->type, HotkeyConflict::ConflictType::application(QStringLiteral("X")));
    // Reusing identifier X with a different combination is refused on the identifier alone.
    const HotkeyError again = thrown<HotkeyError>([&] { manager->registerHotkey("X", kToggle, [] {}); });
    EXPECT_EQ(again.kind(), HotkeyError::Kind::HotkeyAlreadyRegistered);
    EXPECT_EQ(again.errorDescription(), QStringLiteral("A hotkey is already registered with identifier 'X'"));
    // Only the first registration reached the service.
    EXPECT_EQ(service.registrations().size(), 1u);
}

TEST_F(HotkeyManagerTest, NonBlockingConflictsReachTheDelegateAfterRegistering)
{
    manager->registerHotkey("save", Hotkey(KeyCode::S, ModifierSet::control), [] {});
    // Ctrl+S conflicts only as a warning, so registration succeeds and the conflict goes to the
    // delegate.
    ASSERT_EQ(delegate.conflicts.size(), 1u);
    EXPECT_EQ(delegate.conflicts[0].description, QStringLiteral("saving"));
    EXPECT_EQ(delegate.conflicts[0].severity, HotkeyConflict::ConflictSeverity::Warning);
    EXPECT_EQ(delegate.conflicts[0].type.name(), QStringLiteral("most applications"));

    {
        // This delegate dies at the end of the block while still set on the manager.
        RecordingDelegate shortLived;
        manager->setDelegate(&shortLived);
    }
    // A destroyed delegate is not called.
    manager->registerHotkey("print", Hotkey(KeyCode::P, ModifierSet::control), [] {});
    // delegate() then reads null, and the original delegate, no longer set, still holds just its
    // one conflict.
    EXPECT_EQ(manager->delegate(), nullptr);
    EXPECT_EQ(delegate.conflicts.size(), 1u);
}

TEST_F(HotkeyManagerTest, TapAndHoldAndReleaseActionsAndTriggerCounts)
{
    QStringList calls;
    manager->registerHotkey("tap", kCmdK, [&] { calls << "tap"; });
    // The hold registration runs onPress at the press and onRelease at the release.
    manager->registerHoldAndRelease("hold", kToggle, HotkeyBehavior::holdAndRelease(), [&] { calls << "down"; }, [&] { calls << "up"; });

    press(kCmdK);
    release(kCmdK);
    press(kToggle);
    release(kToggle);
    press(kCmdK);
    EXPECT_EQ(calls, (QStringList{"tap", "down", "up", "tap"}));
    // triggerCount counts presses only: Cmd+K was pressed twice, the hold once.
    EXPECT_EQ(manager->registry().registration(HotkeyIdentifier("tap"))->metadata.triggerCount, 2);
    EXPECT_EQ(manager->registry().registration(HotkeyIdentifier("hold"))->metadata.triggerCount, 1);
    // The manual clock never moved, so the last trigger time equals its current time.
    EXPECT_EQ(manager->registry().registration(HotkeyIdentifier("tap"))->metadata.lastTriggered, clock.now());
}

TEST_F(HotkeyManagerTest, EventsRunAfterTheSystemCallbackReturns)
{
    int runs = 0;
    manager->registerHotkey("tap", kCmdK, [&] { ++runs; });
    // Calls the service directly instead of the fixture's press, so the posted work has not run
    // yet.
    service.press(kCmdK.key.rawValue(), HotKeyService::Command);
    EXPECT_EQ(runs, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);

    // A manager that is gone by then runs nothing.
    service.press(kCmdK.key.rawValue(), HotKeyService::Command);
    manager.reset();
    QCoreApplication::sendPostedEvents();
    // The second press, queued before the reset, runs nothing, so runs stays 1.
    EXPECT_EQ(runs, 1);
}

TEST_F(HotkeyManagerTest, RepeatRunsAtPressThenEveryIntervalUntilRelease)
{
    int runs = 0;
    const Hotkey arrow(KeyCode::UpArrow, ModifierSet::option);
    manager->registerHoldAndRelease("step", arrow, HotkeyBehavior::repeat(0.5), [&] { ++runs; });
    press(arrow);
    // The action runs once at the press itself.
    EXPECT_EQ(runs, 1);
    scheduler.advance(499ms);
    EXPECT_EQ(runs, 1);
    scheduler.advance(1ms);
    // With a 0.5 s interval the first repeat comes at exactly 500 ms, not at 499.
    EXPECT_EQ(runs, 2);
    scheduler.advance(1s);
    // One more second brings repeats at 1000 and 1500 ms, making four runs.
    EXPECT_EQ(runs, 4);
    release(arrow);
    // Release cancels the timer, so two more seconds add nothing.
    scheduler.advance(2s);
    EXPECT_EQ(runs, 4);

    press(arrow);
    scheduler.advance(500ms);
    // A new press runs once immediately and once at 500 ms, giving six.
    EXPECT_EQ(runs, 6);
    // Two presses, so triggerCount is 2, however many repeats ran.
    EXPECT_EQ(manager->registry().registration(HotkeyIdentifier("step"))->metadata.triggerCount, 2);
}

TEST_F(HotkeyManagerTest, RepeatStopsWhenItsHotkeyGoesAway)
{
    int runs = 0;
    const Hotkey arrow(KeyCode::UpArrow, ModifierSet::option);
    const std::vector<std::pair<const char*, std::function<void()>>> endings{
        {"unregister", [&] { manager->unregister(HotkeyIdentifier("step")); }},
        {"unregister hot key", [&] { manager->unregister(arrow); }},
        {"unregisterAll", [&] { manager->unregisterAll(); }},
        {"stopMonitoring", [&] { manager->stopMonitoring(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        // Each ending starts from an empty manager, so earlier iterations leave no registration or
        // timer behind.
        manager->unregisterAll();
        manager->registerHoldAndRelease("step", arrow, HotkeyBehavior::repeat(0.1), [&] { ++runs; });
        runs = 0;
        press(arrow);
        scheduler.advance(100ms);
        // 100 ms at a 0.1 s interval: one run at the press and one repeat.
        EXPECT_EQ(runs, 2);
        end();
        scheduler.advance(1s);
        EXPECT_EQ(runs, 2);
        // Each ending must cancel the timer outright, not merely keep it from running, so nothing
        // stays queued in the scheduler.
        EXPECT_EQ(scheduler.pendingCount(), 0u);
    }
}

TEST_F(HotkeyManagerTest, ReleaseDuringTheFirstRunStartsNoTimer)
{
    int runs = 0;
    const Hotkey arrow(KeyCode::UpArrow, ModifierSet::option);
    // The action releases the key itself during its first run and drains the posted events, so the
    // release is handled before the repeat timer would start.
    manager->registerHoldAndRelease("step", arrow, HotkeyBehavior::repeat(0.1), [&] {
        // The action lets the event loop run, and the release is handled meanwhile.
        if (++runs == 1) {
            service.release(arrow.key.rawValue(), HotKeyService::Option);
            QCoreApplication::sendPostedEvents();
        }
    });
    press(arrow);
    scheduler.advance(1s);
    // Had the timer started after the action returned, a second of 0.1 s intervals would have run
    // the action many more times.
    EXPECT_EQ(runs, 1);
}

TEST_F(HotkeyManagerTest, RegisterHoldAndReleaseChoosesTheActionByTheBehaviour)
{
    const HotkeyError missing = thrown<HotkeyError>(
        [&] { manager->registerHoldAndRelease("ptt", kToggle, HotkeyBehavior::holdAndRelease(), [] {}); });
    EXPECT_EQ(missing.kind(), HotkeyError::Kind::InvalidIdentifier);
    // Hold-and-release without onRelease is refused with InvalidIdentifier and this exact text.
    EXPECT_EQ(missing.text(), QStringLiteral("Hold behavior requires both onPress and onRelease"));

    int released = 0;
    // With tap behavior the onRelease closure is accepted but never called.
    manager->registerHoldAndRelease("tap", kCmdK, HotkeyBehavior::tap(), [] {}, [&] { ++released; });
    EXPECT_EQ(manager->registry().registration(HotkeyIdentifier("tap"))->action.kind, HotkeyAction::Kind::Tap);
    press(kCmdK);
    release(kCmdK);
    EXPECT_EQ(released, 0);
    manager->registerHoldAndRelease("rep", kToggle, HotkeyBehavior::repeat(2), [] {});
    EXPECT_EQ(manager->registry().registration(HotkeyIdentifier("rep"))->action.kind, HotkeyAction::Kind::Repeat);
    // The interval passed as 2 is kept on the action as 2.0 seconds.
    EXPECT_EQ(manager->registry().registration(HotkeyIdentifier("rep"))->action.interval, 2.0);
}

TEST_F(HotkeyManagerTest, ShortcutStrings)
{
    const HotkeyError unreadable = thrown<HotkeyError>([&] { manager->registerShortcutString("x", QStringLiteral("Cmd R"), [] {}); });
    // A string that does not parse is wrapped as invalid shortcut string, then invalid
    // combination, then invalid hotkey, each layer adding its prefix.
    EXPECT_EQ(unreadable.errorDescription(), QStringLiteral("Invalid hotkey: Invalid combination: Invalid shortcut string: Cmd R"));
    // The accepted form is the displayString form, words joined by '+'.
    manager->registerShortcutString("x", QStringLiteral("Shift+Cmd+R"), [] {});
    EXPECT_EQ(manager->hotkey("x"), kToggle);
}

TEST_F(HotkeyManagerTest, MonitoringFollowsTheRegistrations)
{
    manager->registerHotkey("a", kCmdK, [] {});
    manager->registerHotkey("b", kToggle, [] {});
    // Unregistering an unknown identifier does nothing and throws nothing.
    manager->unregister(HotkeyIdentifier("nobody"));
    manager->unregister(HotkeyIdentifier("a"));
    EXPECT_TRUE(manager->isMonitoring());
    manager->unregister(HotkeyIdentifier("b"));
    // Removing the last registration stops monitoring and removes the service handler.
    EXPECT_FALSE(manager->isMonitoring());
    EXPECT_TRUE(service.registrations().empty());
    EXPECT_EQ(service.installedHandlerCount(), 0u);

    manager->startMonitoring();
    manager->unregisterAll();
    EXPECT_TRUE(manager->isMonitoring()) << "nothing was registered, so monitoring stays";
    manager->registerHotkey("a", kCmdK, [] {});
    manager->unregisterAll();
    // Once something was registered and unregisterAll removes it, monitoring stops, as with the
    // last single unregister.
    EXPECT_FALSE(manager->isMonitoring());
}

// Also when the same combination is registered again before the event is
// handled: the press belongs to the registration that is gone, and what it
// started would wait for a release the new one never gets.
TEST_F(HotkeyManagerTest, EventOfAHotkeyUnregisteredMeanwhileRunsNothing)
{
    QStringList log;
    // Debug mode with a logger that collects lines, so the test can read why the event ran
    // nothing.
    HotkeyManager::enableDebugMode(HotkeyDebugConfiguration{true, [&](const QString& line) { log << line; }, true, true, true});
    int runs = 0;
    const auto registerA = [&] { manager->registerHotkey("a", kCmdK, [&] { ++runs; }); };
    const std::vector<std::pair<const char*, std::function<void()>>> removals{
        {"unregister", [&] { manager->unregister(HotkeyIdentifier("a")); }},
        {"unregisterAll and register again", [&] {
             manager->unregisterAll();
             registerA();
         }},
    };
    for (const auto& [name, remove] : removals) {
        SCOPED_TRACE(name);
        manager->unregisterAll();
        registerA();
        // A second registration keeps monitoring on after "a" goes away.
        manager->registerHotkey("b", kToggle, [] {});
        runs = 0;
        // The press is only posted here; the removal below runs before it is handled.
        service.press(kCmdK.key.rawValue(), HotKeyService::Command);
        remove();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(runs, 0);
        // The log names the hotkey by its PC labels, Super+K for Cmd+K.
        EXPECT_TRUE(log.last().endsWith(QStringLiteral("[keyEvent] Received event for unregistered hotkey: Super+K"))) << qPrintable(log.last());
    }
}

// A hold-and-release hot key taken from the system while held ends there as
// at its release, which no longer reaches it: onRelease runs once, and
// neither a release already on its way nor the release of the same
// combination registered again runs it a second time.
TEST_F(HotkeyManagerTest, AHoldTakenAwayWhileHeldEndsThereAsAtItsRelease)
{
    QStringList calls;
    // Registers ptt with both closures; used for setup and as part of one of the ways the hold is
    // taken away.
    const auto registerHold = [&] {
        manager->registerHoldAndRelease("ptt", kToggle, HotkeyBehavior::holdAndRelease(), [&] { calls << "down"; },
                                        [&] { calls << "up"; });
    };
    const struct {
        const char* name;
        std::function<void()> takeAway;
    } cases[] = {
        {"unregister by identifier", [&] { manager->unregister(HotkeyIdentifier("ptt")); }},
        {"unregister by hot key", [&] { manager->unregister(kToggle); }},
        {"unregisterAll", [&] { manager->unregisterAll(); }},
        {"unregisterAll and the same combination again", [&] {
             manager->unregisterAll();
             registerHold();
         }},
        {"stopMonitoring", [&] { manager->stopMonitoring(); }},
    };
    for (const auto& c : cases) {
        // Each way runs twice: once with the release already posted before the hold is taken away,
        // once without.
        for (const bool releaseOnItsWay : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (releaseOnItsWay ? ", its release on its way" : ""));
            manager->unregisterAll();
            registerHold();
            calls.clear();
            press(kToggle);
            if (releaseOnItsWay) {
                ASSERT_TRUE(service.release(kToggle.key.rawValue(), serviceModifiers(kToggle)));
            }
            c.takeAway();
            // onRelease runs synchronously inside takeAway, before any posted event is handled.
            EXPECT_EQ(calls, (QStringList{"down", "up"}));
            QCoreApplication::sendPostedEvents();
            // The key let go now reaches whatever holds the combination.
            service.release(kToggle.key.rawValue(), serviceModifiers(kToggle));
            QCoreApplication::sendPostedEvents();
            // Neither the posted release nor the later one adds a second "up", even when the
            // combination was registered again.
            EXPECT_EQ(calls, (QStringList{"down", "up"}));
        }
    }
}

TEST_F(HotkeyManagerTest, MonitoringThatCannotStartFailsTheRegistration)
{
    // The fake reports no display, so monitoring cannot start.
    service.installStatus = HotKeyService::kNoDisplay;
    const HotkeyError error = thrown<HotkeyError>([&] { manager->registerHotkey("a", kCmdK, [] {}); });
    EXPECT_EQ(error.kind(), HotkeyError::Kind::EventMonitoringUnavailable);
    // The delegate hears of the failure with the service's status.
    EXPECT_EQ(delegate.monitoringFailures, std::vector<HotKeyService::Status>{HotKeyService::kNoDisplay});
    EXPECT_EQ(manager->registry().count(), 0u);
    EXPECT_FALSE(manager->isMonitoring());
}

TEST_F(HotkeyManagerTest, ASystemRefusalBecomesASystemErrorAndKeepsMonitoringOn)
{
    // The fake refuses exactly Cmd+K with a combination-taken status.
    service.refusals[{kCmdK.key.rawValue(), HotKeyService::Command}] = HotKeyService::kCombinationTaken;
    const HotkeyError taken = thrown<HotkeyError>([&] { manager->registerHotkey("a", kCmdK, [] {}); });
    EXPECT_EQ(taken.kind(), HotkeyError::Kind::SystemError);
    // The service's status and its text end up in the message.
    EXPECT_EQ(taken.errorDescription(), QStringLiteral("System error (0): Failed to register hotkey. Status: 10: Another program already uses this combination"));
    EXPECT_EQ(manager->registry().count(), 0u);
    // Monitoring had started before the refusal and is not stopped by it.
    EXPECT_TRUE(manager->isMonitoring());

    const HotkeyError fn = thrown<HotkeyError>([&] { manager->registerHotkey("b", Hotkey(KeyCode::R, ModifierSet::command | ModifierSet::function), [] {}); });
    // Cmd+Fn+R passes validation because Cmd is present, but the service refuses the fn part.
    EXPECT_EQ(fn.text(), QStringLiteral("Failed to register hotkey. Status: -2: The fn key cannot be part of a global shortcut here"));
}

TEST_F(HotkeyManagerTest, DebugSnapshot)
{
    const HotkeyManager::DebugInfo empty = manager->debugInfo();
    EXPECT_EQ(empty.registeredShortcutsCount, 0);
    EXPECT_TRUE(empty.registeredShortcuts.empty());
    EXPECT_FALSE(empty.isMonitoring);
    EXPECT_TRUE(empty.hasAccessibilityPermissions);
    // JSON fields come in declaration order. The empty shortcut map is written as an object, and
    // lastError is absent while unset.
    EXPECT_EQ(empty.toJsonText(),
              QByteArray(R"({"registeredShortcutsCount":0,"registeredShortcuts":{},"isMonitoring":false,"hasAccessibilityPermissions":true})"));

    manager->registerHotkey("app.ondral.toggle-recording", kToggle, [] {});
    HotkeyManager::DebugInfo info = manager->debugInfo();
    // Each shortcut is keyed by its identifier and coded as a Hotkey.
    EXPECT_EQ(info.toJsonText(), QByteArray(R"({"registeredShortcutsCount":1,"registeredShortcuts":{"app.ondral.toggle-recording":)"
                                            R"({"key":15,"modifiers":9,"behavior":{"tap":{}}}},"isMonitoring":true,"hasAccessibilityPermissions":true})"));
    // lastError is set only here, to check that it is written and read back when present.
    info.lastError = QStringLiteral("boom");
    const HotkeyManager::DebugInfo back = HotkeyManager::DebugInfo::fromJson(json::parse(info.toJsonText()));
    EXPECT_EQ(back.registeredShortcuts.at(QStringLiteral("app.ondral.toggle-recording")), kToggle);
    EXPECT_EQ(back.lastError, QStringLiteral("boom"));
    // Without isMonitoring and hasAccessibilityPermissions the snapshot cannot be decoded.
    EXPECT_THROW(HotkeyManager::DebugInfo::fromJson(json::parse(R"({"registeredShortcutsCount":0,"registeredShortcuts":{}})")), CodingError);
}

TEST_F(HotkeyManagerTest, SimulatedTriggerIsAPressWithoutRelease)
{
    QStringList calls;
    manager->registerHoldAndRelease("hold", kToggle, HotkeyBehavior::holdAndRelease(), [&] { calls << "down"; }, [&] { calls << "up"; });
    // simulateTrigger delivers only a press, so the hold's onRelease never runs; Cmd+K is not
    // registered here and triggers nothing.
    HotkeyTestHelper::simulateTrigger(kToggle, manager.get());
    HotkeyTestHelper::simulateTrigger(kCmdK, manager.get());
    EXPECT_EQ(calls, QStringList{"down"});
}

TEST(HotkeyTestHelper, MakesKeyEventsForKeysWithAKeyEvent)
{
    const auto event = HotkeyTestHelper::makeKeyEvent(15, EventModifierFlags{EventModifierFlags::command | EventModifierFlags::shift});
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type(), QEvent::KeyPress);
    EXPECT_EQ(event->key(), Qt::Key_R);
    // Cmd maps to Qt's Meta modifier.
    EXPECT_EQ(event->modifiers(), Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(event->nativeVirtualKey(), 15u);
    EXPECT_FALSE(event->isAutoRepeat());
    // Code 116, pageUp, maps to Key_PageUp.
    EXPECT_EQ(HotkeyTestHelper::makeKeyEvent(116, {})->key(), Qt::Key_PageUp);
    // Fn (63) has no key event, nor does 10, which names no key.
    EXPECT_FALSE(HotkeyTestHelper::makeKeyEvent(63, {}));
    EXPECT_FALSE(HotkeyTestHelper::makeKeyEvent(10, {}));
}

TEST(X11HotKeyServiceWithoutDisplay, RefusesCleanlyAndTheManagerReportsMonitoring)
{
    ondral::platform::X11HotKeyService service(":987");
    EXPECT_FALSE(service.isAvailable());
    // Without a display, registration fails with kNoDisplay, but code 63 gets kNoCounterpart
    // instead.
    EXPECT_EQ(service.registerHotKey(15, HotKeyService::Command, 1).status, HotKeyService::kNoDisplay);
    EXPECT_EQ(service.registerHotKey(63, 0, 2).status, HotKeyService::kNoCounterpart);

    QStringList lines;
    HotkeyManager manager(service, ondral::platform::Scheduler::main(), ondral::platform::Clock::system(),
                          [&](const QString& line) { lines << line; });
    // The manager turns the unavailable service into EventMonitoringUnavailable and does not
    // report itself as monitoring.
    EXPECT_EQ(thrown<HotkeyError>([&] { manager.registerHotkey("x", kToggle, [] {}); }).kind(),
              HotkeyError::Kind::EventMonitoringUnavailable);
    EXPECT_FALSE(manager.isMonitoring());
}

class DebugLogTest : public ::testing::Test {
protected:
    // The debug configuration is global, so each test restores it.
    void TearDown() override { HotkeyTestHelper::resetDebugConfiguration(); }
    QStringList lines;
    std::function<void(const QString&)> logger = [this](const QString& line) { lines << line; };

    void logEveryCategory()
    {
        // Logs each category's case name under that category, so the lines that arrive show which
        // categories get through.
        for (auto category : {HotkeyDebugCategory::General, HotkeyDebugCategory::KeyEvent, HotkeyDebugCategory::Registration,
                              HotkeyDebugCategory::Conflict, HotkeyDebugCategory::System, HotkeyDebugCategory::Error})
            HotkeyManager::debugLog(caseName(category), category);
    }
    QStringList messages() const
    {
        QStringList out;
        for (const QString& line : lines)
            out << line.section(QStringLiteral("] "), 3);
        return out;
    }
};

TEST_F(DebugLogTest, OffByDefault)
{
    // Setting only the logger does not enable logging.
    HotkeyManager::debugConfiguration().logger = logger;
    logEveryCategory();
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(DebugLogTest, EnablingSwitchesOnWhateverTheConfigurationSays)
{
    // Positional configuration: with the flags chosen here, key events and conflicts are filtered
    // out while the other four categories pass.
    HotkeyManager::enableDebugMode(HotkeyDebugConfiguration{false, logger, false, true, false});
    logEveryCategory();
    // Enabling first logs its own notice, so lines[2] is the registration line.
    EXPECT_EQ(messages(), (QStringList{"Debug mode enabled", "general", "registration", "system", "error"}));
    // Each line is a time to milliseconds, the component, the category in brackets, then the
    // message.
    const QRegularExpression format(QStringLiteral(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] \[HotkeyManager\] \[registration\] registration$)"));
    EXPECT_TRUE(format.match(lines[2]).hasMatch()) << qPrintable(lines[2]);

    lines.clear();
    HotkeyManager::disableDebugMode();
    logEveryCategory();
    // Disabling logs its own notice and then blocks every category.
    EXPECT_EQ(messages(), QStringList{"Debug mode disabled"});
}

TEST_F(DebugLogTest, VerboseWithoutConfigurationLetsEveryCategoryThrough)
{
    // enableDebugMode with no configuration turns on key event logging as well.
    HotkeyManager::enableDebugMode();
    EXPECT_TRUE(HotkeyManager::debugConfiguration().logAllKeyEvents);
    // Set after enabling, so the enable notice does not reach this logger and exactly six lines
    // arrive.
    HotkeyManager::debugConfiguration().logger = logger;
    logEveryCategory();
    EXPECT_EQ(lines.size(), 6);
    EXPECT_EQ(rawValue(HotkeyDebugCategory::KeyEvent), QStringLiteral("KeyEvent"));
    // Raw values are capitalized, and lookup is case-sensitive: "general" is not found.
    EXPECT_EQ(debugCategoryFromRawValue(QStringLiteral("Registration")), HotkeyDebugCategory::Registration);
    EXPECT_EQ(debugCategoryFromRawValue(QStringLiteral("general")), std::nullopt);
}

}  // namespace
