/*
 * Turns a MenuState snapshot into the tray menu's rows, and supplies the texts, colours and icon
 * names that the rows and the tray icon show. buildMenu walks the state from top to bottom and
 * appends rows with a chaining operator<<. It hands the preset and audio submenus to helpers. Each
 * function reads only its arguments, so equal states give equal rows, which MenuItem's defaulted
 * equality can compare.
 */
#include "app/MenuModel.h"

#include "audio/TranscriptionText.h"
#include "shortcuts/ShortcutAccess.h"

namespace ondral {

namespace {

// The number of leading graphemes that leadingGraphemes keeps for the preview.
constexpr qint64 kPreviewLength = 60;

// Only these three states get a status row. Idle, Completed and Failed show none.
bool isUnderWay(TranscriptionState::Kind state)
{
    return state == TranscriptionState::Kind::Recording || state == TranscriptionState::Kind::Processing ||
           state == TranscriptionState::Kind::Transcribing;
}

// Returns the same list so that rows can be appended in one chained expression, as buildMenu and
// presetMenu do.
MenuItems& operator<<(MenuItems& items, MenuItem item)
{
    items.push_back(std::move(item));
    return items;
}

MenuItem separator()
{
    return {.kind = MenuItem::Kind::Separator};
}

MenuItem action(const QString& title, MenuAction what, const QString& shortcut = {})
{
    return {.title = title, .shortcut = shortcut, .action = what};
}

// Built-in rows come first, then custom ones. A built-in row is checked only while no custom
// preset is selected, and a custom row only when its id equals the selected one's, so at most one
// row in a list of unique ids is checked.
MenuItem presetMenu(const MenuState& state)
{
    MenuItem menu{.kind = MenuItem::Kind::Submenu,
                  .title = QStringLiteral("Preset: ") +
                           currentPresetName(state.selectedPreset, state.selectedCustomPreset)};
    for (const TranscriptionPreset preset : allTranscriptionPresets()) {
        menu.items << MenuItem{.title = displayName(preset),
                               .symbol = icon(preset),
                               .checkable = true,
                               .checked = !state.selectedCustomPreset && preset == state.selectedPreset,
                               .action = MenuAction::SelectPreset,
                               .argument = rawValue(preset)};
    }
    // Menus do not wrap: the custom presets' heading says it in brief.
    if (!state.customPresets.isEmpty())
        menu.items << separator()
                   << MenuItem{.kind = MenuItem::Kind::Caption,
                               .title = QStringLiteral("Custom (instructions not applied yet)")};
    // Each custom row carries its id without braces as its argument, the form that
    // SelectCustomPreset receives.
    for (const CustomPreset& preset : state.customPresets) {
        menu.items << MenuItem{.title = preset.name,
                               .symbol = preset.icon,
                               .checkable = true,
                               .checked = state.selectedCustomPreset && state.selectedCustomPreset->id == preset.id,
                               .action = MenuAction::SelectCustomPreset,
                               .argument = preset.id.toString(QUuid::WithoutBraces)};
    }
    return menu;
}

MenuItem audioMenu(const MenuState& state)
{
    // Not every sound server announces a plugged or unplugged input, so the
    // list is looked at again each time it is opened.
    MenuItem menu{.kind = MenuItem::Kind::Submenu,
                  .title = QStringLiteral("Audio Input: ") + state.selectedDevice.name,
                  .action = MenuAction::RefreshAudioDevices};
    // A row is checked only when its id equals the selected device's id. If the selected device is
    // absent from the list, no row is checked, though the submenu's title still names it.
    for (const AudioDevice& device : state.devices) {
        menu.items << MenuItem{.title = device.name,
                               .checkable = true,
                               .checked = device.id == state.selectedDevice.id,
                               .action = MenuAction::SelectAudioDevice,
                               .argument = device.id};
    }
    return menu;
}

}  // namespace

MenuItems buildMenu(const MenuState& state)
{
    MenuItems rows;
    // The caption, the preview row and their separator appear together, and only when there is a
    // last transcription.
    if (!state.lastTranscription.isEmpty()) {
        rows << MenuItem{.kind = MenuItem::Kind::Caption, .title = QStringLiteral("Last Transcription")};
        rows << MenuItem{.title = transcriptionPreview(state.lastTranscription),
                         .symbol = QStringLiteral("doc.on.doc"),
                         .toolTip = QStringLiteral("Copy to clipboard"),
                         .action = MenuAction::CopyLastTranscription};
        rows << separator();
    }
    if (isUnderWay(state.state)) {
        rows << MenuItem{.kind = MenuItem::Kind::Status,
                         .title = stateText(state.state),
                         .tint = MenuItem::Tint::Secondary,
                         .dot = stateColor(state.state)};
    }
    // Recording shows only Stop. Every other state, Processing and Transcribing included, offers
    // Start.
    if (state.state == TranscriptionState::Kind::Recording) {
        rows << action(QStringLiteral("Stop Recording"), MenuAction::StopRecording);
    } else {
        // The next dictation records while the last ones are transcribed.
        // Keys that do nothing now are shown as such, and the tool tip says why.
        const bool marked = !state.recordingShortcutWorks && !state.recordingShortcut.isEmpty();
        // For example, a set "Shift+Super+R" that does not work reads "Shift+Super+R (not
        // working)". An empty shortcut stays empty rather than showing the suffix alone.
        const QString keys = marked ? state.recordingShortcut + QStringLiteral(" (not working)") : state.recordingShortcut;
        MenuItem start = action(QStringLiteral("Start Recording"), MenuAction::StartRecording, keys);
        start.toolTip = state.recordingShortcutProblem;
        rows << start;
    }
    // This row follows the transcribing flag, not the state, so it can sit below Stop Recording
    // while an earlier dictation is still being transcribed.
    if (state.transcribing)
        rows << action(QStringLiteral("Cancel Transcription"), MenuAction::CancelTranscription);
    rows << separator() << presetMenu(state) << separator() << audioMenu(state) << separator();
    // Nothing grants it on this desktop: the row says what is missing, and
    // choosing it looks again and explains.
    if (!state.hasAccessibilityPermissions)
        rows << action(shortcutAccessTexts(state.missingAccess).menuTitle, MenuAction::GrantAccessibility)
             << separator();
    rows << MenuItem{.title = QStringLiteral("Launch at Login"),
                     .checkable = true,
                     .checked = state.launchAtLogin,
                     .action = MenuAction::ToggleLaunchAtLogin};
    if (state.canOpenPreferences)
        rows << action(QStringLiteral("Preferences..."), MenuAction::OpenPreferences);
    // There are three cases. No value leaves out both update rows, true offers the install in the
    // accent tint, and false offers a check.
    if (state.updateAvailable) {
        if (*state.updateAvailable) {
            MenuItem install = action(QStringLiteral("Install Update..."), MenuAction::InstallUpdate);
            install.tint = MenuItem::Tint::Accent;
            rows << install;
        } else {
            rows << action(QStringLiteral("Check for Updates..."), MenuAction::CheckForUpdates);
        }
    }
    // This row is shown exactly when the grant row above is not, so the two never appear together.
    if (state.hasAccessibilityPermissions) {
        MenuItem test = action(QStringLiteral("Test Global Shortcuts"), MenuAction::TestShortcuts);
        test.tint = MenuItem::Tint::Secondary;
        rows << test;
    }
    // About and Quit end every menu, whatever the state.
    rows << separator() << action(QStringLiteral("About Ondral"), MenuAction::About)
         << action(QStringLiteral("Quit Ondral"), MenuAction::Quit);
    return rows;
}

QString transcriptionPreview(const QString& text)
{
    const QString preview = leadingGraphemes(text, kPreviewLength);
    // The ellipsis is added only when the preview is shorter than the text. An 80-character ASCII
    // text becomes its first 60 characters plus "...", and a 40-character one comes back whole.
    return preview.size() < text.size() ? preview + QStringLiteral("...") : text;
}

QString stateText(TranscriptionState::Kind state)
{
    // Every state that is not under way falls through to "Idle", so Completed and Failed also read
    // as Idle.
    switch (state) {
    case TranscriptionState::Kind::Recording:
        return QStringLiteral("Recording...");
    case TranscriptionState::Kind::Processing:
        return QStringLiteral("Processing...");
    case TranscriptionState::Kind::Transcribing:
        return QStringLiteral("Transcribing...");
    case TranscriptionState::Kind::Idle:
    case TranscriptionState::Kind::Completed:
    case TranscriptionState::Kind::Failed:
        break;
    }
    return QStringLiteral("Idle");
}

QColor stateColor(TranscriptionState::Kind state)
{
    // Red for recording, orange for the two working states, and gray for all the others.
    switch (state) {
    case TranscriptionState::Kind::Recording:
        return QColor(0xFF, 0x3B, 0x30);  // red
    case TranscriptionState::Kind::Processing:
    case TranscriptionState::Kind::Transcribing:
        return QColor(0xFF, 0x95, 0x00);  // orange
    case TranscriptionState::Kind::Idle:
    case TranscriptionState::Kind::Completed:
    case TranscriptionState::Kind::Failed:
        break;
    }
    return QColor(0x8E, 0x8E, 0x93);  // gray
}

QString menuBarIcon(TranscriptionState::Kind state, bool updateAvailable)
{
    // The recording and working icons come first, so the update badge shows only while nothing is
    // under way.
    if (state == TranscriptionState::Kind::Recording)
        return QStringLiteral("mic.fill.badge.circle");
    if (state == TranscriptionState::Kind::Processing || state == TranscriptionState::Kind::Transcribing)
        return QStringLiteral("mic.fill.badge.ellipsis");
    if (updateAvailable)
        return QStringLiteral("mic.badge.plus");
    return QStringLiteral("mic.fill");
}

QString currentPresetName(TranscriptionPreset selected, const OptionalCustomPreset& custom)
{
    // A selected custom preset wins even while a built-in preset is still stored as selected.
    return custom ? custom->name : displayName(selected);
}

}  // namespace ondral
