// The shortcut recorder and the key displays, driven with synthetic key events.
#include "HotkeyKit/GlobalHotkey.h"
#include "HotkeyKit/HotkeyRecorder.h"
#include "HotkeyKit/KeyDisplayViews.h"

#include "platform/fake/FakeHotKeyService.h"
#include "platform/fake/ManualScheduler.h"

#include "support/Gallery.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace HotkeyKit;
using namespace std::chrono_literals;
using ondral::platform::HotKeyService;
using ondral::platform::ShortcutRecording;
using ondral::platform::fake::FakeHotKeyService;
using ondral::platform::fake::ManualClock;
using ondral::platform::fake::ManualScheduler;
using Type = RecorderKeyEvent::Type;

namespace {

// Modifier bits for synthesized events, as opposed to ModifierSet values for hotkeys.
constexpr std::uint64_t kCmd = EventModifierFlags::command;
constexpr std::uint64_t kShift = EventModifierFlags::shift;
constexpr std::uint64_t kOption = EventModifierFlags::option;
// The combination the tests expect to record from code 15 with Command and Shift held.
const Hotkey kShiftCmdR(KeyCode::R, ModifierSet::commandShift);

// A key press with the given code and the full set of flags held at that moment.
RecorderKeyEvent key(std::uint16_t code, std::uint64_t flags) { return {Type::KeyDown, code, EventModifierFlags{flags}}; }
// A change of held modifiers; the code defaults to 55 when only the held set matters, and the
// escape case passes 53 instead.
RecorderKeyEvent flags(std::uint64_t held, std::uint16_t code = 55) { return {Type::FlagsChanged, code, EventModifierFlags{held}}; }

class RecorderModelTest : public ::testing::Test {
protected:
    std::unique_ptr<HotkeyRecorderModel> makeModel(bool enabled = true)
    {
        // The getter reads bound and the setter writes it and counts, so writes stays 0 when
        // nothing was saved.
        return std::make_unique<HotkeyRecorderModel>([this] { return bound; },
                                                     [this](const Hotkey& hotkey) {
                                                         bound = hotkey;
                                                         ++writes;
                                                     },
                                                     QStringLiteral("Click to set"), enabled, scheduler, recording);
    }

    std::optional<Hotkey> bound;
    int writes = 0;
    // Time moves only through scheduler.advance, so the recording timeout fires at exact,
    // test-chosen moments.
    ManualClock clock;
    ManualScheduler scheduler{clock};
    // A per-fixture recording flag; the model sets it while recording and clears it when recording
    // ends.
    ShortcutRecording recording;
};

TEST_F(RecorderModelTest, RecordsTheFirstKeyPressedWithAModifier)
{
    auto model = makeModel();
    EXPECT_EQ(model->displayText(), QStringLiteral("Click to set"));
    // Not recording yet, so the event is ignored.
    model->handleKeyEvent(key(15, kCmd));
    EXPECT_EQ(writes, 0) << "not recording: ignored";

    model->start();
    EXPECT_TRUE(model->isRecording());
    EXPECT_TRUE(recording.isActive()) << "the global hot keys are suspended";
    EXPECT_EQ(model->displayText(), QStringLiteral("Press keys..."));

    // The held modifiers as a PC keyboard names them; nothing held is an empty text.
    model->handleKeyEvent(flags(kCmd | kShift | EventModifierFlags::capsLock));
    // Caps Lock is left out of both the text and recordingModifiers.
    EXPECT_EQ(model->displayText(), QStringLiteral("Shift+Super+"));
    EXPECT_EQ(model->recordingModifiers(), EventModifierFlags{kCmd | kShift});
    model->handleKeyEvent(flags(0));
    EXPECT_EQ(model->displayText(), QString());

    // Not taken, recording goes on: no modifier but Caps Lock or fn, a key without a code.
    model->handleKeyEvent(key(96, EventModifierFlags::capsLock));
    model->handleKeyEvent(key(96, EventModifierFlags::function));
    // 0xFFFF carries Command but is still not taken.
    model->handleKeyEvent(key(0xFFFF, kCmd));
    // Events that are neither key presses nor flag changes are ignored.
    model->handleKeyEvent({Type::Other, 15, EventModifierFlags{kCmd}});
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(model->isRecording());
    // The refusal comes from the code-96 presses; the key without a code and the Other event leave
    // it as it was.
    EXPECT_EQ(model->refusal(), QStringLiteral("F5 alone is not a shortcut: hold Ctrl, Alt, Shift or Super with it"));

    // Caps Lock is dropped, so Command+Shift+R is stored.
    model->handleKeyEvent(key(15, kCmd | kShift | EventModifierFlags::capsLock));
    EXPECT_EQ(bound, kShiftCmdR);
    // A recorded hotkey gets the tap behavior.
    EXPECT_EQ(bound->behavior, HotkeyBehavior::tap());
    EXPECT_FALSE(model->isRecording());
    EXPECT_FALSE(recording.isActive());
    // Ending the recording also clears the held modifiers it had tracked.
    EXPECT_EQ(model->recordingModifiers(), EventModifierFlags{});
    EXPECT_EQ(model->displayText(), QStringLiteral("Shift+Super+R"));
    EXPECT_EQ(model->refusal(), QString()) << "a refusal lasts until the recording ends";

    // The same combination again.
    model->start();
    model->handleKeyEvent(key(15, kCmd | kShift));
    EXPECT_EQ(model->displayText(), QStringLiteral("Shift+Super+R"));

    // Delete is recorded like any key when a modifier is held.
    model->start();
    // Code 51 is stored as KeyCode::Delete.
    model->handleKeyEvent(key(51, kOption));
    EXPECT_EQ(bound, Hotkey(KeyCode::Delete, ModifierSet::option));
}

TEST_F(RecorderModelTest, EscapeAndTheTimeoutCancel)
{
    auto model = makeModel();
    const struct {
        const char* what;
        RecorderKeyEvent escape;
    } escapes[] = {{"escape", key(53, 0)}, {"command escape", key(53, kCmd)}, {"escape as a flags change", flags(kShift, 53)}};
    for (const auto& c : escapes) {
        SCOPED_TRACE(c.what);
        model->start();
        model->handleKeyEvent(c.escape);
        EXPECT_FALSE(model->isRecording());
        // Nothing is bound, so cancelling brings back the placeholder.
        EXPECT_EQ(model->displayText(), QStringLiteral("Click to set"));
    }

    // One timer: a recording started again is not ended by the first one's timeout.
    model->start();
    // Timeline: start at 0s, Escape at 5s, second start at 25s, still recording at 35s, ended by
    // 55s. So the timeout is longer than 10s and at most 30s, and the first timer never fires.
    scheduler.advance(5s);
    model->handleKeyEvent(key(53, 0));
    scheduler.advance(20s);
    model->start();
    scheduler.advance(10s);
    EXPECT_TRUE(model->isRecording()) << "the first recording's timeout is gone";
    scheduler.advance(20s);
    EXPECT_FALSE(model->isRecording());
    EXPECT_FALSE(recording.isActive());

    // With a hot key bound, cancelling shows it.
    bound = kShiftCmdR;
    // bound was changed outside the model, so the model must be told to read it again.
    model->hotkeyChanged();
    model->start();
    model->cancelRecording();
    EXPECT_EQ(model->displayText(), QStringLiteral("Shift+Super+R"));
    EXPECT_EQ(writes, 0);
}

TEST_F(RecorderModelTest, AKeyPressedAloneIsRefusedWithTheReason)
{
    // A bound hotkey that every refused attempt must leave untouched.
    bound = kShiftCmdR;
    auto model = makeModel();
    const struct {
        std::uint16_t code;
        const char* refusal;
    } cases[] = {
        {15, "R alone is not a shortcut: hold Ctrl, Alt, Shift or Super with it"},
        {49, "Space alone is not a shortcut: hold Ctrl, Alt, Shift or Super with it"},
        {22, "6 alone is not a shortcut: hold Ctrl, Alt, Shift or Super with it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        model->start();
        // No modifier held, so the key is refused.
        model->handleKeyEvent(key(c.code, 0));
        EXPECT_TRUE(model->isRecording()) << "the user can try again";
        EXPECT_EQ(model->refusal(), QString::fromUtf8(c.refusal));
        // While no modifier is held, the refusal replaces the display text.
        EXPECT_EQ(model->displayText(), QString::fromUtf8(c.refusal));
        // Holding a modifier shows it; letting go shows the reason again.
        model->handleKeyEvent(flags(kOption));
        EXPECT_EQ(model->displayText(), QStringLiteral("Alt+"));
        model->handleKeyEvent(flags(0));
        EXPECT_EQ(model->displayText(), QString::fromUtf8(c.refusal));
        model->cancelRecording();
        // Cancelling clears the refusal, so the next case starts without one.
        EXPECT_EQ(model->refusal(), QString());
    }
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(bound, kShiftCmdR);
}

TEST_F(RecorderModelTest, APasteKeyIsRefusedWithTheReason)
{
    bound = kShiftCmdR;
    auto model = makeModel();
    constexpr std::uint64_t kCtrl = EventModifierFlags::control;
    const struct {
        std::uint16_t code;
        std::uint64_t held;
        const char* refusal;
    } cases[] = {
        {9, kCtrl, "Ctrl+V is a paste key, and Ondral pastes with it"},
        {9, kCtrl | kShift | EventModifierFlags::capsLock, "Ctrl+Shift+V is a paste key, and Ondral pastes with it"},
        {114, kShift, "Shift+Insert is a paste key, and Ondral pastes with it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        model->start();
        model->handleKeyEvent(key(c.code, c.held));
        EXPECT_TRUE(model->isRecording()) << "the user can try again";
        EXPECT_EQ(model->refusal(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(model->displayText(), QString::fromUtf8(c.refusal));
        model->handleKeyEvent(flags(0));
        EXPECT_EQ(model->displayText(), QString::fromUtf8(c.refusal)) << "letting go leaves the reason in view";
    }
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(bound, kShiftCmdR);

    // The same keys with other modifiers are taken.
    model->handleKeyEvent(key(9, kCtrl | kOption));
    EXPECT_EQ(bound, Hotkey(KeyCode::V, ModifierSet::control | ModifierSet::option));
}

TEST_F(RecorderModelTest, ADisabledRecorderNeitherRecordsNorHovers)
{
    // Disabled: both start and hovering are no-ops, and the recording flag stays off.
    auto model = makeModel(false);
    model->start();
    model->setHovering(true);
    EXPECT_FALSE(model->isRecording());
    EXPECT_FALSE(model->isHovering());
    EXPECT_FALSE(recording.isActive());
}

// ---- the widget ----

class RecorderWidgetTest : public ::testing::Test {
protected:
    // Builds a shown, active window holding a line edit, the recorder, and a Ctrl+W window action.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        // Arguments: getter, setter, placeholder, enabled, display mode, parent and scheduler. The
        // recorder keeps using the fixture's scheduler.
        recorder = new HotkeyRecorder([this] { return bound; }, [this](const Hotkey& hotkey) { bound = hotkey; },
                                      QStringLiteral("Click to set"), true, HotkeyDisplayMode::physicalKeys, &window, scheduler);
        layout->addWidget(recorder);
        // A window shortcut that must not take a key being recorded.
        auto* close = new QAction(&window);
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        window.addAction(close);
        QObject::connect(close, &QAction::triggered, [this] { ++windowShortcuts; });
        // The window must be exposed and active, or the synthesized key and focus events would not
        // reach the widgets.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }

    std::optional<Hotkey> bound;
    // The clock and scheduler are declared before window, so they outlive the recorder the window
    // owns.
    ManualClock clock;
    ManualScheduler scheduler{clock};
    QWidget window;
    // The layout reparents the edit to window, which then deletes it; the raw pointer is never
    // freed directly.
    QLineEdit* other = new QLineEdit;
    HotkeyRecorder* recorder = nullptr;
    int windowShortcuts = 0;
};

TEST_F(RecorderWidgetTest, AClickRecordsTheNextCombination)
{
    // A click starts recording through the shared ShortcutRecording and gives the field focus.
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->model().isRecording());
    EXPECT_TRUE(ShortcutRecording::shared().isActive());
    EXPECT_TRUE(recorder->hasFocus());
    EXPECT_EQ(recorder->keysDisplay()->emptyText()->text(), QStringLiteral("Press keys..."));

    // Pressing Super alone is a flags change with Command held; the display shows a plus sign,
    // waiting for a key.
    QTest::keyPress(recorder, Qt::Key_Super_L, Qt::NoModifier);
    EXPECT_EQ(recorder->model().recordingModifiers(), EventModifierFlags{kCmd});
    ASSERT_NE(recorder->keysDisplay()->plusSign(), nullptr);
    // Qt's Meta modifier maps to Command, so this stores Shift+Command+R.
    QTest::keyPress(recorder, Qt::Key_R, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(bound, kShiftCmdR);
    EXPECT_FALSE(ShortcutRecording::shared().isActive());
    std::vector<QString> labels;
    for (KeyboardKeyView* view : recorder->keysDisplay()->keyViews())
        labels.push_back(view->label());
    // The caps follow the order Shift, Super, then the key.
    EXPECT_EQ(labels, (std::vector<QString>{"Shift", "Super", "R"}));
}

TEST_F(RecorderWidgetTest, AKeyAloneShowsWhyItIsNotTaken)
{
    bound = kShiftCmdR;
    // Makes the widget show the newly bound hotkey before recording.
    recorder->hotkeyChanged();
    QTest::mouseClick(recorder, Qt::LeftButton);
    QTest::keyClick(recorder, Qt::Key_R);
    const QString reason = QStringLiteral("R alone is not a shortcut: hold Ctrl, Alt, Shift or Super with it");
    // The reason is shown in place of the caps of the hotkey that is still bound.
    ASSERT_NE(recorder->keysDisplay()->emptyText(), nullptr) << "the reason stands in for the caps";
    EXPECT_EQ(recorder->keysDisplay()->emptyText()->text(), reason);
    // The reason is also exposed as the accessible description.
    EXPECT_EQ(recorder->accessibleDescription(), reason);
    EXPECT_TRUE(recorder->model().isRecording());
    EXPECT_EQ(bound, kShiftCmdR);
    // Ends the recording so the shared recording flag is off for later tests.
    QTest::keyClick(recorder, Qt::Key_Escape);
}

TEST(RecorderRefusalTest, AnOwnerThatSaysWhyItselfKeepsTheFieldAsItWas)
{
    const QString reason = QStringLiteral("A alone is not a shortcut: hold Ctrl, Alt, Shift or Super with it");
    // The same checks run in all three display modes.
    for (const HotkeyDisplayMode mode : {HotkeyDisplayMode::physicalKeys, HotkeyDisplayMode::text, HotkeyDisplayMode::symbols}) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::optional<Hotkey> value = kShiftCmdR;
        HotkeyRecorder recorder([&value] { return value; }, [&value](const Hotkey& h) { value = h; },
                                QStringLiteral("Click to set"), true, mode);
        // What the field shows: its caps, or its text.
        const auto shown = [&recorder] {
            QStringList texts;
            if (PhysicalKeysDisplay* keys = recorder.keysDisplay()) {
                for (KeyboardKeyView* view : keys->keyViews())
                    texts << view->label();
                if (keys->emptyText())
                    texts << keys->emptyText()->text();
            } else {
                texts << recorder.findChild<QLabel*>(QStringLiteral("recorderText"))->text();
            }
            return texts;
        };
        // With refusals hidden, the field must keep exactly what it showed, and its size, before
        // the refusal.
        recorder.setShowsRefusal(false);
        recorder.model().start();
        const QStringList prompt = shown();
        const QSize size = recorder.sizeHint();
        // Code 0 with nothing held is refused, and the refusal names it A.
        recorder.model().handleKeyEvent(key(0, 0));
        recorder.model().handleKeyEvent(flags(kShift));
        // Holding Shift and letting go runs the path that would normally bring the reason back
        // into view.
        recorder.model().handleKeyEvent(flags(0));
        EXPECT_EQ(recorder.model().refusal(), reason);
        EXPECT_EQ(shown(), prompt);
        EXPECT_EQ(recorder.sizeHint(), size);
        EXPECT_EQ(recorder.accessibleDescription(), reason) << "still told to assistive tools";

        // Turning the option back on shows only the reason, with no caps.
        recorder.setShowsRefusal(true);
        EXPECT_EQ(shown(), QStringList{reason});
    }
}

TEST_F(RecorderWidgetTest, FocusFromTheKeyboardShowsARing)
{
    // The edit gets focus without a ring reason, so the Tab below is what brings the focus in.
    other->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(recorder->hasFocus());
    EXPECT_TRUE(recorder->showsFocusRing());
    const QImage withRing = recorder->grab().toImage();
    // Space starts recording, and the recording outline replaces the ring.
    QTest::keyClick(recorder, Qt::Key_Space);
    EXPECT_FALSE(recorder->showsFocusRing()) << "recording has its own outline";
    QTest::keyClick(recorder, Qt::Key_Escape);
    // Escape ends recording; the focus came from the keyboard, so the ring comes back.
    EXPECT_TRUE(recorder->showsFocusRing());

    // A click gives the focus without a ring.
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(recorder->showsFocusRing());
    // Mouse focus shows no ring, even after recording ends.
    QTest::mouseClick(recorder, Qt::LeftButton);
    QTest::keyClick(recorder, Qt::Key_Escape);
    ASSERT_TRUE(recorder->hasFocus());
    EXPECT_FALSE(recorder->showsFocusRing());
    // The ring changes the rendered pixels, so the two images differ.
    EXPECT_NE(recorder->grab().toImage(), withRing) << "the ring is drawn";
}

TEST_F(RecorderWidgetTest, KeysThatWouldGoElsewhereAreRecorded)
{
    recorder->setFocus();
    QTest::keyClick(recorder, Qt::Key_Space);  // the keyboard starts it too
    ASSERT_TRUE(recorder->model().isRecording());

    // Shift+Tab would move the focus, Ctrl+W is the window's: both are recorded.
    QTest::keyClick(recorder, Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(bound, Hotkey(KeyCode::Tab, ModifierSet::shift | ModifierSet::control));
    EXPECT_TRUE(recorder->hasFocus());
    // Return starts a new recording, just as Space did.
    QTest::keyClick(recorder, Qt::Key_Return);
    QTest::keyClick(recorder, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(bound, Hotkey(KeyCode::W, ModifierSet::control));
    // The window's Ctrl+W action never fired, because the recorder took the key.
    EXPECT_EQ(windowShortcuts, 0);
}

TEST_F(RecorderWidgetTest, LeavingTheFieldEndsTheRecording)
{
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(ShortcutRecording::shared().isActive());
    // Moving focus away cancels the recording without writing anything.
    other->setFocus();
    EXPECT_FALSE(recorder->model().isRecording());
    EXPECT_FALSE(ShortcutRecording::shared().isActive()) << "the global hot keys are back";
    EXPECT_FALSE(bound);
}

TEST_F(RecorderWidgetTest, ARegisteredCombinationIsNotTakenWhileRecording)
{
    // A service that follows the recording state, as the system's does.
    FakeHotKeyService service;
    // Suspends the fake whenever the shared recording state turns on, and lifts the suspension
    // when it turns off.
    QObject::connect(&ShortcutRecording::shared(), &ShortcutRecording::activeChanged, &window,
                     [&service](bool active) { service.setSuspended(active); });
    // Registered directly, with id 1, for Shift+Command on code 15.
    service.registerHotKey(15, HotKeyService::Shift | HotKeyService::Command, 1);

    QTest::mouseClick(recorder, Qt::LeftButton);
    // While recording, the suspended service does not take the combination, so the recorder gets
    // it.
    EXPECT_FALSE(service.press(15, HotKeyService::Shift | HotKeyService::Command));
    QTest::keyClick(recorder, Qt::Key_R, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(bound, kShiftCmdR);
    EXPECT_TRUE(service.press(15, HotKeyService::Shift | HotKeyService::Command)) << "taken again afterwards";
}

// ---- key displays ----

TEST(KeyDisplayTest, CapsForHotkeysAndHeldModifiers)
{
    using Labels = PhysicalKeysDisplay::Labels;
    // Collects the labels of the caps that keys() returns for one state.
    const auto labels = [](Labels kind, std::optional<Hotkey> hotkey, bool recording, std::uint64_t held) {
        std::vector<QString> texts;
        for (const KeyInfo& info : PhysicalKeysDisplay::keys(kind, hotkey, recording, EventModifierFlags{held}))
            texts.push_back(info.label);
        return texts;
    };
    using V = std::vector<QString>;
    EXPECT_EQ(labels(Labels::symbols, kShiftCmdR, false, 0), (V{"Shift", "Super", "R"}));
    // The words labels are the lowercase forms of the symbols labels.
    EXPECT_EQ(labels(Labels::words, kShiftCmdR, false, 0), (V{"shift", "super", "r"}));
    const Hotkey all(KeyCode::Space, ModifierSet::commandOptionControlShift);
    // Modifiers always come in the order Ctrl, Alt, Shift, Super, followed by the key.
    EXPECT_EQ(labels(Labels::symbols, all, false, 0), (V{"Ctrl", "Alt", "Shift", "Super", "Space"}));
    EXPECT_EQ(labels(Labels::words, all, false, 0), (V{"ctrl", "alt", "shift", "super", "space"}));
    EXPECT_EQ(labels(Labels::symbols, Hotkey(KeyCode::Delete, ModifierSet::control), false, 0), (V{"Ctrl", "Backspace"}));
    EXPECT_EQ(labels(Labels::symbols, Hotkey(KeyCode::UpArrow, ModifierSet::option), false, 0), (V{"Alt", "↑"}));
    // The fn modifier gets no cap, so only F5 remains.
    EXPECT_EQ(labels(Labels::words, Hotkey(KeyCode::F5, ModifierSet::function), false, 0), (V{"F5"}))
        << "no cap for fn; a longer symbol keeps its case";
    EXPECT_EQ(labels(Labels::words, Hotkey(KeyCode::Escape, ModifierSet::option), false, 0), (V{"alt", "esc"}));
    // Recording: the held modifiers alone; with none held, the hot key.
    EXPECT_EQ(labels(Labels::symbols, kShiftCmdR, true, kCmd), (V{"Super"}));
    EXPECT_EQ(labels(Labels::words, std::nullopt, true, kCmd), (V{"super"}));
    EXPECT_EQ(labels(Labels::symbols, kShiftCmdR, true, 0), (V{"Shift", "Super", "R"}));
    EXPECT_EQ(labels(Labels::symbols, std::nullopt, true, 0), V{});

    const std::vector<KeyInfo> caps = PhysicalKeysDisplay::keys(Labels::symbols, kShiftCmdR, false, {});
    // Only the modifier caps are marked as modifiers; caps[2] is the R key.
    EXPECT_TRUE(caps[0].isModifier);
    EXPECT_FALSE(caps[2].isModifier);
}

TEST(KeyDisplayTest, DisplayShowsPromptPlusAndPressedCaps)
{
    PhysicalKeysDisplay display;
    display.setState(std::nullopt, QStringLiteral("Click to set"), false, {});
    ASSERT_NE(display.emptyText(), nullptr);
    EXPECT_EQ(display.emptyText()->text(), QStringLiteral("Click to set"));
    display.setState(std::nullopt, QStringLiteral("Click to set"), true, {});
    EXPECT_EQ(display.emptyText()->text(), QStringLiteral("Press keys..."));

    // Recording with nothing held shows the bound hotkey's caps, all pressed, with no plus sign.
    display.setState(kShiftCmdR, QStringLiteral("Click to set"), true, {});
    EXPECT_EQ(display.plusSign(), nullptr);
    for (KeyboardKeyView* view : display.keyViews())
        EXPECT_TRUE(view->isPressed()) << "all caps look pressed while recording";
    // With Command held, the only cap is Super, followed by a plus sign.
    display.setState(kShiftCmdR, QStringLiteral("Click to set"), true, EventModifierFlags{kCmd});
    ASSERT_NE(display.plusSign(), nullptr);
    EXPECT_EQ(display.keyViews().size(), 1u);
}

TEST(KeyDisplayTest, KeyCapMetrics)
{
    const struct {
        const char* label;
        bool modifier;
        int width;
        int pixelSize;
    } cases[] = {
        {"shift", true, 48, 10}, {"⌘", true, 40, 13}, {"opt", true, 40, 11}, {"F12", false, 38, 11}, {"R", false, 30, 13},
        {"space", false, 38, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString label = QString::fromUtf8(c.label);
        EXPECT_EQ(KeyboardKeyView::keyWidth(label, c.modifier), c.width);
        EXPECT_EQ(KeyboardKeyView::labelPixelSize(label), c.pixelSize);
        EXPECT_EQ(KeyboardKeyView(label, c.modifier, false).size(), QSize(c.width, 32));
    }
    // Each of the four flag combinations gives its own pair of shades.
    EXPECT_EQ(KeyboardKeyView::shades(true, false), (KeyboardKeyView::Shades{0.22, 0.15}));
    EXPECT_EQ(KeyboardKeyView::shades(true, true), (KeyboardKeyView::Shades{0.3, 0.25}));
    EXPECT_EQ(KeyboardKeyView::shades(false, false), (KeyboardKeyView::Shades{0.28, 0.2}));
    EXPECT_EQ(KeyboardKeyView::shades(false, true), (KeyboardKeyView::Shades{0.4, 0.35}));
}

// ---- view-bound hot keys ----

class ViewBoundHotkeyTest : public ::testing::Test {
protected:
    ManualClock clock;
    ManualScheduler scheduler{clock};
    FakeHotKeyService service;
    QStringList lines;
    // The manager's own log output is discarded; lines gathers only what the hotkey objects write.
    HotkeyManager manager{service, scheduler, clock, [](const QString&) {}};
};

TEST_F(ViewBoundHotkeyTest, RegisteredWhileTheViewIsShown)
{
    QWidget view;
    // Bound to view, with no hotkey yet and a no-op action.
    GlobalHotkeyModifier modifier(view, std::nullopt, QStringLiteral("view.action"), [] {}, manager,
                                  [this](const QString& line) { lines << line; });
    view.show();
    EXPECT_FALSE(modifier.isRegistered()) << "no hot key, nothing to register";

    // The view is shown, so setting a hotkey registers it right away.
    modifier.setHotkey(kShiftCmdR);
    EXPECT_TRUE(manager.isRegistered(kShiftCmdR));
    // Hiding the view unregisters the hotkey, and showing it again registers it again.
    view.hide();
    EXPECT_FALSE(manager.isRegistered(kShiftCmdR));
    view.show();
    EXPECT_TRUE(manager.isRegistered(kShiftCmdR));

    // A refused combination is written out and dropped.
    modifier.setHotkey(Hotkey(KeyCode::Space, ModifierSet::command));
    EXPECT_FALSE(modifier.isRegistered());
    EXPECT_EQ(lines, (QStringList{"[GlobalHotkeyModifier] Failed to register hotkey: Hotkey conflict: Spotlight Search"}));

    // A text that does not parse is no hot key.
    QWidget other;
    other.show();
    // An unparsable text gives a hotkey() of nullopt.
    EXPECT_FALSE(globalHotkey(other, QStringLiteral("Cmd+Nothing"), QStringLiteral("other"), [] {}, manager).hotkey());
}

TEST_F(ViewBoundHotkeyTest, AValueRefusesAnyConflictWhenAskedTo)
{
    // The true argument makes the value refuse combinations that a plain registration would
    // accept, such as Ctrl+P below.
    GlobalHotkey value(QStringLiteral("print"), std::nullopt, true, [] {}, manager, [this](const QString& line) { lines << line; });
    const Hotkey print(KeyCode::P, ModifierSet::control);
    // setWrappedValue only posts the registration; it runs when posted events are delivered.
    value.setWrappedValue(print);
    EXPECT_FALSE(value.isRegistered()) << "the registration follows in a later task";
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(value.isRegistered());
    ASSERT_TRUE(value.conflict());
    EXPECT_EQ(value.conflict()->description, QStringLiteral("printing"));
    EXPECT_EQ(lines, (QStringList{"[GlobalHotkey] Failed to register hotkey 'print': printing"}));

    // update, unlike setWrappedValue, registers at once.
    value.update(kShiftCmdR);
    EXPECT_TRUE(value.isRegistered());
    EXPECT_FALSE(value.conflict());
    lines.clear();
    // Clearing the value unregisters the hotkey and logs nothing.
    value.update(std::nullopt);
    EXPECT_FALSE(manager.isRegistered(kShiftCmdR));
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(ViewBoundHotkeyTest, WorkerFormsRunTheirWorkOffTheMainThread)
{
    QMutex mutex;
    std::vector<QThread*> threads;
    // Pool threads run this, so the shared vector is guarded by the mutex.
    const WorkerAction work{[&] {
        QMutexLocker lock(&mutex);
        threads.push_back(QThread::currentThread());
    }};
    QWidget view;
    view.show();
    GlobalHotkeyModifier& modifier = globalHotkey(view, kShiftCmdR, QStringLiteral("view.work"), work, manager);
    GlobalHotkey value(QStringLiteral("value.work"), std::nullopt, false, work, manager);
    const Hotkey ctrlT(KeyCode::T, ModifierSet::control);
    value.update(ctrlT);
    ASSERT_TRUE(modifier.isRegistered());
    ASSERT_TRUE(value.isRegistered());

    for (const Hotkey& hotkey : {kShiftCmdR, ctrlT}) {
        // The raw key and modifier values are passed to the service as codes; true means a
        // registration took the press.
        ASSERT_TRUE(service.press(hotkey.key.rawValue(), static_cast<std::uint32_t>(hotkey.modifiers.rawValue())));
        // Delivers whatever the press posted to the main thread before the next press.
        QCoreApplication::sendPostedEvents();
    }
    // Waits up to five seconds for both work items to finish, so the count below is final.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QMutexLocker lock(&mutex);
    ASSERT_EQ(threads.size(), 2u);
    for (QThread* thread : threads)
        EXPECT_NE(thread, QThread::currentThread()) << "the work ran on the main thread";
    // Released before the registration checks, since no pool work can touch the vector any more.
    lock.unlock();

    // Registered and unregistered as the main-thread forms are.
    view.hide();
    EXPECT_FALSE(manager.isRegistered(kShiftCmdR));
    value.update(std::nullopt);
    EXPECT_FALSE(manager.isRegistered(ctrlT));
}

// ---- gallery ----

TEST(HotkeyKitGallery, RecorderAndKeyCaps)
{
    const struct {
        const char* name;
        QColor window;
        QColor text;
        QColor base;
    } looks[] = {{"dark", QColor(30, 31, 34), QColor(235, 235, 235), QColor(44, 45, 49)},
                 {"light", QColor(236, 236, 236), QColor(25, 25, 25), Qt::white}};
    for (const auto& look : looks) {
        QPalette palette;
        palette.setColor(QPalette::Window, look.window);
        palette.setColor(QPalette::WindowText, look.text);
        palette.setColor(QPalette::Base, look.base);
        // The same highlight colour is used in both looks.
        palette.setColor(QPalette::Highlight, QColor(0, 122, 255));

        QWidget host;
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(10);
        std::optional<Hotkey> none;
        std::optional<Hotkey> toggle = kShiftCmdR;
        // Each recorder reads and writes the optional passed in, by reference, so several
        // recorders can share toggle.
        const auto add = [&](std::optional<Hotkey>& value, HotkeyDisplayMode mode) {
            auto* recorder = new HotkeyRecorder([&value] { return value; }, [&value](const Hotkey& h) { value = h; },
                                                QStringLiteral("Click to set"), true, mode, &host);
            layout->addWidget(recorder, 0, Qt::AlignLeft);
            return recorder;
        };
        add(toggle, HotkeyDisplayMode::physicalKeys);
        add(none, HotkeyDisplayMode::physicalKeys);
        add(toggle, HotkeyDisplayMode::text)->setMinimumWidth(260);
        add(toggle, HotkeyDisplayMode::symbols)->setMinimumWidth(260);
        // Recording, with command and shift held, in each mode.
        for (HotkeyDisplayMode mode : {HotkeyDisplayMode::physicalKeys, HotkeyDisplayMode::text, HotkeyDisplayMode::symbols}) {
            HotkeyRecorder* recording = add(toggle, mode);
            recording->setMinimumWidth(mode == HotkeyDisplayMode::physicalKeys ? 0 : 260);
            // Starts recording and holds Command and Shift, so each mode's held-modifier display
            // is captured.
            recording->model().start();
            recording->model().handleKeyEvent(flags(kCmd | kShift));
        }
        auto* caps = new QWidget(&host);
        auto* row = new QHBoxLayout(caps);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        const struct {
            const char* label;
            bool modifier;
            bool pressed;
        } keys[] = {{"Ctrl", true, false}, {"Alt", true, false}, {"Shift", true, false}, {"F12", false, false},
                    {"R", false, false}, {"Super", true, true}, {"R", false, true}};
        for (const auto& k : keys)
            row->addWidget(new KeyboardKeyView(QString::fromUtf8(k.label), k.modifier, k.pressed));
        row->addStretch(1);
        layout->addWidget(caps);
        // Fixed width and natural height, so every image has the same width.
        host.resize(340, host.sizeHint().height());
        // Renders the host and saves the image under a name that includes the look.
        const QImage image = ondral::test::renderForGallery(host, QStringLiteral("HotkeyKit-recorder-%1").arg(QLatin1String(look.name)));
        EXPECT_FALSE(image.isNull());
    }
    // Every recorder in the loop was destroyed with its host, some of them still recording.
    EXPECT_FALSE(ShortcutRecording::shared().isActive()) << "recorders that go away end their recording";
}

}  // namespace
