/*
 * Tests how key codes are named, how keybinding texts are built from modifier flags, and the
 * `KeybindingRecorder` widget. A click (or Space) on the recorder's key box starts recording in
 * its model. Held modifiers show as a preview, and the first named non-modifier key completes the
 * keybinding, writes its text to the binding and ends recording. While recording, global hot keys
 * are suspended through the shared `ShortcutRecording`. A timeout ends an unfinished recording.
 * `RecorderPage` runs that timeout on a `ManualScheduler`, so time passes only through
 * `scheduler.advance`.
 */
#include "Fixtures.h"

#include "SettingsKitUI/KeyCodeMapping.h"
#include "SettingsKitUI/KeybindingRecorder.h"
#include "platform/ShortcutRecording.h"
#include "platform/fake/ManualScheduler.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;
using namespace std::chrono_literals;
using ondral::platform::ShortcutRecording;
using ondral::platform::fake::ManualClock;
using ondral::platform::fake::ManualScheduler;
namespace Flags = ondral::platform::KeyModifierFlags;

TEST(KeyNames, EveryCode)
{
    // Pairs of key code and expected name. The loop below also checks every code from 0 to 126
    // against the list of codes that have no name.
    const std::pair<std::uint16_t, const char*> named[] = {
        {0, "A"},         {1, "S"},           {9, "V"},         {11, "B"},          {17, "T"},
        {18, "1"},        {22, "6"},          {23, "5"},        {24, "="},          {25, "9"},
        {26, "7"},        {27, "-"},          {28, "8"},        {29, "0"},          {30, "]"},
        {33, "["},        {36, "Return"},     {39, "'"},        {41, ";"},          {42, "\\"},
        {43, ","},        {44, "/"},          {47, "."},        {48, "Tab"},        {49, "Space"},
        {50, "`"},        {51, "Delete"},     {52, "Enter"},    {53, "Escape"},     {54, "Right Command"},
        {55, "Command"},  {57, "Caps Lock"},  {58, "Option"},   {62, "Right Control"}, {63, "Function"},
        {64, "F17"},      {65, "Keypad ."},   {67, "Keypad *"}, {69, "Keypad +"},   {71, "Clear"},
        {75, "Keypad /"}, {76, "Keypad Enter"}, {78, "Keypad -"}, {79, "F18"},      {81, "Keypad ="},
        {82, "Keypad 0"}, {89, "Keypad 7"},   {90, "F20"},      {91, "Keypad 8"},   {92, "Keypad 9"},
        {96, "F5"},       {99, "F3"},         {103, "F11"},     {105, "F13"},       {106, "F16"},
        {107, "F14"},     {109, "F10"},       {111, "F12"},     {113, "F15"},       {114, "Help"},
        {117, "Forward Delete"}, {118, "F4"}, {121, "Page Down"}, {122, "F1"},     {123, "Left Arrow"},
        {126, "Up Arrow"},
    };
    for (const auto& [code, name] : named)
        EXPECT_EQ(KeyCodeMapping::keyName(code), QString::fromUtf8(name)) << code;

    const std::uint16_t unnamed[] = {10, 66, 68, 70, 72, 73, 74, 77, 93, 94, 95, 102, 104, 108, 110, 112};
    int names = 0;
    // 127 codes minus the 16 unnamed ones leaves the 111 counted at the end.
    for (std::uint16_t code = 0; code <= 126; ++code) {
        const bool blank = std::find(std::begin(unnamed), std::end(unnamed), code) != std::end(unnamed);
        EXPECT_EQ(KeyCodeMapping::keyName(code).isEmpty(), blank) << code;
        names += blank ? 0 : 1;
        const QString name = KeyCodeMapping::keyName(code);
        // A single-character name must equal its upper case, so letter keys are named in capitals.
        // Longer names are compared to themselves.
        EXPECT_EQ(name, name.toUpper().size() == 1 ? name.toUpper() : name) << "letters are upper case";
    }
    EXPECT_EQ(names, 111);
    // Codes above 126 have no name, up to the largest 16-bit value.
    for (const std::uint16_t code : {127, 128, 200, 65535})
        EXPECT_EQ(KeyCodeMapping::keyName(code), QString()) << code;
}

TEST(KeybindingTexts, SymbolsInTheirFixedOrder)
{
    using Model = KeybindingRecorderModel;
    // Modifier symbols always come out in the order ⌘, ⌥, ⇧, ⌃, whatever bits are set. The preview
    // ends with " + " to show that a key is still expected.
    EXPECT_EQ(Model::modifierPreview(Flags::command | Flags::shift), QStringLiteral("⌘ ⇧ + "));
    EXPECT_EQ(Model::modifierPreview(Flags::control | Flags::option | Flags::shift | Flags::command),
              QStringLiteral("⌘ ⌥ ⇧ ⌃ + "));
    EXPECT_EQ(Model::modifierPreview(0), QString());
    // Flags other than the four modifiers add nothing. With only such flags the preview is empty
    // and the keybinding text is the bare key name.
    EXPECT_EQ(Model::modifierPreview(Flags::capsLock | Flags::numericPad), QString());  // outside the four
    EXPECT_EQ(Model::keybindingText(Flags::command | Flags::shift, QStringLiteral("K")), QStringLiteral("⌘ ⇧ K"));
    EXPECT_EQ(Model::keybindingText(Flags::control | Flags::option, QStringLiteral("Space")),
              QStringLiteral("⌥ ⌃ Space"));
    EXPECT_EQ(Model::keybindingText(Flags::capsLock, QStringLiteral("A")), QStringLiteral("A"));
}

namespace {

// A recorder in a window, with its timeout on a manual clock.
struct RecorderPage {
    // `scheduler(clock)` relies on `clock` being declared before `scheduler`, since members
    // initialise in declaration order. The scheduler is set on the model before the window is
    // shown and painted, so every timeout lands on the manual clock.
    explicit RecorderPage(const QString& keybinding = {})
        : value(keybinding), host(darkBackground(), std::nullopt, 0), scheduler(clock)
    {
        recorder = host.hold(new KeybindingRecorder(QStringLiteral("Shortcut"), QStringLiteral("Press keys"),
                                                    value.binding()),
                             400);
        recorder->model().setScheduler(scheduler);
        host.show();
        paint(host);
    }
    RecorderKeyBox* box() const { return recorder->keyBox(); }
    KeybindingRecorderModel& model() const { return recorder->model(); }
    void start() { click(box(), QRectF(box()->rect()).center()); }
    // Sends a key press (or release) to the box as the application would,
    // shortcut override first; returns whether the box took it.
    bool key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {})
    {
        if (type == QEvent::KeyPress) {
            QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
            QCoreApplication::sendEvent(box(), &override);
        }
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(box(), &event);
        return event.isAccepted();
    }

    Recorded<QString> value;
    Host host;
    ManualClock clock;
    ManualScheduler scheduler;
    // Owned by `host` through `hold`. One test deletes it directly.
    KeybindingRecorder* recorder;
};

}  // namespace

class Recorder : public WidgetTest {};

TEST_F(Recorder, ModifiersShowThenAKeyCompletesTheKeybinding)
{
    RecorderPage page;
    EXPECT_EQ(page.model().displayText(), QStringLiteral("Click to record"));
    page.start();
    EXPECT_TRUE(page.model().isRecording());
    EXPECT_EQ(page.model().displayText(), QStringLiteral("Recording..."));
    EXPECT_TRUE(page.box()->hasFocus());

    // In these tests Qt's Meta key reads as ⌘, Alt as ⌥, Control as ⌃ and Shift as ⇧.
    page.key(QEvent::KeyPress, Qt::Key_Meta);
    EXPECT_EQ(page.model().displayText(), QStringLiteral("⌘ + "));
    page.key(QEvent::KeyPress, Qt::Key_Shift, Qt::MetaModifier);
    EXPECT_EQ(page.model().displayText(), QStringLiteral("⌘ ⇧ + "));
    // K completes the keybinding, and recording ends with a single write of the full text.
    page.key(QEvent::KeyPress, Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_FALSE(page.model().isRecording());
    EXPECT_EQ(page.value.writes, QStringList{QStringLiteral("⌘ ⇧ K")});
    EXPECT_EQ(page.model().displayText(), QStringLiteral("⌘ ⇧ K"));

    // Option always reads before control, whatever the order of the presses.
    page.start();
    page.key(QEvent::KeyPress, Qt::Key_Control);
    page.key(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_EQ(page.model().displayText(), QStringLiteral("⌥ ⌃ + "));
    // Releasing a modifier removes its symbol from the preview. With nothing held the box shows an
    // empty text, not the idle prompt.
    page.key(QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(page.model().displayText(), QStringLiteral("⌃ + "));
    page.key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(page.model().displayText(), QString());  // nothing held: an empty box
    page.key(QEvent::KeyPress, Qt::Key_Alt);
    page.key(QEvent::KeyPress, Qt::Key_Control, Qt::AltModifier);
    page.key(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(page.value.state.value(), QStringLiteral("⌥ ⌃ Space"));
}

TEST_F(Recorder, KeysWithoutModifiersAndKeysWithoutNames)
{
    // The binding's existing text is what the idle box shows.
    RecorderPage page(QStringLiteral("⌘ K"));
    EXPECT_EQ(page.model().displayText(), QStringLiteral("⌘ K"));
    page.start();
    // Keys that are ignored leave recording running. That covers a key whose code has no name, a
    // key with no code, and any release.
    page.key(QEvent::KeyPress, Qt::Key_VolumeUp);  // a code without a name: ignored
    page.key(QEvent::KeyPress, Qt::Key_Launch0);    // no code at all: ignored
    page.key(QEvent::KeyRelease, Qt::Key_A);        // a release completes nothing
    EXPECT_TRUE(page.model().isRecording());
    // A named key with no modifiers completes on its own.
    page.key(QEvent::KeyPress, Qt::Key_F5);
    EXPECT_EQ(page.value.writes, QStringList{QStringLiteral("F5")});

    page.start();
    page.key(QEvent::KeyPress, Qt::Key_A, Qt::KeypadModifier);  // flags outside the four never show
    EXPECT_EQ(page.value.state.value(), QStringLiteral("A"));
}

// Each paste combination is refused. Recording goes on and the reason replaces the preview, so
// another key can follow at once. Releasing the modifiers leaves the reason in view.
TEST_F(Recorder, PasteKeysAreRefusedWithTheReason)
{
    RecorderPage page(QStringLiteral("⌘ K"));
    const QString reason = QStringLiteral("This is a paste key, and Ondral pastes with it");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } pasteKeys[] = {
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Insert, Qt::ShiftModifier},
    };
    page.start();
    for (const auto& c : pasteKeys) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
        page.key(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_TRUE(page.model().isRecording()) << "another key can be pressed at once";
        EXPECT_EQ(page.model().displayText(), reason);
        page.key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        page.key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        EXPECT_EQ(page.model().displayText(), reason) << "letting go leaves the reason in view";
    }
    EXPECT_TRUE(page.value.writes.isEmpty());

    // Holding a modifier shows it; the same key with another one is taken.
    page.key(QEvent::KeyPress, Qt::Key_Alt);
    EXPECT_EQ(page.model().displayText(), QStringLiteral("⌥ + "));
    page.key(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(page.value.writes, QStringList{QStringLiteral("⌥ ⌃ V")});

    // A new recording starts without the old reason.
    page.start();
    page.key(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(page.model().displayText(), QString());
}

TEST_F(Recorder, EscapeCancelsWithAnyModifiers)
{
    // Escape is accepted with and without a modifier. It ends recording without a write and
    // restores the previous text, or the idle prompt when there was none.
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::MetaModifier)}) {
        for (const QString& before : {QString(), QStringLiteral("⌥ F2")}) {
            RecorderPage page(before);
            page.start();
            EXPECT_TRUE(page.key(QEvent::KeyPress, Qt::Key_Escape, modifiers));
            EXPECT_FALSE(page.model().isRecording());
            EXPECT_TRUE(page.value.writes.isEmpty());
            EXPECT_EQ(page.model().displayText(), before.isEmpty() ? QStringLiteral("Click to record") : before);
        }
    }
}

// The timeout is ten seconds from the latest start. After the second start, 6 s leaves the
// recording alive, 12 s after the first start. A further 4 s reaches ten and ends it, with no
// timeout left pending.
TEST_F(Recorder, TimesOutAfterTenSecondsCountedFromTheLatestStart)
{
    RecorderPage page;
    page.start();
    page.scheduler.advance(6s);
    page.start();  // a second click starts the timeout afresh
    page.scheduler.advance(6s);
    EXPECT_TRUE(page.model().isRecording());  // the first click's timeout never ends it
    page.scheduler.advance(4s);
    EXPECT_FALSE(page.model().isRecording());
    EXPECT_EQ(page.model().displayText(), QStringLiteral("Click to record"));
    EXPECT_EQ(page.scheduler.pendingCount(), 0u);

    // A stale timeout of an earlier, finished recording cannot end a newer one.
    page.start();
    page.key(QEvent::KeyPress, Qt::Key_B);
    page.scheduler.advance(5s);
    page.start();
    page.scheduler.advance(6s);
    EXPECT_TRUE(page.model().isRecording());
    EXPECT_EQ(page.scheduler.pendingCount(), 1u);
}

TEST_F(Recorder, WhileRecordingItTakesShortcutsTabAndEscapeAndSuspendsHotKeys)
{
    RecorderPage page;
    auto* other = page.host.hold(new QLineEdit);
    int shortcutRuns = 0;
    // Ctrl+Comma is an application shortcut on the window. It shows whether a key reaches the
    // shortcut or the recorder.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), &page.host);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcutRuns; });
    page.host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page.host));
    page.box()->setFocus();

    QTest::keyClick(page.box(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(shortcutRuns, 1);  // idle, the application's shortcut works
    EXPECT_FALSE(ShortcutRecording::shared().isActive());

    page.start();
    // While recording, the box claims the combination in the ShortcutOverride step. The shortcut
    // does not run, the key is recorded as "⌃ ,", and completing the recording lifts the
    // suspension.
    EXPECT_TRUE(ShortcutRecording::shared().isActive());  // the global hot keys are suspended
    QTest::keyClick(page.box(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(shortcutRuns, 1);
    EXPECT_EQ(page.value.state.value(), QStringLiteral("⌃ ,"));
    EXPECT_FALSE(ShortcutRecording::shared().isActive());

    // Tab and Backtab are recorded rather than moving the focus.
    page.start();
    QTest::keyClick(page.box(), Qt::Key_Tab);
    EXPECT_EQ(page.value.state.value(), QStringLiteral("Tab"));
    page.start();
    QTest::keyClick(page.box(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(page.value.state.value(), QStringLiteral("⇧ Tab"));
    EXPECT_TRUE(page.box()->hasFocus());
    EXPECT_FALSE(other->hasFocus());
}

TEST_F(Recorder, HidingOrDestroyingTheRecorderEndsTheRecording)
{
    {
        RecorderPage page;
        page.start();
        // Hiding the window ends the recording and lifts the hot key suspension.
        page.host.hide();
        EXPECT_FALSE(page.model().isRecording());
        EXPECT_FALSE(ShortcutRecording::shared().isActive());
    }
    {
        auto page = std::make_unique<RecorderPage>();
        page->start();
        EXPECT_TRUE(ShortcutRecording::shared().isActive());
        ManualScheduler& scheduler = page->scheduler;
        EXPECT_EQ(scheduler.pendingCount(), 1u);
        // Deleting the recorder also removes its pending timeout. The scheduler lives in the page,
        // so it can still be asked afterwards.
        delete page->recorder;
        EXPECT_FALSE(ShortcutRecording::shared().isActive());
        EXPECT_EQ(scheduler.pendingCount(), 0u);
    }
}

TEST_F(Recorder, SpaceStartsRecordingAndTheRepeatsOfTheRecordedKeyDoNotStartAnother)
{
    RecorderPage page;
    page.box()->setFocus();
    // When idle, a Space click on the focused box starts recording. The next Space press is then
    // recorded as "Space".
    QTest::keyClick(page.box(), Qt::Key_Space);
    EXPECT_TRUE(page.model().isRecording());
    QTest::keyPress(page.box(), Qt::Key_Space);
    EXPECT_EQ(page.value.state.value(), QStringLiteral("Space"));
    for (int i = 0; i < 3; ++i) {  // the key stays down: the server repeats it
        for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
            // The last argument marks these as auto-repeat events. They neither complete a second
            // recording nor start a new one, so there is still a single write after the final
            // release.
            QKeyEvent repeat(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QCoreApplication::sendEvent(page.box(), &repeat);
        }
    }
    QTest::keyRelease(page.box(), Qt::Key_Space);
    EXPECT_FALSE(page.model().isRecording());
    EXPECT_EQ(page.value.writes.size(), 1);
}

TEST_F(Recorder, TheHotkeyRowShowsItsShortcutAsItIs)
{
    Host host(darkBackground(), std::nullopt, 0);
    // The hotkey row only shows a shortcut text as given. Its description label exists even when
    // empty, and an empty key box still has a positive width.
    auto* row = host.hold(new SettingsHotkeyRow(QStringLiteral("Toggle"), QString(), QString()), 300);
    EXPECT_EQ(row->keyBox()->text(), QString());
    ASSERT_NE(row->descriptionLabel(), nullptr);  // always present, also when empty
    EXPECT_GT(row->keyBox()->sizeHint().width(), 0);  // an empty padded box
    SettingsHotkeyRow shortcut(QStringLiteral("Toggle"), QStringLiteral("Start or stop"), QStringLiteral("⌥ Space"));
    EXPECT_EQ(shortcut.keyBox()->text(), QStringLiteral("⌥ Space"));
}
