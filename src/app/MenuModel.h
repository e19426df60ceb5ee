#pragma once

#include "audio/AudioDevice.h"
#include "dictation/PresetManager.h"
#include "dictation/TranscriptionPreset.h"
#include "dictation/TranscriptionState.h"
#include "platform/Accessibility.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace ondral {

// What choosing a menu row does; the row's argument says with what.
enum class MenuAction {
    None,
    CopyLastTranscription,  // the whole last transcription to the clipboard
    StartRecording,
    StopRecording,
    CancelTranscription,    // abandons the dictations being transcribed; their recordings stay
    SelectPreset,           // argument: the built-in preset's raw value
    SelectCustomPreset,     // argument: the custom preset's id
    SelectAudioDevice,      // argument: the device's id
    RefreshAudioDevices,    // discovers the inputs again
    GrantAccessibility,     // looks again for an X11 display with XTEST; explains when there is none
    ToggleLaunchAtLogin,
    OpenPreferences,
    InstallUpdate,
    CheckForUpdates,
    TestShortcuts,
    About,
    Quit,
};

// One row of the tray menu, as the view draws it.
struct MenuItem {
    enum class Kind {
        Action,     // a row that does something when chosen
        Separator,
        Submenu,    // `items` are its rows; `action` runs as it is about to open
        Caption,    // a heading that does nothing
        Status,     // a line of state with a coloured dot, does nothing
    };
    enum class Tint { Normal, Secondary, Accent };

    Kind kind = Kind::Action;
    QString title = {};
    QString symbol = {};    // the icon's symbol name; empty for none
    // The keys that do the same from anywhere, as people read them
    // ("Shift+Super+R"); shown only.
    QString shortcut = {};
    QString toolTip = {};
    bool checkable = false;
    bool checked = false;
    Tint tint = Tint::Normal;
    QColor dot = {};  // Status rows
    MenuAction action = MenuAction::None;
    QString argument = {};
    std::vector<MenuItem> items = {};

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// Everything the menu's rows depend on.
struct MenuState {
    QString lastTranscription;
    TranscriptionState::Kind state = TranscriptionState::Kind::Idle;
    // Dictations are being transcribed, also while the next one records.
    bool transcribing = false;
    bool hasAccessibilityPermissions = false;
    bool launchAtLogin = false;
    // Absent while no update manager is wired in: the update rows are left out.
    std::optional<bool> updateAvailable;
    TranscriptionPreset selectedPreset = TranscriptionPreset::Raw;
    OptionalCustomPreset selectedCustomPreset;
    CustomPresets customPresets;
    QList<AudioDevice> devices;
    AudioDevice selectedDevice = AudioDevice::systemDefault();
    // False while no settings window is wired in: "Preferences..." is left out.
    bool canOpenPreferences = false;
    // What the last check found keeps global shortcuts from working.
    platform::Accessibility::Missing missingAccess = platform::Accessibility::Missing::Nothing;
    // The recording toggle ("Shift+Super+R"): the one that works now, else
    // the one set; empty when it names no keys.
    QString recordingShortcut;
    // Whether those keys start a recording now.
    bool recordingShortcutWorks = true;
    // Why it is not the one set, or why it does not work.
    QString recordingShortcutProblem;
};

using MenuItems = std::vector<MenuItem>;

// The tray menu's rows, top to bottom.
MenuItems buildMenu(const MenuState& state);

// The last transcription as the menu previews it: its first 60 user-perceived
// characters followed by "...", or the whole text when it has no more.
QString transcriptionPreview(const QString& text);

// The state line's text and dot colour.
QString stateText(TranscriptionState::Kind state);
QColor stateColor(TranscriptionState::Kind state);

// The tray icon's symbol: recording or transcribing first, then an available update.
QString menuBarIcon(TranscriptionState::Kind state, bool updateAvailable);

// The title of the preset submenu's active preset: the custom one when
// selected, else the built-in one.
QString currentPresetName(TranscriptionPreset selected, const OptionalCustomPreset& custom);

}  // namespace ondral
