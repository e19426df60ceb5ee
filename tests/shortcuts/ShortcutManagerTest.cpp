/*
 * Tests for ShortcutManager: default registration, reading stored shortcut texts in several forms,
 * per-shortcut failures with the toggle's fallback, toasts that are posted only when an outcome
 * changes, press and release handling, permission gating and the check of a recorded combination.
 * Each test builds on ShortcutFixture, many iterate a case table under SCOPED_TRACE, and most
 * flush posted events because the manager reports some work in a later task.
 */
#include "ShortcutFixture.h"

#include "HotkeyKit/ConflictResolver.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/Thrown.h"

using namespace ondral;
using HotkeyKit::Hotkey;
using HotkeyKit::KeyCode;
using HotkeyKit::ModifierSet;
using platform::HotKeyService;

namespace {

using test::kShiftCmdR;
// The default cycle-presets combination, as the first test shows.
const Hotkey kAltCmdP(KeyCode::P, ModifierSet::commandOption);
// The default push-to-talk combination.
const Hotkey kCmdSpace(KeyCode::Space, ModifierSet::command);
const Hotkey kCtrlAltT(KeyCode::T, ModifierSet::control | ModifierSet::option);
// The raw modifier mask of the fake service; it matches both refusal keys and raw registrations.
constexpr std::uint32_t kCtrlAlt = HotKeyService::Control | HotKeyService::Option;

class ShortcutManagerTest : public test::ShortcutFixture {
protected:
    // For tests where registerShortcuts is expected to throw; the ShortcutError is returned so it
    // can be compared by value.
    ShortcutError registrationError()
    {
        return thrown<ShortcutError>([this] { manager->registerShortcuts(); });
    }
    // An absent state yields "(no state)" instead of an empty string, so it is never mistaken for
    // a state without a problem.
    QString problem(const QString& identifier) const
    {
        const std::optional<ShortcutState> state = manager->state(identifier);
        return state ? state->problem : QStringLiteral("(no state)");
    }
    // The showErrorToast messages posted so far.
    QStringList toasts() const { return posted.filter(QStringLiteral("showErrorToast: ")); }
};

// With empty settings both defaults are registered, push-to-talk stays off, and the registered
// signal fires once.
TEST_F(ShortcutManagerTest, WithNothingStoredTheShownDefaultsAreRegistered)
{
    QSignalSpy registeredChanges(manager.get(), &ShortcutManager::shortcutsRegisteredChanged);
    manager->registerShortcuts();

    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR);
    EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), kAltCmdP) << "the default the Shortcuts page shows";
    EXPECT_EQ(hotkeys.registeredHotkeys().size(), 2u) << "no push-to-talk while it is off";
    // Checks the same toggle at the fake service's level, as a raw key code with the service's
    // flag mask.
    EXPECT_TRUE(service.isRegistered(15, HotKeyService::Shift | HotKeyService::Command));
    EXPECT_EQ(lines, (QStringList{"✅ Registered recording toggle: Shift+Super+R", "✅ Registered cycle presets: Alt+Super+P",
                                  "✅ Keyboard shortcuts registered successfully"}));
    EXPECT_TRUE(manager->shortcutsRegistered());
    EXPECT_EQ(registeredChanges.count(), 1);
    // An empty stored text stands for the default; registration does not write the default back.
    EXPECT_EQ(settings.recordShortcut(), QString()) << "the default is never stored";
    EXPECT_EQ(settings.cyclePresetShortcut(), QString());
    // A state holds the stored text, the registered hotkey and a problem text; here nothing is
    // stored and there is no problem.
    EXPECT_EQ(manager->state(ShortcutManager::cyclePresetsIdentifier), (ShortcutState{QString(), kAltCmdP, QString()}));
    // A disabled push-to-talk has no state at all.
    EXPECT_FALSE(manager->state(ShortcutManager::pushToTalkIdentifier));
    EXPECT_TRUE(toasts().isEmpty());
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
    // Moves the toggle off Shift+Cmd+R so that cases which read as that combination do not collide
    // with it as a duplicate.
    settings.setRecordShortcut(QStringLiteral("F5"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        settings.setCyclePresetShortcut(QString::fromUtf8(c.text));
        // Registering again within one test replaces the cycle registration each time, so each
        // case checks its own result.
        manager->registerShortcuts();
        EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), c.expected);
        // Cycle presets registers as a tap, unlike push-to-talk, which the log marks as a hold.
        EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier)->behavior, HotkeyKit::HotkeyBehavior::tap());
    }
}

// Calls the static reader directly: signs may run into a key, words may be lower case and
// separated by spaces, and "alt backspace" reads as KeyCode::Delete.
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

TEST_F(ShortcutManagerTest, DefaultPushToTalkIsRegistered)
{
    // The library's table of another desktop's system shortcuts holds Super+Space; nothing here does.
    settings.setEnablePushToTalk(true);
    manager->registerShortcuts();

    EXPECT_EQ(registered(ShortcutManager::pushToTalkIdentifier), kCmdSpace);
    EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), kAltCmdP);
    EXPECT_TRUE(lines.contains("✅ Registered push-to-talk: Super+Space (hold)"));
    EXPECT_TRUE(manager->shortcutsRegistered());
    // The default push-to-talk passes the manager's own check even though the library's table
    // lists it.
    EXPECT_FALSE(manager->checkShortcut(kCmdSpace, ShortcutManager::pushToTalkIdentifier).refusal);
    // The manager leaves the library's table unchanged instead of removing the entry.
    EXPECT_EQ(HotkeyKit::ConflictResolver::systemHotkeys().count(kCmdSpace), 1u) << "the library's table stays";
}

TEST_F(ShortcutManagerTest, ARefusedShortcutLeavesTheOthersWorking)
{
    // Another program holds push-to-talk's combination.
    service.refusals[{KeyCode::Space, HotKeyService::Command}] = HotKeyService::kCombinationTaken;
    settings.setEnablePushToTalk(true);
    manager->registerShortcuts();

    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR);
    EXPECT_FALSE(registered(ShortcutManager::pushToTalkIdentifier));
    // Registration goes on past a refused shortcut instead of stopping at it.
    EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), kAltCmdP) << "registered after the refused one";
    // The problem text joins the hotkey's description with the service's reason.
    EXPECT_EQ(problem(ShortcutManager::pushToTalkIdentifier),
              "Super+Space does not work: Another program already uses this combination.");
    EXPECT_EQ(problem(ShortcutManager::cyclePresetsIdentifier), QString());
    EXPECT_TRUE(lines.contains("❌ Failed to register Push-to-Talk Super+Space: System error (0): Failed to register "
                               "hotkey. Status: 10: Another program already uses this combination"));
    EXPECT_EQ(manager->lastError(),
              ShortcutError::registrationFailed("Push-to-Talk", "System error (0): Failed to register hotkey. Status: 10: "
                                                                "Another program already uses this combination"));
    // The toast names the shortcut and points the user to the Shortcuts page.
    EXPECT_EQ(toasts(), (QStringList{"showErrorToast: Push-to-Talk shortcut: Super+Space does not work: Another program "
                                     "already uses this combination. You can choose another on the Shortcuts page of "
                                     "Ondral's settings."}));
    // The registration is not complete, and "Test Global Shortcuts" says so.
    EXPECT_FALSE(manager->shortcutsRegistered());
    // With one shortcut refused, testShortcuts reports failure.
    EXPECT_FALSE(manager->testShortcuts());
}

TEST_F(ShortcutManagerTest, AnUnreadableTextNamesItsShortcut)
{
    const struct {
        // A pointer to an AppSettings setter, so each case breaks a different shortcut with the
        // same code.
        void (AppSettings::*set)(const QString&);
        const char* shortcut;
    } cases[] = {
        {&AppSettings::setPushToTalkShortcut, "Push-to-Talk"},
        {&AppSettings::setCyclePresetShortcut, "Cycle Presets"},
    };
    settings.setEnablePushToTalk(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortcut);
        // Each iteration first restores readable texts for both, so only the setter of the current
        // case leaves an unreadable one.
        settings.setPushToTalkShortcut(QStringLiteral("⌃⌥T"));
        settings.setCyclePresetShortcut(QString());
        (settings.*c.set)(QStringLiteral("Cmd+Nothing"));
        lines.clear();
        // An unreadable text is recorded as the last error and logged; registerShortcuts does not
        // throw it.
        EXPECT_NO_THROW(manager->registerShortcuts());
        EXPECT_EQ(manager->lastError()->errorDescription(),
                  QStringLiteral("Failed to register %1: Invalid shortcut format: Cmd+Nothing").arg(c.shortcut));
        // The log line shows the error in its structured form, while errorDescription gives the
        // sentence.
        EXPECT_TRUE(lines.contains(QStringLiteral("❌ Failed to register %1: registrationFailed(shortcut: \"%1\", "
                                                  "reason: \"Invalid shortcut format: Cmd+Nothing\")")
                                       .arg(c.shortcut)));
        // The toggle and the one shortcut that is still readable are registered.
        EXPECT_EQ(hotkeys.registeredHotkeys().size(), 2u) << "the other two are registered";
    }
    // After the loop, cycle presets still holds the last case's text; with no hotkey to describe,
    // the problem quotes the raw text.
    EXPECT_EQ(problem(ShortcutManager::cyclePresetsIdentifier), "“Cmd+Nothing” does not work: it is not a key combination.");
}

TEST_F(ShortcutManagerTest, AStoredToggleThatCannotBeUsedFallsBackToTheDefault)
{
    // Unreadable, refused by the library, and held by another program.
    service.refusals[{KeyCode::T, kCtrlAlt}] = HotKeyService::kCombinationTaken;
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"Cmd+Nothing", "“Cmd+Nothing” does not work: it is not a key combination."},
        {"🎙️", "“🎙️” does not work: it is not a key combination."},
        {"   ", "“   ” does not work: it is not a key combination."},
        {"7", "7 does not work: This key requires modifiers. Try: Super."},
        {"Cmd+Cmd+Shift", "“Cmd+Cmd+Shift” does not work: it is not a key combination."},
        {"Ctrl+V", "Ctrl+V does not work: Ctrl+V is a paste key, and Ondral pastes with it."},
        {"Ctrl+Option+T", "Ctrl+Alt+T does not work: Another program already uses this combination."},
    };
    settings.setEnablePushToTalk(true);
    settings.setPushToTalkShortcut(QStringLiteral("Ctrl+Option+Space"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        settings.setRecordShortcut(QString::fromUtf8(c.text));
        lines.clear();

        EXPECT_NO_THROW(manager->registerShortcuts());

        EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR) << "dictation stays reachable";
        EXPECT_TRUE(registered(ShortcutManager::pushToTalkIdentifier)) << "the others are not silenced";
        EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), kAltCmdP);
        EXPECT_TRUE(lines.contains("⚠️ Recording toggle falls back to Shift+Super+R"));
        // Every cause gets the same suffix that names the fallback, so the user sees both the
        // problem and what works.
        EXPECT_EQ(problem(ShortcutManager::toggleRecordingIdentifier),
                  QString::fromUtf8(c.problem) + QStringLiteral(" Shift+Super+R works instead."));
        EXPECT_EQ(manager->toggleHotkey(), kShiftCmdR);
        EXPECT_FALSE(manager->shortcutsRegistered()) << "the failure is still reported";
        // The fallback is used for registration only; the user's stored text is kept as written.
        EXPECT_EQ(settings.recordShortcut(), QString::fromUtf8(c.text)) << "the stored text is the user's; it stays";
    }
    // Each case's problem text differs from the one before, so every case posts exactly one toast.
    EXPECT_EQ(toasts().size(), std::size(cases)) << "each new problem is told once";
    EXPECT_EQ(toasts().last(), "showErrorToast: Recording Toggle shortcut: Ctrl+Alt+T does not work: Another program "
                               "already uses this combination. Shift+Super+R works instead. You can choose another on "
                               "the Shortcuts page of Ondral's settings.");
}

TEST_F(ShortcutManagerTest, ARetryWithTheSameOutcomeTellsNothingNew)
{
    service.refusals[{KeyCode::Space, HotKeyService::Command}] = HotKeyService::kCombinationTaken;
    settings.setEnablePushToTalk(true);
    // Ctrl+S conflicts only with saving, which gives a warning, not a refusal.
    settings.setRecordShortcut(QStringLiteral("Ctrl+S"));  // a warning conflict
    manager->registerShortcuts();
    QCoreApplication::sendPostedEvents();
    // One toast for the refused push-to-talk and one for the conflict warning.
    ASSERT_EQ(toasts().size(), 2);

    // Every activation of a window retries while something is refused.
    for (int retry = 0; retry < 3; ++retry) {
        // While a shortcut is refused, each recheck registers again, but a repeated outcome posts
        // no new toast.
        manager->recheckPermissions();
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(toasts().size(), 2);

    // A changed outcome is told: the other program let go, and took it again.
    service.refusals.clear();
    // With the refusal gone, one recheck registers every shortcut.
    manager->recheckPermissions();
    EXPECT_TRUE(manager->shortcutsRegistered());
    service.refusals[{KeyCode::Space, HotKeyService::Command}] = HotKeyService::kCombinationTaken;
    // The refusal comes back after a success, so the outcome has changed and a third toast is
    // posted.
    manager->registerShortcuts();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toasts().size(), 3);
    EXPECT_TRUE(toasts().last().contains("Super+Space does not work"));
}

TEST_F(ShortcutManagerTest, NonBlockingConflictsAreReportedAfterTheRegistration)
{
    settings.setRecordShortcut(QStringLiteral("Ctrl+S"));
    settings.setCyclePresetShortcut(QStringLiteral("Ctrl+P"));
    manager->registerShortcuts();
    // Conflict warnings are handed to the delegate in a later task, so nothing is posted until
    // events are flushed.
    EXPECT_TRUE(posted.isEmpty()) << "the delegate's work runs in a later task";

    QCoreApplication::sendPostedEvents();
    // Both conflicts are logged, one line for each shortcut.
    EXPECT_TRUE(lines.contains("⚠️ Shortcut conflict detected: saving"));
    EXPECT_TRUE(lines.contains("⚠️ Shortcut conflict detected: printing"));
    // Only the warning reaches the user.
    EXPECT_EQ(posted, (QStringList{"showErrorToast: Shortcut may conflict with most applications"}));
}

TEST_F(ShortcutManagerTest, StoredPasteKeysAreRefusedForEveryShortcut)
{
    // As a user may write them into the settings file.
    settings.setEnablePushToTalk(true);
    settings.setRecordShortcut(QStringLiteral("Control+V"));
    settings.setPushToTalkShortcut(QStringLiteral("Ctrl+Shift+V"));
    // The stored Help key is described as Insert, so the problem reads Shift+Insert.
    settings.setCyclePresetShortcut(QStringLiteral("Shift+Help"));
    manager->registerShortcuts();

    // The toggle falls back to its default; push-to-talk and cycle presets have no fallback and
    // stay unregistered.
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR) << "the fallback of any refused toggle";
    EXPECT_FALSE(registered(ShortcutManager::pushToTalkIdentifier));
    EXPECT_FALSE(registered(ShortcutManager::cyclePresetsIdentifier));
    // At the fake service only the toggle's fallback is registered, so no paste key is grabbed.
    EXPECT_EQ(service.registrations().size(), 1u) << "no paste key is grabbed";
    const QString why = QStringLiteral(" is a paste key, and Ondral pastes with it.");
    EXPECT_EQ(problem(ShortcutManager::toggleRecordingIdentifier),
              "Ctrl+V does not work: Ctrl+V" + why + " Shift+Super+R works instead.");
    EXPECT_EQ(problem(ShortcutManager::pushToTalkIdentifier), "Ctrl+Shift+V does not work: Ctrl+Shift+V" + why);
    EXPECT_EQ(problem(ShortcutManager::cyclePresetsIdentifier), "Shift+Insert does not work: Shift+Insert" + why);
    // On failure, all toasts are printed joined by newlines.
    ASSERT_EQ(toasts().size(), 3) << toasts().join('\n').toStdString();
    EXPECT_EQ(toasts().first(), "showErrorToast: Recording Toggle shortcut: Ctrl+V does not work: Ctrl+V" + why +
                                    " Shift+Super+R works instead. You can choose another on the Shortcuts page of "
                                    "Ondral's settings.");
}

TEST_F(ShortcutManagerTest, MonitoringThatCannotStartIsRecordedAndShown)
{
    // A non-zero install status makes starting the monitor fail.
    service.installStatus = -1;
    manager->registerShortcuts();
    // The problem is in the state as soon as registerShortcuts returns; the log line and the toast
    // come after events are flushed.
    EXPECT_EQ(problem(ShortcutManager::toggleRecordingIdentifier),
              "Shift+Super+R does not work: Keyboard event monitoring is not available.");

    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(lines.contains("❌ Failed to start monitoring: failedToCreateEventHandler(status: -1)"));
    EXPECT_EQ(manager->lastError(),
              ShortcutError::registrationFailed("Global Monitoring", "Failed to start the X11 hot-key monitor. Status: -1"));
    // Each shortcut met it; the monitoring failure is told once, beside the shortcuts' own.
    EXPECT_EQ(toasts(), (QStringList{"showErrorToast: Failed to start keyboard monitoring"}));
    // A second registration meets the same failure, and its toast is still not posted again.
    manager->registerShortcuts();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(posted.filter("Failed to start keyboard monitoring").size(), 1);
}

TEST_F(ShortcutManagerTest, ToggleAndPushToTalkPostStartsAndStops)
{
    const Hotkey pushToTalk = kCtrlAltT;
    settings.setEnablePushToTalk(true);
    settings.setPushToTalkShortcut(QStringLiteral("Ctrl+Option+T"));
    manager->registerShortcuts();
    lines.clear();

    // The toggle starts on the first press, ignores the release and stops on the next press.
    press(kShiftCmdR);
    release(kShiftCmdR);
    press(kShiftCmdR);
    EXPECT_EQ(posted, (QStringList{"startRecordingShortcut", "stopRecordingShortcut"}));
    EXPECT_EQ(lines, (QStringList{"🎤 Starting recording...", "🛑 Stopping recording..."}));
    posted.clear();

    // A release without a press, then a hold with a second press before its release.
    const auto pushToTalkRegistration =
        std::find_if(service.registrations().begin(), service.registrations().end(),
                     [](const auto& r) { return r.keyCode == KeyCode(KeyCode::T).rawValue() && r.modifiers == kCtrlAlt; });
    ASSERT_NE(pushToTalkRegistration, service.registrations().end());
    const std::uint32_t pushToTalkId = pushToTalkRegistration->hotKeyId;
    // A release with no hold in progress posts nothing.
    service.deliverEvent(pushToTalkId, HotKeyService::EventKind::Released);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(posted.isEmpty());
    press(pushToTalk);
    // While push-to-talk is held, the manager also counts a recording shortcut as active.
    EXPECT_TRUE(manager->isPushToTalkActive());
    EXPECT_TRUE(manager->isRecordingShortcutActive());
    // A repeated press during the hold posts nothing extra: the hold starts once and stops on the
    // release.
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
    // The sign form of the default combination, which reads as the same hotkey.
    settings.setCyclePresetShortcut(QStringLiteral("⌥⌘P"));
    manager->registerShortcuts();
    press(Hotkey(KeyCode::P, ModifierSet::commandOption));
    EXPECT_EQ(posted, (QStringList{"cyclePresets"}));
    EXPECT_EQ(lines.last(), QStringLiteral("🔄 Cycling presets..."));
}

TEST_F(ShortcutManagerTest, PermissionDecidesBeforeAnythingIsRegistered)
{
    manager->registerShortcuts();
    // The permission is revoked after the keys are already registered.
    accessibility.trusted = false;

    // The reading is stored at once: the test answers false although the keys are registered.
    EXPECT_FALSE(manager->testShortcuts());
    EXPECT_FALSE(manager->hasAccessibilityPermissions());
    EXPECT_TRUE(manager->shortcutsRegistered());
    lines.clear();

    // Registration without permission throws before it logs anything or touches existing
    // registrations.
    EXPECT_EQ(registrationError(), ShortcutError::missingAccessibilityPermissions());
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR) << "nothing is removed";

    // setupShortcuts does not throw; it logs the reading and that shortcuts wait for a display.
    EXPECT_NO_THROW(manager->setupShortcuts());
    EXPECT_EQ(lines, (QStringList{"🔑 X11 display for global shortcuts (key grabs, XTEST): ❌ UNAVAILABLE (this X11 "
                                  "display has no XTEST extension)",
                                  "⚠️ No X11 display with XTEST - global shortcuts wait until there is one"}));

    // Requesting while untrusted returns false.
    EXPECT_FALSE(manager->requestAccessibilityPermissions());
}

TEST_F(ShortcutManagerTest, WithoutGlobalShortcutsEveryShortcutSaysItDoesNotWorkAndWhy)
{
    using Missing = platform::Accessibility::Missing;
    // Registers once with access; the settings changed next are not registered, yet the states
    // show their texts.
    manager->registerShortcuts();
    settings.setRecordShortcut(QStringLiteral("Ctrl+Option+D"));
    settings.setEnablePushToTalk(true);
    const struct {
        Missing missing;
        QString reason;
    } cases[] = {
        {Missing::XTest, QStringLiteral("this X11 display has no XTEST extension")},
        {Missing::X11Session, QStringLiteral("this is a Wayland session, not an X11 one")},
        {Missing::X11Display, QStringLiteral("Ondral runs without an X11 display")},
    };
    accessibility.trusted = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        // Each case gives a different cause; the states and the log line carry its reason.
        accessibility.untrustedFor = c.missing;
        QSignalSpy statesChanged(manager.get(), &ShortcutManager::statesChanged);
        lines.clear();
        manager->checkAccessibilityPermissions();
        // One check emits statesChanged once for all shortcuts.
        EXPECT_EQ(statesChanged.count(), 1) << "every shortcut's view follows";
        EXPECT_EQ(manager->missingAccess(), c.missing);
        EXPECT_EQ(lines, QStringList{"🔑 X11 display for global shortcuts (key grabs, XTEST): ❌ UNAVAILABLE (" +
                                     c.reason + ")"});
        EXPECT_EQ(manager->state(ShortcutManager::toggleRecordingIdentifier),
                  (ShortcutState{"Ctrl+Option+D", std::nullopt, "Ctrl+Alt+D does not work: " + c.reason + "."}));
        EXPECT_EQ(manager->state(ShortcutManager::pushToTalkIdentifier),
                  (ShortcutState{"", std::nullopt, "Super+Space does not work: " + c.reason + "."}));
        EXPECT_EQ(manager->state(ShortcutManager::cyclePresetsIdentifier),
                  (ShortcutState{"", std::nullopt, "Alt+Super+P does not work: " + c.reason + "."}));
        // Without access the toggle has no hotkey, not even the default.
        EXPECT_EQ(manager->toggleHotkey(), std::nullopt) << "no toggle works";
    }
    // Losing access posts no toast for any shortcut.
    EXPECT_TRUE(posted.isEmpty()) << "the permission's own notice tells it, not one per shortcut";

    // There again: the last registration's states.
    accessibility.trusted = true;
    manager->checkAccessibilityPermissions();
    EXPECT_EQ(manager->missingAccess(), Missing::Nothing);
    // With access back, the states from the last registration return, showing the default cycle
    // hotkey.
    EXPECT_EQ(manager->state(ShortcutManager::cyclePresetsIdentifier), (ShortcutState{"", kAltCmdP, ""}));
}

TEST_F(ShortcutManagerTest, RecheckRegistersOnceGrantedAndRetriesAfterAFailure)
{
    accessibility.trusted = false;
    // Without trust a recheck registers nothing.
    manager->recheckPermissions();
    EXPECT_TRUE(hotkeys.registeredHotkeys().empty());

    accessibility.trusted = true;
    settings.setEnablePushToTalk(true);
    service.refusals[{KeyCode::Space, HotKeyService::Command}] = HotKeyService::kCombinationTaken;  // held elsewhere
    // The default push-to-talk is refused, so registration is not complete.
    manager->recheckPermissions();
    EXPECT_FALSE(manager->shortcutsRegistered());

    settings.setPushToTalkShortcut(QStringLiteral("Ctrl+Option+T"));
    // With a free combination the next recheck retries and registers all three shortcuts.
    manager->recheckPermissions();
    EXPECT_TRUE(manager->shortcutsRegistered());
    EXPECT_EQ(hotkeys.registeredHotkeys().size(), 3u);

    // Registered: a further recheck leaves the registrations alone.
    const std::size_t calls = service.registerCalls.size();
    manager->recheckPermissions();
    // Once all are registered, a recheck makes no new calls to the service.
    EXPECT_EQ(service.registerCalls.size(), calls);
}

TEST_F(ShortcutManagerTest, RequestingThePermissionRegistersInALaterTask)
{
    // Returns true while trusted, but registration waits for a later task.
    EXPECT_TRUE(manager->requestAccessibilityPermissions());
    EXPECT_TRUE(hotkeys.registeredHotkeys().empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR);
}

TEST_F(ShortcutManagerTest, CheckingARecordedCombination)
{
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
        {kAltCmdP, toggle, QStringLiteral("Already used for Cycle Presets"), {}},
        {kCmdSpace, ShortcutManager::pushToTalkIdentifier, std::nullopt, {}},
        {Hotkey(KeyCode::Command, ModifierSet::command), toggle,
         QStringLiteral("Invalid combination: Cannot use Super as both key and modifier"), {}},
        {Hotkey(KeyCode::S, ModifierSet::control), toggle, std::nullopt, {"saving"}},
        {Hotkey(KeyCode::S, ModifierSet::command), toggle, std::nullopt, {}},
        {Hotkey(KeyCode::T, ModifierSet::control | ModifierSet::option), toggle, std::nullopt, {}},
        {Hotkey(KeyCode::V, ModifierSet::control), cycle,
         QStringLiteral("Ctrl+V is a paste key, and Ondral pastes with it"), {}},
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
    // The manager is destroyed while its hotkeys are still registered.
    manager.reset();
    // The press still reaches the service, but nothing is posted, because the hot-key manager has
    // no delegate left to call.
    press(kShiftCmdR);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(hotkeys.delegate(), nullptr);
}

}  // namespace
