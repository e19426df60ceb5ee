/*
 * Connects the menu to the model. It reports every change that can alter the menu through a single
 * changed() signal, builds a MenuState snapshot on demand, and carries out the menu's actions. The
 * constructor connects signals from the coordinator, shortcut manager, settings, update service,
 * preset manager and audio devices to changed(), so a listener rebuilds the whole menu from
 * state() instead of tracking each source. Recording and permission actions are queued until the
 * menu's own handling has returned, and their outcomes reach the user through the shell or
 * notifications.
 */
#include "app/MenuController.h"

#include "app/AppModel.h"
#include "app/ShellController.h"
#include "app/UpdateService.h"
#include "audio/AudioDeviceManager.h"
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/FutureWatch.h"
#include "core/ShownText.h"
#include "core/Uuid.h"
#include "dictation/PresetManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/SharedApplication.h"
#include "platform/UserNotificationCenter.h"
#include "shortcuts/ShortcutEditing.h"
#include "shortcuts/ShortcutManager.h"

namespace ondral {

MenuController::MenuController(AppModel& model, ShellController& shell, Services services, bool canOpenPreferences,
                               QObject* parent)
    : QObject(parent), model_(model), shell_(shell), services_(services), canOpenPreferences_(canOpenPreferences)
{
    TranscriptionCoordinator& coordinator = model_.transcription();
    connect(&coordinator, &TranscriptionCoordinator::stateChanged, this, &MenuController::changed);
    connect(&coordinator, &TranscriptionCoordinator::transcribingChanged, this, &MenuController::changed);
    connect(&coordinator, &TranscriptionCoordinator::lastTranscriptionChanged, this, &MenuController::changed);
    connect(&model_.shortcutManager(), &ShortcutManager::hasAccessibilityPermissionsChanged, this,
            &MenuController::changed);
    connect(&model_.shortcutManager(), &ShortcutManager::statesChanged, this, &MenuController::changed);
    // The menu shows only launch-at-login among the settings, so other keys emit nothing.
    connect(&model_.settings(), &AppSettings::settingChanged, this, [this](const QString& key) {
        if (key == QStringLiteral("launchAtLogin"))
            emit changed();
    });
    // Update changes are watched only when the model has an update manager; without one, state()
    // leaves updateAvailable at its default.
    if (UpdateService* updates = model_.updateManager())
        connect(updates, &UpdateService::availableUpdateChanged, this, &MenuController::changed);
    PresetManager& presets = model_.presetManager();
    connect(&presets, &PresetManager::selectedPresetChanged, this, &MenuController::changed);
    connect(&presets, &PresetManager::selectedCustomPresetChanged, this, &MenuController::changed);
    connect(&presets, &PresetManager::customPresetsChanged, this, &MenuController::changed);
    AudioDeviceManager& devices = model_.audioDeviceManager();
    connect(&devices, &AudioDeviceManager::availableDevicesChanged, this, &MenuController::changed);
    connect(&devices, &AudioDeviceManager::selectedDeviceChanged, this, &MenuController::changed);

    // Coming back to the application after granting the permission updates the rows.
    connect(&services_.application, &platform::SharedApplication::didBecomeActive, this, [this] {
        // The recheck is queued to a later turn of the event loop instead of running inside the
        // activation signal.
        QMetaObject::invokeMethod(this, [this] { model_.shortcutManager().recheckPermissions(); }, Qt::QueuedConnection);
    });
}

MenuState MenuController::state() const
{
    MenuState state;
    state.lastTranscription = model_.transcription().lastTranscription();
    state.state = model_.transcription().state().kind();
    state.transcribing = model_.transcription().isTranscribing();
    state.hasAccessibilityPermissions = model_.shortcutManager().hasAccessibilityPermissions();
    state.launchAtLogin = model_.settings().launchAtLogin();
    if (const UpdateService* updates = model_.updateManager())
        state.updateAvailable = updates->isUpdateAvailable();
    const PresetManager& presets = model_.presetManager();
    state.selectedPreset = presets.selectedPreset();
    state.selectedCustomPreset = presets.selectedCustomPreset();
    state.customPresets = presets.customPresets();
    state.devices = model_.audioDeviceManager().availableDevices();
    state.selectedDevice = model_.audioDeviceManager().selectedDevice();
    state.canOpenPreferences = canOpenPreferences_;
    const ShortcutManager& shortcuts = model_.shortcutManager();
    state.missingAccess = shortcuts.missingAccess();
    // The toggle shortcut's state and the stored setting decide both the label and the problem
    // shown below.
    const std::optional<ShortcutState> toggle = shortcuts.state(ShortcutManager::toggleRecordingIdentifier);
    const QString stored = model_.settings().recordShortcut();
    const std::optional<HotkeyKit::Hotkey> working = shortcuts.toggleHotkey();
    state.recordingShortcutWorks = working.has_value();
    // A working hotkey is shown as it is; otherwise shownHotkey picks from the toggle's state, the
    // stored setting and the default, and no label is set if it gives none.
    if (const std::optional<HotkeyKit::Hotkey> shown =
            working ? working : shownHotkey(toggle, stored, ShortcutManager::defaultRecordShortcut))
        state.recordingShortcut = shown->keyLabels();
    // The problem is worked out from the toggle's state and the stored setting even when a hotkey
    // works.
    state.recordingShortcutProblem = shownProblem(toggle, stored);
    return state;
}

QString MenuController::iconSymbol() const
{
    const UpdateService* updates = model_.updateManager();
    // Having no update manager counts as having no update available.
    return menuBarIcon(model_.transcription().state().kind(), updates && updates->isUpdateAvailable());
}

void MenuController::trigger(MenuAction action, const QString& argument)
{
    PresetManager& presets = model_.presetManager();
    switch (action) {
    case MenuAction::None:
        return;
    case MenuAction::CopyLastTranscription:
        // Copies the last transcription as it is, even when it is empty.
        services_.pasteboard.setContents(platform::PasteboardContents::fromString(model_.transcription().lastTranscription()));
        return;
    case MenuAction::StartRecording:
        // Queued, so the dictation starts after the menu's handling has returned.
        QMetaObject::invokeMethod(this, &MenuController::startRecording, Qt::QueuedConnection);
        return;
    case MenuAction::StopRecording:
        QMetaObject::invokeMethod(this, &MenuController::stopRecording, Qt::QueuedConnection);
        return;
    case MenuAction::CancelTranscription:
        model_.transcription().cancelTranscriptions();
        return;
    case MenuAction::SelectPreset:
        // An argument that names no built-in preset does nothing, and no presetChanged is posted.
        if (const std::optional<TranscriptionPreset> preset = transcriptionPresetFromRawValue(argument)) {
            presets.selectPreset(*preset);
            services_.notifications.post(QString::fromLatin1(notifications::presetChanged));
        }
        return;
    case MenuAction::SelectCustomPreset:
        // A custom preset is selected and announced only when the manager finds one for the
        // argument's id.
        if (const std::optional<CustomPreset> preset = presets.customPreset(QUuid(argument))) {
            presets.selectCustomPreset(*preset);
            services_.notifications.post(QString::fromLatin1(notifications::presetChanged));
        }
        return;
    case MenuAction::SelectAudioDevice: {
        AudioDeviceManager& devices = model_.audioDeviceManager();
        // The first device with a matching id is selected; if none matches, the selection stays as
        // it is.
        for (const AudioDevice& device : devices.availableDevices()) {
            if (device.id == argument) {
                devices.selectDevice(device);
                break;
            }
        }
        return;
    }
    case MenuAction::RefreshAudioDevices:
        model_.audioDeviceManager().refreshDevices();
        return;
    case MenuAction::GrantAccessibility:
        QMetaObject::invokeMethod(this, &MenuController::recheckShortcutsAccess, Qt::QueuedConnection);
        return;
    case MenuAction::ToggleLaunchAtLogin:
        // Flips the stored value; the menu row follows through the settingChanged connection made
        // in the constructor.
        model_.settings().setLaunchAtLogin(!model_.settings().launchAtLogin());
        return;
    case MenuAction::OpenPreferences:
        // The application is activated before the settings window opens, so the window comes up in
        // the foreground.
        services_.application.activate();
        shell_.openSettings();
        return;
    case MenuAction::InstallUpdate:
        if (UpdateService* updates = model_.updateManager())
            updates->showUpdateWindow();
        return;
    case MenuAction::CheckForUpdates:
        if (UpdateService* updates = model_.updateManager())
            updates->checkForUpdates(false);
        return;
    case MenuAction::TestShortcuts:
        testShortcuts();
        return;
    case MenuAction::About:
        // The panel is made ready first, so it is there when activation brings the application
        // forward.
        services_.application.orderFrontAboutPanel();
        services_.application.activate();
        return;
    case MenuAction::Quit:
        services_.application.terminate();
        return;
    }
}

void MenuController::startRecording()
{
    // As the toggle shortcut does: the overlay (with its stop button) shows;
    // the shell keeps the toggle's flag in step, so its next press stops this dictation.
    whenEnded(model_.transcription().startRecording(), this, [this](const QFuture<void>& started) {
        // The overlay is shown once the start has ended, whatever its result.
        ShellController::succeeded(started, QStringLiteral("Starting a dictation from the menu"));
        shell_.showTranscriptionWindow();
    });
}

void MenuController::stopRecording()
{
    // The shell keeps the toggle's flag in step with the coordinator's state.
    whenEnded(model_.transcription().stopRecording(), this, [](const QFuture<void>& stopped) {
        ShellController::succeeded(stopped, QStringLiteral("Finishing a dictation from the menu"));
    });
}

void MenuController::testShortcuts()
{
    ShortcutManager& shortcuts = model_.shortcutManager();
    QString title;
    QString body;
    // There are three outcomes: the shortcuts answer; access is missing, which gets the shell's
    // permission notice; or they are refused, with the last shortcut error's description when
    // there is one.
    if (shortcuts.testShortcuts()) {
        title = QStringLiteral("Global shortcuts work");
        body = QStringLiteral("Ondral's keyboard shortcuts are registered and answer in every application.");
    } else if (!shortcuts.hasAccessibilityPermissions()) {
        // Returns without posting a notification of its own.
        return tellShortcutsUnavailable();
    } else {
        title = QStringLiteral("Global shortcuts are not active");
        if (const std::optional<ShortcutError>& error = shortcuts.lastError()) {
            body = asSentence(error->errorDescription()) + QLatin1Char(' ');
        }
        body += QStringLiteral("Choose other shortcuts on the Shortcuts page of Ondral's settings.");
    }
    // A fresh identifier means each test adds a separate notification.
    services_.userNotifications.add({newUuidString(), title, body});
}

// Runs queued from trigger(), after the menu's handling has returned.
void MenuController::recheckShortcutsAccess()
{
    // Nothing grants it on this desktop: registers the shortcuts when the
    // display now offers what they need.
    if (!model_.shortcutManager().requestAccessibilityPermissions())
        tellShortcutsUnavailable();
}

// The shell's notice is used here too, so the menu's report takes the place of the start-up one
// instead of adding another.
void MenuController::tellShortcutsUnavailable()
{
    // The start-up's notice of the same: this one takes its place.
    shell_.tellPermissionMissing(QStringLiteral("accessibility"));
}

}  // namespace ondral
