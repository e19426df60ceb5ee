/*
 * Checks the tray-menu model: `buildMenu` turns a `MenuState` into a tree of `MenuItem` rows, and
 * `describe` flattens that tree into readable text lines, so that whole menus can be compared as
 * string lists. Each case starts from `freshState`, changes a few fields, and compares either the
 * entire rendering or a slice of it found by a marker row. The free helpers `stateText`,
 * `stateColor`, `transcriptionPreview` and `menuBarIcon` are checked directly. `buildMenu`'s items
 * are also reached by index where an action, argument, tool tip or symbol does not show in the
 * text form.
 */
#include "app/MenuModel.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace ondral;
using Kind = TranscriptionState::Kind;

namespace {

// One line per row: "---" a separator, "# " a caption, "* " a state line,
// "> " a submenu (its rows indented below), else the title with " [x]" or
// " [ ]" for a check, " <keys>" for a shortcut and " (accent)" or
// " (secondary)" for a tint.
void describe(const MenuItems& items, QStringList& lines, const QString& indent = {})
{
    // Every kind but Action emits its line and continues to the next item; only Action falls out
    // of the switch, to have its title decorated below.
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            lines << indent + "---";
            continue;
        case MenuItem::Kind::Caption:
            lines << indent + "# " + item.title;
            continue;
        case MenuItem::Kind::Status:
            // `dot.name()` renders the colour as #rrggbb, so a recording row reads, for example,
            // "* Recording... #ff3b30".
            lines << indent + "* " + item.title + " " + item.dot.name();
            continue;
        case MenuItem::Kind::Submenu:
            lines << indent + "> " + item.title;
            // Children are rendered right after their submenu line with two more spaces of indent,
            // so a submenu with no items leaves the next sibling directly below it.
            describe(item.items, lines, indent + "  ");
            continue;
        case MenuItem::Kind::Action:
            break;
        }
        // Decorations are appended in a fixed order of check, then shortcut, then tint; a checked
        // row tinted accent would read "Title [x] (accent)".
        QString line = indent + item.title;
        if (item.checkable)
            line += item.checked ? " [x]" : " [ ]";
        if (!item.shortcut.isEmpty())
            line += " <" + item.shortcut + ">";
        if (item.tint == MenuItem::Tint::Accent)
            line += " (accent)";
        if (item.tint == MenuItem::Tint::Secondary)
            line += " (secondary)";
        lines << line;
    }
}

QStringList describe(const MenuState& state)
{
    QStringList lines;
    describe(buildMenu(state), lines);
    return lines;
}

// A second input beside the system default, so the fresh audio submenu has one checked and one
// unchecked row.
const AudioDevice kUsb{"alsa_input.usb", "USB Microphone", "alsa_input.usb", false};

// The baseline for every case: only the two devices and the default toggle are set. Every other
// field keeps its `MenuState` default, which the expectations read as idle, no permission, no
// update and no preferences.
MenuState freshState()
{
    MenuState state;
    state.devices = {AudioDevice::systemDefault(), kUsb};
    state.recordingShortcut = "Shift+Super+R";
    return state;
}

CustomPreset custom(const QString& name, const QString& id)
{
    // The id string is parsed into the `QUuid`; the preset test later expects the row's argument
    // to be that id without braces.
    return {QUuid(id), name, "star", std::nullopt, "Make it short.", QDateTime::fromSecsSinceEpoch(0), std::nullopt, true};
}

// The built-in preset rows as rendered inside the preset submenu, with None checked as in a fresh
// state.
const QStringList kPresetRows{"  None [x]", "  Correct Grammar [ ]", "  Professional Email [ ]", "  Meeting Notes [ ]"};
// The audio submenu for a fresh state: the header names the selected device, and System Default is
// the checked row.
const QStringList kAudioRows{"> Audio Input: System Default", "  System Default [x]", "  USB Microphone [ ]"};

TEST(MenuModel, RowsFollowTheStateAsTheMenuTableSays)
{
    struct Case {
        const char* name;
        std::function<void(MenuState&)> set;
        QStringList rows;
    };
    // Each case is compared against the entire menu, so any added, missing or reordered row fails
    // it. The shortcuts-need row appears only without permission, and Test Global Shortcuts only
    // with it.
    const std::vector<Case> cases{
        {"fresh: idle, no permission, nothing wired in",
         [](MenuState&) {},
         QStringList{"Start Recording <Shift+Super+R>", "---", "> Preset: None"} + kPresetRows + QStringList{"---"} +
             kAudioRows +
             QStringList{"---", "Global Shortcuts Need X11 with XTEST...", "---", "Launch at Login [ ]", "---",
                         "About Ondral", "Quit Ondral"}},
        {"recording after a dictation, permission granted, an update found, settings there",
         [](MenuState& s) {
             s.lastTranscription = "Send the report.";
             s.state = Kind::Recording;
             s.hasAccessibilityPermissions = true;
             s.launchAtLogin = true;
             s.updateAvailable = true;
             // With preferences available, a Preferences... row follows Launch at Login, and the
             // found update turns that slot into Install Update... tinted accent.
             s.canOpenPreferences = true;
         },
         QStringList{"# Last Transcription", "Send the report.", "---", "* Recording... #ff3b30", "Stop Recording",
                     "---", "> Preset: None"} +
             kPresetRows + QStringList{"---"} + kAudioRows +
             QStringList{"---", "Launch at Login [x]", "Preferences...", "Install Update... (accent)",
                         "Test Global Shortcuts (secondary)", "---", "About Ondral", "Quit Ondral"}},
        {"no update found",
         [](MenuState& s) {
             s.hasAccessibilityPermissions = true;
             // With permission but no update, the same slot shows Check for Updates... without a
             // tint.
             s.updateAvailable = false;
         },
         QStringList{"Start Recording <Shift+Super+R>", "---", "> Preset: None"} + kPresetRows + QStringList{"---"} +
             kAudioRows +
             QStringList{"---", "Launch at Login [ ]", "Check for Updates...", "Test Global Shortcuts (secondary)",
                         "---", "About Ondral", "Quit Ondral"}},
    };
    // `SCOPED_TRACE` labels any failure with the case name, since all cases share one EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuState state = freshState();
        c.set(state);
        EXPECT_EQ(describe(state), c.rows);
    }
}

// While dictations are transcribed the next one can start, or be stopped
// while it records; their transcription can be cancelled all the while.
TEST(MenuModel, TheStateLineShowsADictationUnderWayWhichCanBeStoppedAndItsTranscriptionCancelled)
{
    const QString start = QStringLiteral("Start Recording <Shift+Super+R>");
    const struct {
        Kind kind;
        bool transcribing;
        QStringList rows;
    } table[] = {
        {Kind::Idle, false, {start}},
        {Kind::Completed, false, {start}},
        {Kind::Failed, false, {start}},
        {Kind::Recording, false, {"* Recording... #ff3b30", "Stop Recording"}},
        {Kind::Recording, true, {"* Recording... #ff3b30", "Stop Recording", "Cancel Transcription"}},
        {Kind::Processing, true, {"* Processing... #ff9500", start, "Cancel Transcription"}},
        {Kind::Transcribing, true, {"* Transcribing... #ff9500", start, "Cancel Transcription"}},
    };
    // Only the rows before the first separator are compared: the state line, the start or stop row
    // and the cancel row.
    for (const auto& [kind, transcribing, rows] : table) {
        MenuState state = freshState();
        state.state = kind;
        state.transcribing = transcribing;
        const QStringList lines = describe(state);
        EXPECT_EQ(lines.mid(0, lines.indexOf("---")), rows) << int(kind) << transcribing;
    }
    MenuState recording = freshState();
    recording.state = Kind::Recording;
    recording.transcribing = true;
    // Index 0 is the state line, so the stop row sits at 1 and the cancel row at 2.
    EXPECT_EQ(buildMenu(recording)[1].action, MenuAction::StopRecording);
    EXPECT_EQ(buildMenu(recording)[2].action, MenuAction::CancelTranscription);
    // Failed and Completed are shown like Idle: Failed reads as Idle, and Completed takes Idle's
    // colour.
    EXPECT_EQ(stateText(Kind::Failed), "Idle");
    EXPECT_EQ(stateColor(Kind::Completed), stateColor(Kind::Idle));
}

TEST(MenuModel, TheStartRowShowsTheToggleThatWorks)
{
    const struct {
        const char* shortcut;
        bool works;
        const char* problem;
        const char* row;
        const char* toolTip;
    } cases[] = {
        {"Ctrl+Alt+D", true, "", "Start Recording <Ctrl+Alt+D>", ""},
        {"Shift+Super+R", true, "Ctrl+Alt+D does not work: taken.", "Start Recording <Shift+Super+R>",
         "Ctrl+Alt+D does not work: taken."},
        // Keys that do nothing now are marked, and the tool tip says why.
        {"Shift+Super+R", false, "Shift+Super+R does not work: this X11 display has no XTEST extension.",
         "Start Recording <Shift+Super+R (not working)>",
         "Shift+Super+R does not work: this X11 display has no XTEST extension."},
        {"", false, "", "Start Recording", ""},  // no keys to show
    };
    // The second case keeps a tool tip about another key even though the shown toggle works. The
    // third marks the shown keys themselves as not working.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        MenuState state = freshState();
        state.recordingShortcut = c.shortcut;
        state.recordingShortcutWorks = c.works;
        state.recordingShortcutProblem = c.problem;
        EXPECT_EQ(describe(state).first(), c.row);
        EXPECT_EQ(buildMenu(state).front().toolTip, c.toolTip);
    }
    // Keys that cannot act from a tray row are not shown there.
    for (const MenuItem& item : buildMenu(freshState())) {
        if (item.action != MenuAction::StartRecording) {
            EXPECT_EQ(item.shortcut, QString()) << item.title.toStdString();
        }
    }
}

TEST(MenuModel, TheShortcutsRowNamesWhatIsMissing)
{
    using Missing = platform::Accessibility::Missing;
    const struct {
        Missing missing;
        const char* row;
    } cases[] = {
        {Missing::XTest, "Global Shortcuts Need XTEST..."},
        {Missing::X11Session, "Global Shortcuts Need an X11 Session..."},
        {Missing::X11Display, "Global Shortcuts Need an X11 Display..."},
        {Missing::Nothing, "Global Shortcuts Need X11 with XTEST..."},  // not checked yet
    };
    for (const auto& c : cases) {
        MenuState state = freshState();
        state.missingAccess = c.missing;
        // `contains` is used rather than a fixed index because the row's position depends on the
        // rows above it.
        EXPECT_TRUE(describe(state).contains(QString::fromUtf8(c.row))) << c.row;
    }
}

TEST(MenuModel, ThePresetSubmenuChecksTheActivePresetOnly)
{
    MenuState state = freshState();
    state.customPresets = {custom("Standup", "{11111111-1111-1111-1111-111111111111}"),
                           custom("Review", "{22222222-2222-2222-2222-222222222222}")};
    // A built-in preset is selected first, so the second half can show a custom selection hiding
    // it.
    state.selectedPreset = TranscriptionPreset::Email;
    auto presetRows = [&] {
        const QStringList lines = describe(state);
        // Nine rows from the submenu header: the header, four built-ins, a separator, the caption
        // and the two custom presets.
        const qsizetype start = lines.indexOf(QRegularExpression("^> Preset:.*"));
        return lines.mid(start, 9);
    };
    // The custom presets come under a heading that says their instructions are not applied.
    EXPECT_EQ(presetRows(), (QStringList{"> Preset: Professional Email", "  None [ ]", "  Correct Grammar [ ]",
                                         "  Professional Email [x]", "  Meeting Notes [ ]", "  ---",
                                         "  # Custom (instructions not applied yet)", "  Standup [ ]",
                                         "  Review [ ]"}));

    // A selected custom preset hides the built-in one stored underneath.
    state.selectedCustomPreset = state.customPresets[1];
    EXPECT_EQ(presetRows(), (QStringList{"> Preset: Review", "  None [ ]", "  Correct Grammar [ ]",
                                         "  Professional Email [ ]", "  Meeting Notes [ ]", "  ---",
                                         "  # Custom (instructions not applied yet)", "  Standup [ ]",
                                         "  Review [x]"}));

    // With no last transcription, index 2 is the preset submenu, after the start row and a
    // separator. Its last item is the second custom preset.
    const MenuItem review = buildMenu(state)[2].items.back();
    EXPECT_EQ(review.action, MenuAction::SelectCustomPreset);
    EXPECT_EQ(review.argument, "22222222-2222-2222-2222-222222222222");
    EXPECT_EQ(review.symbol, "star");
    // `items[1]` is Correct Grammar, the first row after None.
    EXPECT_EQ(buildMenu(state)[2].items[1].symbol, "checkmark.circle");
}

TEST(MenuModel, TheAudioSubmenuNamesTheSelectionEvenWhenItIsNotListed)
{
    MenuState state = freshState();
    // A device absent from `devices` is selected; the header still names it while no listed row is
    // checked.
    state.selectedDevice = {"alsa_input.gone", "Headset", "alsa_input.gone", false};
    QStringList lines = describe(state);
    EXPECT_EQ(lines.mid(lines.indexOf("> Audio Input: Headset"), 3),
              (QStringList{"> Audio Input: Headset", "  System Default [ ]", "  USB Microphone [ ]"}));

    state.devices.clear();
    lines = describe(state);
    const qsizetype audio = lines.indexOf("> Audio Input: Headset");
    ASSERT_GE(audio, 0);
    // With no devices the submenu has no rows, so the top-level separator follows the header
    // directly. `ASSERT_GE` stops the test before indexing with -1 when the header is missing.
    EXPECT_EQ(lines[audio + 1], "---");
}

TEST(MenuModel, ThePreviewKeepsSixtyUserPerceivedCharacters)
{
    // A joined sequence that is one user-perceived character but several UTF-16 units, so cutting
    // by `size()` would split it.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // A letter plus a combining mark: two code units, one perceived character.
    const QString accented = QStringLiteral("e\u0301");
    // At most 60 perceived characters are kept, and "..." is added only when something was cut.
    // Newlines and empty text pass through unchanged.
    const std::vector<std::pair<QString, QString>> table{
        {QString(60, 'a'), QString(60, 'a')},
        {QString(61, 'a'), QString(60, 'a') + "..."},
        {family.repeated(60), family.repeated(60)},
        {family.repeated(61), family.repeated(60) + "..."},
        {accented.repeated(61), accented.repeated(60) + "..."},
        {"line one\nline two", "line one\nline two"},
        {"", ""},
    };
    for (const auto& [text, preview] : table)
        EXPECT_EQ(transcriptionPreview(text), preview) << text.size();

    // The copy row carries the action, not the preview: the whole text is copied.
    MenuState state = freshState();
    state.lastTranscription = QString(70, 'x');
    // Index 0 is the Last Transcription caption, so the copy row is at 1.
    const MenuItem copy = buildMenu(state)[1];
    EXPECT_EQ(copy.action, MenuAction::CopyLastTranscription);
    EXPECT_EQ(copy.toolTip, "Copy to clipboard");
    EXPECT_EQ(copy.symbol, "doc.on.doc");
}

TEST(MenuModel, TheTrayIconShowsADictationUnderWayBeforeAnUpdate)
{
    // The second argument changes the icon only when no dictation is under way, as for Failed.
    // Recording and the two working states keep their own icons whatever it is.
    EXPECT_EQ(menuBarIcon(Kind::Recording, true), "mic.fill.badge.circle");
    EXPECT_EQ(menuBarIcon(Kind::Recording, false), "mic.fill.badge.circle");
    EXPECT_EQ(menuBarIcon(Kind::Transcribing, true), "mic.fill.badge.ellipsis");
    EXPECT_EQ(menuBarIcon(Kind::Processing, false), "mic.fill.badge.ellipsis");
    EXPECT_EQ(menuBarIcon(Kind::Failed, true), "mic.badge.plus");
    EXPECT_EQ(menuBarIcon(Kind::Idle, false), "mic.fill");
}

}  // namespace
