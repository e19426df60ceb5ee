/*
 * Tests for MenuController and TrayView: they drive the controller through trigger(MenuAction,
 * argument) or through the tray's QMenu rows, then check the model, the recorded calls of the
 * fixture's services and the user notices added. The MenuTest fixture builds on ShellFixture,
 * counts preset-changed notifications and wires one MenuController to a pasteboard, the
 * application, the notification center and the user-notification center. Many actions take effect
 * only on a later event-loop turn, so tests call test::runLaterTurns or test::waitUntil before
 * they assert. TrayView tests read the menu through the rowTitles, submenu and row helpers, and
 * some render menus to the gallery.
 */
#include "app/MenuController.h"

#include "app/ShellController.h"
#include "app/TrayView.h"
#include "core/AppNotifications.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSharedApplication.h"
#include "platform/fake/RecordingURLOpener.h"
#include "platform/fake/RecordingUserNotificationCenter.h"

#include "app/AppFixture.h"
#include "support/EventLoop.h"
#include "support/Gallery.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

class MenuTest : public test::ShellFixture {
public:
    // Member initializers, presetChanges = 0 among them, run before this body, so the counter
    // exists before the observer that increments it is registered.
    MenuTest() : ShellFixture(true)
    {
        // Reads the accessibility flag once, so every test starts from a known shortcut state.
        services.shortcuts.checkAccessibilityPermissions();
        // Counts each presetChanged notification, including those for a selection that did not
        // change; RowsDoWhatTheySay relies on this.
        services.notifications.observe(QString::fromLatin1(notifications::presetChanged), &services.notifications,
                                       [this](const platform::Notification&) { ++presetChanges; });
    }

    platform::fake::FakePasteboard pasteboard;
    // Declared after pasteboard because members are built in declaration order, so the pasteboard
    // exists when the controller is built.
    MenuController controller{model, shell, {pasteboard, application, services.notifications, userNotifications}, true};
    int presetChanges = 0;
};

// The submenu of the tray menu whose title starts with `prefix`.
QMenu* submenu(const QMenu& menu, const QString& prefix)
{
    // Returns the first submenu in menu order whose title starts with the prefix, so "Preset:"
    // matches "Preset: None".
    for (QAction* action : menu.actions()) {
        if (action->menu() && action->menu()->title().startsWith(prefix))
            return action->menu();
    }
    // Tests assert on this nullptr when no submenu matches.
    return nullptr;
}

// The menu's rows as they read, without the keys beside them; "---" for a separator.
QStringList rowTitles(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text().section(QLatin1Char('\t'), 0, 0));
    return titles;
}

// Matches on iconText rather than text; when no icon text is set, Qt derives it from the text with
// mnemonic markers removed. Returns the first match, or nullptr.
QAction* row(const QMenu& menu, const QString& shownText)
{
    for (QAction* action : menu.actions()) {
        if (action->iconText() == shownText)
            return action;
    }
    return nullptr;
}

TEST_F(MenuTest, SaysWhenAnythingTheMenuShowsHasChanged)
{
    // Each change below must emit changed at least once; the change's name goes into the failure
    // message.
    QSignalSpy changed(&controller, &MenuController::changed);
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"launch at login", [&] { services.appSettings.setLaunchAtLogin(true); }},
        {"preset", [&] { services.presets.selectPreset(TranscriptionPreset::Meeting); }},
        {"device", [&] { services.deviceManager.selectDevice(services.deviceManager.availableDevices().last()); }},
        {"permission", [&] {
             // Flips the flag, then re-checks, because the shortcuts service sees the new flag
             // only when it checks again.
             services.accessibility.trusted = !services.accessibility.trusted;
             services.shortcuts.checkAccessibilityPermissions();
         }},
        {"update", [&] { services.updates.setAvailable(true); }},
        {"dictation state", [&] {
             model.transcription().startRecording();
             // The recording state settles on a later turn, so the changed signal is only counted
             // after the turns have run.
             test::runLaterTurns();
         }},
    };
    for (const auto& [name, change] : changes) {
        changed.clear();
        change();
        EXPECT_GE(changed.count(), 1) << name;
    }
    // The loop left a dictation recording, so the icon shows the recording symbol.
    EXPECT_EQ(controller.iconSymbol(), "mic.fill.badge.circle");
    // The pause-media change happens before the clear, so only the haptic-feedback change is
    // measured.
    services.appSettings.setPauseMediaDuringRecording(true);
    changed.clear();
    services.appSettings.setEnableHapticFeedback(false);
    EXPECT_EQ(changed.count(), 0) << "a setting the menu does not show";
}

TEST_F(MenuTest, StartingFromTheMenuShowsTheOverlayAndKeepsTheToggleInStep)
{
    ASSERT_FALSE(services.shortcuts.isRecordingShortcutActive());
    // The start is deferred: no recorder call happens until later turns run.
    controller.trigger(MenuAction::StartRecording);
    EXPECT_EQ(services.recorder->calls, QStringList{}) << "started on a later turn";
    test::runLaterTurns();
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Recording);
    EXPECT_EQ(windows.calls, QStringList{"open hud"});
    // Starting from the menu also sets the shortcut's toggle, so that the next shortcut press
    // stops rather than starts.
    EXPECT_TRUE(services.shortcuts.isRecordingShortcutActive()) << "the toggle's next press stops this dictation";

    // A start that fails shows the window with the failure, and leaves the toggle alone.
    model.transcription().reset();
    // The toggle is cleared by hand so the next check can show the failing start leaves it false.
    services.shortcuts.setRecordingShortcutActive(false);
    services.recorder->startError = std::make_exception_ptr(std::runtime_error("no microphone"));
    controller.trigger(MenuAction::StartRecording);
    test::runLaterTurns();
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Failed);
    EXPECT_FALSE(services.shortcuts.isRecordingShortcutActive());
    // windows.calls is never cleared, so the failed start adds "close" and "open hud" after the
    // first "open hud".
    EXPECT_EQ(windows.calls, (QStringList{"open hud", "close", "open hud"}));
}

TEST_F(MenuTest, StoppingFromTheMenuFinishesTheDictationAndKeepsTheToggleInStep)
{
    controller.trigger(MenuAction::StartRecording);
    test::runLaterTurns();
    ASSERT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Recording);
    services.engine->text = "Stopped from the menu.";

    controller.trigger(MenuAction::StopRecording);
    // The stop is deferred like the start, so the state still reads Recording right after the
    // trigger.
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Recording) << "stopped on a later turn";
    // Transcription finishes asynchronously; waitUntil polls until a result appears.
    ASSERT_TRUE(test::waitUntil([&] { return !model.transcription().lastTranscription().isEmpty(); }));
    // The expected result is the engine text followed by " (corrected)".
    EXPECT_EQ(model.transcription().lastTranscription(), "Stopped from the menu. (corrected)");
    EXPECT_FALSE(services.shortcuts.isRecordingShortcutActive()) << "the toggle's next press starts a new dictation";
}

// The user hears of the outcome, with what to do when the shortcuts do not work.
TEST_F(MenuTest, TestingTheShortcutsTellsTheOutcome)
{
    // The cases run in order and share the fixture's state; the last case leaves accessibility
    // untrusted.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString title;
        QString bodyPart;
    } cases[] = {
        {"a hot key refused",
         [&] {
             // Another program holds the default push-to-talk.
             services.hotKeys.refusals[{HotkeyKit::KeyCode::Space, platform::HotKeyService::Command}] =
                 platform::HotKeyService::kCombinationTaken;
             // Push-to-talk is turned on and permissions rechecked so that registration meets the
             // refusal above.
             services.appSettings.setEnablePushToTalk(true);
             services.shortcuts.recheckPermissions();
         },
         "Global shortcuts are not active", "Shortcuts page"},
        {"all registered",
         [&] {
             // With push-to-talk off, the refused combination is no longer requested, so every
             // shortcut registers.
             services.appSettings.setEnablePushToTalk(false);
             services.shortcuts.recheckPermissions();
         },
         "Global shortcuts work", "registered"},
        {"no permission", [&] { services.accessibility.trusted = false; },
         ShellController::permissionAlertText("accessibility", platform::Accessibility::Missing::XTest).first, "XTEST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Notices raised while arranging are cleared, so only the one from TestShortcuts is
        // counted.
        userNotifications.added.clear();
        controller.trigger(MenuAction::TestShortcuts);
        ASSERT_EQ(userNotifications.added.size(), 1u);
        EXPECT_EQ(userNotifications.added[0].title, c.title);
        EXPECT_TRUE(userNotifications.added[0].body.contains(c.bodyPart)) << userNotifications.added[0].body.toStdString();
    }
}

TEST_F(MenuTest, RowsDoWhatTheySay)
{
    // A fixed UUID lets the custom preset be selected later by its id string.
    const QUuid customId("{11111111-1111-1111-1111-111111111111}");
    services.presets.addCustomPreset(
        {customId, "Standup", "star", std::nullopt, "Short.", QDateTime::fromSecsSinceEpoch(0), std::nullopt, true});

    controller.trigger(MenuAction::SelectPreset, "grammar");
    // The same preset is chosen twice; both choices notify, as the count of 2 shows.
    controller.trigger(MenuAction::SelectPreset, "grammar");
    EXPECT_EQ(services.presets.selectedPreset(), TranscriptionPreset::Grammar);
    EXPECT_EQ(presetChanges, 2) << "announced also when unchanged";
    // The custom preset's id is passed without braces.
    controller.trigger(MenuAction::SelectCustomPreset, customId.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(services.presets.selectedCustomPreset());
    EXPECT_EQ(services.presets.selectedCustomPreset()->name, "Standup");
    // Choosing a custom preset leaves the built-in selection at Grammar.
    EXPECT_EQ(services.presets.selectedPreset(), TranscriptionPreset::Grammar);
    EXPECT_EQ(presetChanges, 3);
    // An unknown preset name selects nothing and sends no notification, so the count stays at 3.
    controller.trigger(MenuAction::SelectPreset, "no such preset");
    EXPECT_EQ(presetChanges, 3);

    controller.trigger(MenuAction::SelectAudioDevice, "alsa_input.usb");
    EXPECT_EQ(services.deviceManager.selectedDevice().id, "alsa_input.usb");

    controller.trigger(MenuAction::ToggleLaunchAtLogin);
    EXPECT_TRUE(services.appSettings.launchAtLogin());
    controller.trigger(MenuAction::ToggleLaunchAtLogin);
    EXPECT_FALSE(services.appSettings.launchAtLogin());

    controller.trigger(MenuAction::CheckForUpdates);
    controller.trigger(MenuAction::InstallUpdate);
    // Both update rows reach the update service, in trigger order.
    EXPECT_EQ(services.updates.calls, (QStringList{"check", "update window"}));

    controller.trigger(MenuAction::OpenPreferences);
    controller.trigger(MenuAction::About);
    controller.trigger(MenuAction::Quit);
    EXPECT_EQ(windows.calls, QStringList{"settings "});
    // The three triggers above produce these four application calls, in this order.
    EXPECT_EQ(application.calls, (QStringList{"activate", "about", "activate", "terminate"}));

    // The TestShortcuts row re-reads the permission, so the cleared flag is seen without a
    // separate check.
    services.accessibility.trusted = false;
    controller.trigger(MenuAction::TestShortcuts);
    EXPECT_FALSE(services.shortcuts.hasAccessibilityPermissions()) << "the test re-reads the permission";
    services.accessibility.trusted = true;
    controller.trigger(MenuAction::GrantAccessibility);
    // GrantAccessibility acts on a later turn, so permission shows only after the turns have run.
    test::runLaterTurns();
    EXPECT_TRUE(services.shortcuts.hasAccessibilityPermissions());
}

// Nothing grants global shortcuts on this desktop: the row that says what
// is missing looks again and explains, in one notice however often it is chosen.
TEST_F(MenuTest, TheShortcutsRowExplainsWhatIsMissingInOneNotice)
{
    // Untrusted, and re-checked so the shortcut service reflects it before the row is chosen.
    services.accessibility.trusted = false;
    services.shortcuts.checkAccessibilityPermissions();
    // Chosen three times; each choice runs its later turns before the next.
    for (int i = 0; i < 3; ++i) {
        controller.trigger(MenuAction::GrantAccessibility);
        test::runLaterTurns();
    }
    EXPECT_FALSE(services.shortcuts.hasAccessibilityPermissions());
    // One notice per choice; a shared identifier lets each replace the previous notice rather than
    // pile up.
    ASSERT_EQ(userNotifications.added.size(), 3u);
    for (const platform::UserNotification& notice : userNotifications.added) {
        EXPECT_EQ(notice.identifier, ShellController::permissionAlertIdentifier("accessibility"))
            << "each takes the place of the last one, and of the start-up's";
        EXPECT_EQ(notice.title, "X11 Session with XTEST Required");
        EXPECT_TRUE(notice.body.contains("This X11 display has no XTEST extension.")) << notice.body.toStdString();
        EXPECT_FALSE(notice.body.contains("Accessibility")) << notice.body.toStdString();
    }

    // The test row's answer is the same notice.
    controller.trigger(MenuAction::TestShortcuts);
    // The TestShortcuts row adds a fourth notice equal to the first, so both rows give the same
    // explanation.
    ASSERT_EQ(userNotifications.added.size(), 4u);
    EXPECT_EQ(userNotifications.added[3], userNotifications.added[0]);
}

TEST_F(MenuTest, CopyingTakesTheWholeLastTranscription)
{
    // An 80-character first line plus a second line, longer than a single menu row.
    const QString text = QString(80, 'a') + "\nsecond line";
    model.transcription().startRecording();
    test::runLaterTurns();
    services.engine->text = text;
    model.transcription().stopRecording();
    ASSERT_TRUE(test::waitUntil([&] { return !model.transcription().lastTranscription().isEmpty(); }));

    // Filled with other text first, so the check proves the copy overwrote it.
    pasteboard.setContents(platform::PasteboardContents::fromString("before"));
    controller.trigger(MenuAction::CopyLastTranscription);
    EXPECT_EQ(pasteboard.string(), model.transcription().lastTranscription());
    // The copy keeps the line break and the corrected suffix, so it is the full text and not the
    // row's one-line form.
    EXPECT_TRUE(pasteboard.string()->endsWith("\nsecond line (corrected)"));
}

// The start row names the recording toggle that works now.
TEST_F(MenuTest, TheStartRowFollowsTheRegisteredToggle)
{
    QSignalSpy changed(&controller, &MenuController::changed);
    // Before any registration the state shows the default toggle.
    EXPECT_EQ(controller.state().recordingShortcut, QStringLiteral("Shift+Super+R")) << "the default before registration";

    // The stored "Ctrl+Option+D" reads as "Ctrl+Alt+D" only after registerShortcuts runs.
    services.appSettings.setRecordShortcut(QStringLiteral("Ctrl+Option+D"));
    services.shortcuts.registerShortcuts();
    EXPECT_EQ(controller.state().recordingShortcut, QStringLiteral("Ctrl+Alt+D"));
    EXPECT_GE(changed.count(), 1);

    // Held by another program: the fallback is what works, and the row says why.
    services.hotKeys.refusals[{HotkeyKit::KeyCode::D, platform::HotKeyService::Control | platform::HotKeyService::Option}] =
        platform::HotKeyService::kCombinationTaken;
    services.shortcuts.registerShortcuts();
    EXPECT_EQ(controller.state().recordingShortcut, QStringLiteral("Shift+Super+R"));
    EXPECT_EQ(controller.state().recordingShortcutProblem,
              QStringLiteral("Ctrl+Alt+D does not work: Another program already uses this combination. "
                             "Shift+Super+R works instead."));
    // The toggle still counts as working because the fallback registered.
    EXPECT_TRUE(controller.state().recordingShortcutWorks);

    // Without global shortcuts the keys set are shown as not working, and why.
    services.accessibility.trusted = false;
    // Without permission, the configured keys come back and are marked as not working.
    services.shortcuts.checkAccessibilityPermissions();
    EXPECT_EQ(controller.state().recordingShortcut, QStringLiteral("Ctrl+Alt+D"));
    EXPECT_FALSE(controller.state().recordingShortcutWorks);
    EXPECT_EQ(controller.state().recordingShortcutProblem,
              QStringLiteral("Ctrl+Alt+D does not work: this X11 display has no XTEST extension."));
    // The first row's shortcut text gets the "(not working)" suffix.
    EXPECT_EQ(controller.items().front().shortcut, QStringLiteral("Ctrl+Alt+D (not working)"));
}

// The tray view's menu mirrors the rows, and changes with the model.
TEST_F(MenuTest, TheTrayMenuMirrorsTheRowsAndFollowsChanges)
{
    // The tray-availability function returns false and the view is not started here, so only the
    // menu is tested; "hint" is the body of the no-tray notice.
    TrayView tray(controller, {services.scheduler, userNotifications, [] { return false; }}, "hint");
    const auto titles = [&] { return rowTitles(tray.menu()); };
    // Thirteen rows, indices 0 to 12; "---" marks separators.
    EXPECT_EQ(titles(), (QStringList{"Start Recording", "---", "Preset: None", "---", "Audio Input: System Default",
                                     "---", "Launch at Login", "Preferences...", "Check for Updates...",
                                     "Test Global Shortcuts", "---", "About Ondral", "Quit Ondral"}));
    const QList<QAction*> actions = tray.menu().actions();
    // The keys shown in the shortcut column, named as the keyboard labels them; none takes a key.
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Start Recording\tShift+Super+R"));
    // A row with no shortcut has no tab part.
    EXPECT_EQ(actions[12]->text(), QStringLiteral("Quit Ondral"));
    // Keys appear only as text after the tab; no QAction shortcut is set, so the menu takes no
    // key.
    for (QAction* action : actions)
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    // Index 6 is "Launch at Login", checkable and unchecked by default.
    EXPECT_TRUE(actions[6]->isCheckable());
    EXPECT_FALSE(actions[6]->isChecked());
    test::renderForGallery(tray.menu(), QStringLiteral("app-tray-menu"));

    // Rows change without the menu being opened.
    services.updates.setAvailable(true);
    services.accessibility.trusted = false;
    services.shortcuts.checkAccessibilityPermissions();
    EXPECT_TRUE(titles().contains("Install Update..."));
    EXPECT_TRUE(titles().contains("Global Shortcuts Need XTEST..."));
    EXPECT_EQ(tray.menu().actions()[0]->text(), QStringLiteral("Start Recording\tShift+Super+R (not working)"));
    test::renderForGallery(tray.menu(), QStringLiteral("app-tray-menu-no-xtest"));
    // The install row is drawn bold.
    EXPECT_TRUE(tray.menu().actions()[titles().indexOf("Install Update...")]->font().bold());

    // Choosing a row acts.
    tray.menu().actions()[titles().indexOf("Launch at Login")]->trigger();
    EXPECT_TRUE(services.appSettings.launchAtLogin());
    // After the trigger, the row's check mark follows the setting.
    EXPECT_TRUE(tray.menu().actions()[titles().indexOf("Launch at Login")]->isChecked());

    // A preset submenu row selects, and the submenu's title follows.
    QMenu* presets = tray.menu().actions()[titles().indexOf("Preset: None")]->menu();
    ASSERT_TRUE(presets);
    // Index 3 of the preset submenu is the Meeting preset.
    presets->actions()[3]->trigger();
    EXPECT_EQ(services.presets.selectedPreset(), TranscriptionPreset::Meeting);
    EXPECT_TRUE(titles().contains("Preset: Meeting Notes"));

    // While recording: the state line in place of the start row.
    model.transcription().startRecording();
    test::runLaterTurns();
    EXPECT_EQ(titles().first(), "Recording...");
    // The state line replaces the start row and is disabled, so it cannot be chosen.
    EXPECT_FALSE(tray.menu().actions().first()->isEnabled());
    test::renderForGallery(tray.menu(), QStringLiteral("app-tray-menu-recording"));
}

// While the menu is open its rows keep their places, so that a click lands on
// the row it was aimed at and the menu stays where it fits on the screen; what
// changed meanwhile shows once it has closed.
TEST_F(MenuTest, AnOpenMenuKeepsItsRowsUntilItHasClosed)
{
    TrayView tray(controller, {services.scheduler, userNotifications, [] { return false; }}, "hint");
    const auto titles = [&] { return rowTitles(tray.menu()); };
    // With hold set, the engine keeps its answer until respond() is called, so the transcribing
    // rows stay in the menu.
    services.engine->hold = true;
    model.transcription().startRecording();
    test::runLaterTurns();
    model.transcription().stopRecording();
    ASSERT_TRUE(test::waitUntil([&] { return services.engine->answer.isHeld(); }));
    const QStringList transcribing = titles();
    ASSERT_TRUE(transcribing.contains("Cancel Transcription")) << transcribing.join(", ").toStdString();

    tray.menu().popup(QPoint(10, 10));
    ASSERT_TRUE(tray.menu().isVisible());
    // The row pointers and geometry are captured while the menu is open so they can be compared
    // afterwards.
    const QList<QAction*> rows = tray.menu().actions();
    const QRect geometry = tray.menu().geometry();
    // Releases the held answer; the transcription completes while the menu is still open.
    services.engine->respond();
    ASSERT_TRUE(test::waitUntil([&] { return !model.transcription().lastTranscription().isEmpty(); }));
    // Runs any deferred rebuild; it must not touch the open menu.
    test::runLaterTurns();
    // The same QAction objects, not just equal titles, must still be in place.
    EXPECT_EQ(tray.menu().actions(), rows);
    EXPECT_EQ(titles(), transcribing);
    EXPECT_EQ(tray.menu().geometry(), geometry);

    tray.menu().hide();
    // Closing lets the deferred rebuild run on later turns; then the finished transcription shows.
    test::runLaterTurns();
    EXPECT_EQ(titles().first(), "Last Transcription") << titles().join(", ").toStdString();
    EXPECT_FALSE(titles().contains("Cancel Transcription"));
}

// A checkable row flips its own mark when chosen; choosing the row that is
// already active changes nothing in the model, yet its mark must stay.
TEST_F(MenuTest, ChoosingTheActiveRowKeepsItsMark)
{
    TrayView tray(controller, {services.scheduler, userNotifications, [] { return false; }}, "hint");
    const struct {
        const char* submenu;
        const char* activeRow;
    } cases[] = {{"Preset:", "None"}, {"Audio Input:", "System Default"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.submenu);
        QMenu* menu = submenu(tray.menu(), c.submenu);
        ASSERT_NE(menu, nullptr);
        QAction* active = row(*menu, c.activeRow);
        ASSERT_NE(active, nullptr);
        ASSERT_TRUE(active->isChecked());
        // Remembered so the preset announcement can be counted for this trigger alone.
        const int changes = presetChanges;
        // Triggering a checkable action flips its mark; the view must restore it because the
        // model's choice did not change.
        active->trigger();
        EXPECT_TRUE(active->isChecked());
        // Exactly one row in the submenu is checked after the trigger.
        EXPECT_EQ(std::count_if(menu->actions().cbegin(), menu->actions().cend(),
                                [](const QAction* action) { return action->isChecked(); }),
                  1);
        // Only the preset submenu sends a countable announcement.
        if (QString(c.submenu) == "Preset:") {
            EXPECT_EQ(presetChanges, changes + 1) << "the choice is announced all the same";
        }

        // Opening the menu again shows the model's choice.
        tray.menu().popup(QPoint(10, 10));
        EXPECT_TRUE(row(*submenu(tray.menu(), c.submenu), c.activeRow)->isChecked());
        tray.menu().hide();
    }
}

// Names from outside keep their "&" (no keyboard accelerator is made of it),
// and a transcription of several lines shows on one line.
TEST_F(MenuTest, RowsShowOutsideTitlesAsTheyAre)
{
    const QUuid customId("{11111111-1111-1111-1111-111111111111}");
    services.presets.addCustomPreset(
        {customId, "R&D", "star", std::nullopt, "Short.", QDateTime::fromSecsSinceEpoch(0), std::nullopt, true});
    services.presets.selectCustomPreset(*services.presets.customPreset(customId));
    // Scripts one input whose name contains "&"; refreshDevices then picks it up.
    services.devices.script({{"alsa_input.usb", "Mic & Line"}}, std::nullopt);
    services.deviceManager.refreshDevices();
    // The last device is the scripted input, so it becomes the selected one.
    services.deviceManager.selectDevice(services.deviceManager.availableDevices().last());
    model.transcription().startRecording();
    test::runLaterTurns();
    // Has "&", a blank line between lines and a tab, to test how the row flattens it.
    services.engine->text = "Tom & Jerry\n\nsecond\tline";
    model.transcription().stopRecording();
    ASSERT_TRUE(test::waitUntil([&] { return !model.transcription().lastTranscription().isEmpty(); }));

    // Built after the setup, so its rows start from these values.
    TrayView tray(controller, {services.scheduler, userNotifications, [] { return false; }}, "hint");
    QMenu* presets = submenu(tray.menu(), "Preset:");
    QMenu* audio = submenu(tray.menu(), "Audio Input:");
    ASSERT_TRUE(presets && audio);
    const struct {
        QAction* action;
        QString shown;
    } cases[] = {
        {presets->menuAction(), "Preset: R&D"},
        {presets->actions().last(), "R&D"},
        {audio->menuAction(), "Audio Input: Mic & Line"},
        {audio->actions().last(), "Mic & Line"},
        {tray.menu().actions().at(1), "Tom & Jerry \u21B5 second line (corrected)"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.action, nullptr);
        EXPECT_EQ(c.action->iconText(), c.shown) << c.action->text().toStdString();
        // No keyboard accelerator comes out of an "&" in an outside name.
        EXPECT_TRUE(QKeySequence::mnemonic(c.action->text()).isEmpty()) << c.action->text().toStdString();
    }
    // Each line break, whether CRLF, U+2029 or LF, becomes " ↵ " and the trailing one is dropped;
    // above, a blank line gave one marker and the tab became a space.
    EXPECT_EQ(TrayView::menuText("a\r\nb\u2029c\n"), "a \u21B5 b \u21B5 c");

    // The copy row still takes the whole text, line breaks and all.
    tray.menu().actions().at(1)->trigger();
    // The copy row takes the raw text, not the one-line form it shows.
    EXPECT_EQ(pasteboard.string(), "Tom & Jerry\n\nsecond\tline (corrected)");
}

// The active preset carries a check mark at the end of its row, drawn in the
// menu's text colour, in a light and in a dark menu alike.
TEST_F(MenuTest, TheActivePresetShowsACheckMarkInLightAndDarkMenus)
{
    // The dark palette is built as a copy of the current one, so only these six roles differ.
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2F));
    dark.setColor(QPalette::Base, QColor(0x2B, 0x2B, 0x2F));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x3A));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    // A custom preset whose name contains "&" adds one more unchecked row to check.
    services.presets.addCustomPreset({QUuid("{11111111-1111-1111-1111-111111111111}"), "R&D", "star", std::nullopt,
                                      "Short.", QDateTime::fromSecsSinceEpoch(0), std::nullopt, true});
    services.presets.selectPreset(TranscriptionPreset::Email);
    const struct {
        const char* name;
        QPalette palette;
    } cases[] = {{"light", original}, {"dark", dark}};
    // Restores the palette even when an ASSERT returns early from the test.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.palette);
        // A fresh view per palette, so the menu is built under that palette.
        TrayView tray(controller, {services.scheduler, userNotifications, [] { return false; }}, "hint");
        QMenu* presets = submenu(tray.menu(), "Preset:");
        ASSERT_NE(presets, nullptr);
        // The rendered image is kept so its pixels can be scanned.
        const QImage shot = test::renderForGallery(*presets, QStringLiteral("app-tray-menu-presets-") + c.name);
        const QColor text = presets->palette().color(QPalette::Text);
        // Pixels near the text colour at the trailing end of a row: the mark.
        const auto markPixels = [&](const QString& title) {
            const QRect end = presets->actionGeometry(row(*presets, title));
            // Logical row geometry is scaled by the image's device pixel ratio to get pixel
            // positions.
            const qreal ratio = shot.devicePixelRatio();
            int count = 0;
            // QRect::bottom and right are inclusive, hence the +1; the scan covers the last 29
            // logical pixels of the row. With ratio 2 and right at 199, x runs from 342 to 399.
            for (int y = qRound(end.top() * ratio); y < qRound((end.bottom() + 1) * ratio); ++y) {
                for (int x = qRound((end.right() - 28) * ratio); x < qRound((end.right() + 1) * ratio); ++x) {
                    const QColor pixel = shot.pixelColor(x, y);
                    // A pixel counts when its lightness is within 40 of the text colour's.
                    count += std::abs(pixel.lightness() - text.lightness()) < 40;
                }
            }
            return count;
        };
        // Only the selected Email row has more than 8 mark-coloured pixels; the other rows have
        // none.
        EXPECT_GT(markPixels("Professional Email"), 8);
        EXPECT_EQ(markPixels("Meeting Notes"), 0);
        EXPECT_EQ(markPixels("None"), 0);
        EXPECT_EQ(markPixels("R&D"), 0);
    }
}

// Inputs plugged in or out that the sound server did not announce show when
// the audio submenu opens: it is refilled in place and stays open.
TEST_F(MenuTest, TheAudioSubmenuDiscoversTheInputsAsItOpens)
{
    TrayView tray(controller, {services.scheduler, userNotifications, [] { return false; }}, "hint");
    // The trailing space keeps the prefix to the audio submenu's title form.
    const auto audioMenu = [&] { return submenu(tray.menu(), "Audio Input: "); };
    // Uses the full action text, unlike rowTitles.
    const auto rows = [](const QMenu& menu) {
        QStringList titles;
        for (const QAction* action : menu.actions())
            titles << action->text();
        return titles;
    };
    // A QPointer becomes null if the submenu is deleted, which lets the test check that it was
    // kept.
    const QPointer<QMenu> audio = audioMenu();
    ASSERT_TRUE(audio);
    EXPECT_EQ(rows(*audio), (QStringList{"System Default", "USB Microphone"}));
    const QList<QAction*> topRows = tray.menu().actions();

    // A new input appears without an announcement; only discovery on opening can find it.
    services.devices.script({{"alsa_input.usb", "USB Microphone"}, {"bluez_input.headset", "Headset"}}, std::nullopt);
    const int discoveries = services.devices.discoveries;
    // Opening the top menu and then the submenu starts one discovery.
    tray.menu().popup(QPoint(10, 10));
    audio->popup(QPoint(200, 10));
    test::runLaterTurns();
    EXPECT_EQ(services.devices.discoveries, discoveries + 1) << "one look when the submenu opened";
    ASSERT_TRUE(audio) << "the open submenu is kept";
    EXPECT_TRUE(audio->isVisible());
    EXPECT_EQ(rows(*audio), (QStringList{"System Default", "Headset", "USB Microphone"}));
    // The top-level rows keep their QAction objects; only the submenu is refilled.
    EXPECT_EQ(tray.menu().actions(), topRows) << "the rest of the menu is left as it was";

    // The new input can be chosen; the submenu's title follows once the menu has closed.
    audio->actions().at(1)->trigger();
    tray.menu().hide();
    test::runLaterTurns();
    EXPECT_EQ(services.deviceManager.selectedDevice().id, "bluez_input.headset");
    // Fetched again, since the submenu may have been rebuilt after the menu closed.
    ASSERT_NE(audioMenu(), nullptr);
    EXPECT_EQ(audioMenu()->title(), "Audio Input: Headset");

    // Unplugged: gone from the list the next time it opens; the choice stays.
    tray.menu().hide();
    // The headset is gone from the next scripted list.
    services.devices.script({{"alsa_input.usb", "USB Microphone"}}, std::nullopt);
    tray.menu().popup(QPoint(10, 10));
    audioMenu()->popup(QPoint(200, 10));
    EXPECT_EQ(rows(*audioMenu()), (QStringList{"System Default", "USB Microphone"}));
    // Removing a device from the list does not change the stored choice.
    EXPECT_EQ(services.deviceManager.selectedDevice().id, "bluez_input.headset");
    tray.menu().hide();
}

TEST_F(MenuTest, WithoutATrayTheViewLooksAgainForAWhileThenTellsTheUserOnce)
{
    // The view's tray-availability function reads this flag, so the test decides when a tray
    // appears.
    bool trayThere = false;
    {
        // Scoped, so this view is destroyed before the second one is built.
        TrayView tray(controller, {services.scheduler, userNotifications, [&] { return trayThere; }}, "hint");
        tray.start();
        EXPECT_EQ(tray.icon(), nullptr);
        // Five intervals without a tray leave no icon and send no notice.
        services.scheduler.advance(TrayView::kRetryInterval * 5);
        EXPECT_EQ(tray.icon(), nullptr);
        trayThere = true;  // the panel came up late
        // One more interval, now with a tray present, creates the icon.
        services.scheduler.advance(TrayView::kRetryInterval);
        ASSERT_NE(tray.icon(), nullptr);
        EXPECT_EQ(tray.icon()->toolTip(), "Ondral");
        EXPECT_EQ(tray.icon()->contextMenu(), &tray.menu());
        EXPECT_TRUE(userNotifications.added.empty());
    }
    trayThere = false;
    TrayView tray(controller, {services.scheduler, userNotifications, [&] { return trayThere; }}, "the hint");
    tray.start();
    // Ten intervals more than the retry count, all without a tray.
    services.scheduler.advance(TrayView::kRetryInterval * (TrayView::kRetries + 10));
    EXPECT_EQ(tray.icon(), nullptr);
    // The retries end with exactly one notice, whose body is the hint given to the view.
    ASSERT_EQ(userNotifications.added.size(), 1u);
    EXPECT_EQ(userNotifications.added[0].title, "Ondral runs without a tray icon");
    EXPECT_EQ(userNotifications.added[0].body, "the hint");
    // After giving up, the view leaves no pending scheduler tasks.
    EXPECT_EQ(services.scheduler.pendingCount(), 0u) << "no timer is left running";
}

}  // namespace
