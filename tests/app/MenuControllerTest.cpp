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

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

class MenuTest : public test::ShellFixture {
public:
    MenuTest() : ShellFixture(true)
    {
        services.shortcuts.checkAccessibilityPermissions();
        services.notifications.observe(QString::fromLatin1(notifications::presetChanged), &services.notifications,
                                       [this](const platform::Notification&) { ++presetChanges; });
    }

    platform::fake::FakePasteboard pasteboard;
    MenuController controller{model, shell, {pasteboard, application, services.notifications}, true};
    int presetChanges = 0;
};

TEST_F(MenuTest, SaysWhenAnythingTheMenuShowsHasChanged)
{
    QSignalSpy changed(&controller, &MenuController::changed);
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"launch at login", [&] { services.appSettings.setLaunchAtLogin(true); }},
        {"preset", [&] { services.presets.selectPreset(TranscriptionPreset::Meeting); }},
        {"device", [&] { services.deviceManager.selectDevice(services.deviceManager.availableDevices().last()); }},
        {"permission", [&] {
             services.accessibility.trusted = !services.accessibility.trusted;
             services.shortcuts.checkAccessibilityPermissions();
         }},
        {"update", [&] { services.updates.setAvailable(true); }},
        {"dictation state", [&] {
             model.transcription().startRecording();
             test::runLaterTurns();
         }},
    };
    for (const auto& [name, change] : changes) {
        changed.clear();
        change();
        EXPECT_GE(changed.count(), 1) << name;
    }
    EXPECT_EQ(controller.iconSymbol(), "mic.fill.badge.circle");
    services.appSettings.setPauseMediaDuringRecording(true);
    changed.clear();
    services.appSettings.setEnableHapticFeedback(false);
    EXPECT_EQ(changed.count(), 0) << "a setting the menu does not show";
}

TEST_F(MenuTest, StartingFromTheMenuShowsTheOverlayAndKeepsTheToggleInStep)
{
    ASSERT_FALSE(services.shortcuts.isRecordingShortcutActive());
    controller.trigger(MenuAction::StartRecording);
    EXPECT_EQ(services.recorder->calls, QStringList{}) << "started on a later turn";
    test::runLaterTurns();
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Recording);
    EXPECT_EQ(windows.calls, QStringList{"open hud"});
    EXPECT_TRUE(services.shortcuts.isRecordingShortcutActive()) << "the toggle's next press stops this dictation";

    // A start that fails shows the window with the failure, and leaves the toggle alone.
    model.transcription().reset();
    services.shortcuts.setRecordingShortcutActive(false);
    services.recorder->startError = std::make_exception_ptr(std::runtime_error("no microphone"));
    controller.trigger(MenuAction::StartRecording);
    test::runLaterTurns();
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Failed);
    EXPECT_FALSE(services.shortcuts.isRecordingShortcutActive());
    EXPECT_EQ(windows.calls, (QStringList{"open hud", "close", "open hud"}));
}

TEST_F(MenuTest, RowsDoWhatTheySay)
{
    const QUuid customId("{11111111-1111-1111-1111-111111111111}");
    services.presets.addCustomPreset(
        {customId, "Standup", "star", std::nullopt, "Short.", QDateTime::fromSecsSinceEpoch(0), std::nullopt, true});

    controller.trigger(MenuAction::SelectPreset, "grammar");
    controller.trigger(MenuAction::SelectPreset, "grammar");
    EXPECT_EQ(services.presets.selectedPreset(), TranscriptionPreset::Grammar);
    EXPECT_EQ(presetChanges, 2) << "announced also when unchanged";
    controller.trigger(MenuAction::SelectCustomPreset, customId.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(services.presets.selectedCustomPreset());
    EXPECT_EQ(services.presets.selectedCustomPreset()->name, "Standup");
    EXPECT_EQ(services.presets.selectedPreset(), TranscriptionPreset::Grammar);
    EXPECT_EQ(presetChanges, 3);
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
    EXPECT_EQ(services.updates.calls, (QStringList{"check", "update window"}));

    controller.trigger(MenuAction::OpenPreferences);
    controller.trigger(MenuAction::About);
    controller.trigger(MenuAction::Quit);
    EXPECT_EQ(windows.calls, QStringList{"settings "});
    EXPECT_EQ(application.calls, (QStringList{"activate", "about", "activate", "terminate"}));

    services.accessibility.trusted = false;
    controller.trigger(MenuAction::TestShortcuts);
    EXPECT_FALSE(services.shortcuts.hasAccessibilityPermissions()) << "the test re-reads the permission";
    services.accessibility.trusted = true;
    controller.trigger(MenuAction::GrantAccessibility);
    test::runLaterTurns();
    EXPECT_TRUE(services.shortcuts.hasAccessibilityPermissions());
}

TEST_F(MenuTest, CopyingTakesTheWholeLastTranscription)
{
    const QString text = QString(80, 'a') + "\nsecond line";
    model.transcription().startRecording();
    test::runLaterTurns();
    services.engine->text = text;
    model.transcription().stopRecording();
    ASSERT_TRUE(test::waitUntil([&] { return !model.transcription().lastTranscription().isEmpty(); }));

    pasteboard.setContents(platform::PasteboardContents::fromString("before"));
    controller.trigger(MenuAction::CopyLastTranscription);
    EXPECT_EQ(pasteboard.string(), model.transcription().lastTranscription());
    EXPECT_TRUE(pasteboard.string()->endsWith("\nsecond line (corrected)"));
}

// The tray view's menu mirrors the rows, and changes with the model.
TEST_F(MenuTest, TheTrayMenuMirrorsTheRowsAndFollowsChanges)
{
    TrayView tray(controller, {services.scheduler, userNotifications, [] { return false; }}, "hint");
    const auto titles = [&] {
        QStringList list;
        for (QAction* action : tray.menu().actions())
            list << (action->isSeparator() ? QStringLiteral("---") : action->text());
        return list;
    };
    EXPECT_EQ(titles(), (QStringList{"Start Recording", "---", "Preset: None", "---", "Audio Input: System Default",
                                     "---", "Launch at Login", "Preferences...", "Check for Updates...",
                                     "Test Global Shortcuts", "---", "About Ondral", "Quit Ondral"}));
    const QList<QAction*> actions = tray.menu().actions();
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::SHIFT | Qt::META | Qt::Key_R));
    EXPECT_EQ(actions[12]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(actions[6]->isCheckable());
    EXPECT_FALSE(actions[6]->isChecked());
    test::renderForGallery(tray.menu(), QStringLiteral("app-tray-menu"));

    // Rows change without the menu being opened.
    services.updates.setAvailable(true);
    services.accessibility.trusted = false;
    services.shortcuts.checkAccessibilityPermissions();
    EXPECT_TRUE(titles().contains("Install Update..."));
    EXPECT_TRUE(titles().contains("Grant Accessibility Permissions..."));
    EXPECT_TRUE(tray.menu().actions()[titles().indexOf("Install Update...")]->font().bold());

    // Choosing a row acts.
    tray.menu().actions()[titles().indexOf("Launch at Login")]->trigger();
    EXPECT_TRUE(services.appSettings.launchAtLogin());
    EXPECT_TRUE(tray.menu().actions()[titles().indexOf("Launch at Login")]->isChecked());

    // A preset submenu row selects, and the submenu's title follows.
    QMenu* presets = tray.menu().actions()[titles().indexOf("Preset: None")]->menu();
    ASSERT_TRUE(presets);
    presets->actions()[3]->trigger();
    EXPECT_EQ(services.presets.selectedPreset(), TranscriptionPreset::Meeting);
    EXPECT_TRUE(titles().contains("Preset: Meeting Notes"));

    // While recording: the state line in place of the start row.
    model.transcription().startRecording();
    test::runLaterTurns();
    EXPECT_EQ(titles().first(), "Recording...");
    EXPECT_FALSE(tray.menu().actions().first()->isEnabled());
    test::renderForGallery(tray.menu(), QStringLiteral("app-tray-menu-recording"));
}

// Inputs plugged in or out that the sound server did not announce show when
// the audio submenu opens: it is refilled in place and stays open.
TEST_F(MenuTest, TheAudioSubmenuDiscoversTheInputsAsItOpens)
{
    TrayView tray(controller, {services.scheduler, userNotifications, [] { return false; }}, "hint");
    const auto audioMenu = [&]() -> QMenu* {
        for (QAction* action : tray.menu().actions()) {
            if (action->text().startsWith("Audio Input: "))
                return action->menu();
        }
        return nullptr;
    };
    const auto rows = [](const QMenu& menu) {
        QStringList titles;
        for (const QAction* action : menu.actions())
            titles << action->text();
        return titles;
    };
    const QPointer<QMenu> audio = audioMenu();
    ASSERT_TRUE(audio);
    EXPECT_EQ(rows(*audio), (QStringList{"System Default", "USB Microphone"}));
    const QList<QAction*> topRows = tray.menu().actions();

    services.devices.script({{"alsa_input.usb", "USB Microphone"}, {"bluez_input.headset", "Headset"}}, std::nullopt);
    const int discoveries = services.devices.discoveries;
    tray.menu().popup(QPoint(10, 10));
    audio->popup(QPoint(200, 10));
    test::runLaterTurns();
    EXPECT_EQ(services.devices.discoveries, discoveries + 1) << "one look when the submenu opened";
    ASSERT_TRUE(audio) << "the open submenu is kept";
    EXPECT_TRUE(audio->isVisible());
    EXPECT_EQ(rows(*audio), (QStringList{"System Default", "Headset", "USB Microphone"}));
    EXPECT_EQ(tray.menu().actions(), topRows) << "the rest of the menu is left as it was";

    // The new input can be chosen; the submenu's title follows.
    audio->actions().at(1)->trigger();
    EXPECT_EQ(services.deviceManager.selectedDevice().id, "bluez_input.headset");
    ASSERT_NE(audioMenu(), nullptr);
    EXPECT_EQ(audioMenu()->title(), "Audio Input: Headset");

    // Unplugged: gone from the list the next time it opens; the choice stays.
    tray.menu().hide();
    services.devices.script({{"alsa_input.usb", "USB Microphone"}}, std::nullopt);
    tray.menu().popup(QPoint(10, 10));
    audioMenu()->popup(QPoint(200, 10));
    EXPECT_EQ(rows(*audioMenu()), (QStringList{"System Default", "USB Microphone"}));
    EXPECT_EQ(services.deviceManager.selectedDevice().id, "bluez_input.headset");
    tray.menu().hide();
}

TEST_F(MenuTest, WithoutATrayTheViewLooksAgainForAWhileThenTellsTheUserOnce)
{
    bool trayThere = false;
    {
        TrayView tray(controller, {services.scheduler, userNotifications, [&] { return trayThere; }}, "hint");
        tray.start();
        EXPECT_EQ(tray.icon(), nullptr);
        services.scheduler.advance(TrayView::kRetryInterval * 5);
        EXPECT_EQ(tray.icon(), nullptr);
        trayThere = true;  // the panel came up late
        services.scheduler.advance(TrayView::kRetryInterval);
        ASSERT_NE(tray.icon(), nullptr);
        EXPECT_EQ(tray.icon()->toolTip(), "Ondral");
        EXPECT_EQ(tray.icon()->contextMenu(), &tray.menu());
        EXPECT_TRUE(userNotifications.added.empty());
    }
    trayThere = false;
    TrayView tray(controller, {services.scheduler, userNotifications, [&] { return trayThere; }}, "the hint");
    tray.start();
    services.scheduler.advance(TrayView::kRetryInterval * (TrayView::kRetries + 10));
    EXPECT_EQ(tray.icon(), nullptr);
    ASSERT_EQ(userNotifications.added.size(), 1u);
    EXPECT_EQ(userNotifications.added[0].title, "Ondral runs without a tray icon");
    EXPECT_EQ(userNotifications.added[0].body, "the hint");
    EXPECT_EQ(services.scheduler.pendingCount(), 0u) << "no timer is left running";
}

}  // namespace
