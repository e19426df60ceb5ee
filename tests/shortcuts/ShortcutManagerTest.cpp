#include "ShortcutFixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "support/Thrown.h"

using namespace ondral;
using HotkeyKit::Hotkey;
using HotkeyKit::KeyCode;
using HotkeyKit::ModifierSet;
using platform::HotKeyService;

namespace {

using test::kShiftCmdR;

class ShortcutManagerTest : public test::ShortcutFixture {
protected:
    ShortcutError registrationError()
    {
        return thrown<ShortcutError>([this] { manager->registerShortcuts(); });
    }
};

TEST_F(ShortcutManagerTest, WithNothingStoredOnlyTheDefaultToggleIsRegistered)
{
    QSignalSpy registeredChanges(manager.get(), &ShortcutManager::shortcutsRegisteredChanged);
    manager->registerShortcuts();

    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR);
    EXPECT_EQ(hotkeys.registeredHotkeys().size(), 1u) << "no push-to-talk and no cycle-presets hot key";
    EXPECT_TRUE(service.isRegistered(15, HotKeyService::Shift | HotKeyService::Command));
    EXPECT_EQ(lines, (QStringList{"✅ Registered recording toggle: ⇧⌘R", "✅ Keyboard shortcuts registered successfully"}));
    EXPECT_TRUE(manager->shortcutsRegistered());
    EXPECT_EQ(registeredChanges.count(), 1);
    EXPECT_EQ(settings.recordShortcut(), QString()) << "the default is never stored";
}

TEST_F(ShortcutManagerTest, StoredTextsInEveryFormRegisterTheirHotkeys)
{
    const struct {
        const char* text;
        Hotkey expected;
    } cases[] = {
        {"Shift+Cmd+R", kShiftCmdR},
        {"⇧⌘R", kShiftCmdR},
        {"⇧ ⌘ R", kShiftCmdR},
        {"⌃⌥ Space", Hotkey(KeyCode::Space, ModifierSet::control | ModifierSet::option)},
        {"⌥ ⌘ P", Hotkey(KeyCode::P, ModifierSet::commandOption)},
        {"Cmd+PgUp", Hotkey(KeyCode::PageUp, ModifierSet::command)},
        // Only the manager's own reader reads these.
        {"Cmd R", Hotkey(KeyCode::R, ModifierSet::command)},
        {"cmd shift r", kShiftCmdR},
    };
    settings.setRecordShortcut(QStringLiteral("F5"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        settings.setCyclePresetShortcut(QString::fromUtf8(c.text));
        manager->registerShortcuts();
        EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), c.expected);
        EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier)->behavior, HotkeyKit::HotkeyBehavior::tap());
    }
}

TEST_F(ShortcutManagerTest, OwnReaderTakesSignsAndWordsRunTogether)
{
    const struct {
        const char* text;
        std::optional<Hotkey> expected;
    } cases[] = {
        {"⌘Space", Hotkey(KeyCode::Space, ModifierSet::command)},
        {"ctrl opt esc", Hotkey(KeyCode::Escape, ModifierSet::control | ModifierSet::option)},
        {"R", Hotkey(KeyCode::R)},
        {"⌘5", Hotkey(KeyCode::Five, ModifierSet::command)},
        {"alt backspace", Hotkey(KeyCode::Delete, ModifierSet::option)},
        {"CMD+R", std::nullopt},
        {"", std::nullopt},
        {"⌘", std::nullopt},
        {"⌘⇧", std::nullopt},
        {"⌘É", std::nullopt},
        {"⌘٣", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortcutManager::parseShortcut(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST_F(ShortcutManagerTest, DefaultPushToTalkIsRefusedAndTheToggleStays)
{
    manager->registerShortcuts();
    ASSERT_TRUE(manager->shortcutsRegistered());
    settings.setEnablePushToTalk(true);
    settings.setCyclePresetShortcut(QStringLiteral("⌥⌘P"));
    lines.clear();

    const ShortcutError error = registrationError();

    EXPECT_EQ(error, ShortcutError::registrationFailed("Global Shortcuts", "Hotkey conflict: Spotlight Search"));
    EXPECT_EQ(manager->lastError(), error);
    EXPECT_EQ(lines, (QStringList{"✅ Registered recording toggle: ⇧⌘R", "⚠️ Push-to-talk conflicts with: Spotlight Search",
                                  "❌ Failed to register shortcuts: Hotkey conflict: Spotlight Search"}));
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR);
    EXPECT_FALSE(registered(ShortcutManager::pushToTalkIdentifier));
    EXPECT_FALSE(registered(ShortcutManager::cyclePresetsIdentifier)) << "the sequence stops at the refused hot key";
    // The registration is not complete, and "Test Global Shortcuts" says so.
    EXPECT_FALSE(manager->shortcutsRegistered());
    EXPECT_FALSE(manager->testShortcuts());
}

TEST_F(ShortcutManagerTest, AnUnreadableTextNamesItsShortcut)
{
    const struct {
        void (AppSettings::*set)(const QString&);
        const char* shortcut;
    } cases[] = {
        {&AppSettings::setPushToTalkShortcut, "Push-to-Talk"},
        {&AppSettings::setCyclePresetShortcut, "Cycle Presets"},
    };
    settings.setEnablePushToTalk(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortcut);
        settings.setPushToTalkShortcut(QStringLiteral("⌃⌥T"));
        (settings.*c.set)(QStringLiteral("Cmd+Nothing"));
        lines.clear();
        const ShortcutError error = registrationError();
        EXPECT_EQ(error.errorDescription(), QStringLiteral("Failed to register Global Shortcuts: Failed to register %1: "
                                                           "Invalid shortcut format: Cmd+Nothing")
                                                .arg(c.shortcut));
        EXPECT_EQ(lines.last(), QStringLiteral("❌ Unknown error registering shortcuts: registrationFailed(shortcut: \"%1\", "
                                               "reason: \"Invalid shortcut format: Cmd+Nothing\")")
                                    .arg(c.shortcut));
    }
}

TEST_F(ShortcutManagerTest, AStoredToggleThatCannotBeUsedFallsBackToTheDefault)
{
    // Unreadable, refused by the library, and held by another program.
    service.refusals[{KeyCode::T, HotKeyService::Control | HotKeyService::Option}] = HotKeyService::kCombinationTaken;
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"Cmd+Nothing", "Failed to register Recording Toggle: Invalid shortcut format: Cmd+Nothing"},
        {"Cmd+Space", "Hotkey conflict: Spotlight Search"},
        {"Ctrl+Option+T", "System error (0): Failed to register hotkey. Status: 10: Another program already uses this combination"},
    };
    settings.setCyclePresetShortcut(QStringLiteral("⌥⌘P"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        settings.setRecordShortcut(QString::fromUtf8(c.text));
        lines.clear();

        const ShortcutError error = registrationError();

        EXPECT_EQ(error.reason(), QString::fromUtf8(c.reason));
        EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR) << "dictation stays reachable";
        EXPECT_TRUE(lines.contains("⚠️ Recording toggle falls back to ⇧⌘R"));
        EXPECT_FALSE(manager->shortcutsRegistered()) << "the failure is still reported";
        EXPECT_EQ(settings.recordShortcut(), QString::fromUtf8(c.text)) << "the stored text is the user's; it stays";
    }
}

TEST_F(ShortcutManagerTest, NonBlockingConflictsAreReportedAfterTheRegistration)
{
    settings.setRecordShortcut(QStringLiteral("Cmd+V"));
    settings.setCyclePresetShortcut(QStringLiteral("Cmd+P"));
    manager->registerShortcuts();
    EXPECT_TRUE(posted.isEmpty()) << "the delegate's work runs in a later task";

    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(lines.contains("⚠️ Shortcut conflict detected: Paste"));
    EXPECT_TRUE(lines.contains("⚠️ Shortcut conflict detected: Print"));
    // Only the warning reaches the user.
    EXPECT_EQ(posted, (QStringList{"showErrorToast: Shortcut may conflict with Most Apps"}));
}

TEST_F(ShortcutManagerTest, MonitoringThatCannotStartIsRecordedAndShown)
{
    service.installStatus = -1;
    const ShortcutError error = registrationError();
    EXPECT_EQ(error.reason(), QStringLiteral("Keyboard event monitoring is not available"));

    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(lines.contains("❌ Failed to start monitoring: failedToCreateEventHandler(status: -1)"));
    EXPECT_EQ(manager->lastError(),
              ShortcutError::registrationFailed("Global Monitoring", "Failed to create Carbon event handler. Status: -1"));
    EXPECT_EQ(posted, (QStringList{"showErrorToast: Failed to start keyboard monitoring"}));
}

TEST_F(ShortcutManagerTest, ToggleAndPushToTalkPostStartsAndStops)
{
    const Hotkey pushToTalk(KeyCode::T, ModifierSet::control | ModifierSet::option);
    settings.setEnablePushToTalk(true);
    settings.setPushToTalkShortcut(QStringLiteral("Ctrl+Option+T"));
    manager->registerShortcuts();
    lines.clear();

    press(kShiftCmdR);
    release(kShiftCmdR);
    press(kShiftCmdR);
    EXPECT_EQ(posted, (QStringList{"startRecordingShortcut", "stopRecordingShortcut"}));
    EXPECT_EQ(lines, (QStringList{"🎤 Starting recording...", "🛑 Stopping recording..."}));
    posted.clear();

    // A release without a press, then a hold with a second press before its release.
    const std::uint32_t pushToTalkId = service.registrations().back().hotKeyId;
    service.deliverEvent(pushToTalkId, HotKeyService::EventKind::Released);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(posted.isEmpty());
    press(pushToTalk);
    EXPECT_TRUE(manager->isPushToTalkActive());
    EXPECT_TRUE(manager->isRecordingShortcutActive());
    service.deliverEvent(pushToTalkId, HotKeyService::EventKind::Pressed);
    QCoreApplication::sendPostedEvents();
    release(pushToTalk);
    EXPECT_EQ(posted, (QStringList{"startRecordingShortcut", "stopRecordingShortcut"}));
    EXPECT_FALSE(manager->isPushToTalkActive());
    posted.clear();

    // After push-to-talk the toggle starts again.
    press(kShiftCmdR);
    EXPECT_EQ(posted, (QStringList{"startRecordingShortcut"}));
}

TEST_F(ShortcutManagerTest, CyclePresetsPostsItsNotification)
{
    settings.setCyclePresetShortcut(QStringLiteral("⌥⌘P"));
    manager->registerShortcuts();
    press(Hotkey(KeyCode::P, ModifierSet::commandOption));
    EXPECT_EQ(posted, (QStringList{"cyclePresets"}));
    EXPECT_EQ(lines.last(), QStringLiteral("🔄 Cycling presets..."));
}

TEST_F(ShortcutManagerTest, PermissionDecidesBeforeAnythingIsRegistered)
{
    manager->registerShortcuts();
    accessibility.trusted = false;

    // The reading is stored at once: the test answers false although the keys are registered.
    EXPECT_FALSE(manager->testShortcuts());
    EXPECT_FALSE(manager->hasAccessibilityPermissions());
    EXPECT_TRUE(manager->shortcutsRegistered());
    lines.clear();

    EXPECT_EQ(registrationError(), ShortcutError::missingAccessibilityPermissions());
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR) << "nothing is removed";

    EXPECT_NO_THROW(manager->setupShortcuts());
    EXPECT_EQ(lines, (QStringList{"🔑 Accessibility permissions: ❌ DENIED", "⚠️ No accessibility permissions - will request when needed"}));

    EXPECT_FALSE(manager->requestAccessibilityPermissions());
}

TEST_F(ShortcutManagerTest, RecheckRegistersOnceGrantedAndRetriesAfterAFailure)
{
    accessibility.trusted = false;
    manager->recheckPermissions();
    EXPECT_TRUE(hotkeys.registeredHotkeys().empty());

    accessibility.trusted = true;
    settings.setEnablePushToTalk(true);  // the default push-to-talk is refused
    manager->recheckPermissions();
    EXPECT_FALSE(manager->shortcutsRegistered());

    settings.setPushToTalkShortcut(QStringLiteral("Ctrl+Option+T"));
    manager->recheckPermissions();
    EXPECT_TRUE(manager->shortcutsRegistered());
    EXPECT_EQ(hotkeys.registeredHotkeys().size(), 2u);

    // Registered: a further recheck leaves the registrations alone.
    const std::size_t calls = service.registerCalls.size();
    manager->recheckPermissions();
    EXPECT_EQ(service.registerCalls.size(), calls);
}

TEST_F(ShortcutManagerTest, RequestingThePermissionRegistersInALaterTask)
{
    EXPECT_TRUE(manager->requestAccessibilityPermissions());
    EXPECT_TRUE(hotkeys.registeredHotkeys().empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR);
}

TEST_F(ShortcutManagerTest, CheckingARecordedCombination)
{
    settings.setCyclePresetShortcut(QStringLiteral("⌥⌘P"));
    manager->registerShortcuts();
    const QString toggle = ShortcutManager::toggleRecordingIdentifier;
    const QString cycle = ShortcutManager::cyclePresetsIdentifier;
    const struct {
        Hotkey hotkey;
        QString identifier;
        std::optional<QString> refusal;
        QStringList conflicts;
    } cases[] = {
        {kShiftCmdR, toggle, std::nullopt, {}},  // its own registration
        {kShiftCmdR, cycle, QStringLiteral("Already used for Recording Toggle"), {}},
        {Hotkey(KeyCode::Space, ModifierSet::command), ShortcutManager::pushToTalkIdentifier,
         QStringLiteral("Hotkey conflict: Spotlight Search"), {}},
        {Hotkey(KeyCode::Command, ModifierSet::command), toggle,
         QStringLiteral("Invalid combination: Cannot use Command as both key and modifier"), {}},
        {Hotkey(KeyCode::S, ModifierSet::command), toggle, std::nullopt, {"Save"}},
        {Hotkey(KeyCode::T, ModifierSet::control), toggle, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotkey.description().toStdString() + " for " + c.identifier.toStdString());
        const ShortcutCheck check = manager->checkShortcut(c.hotkey, c.identifier);
        EXPECT_EQ(check.refusal, c.refusal);
        QStringList conflicts;
        for (const auto& conflict : check.conflicts)
            conflicts << conflict.description;
        EXPECT_EQ(conflicts, c.conflicts);
    }
}

TEST_F(ShortcutManagerTest, AnActionAfterTheManagerIsGoneDoesNothing)
{
    manager->registerShortcuts();
    manager.reset();
    press(kShiftCmdR);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(hotkeys.delegate(), nullptr);
}

}  // namespace
